# The diagnostic log's costs per call, from the micro benchmarks.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

row "log call below threshold" "$(micro_ns BM_LogBelowThreshold)" ns - "max 5"
row "log call sampled out (vs clock+hash)" "$(micro_ns BM_LogSampledOut)" ns "$(micro_ns BM_SampledOutFloor)" "max 100"
row "log line written (vs bare write(2))" "$(micro_ns BM_LogWrittenLine)" ns \
  "$(micro_ns BM_BareWriteOfSameLine)" "ratio 1.5"
