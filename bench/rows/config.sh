# Loading a 3 MB configuration end to end against a bare libyaml event parse of the same file.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

ms() { python3 -c "print('%.4g' % ($1 / 1e6))"; }
row "load 3 MB YAML config (vs bare libyaml parse)" "$(ms "$(micro_ns BM_LoadConfigFile)")" ms \
  "$(ms "$(micro_ns BM_BareLibyamlEvents)")" "ratio 1.3"
