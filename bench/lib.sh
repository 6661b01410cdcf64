# Helpers for bench/rows/*.sh. A row script sources this file and prints rows with `row`.
# Environment set by run.sh: VEXMAR_BIN (the Release binary), VEXMAR_BENCH_OUT (a scratch
# directory for this run), VEXMAR_MICRO_JSON (Google Benchmark results of vexmar_bench).

# Median wall time in nanoseconds of micro benchmark $1 (its name without "_median").
micro_ns() {
  python3 - "$VEXMAR_MICRO_JSON" "$1" <<'PY'
import json, sys
path, name = sys.argv[1], sys.argv[2]
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
for b in json.load(open(path))["benchmarks"]:
    if b.get("run_name") == name and b.get("aggregate_name", "median") == "median":
        print(f'{b["real_time"] * scale[b["time_unit"]]:.4g}')
        break
else:
    sys.exit(f"no micro benchmark named {name}")
PY
}

# Median wall time in milliseconds of one command line (argv, no shell), measured by hyperfine.
# Set HYPERFINE_RUNS to change the number of runs (default 30).
hyperfine_ms() {
  local json
  json=$(mktemp "$VEXMAR_BENCH_OUT/hyperfine.XXXXXX.json")
  local cmd
  cmd=$(printf '%q ' "$@")
  hyperfine --shell=none --warmup 3 --runs "${HYPERFINE_RUNS:-30}" --style none \
    --export-json "$json" "$cmd" >/dev/null 2>&1
  python3 -c 'import json, sys; print("%.4g" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1e3))' "$json"
}

# Prints one table row. Arguments: figure, measured value, unit, the floor or peer measured in
# the same run ("-" when there is none), and the goal: "max N" (measured below N) or
# "ratio N" (measured at most N times the peer) or "within N" (measured at most N above the peer).
row() {
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5"
}
