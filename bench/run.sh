#!/usr/bin/env bash
# Measures every performance figure in one go: configures and builds a Release tree with the
# benchmarks, runs the micro benchmarks, then every bench/rows/*.sh (each prints table rows,
# see lib.sh), and prints one table. Exit status 1 when a goal is missed.
# Usage: bench/run.sh [build-dir]   (default: build-bench next to bench/)
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench_dir")
build=${1:-$root/build-bench}
mkdir -p "$build"
out="$build/bench-out"
mkdir -p "$out"

echo "building in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXMAR_BENCH=ON \
  -DVEXMAR_TESTS=OFF >"$out/configure.log"
cmake --build "$build" -j2 >"$out/build.log"

echo "running micro benchmarks ..." >&2
"$build/bench/vexmar_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_out="$out/micro.json" --benchmark_out_format=json \
  >"$out/micro.txt" 2>"$out/micro.log"

export VEXMAR_BIN="$build/vexmar"
export VEXMAR_BENCH_OUT="$out"
export VEXMAR_MICRO_JSON="$out/micro.json"

rows="$out/rows.tsv"
: >"$rows"
for script in "$bench_dir"/rows/*.sh; do
  echo "measuring $(basename "$script") ..." >&2
  if ! bash "$script" >>"$rows"; then
    echo "row script $(basename "$script") failed" >&2
    printf '%s\tfailed\t-\t-\t-\n' "$(basename "$script" .sh)" >>"$rows"
  fi
done

python3 "$bench_dir/table.py" <"$rows"
