# Start-up is the whole cost of version, check and help: whole-process time against a static
# program that only prints two lines, and peak resident memory.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

floor_src="$VEXMAR_BENCH_OUT/two_lines.cpp"
floor_bin="$VEXMAR_BENCH_OUT/two_lines"
printf '#include <cstdio>\nint main() { std::puts("a"); std::puts("b"); }\n' >"$floor_src"
g++ -O2 -static "$floor_src" -o "$floor_bin"

export HYPERFINE_RUNS=${HYPERFINE_RUNS:-200}
floor=$(hyperfine_ms "$floor_bin")

# Peak resident set in KiB of one run (GNU time), the highest of five.
peak_kib() {
  local most=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}

for args in "version" "check -c x" "--help"; do
  # shellcheck disable=SC2086
  row "vexmar $args (vs static two-line program)" "$(hyperfine_ms "$VEXMAR_BIN" $args)" ms \
    "$floor" "ratio 1.2"
  # shellcheck disable=SC2086
  row "vexmar $args peak RSS" "$(python3 -c "print(round($(peak_kib "$VEXMAR_BIN" $args)/1024, 2))")" \
    MiB - "max 2"
done
