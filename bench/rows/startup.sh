# Start-up is the whole cost of version, check and help: whole-process time against a static
# program that only prints two lines, and peak resident memory. vexmar is a static PIE, which
# relocates itself at start; the first two rows measure that against the 1.2x start-up goal:
# vexmar version against the same objects linked static but not position-independent, and the
# two-line program linked both ways.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

floor_src="$VEXMAR_BENCH_OUT/two_lines.cpp"
floor_bin="$VEXMAR_BENCH_OUT/two_lines"
printf '#include <cstdio>\nint main() { std::puts("a"); std::puts("b"); }\n' >"$floor_src"
g++ -O2 -static "$floor_src" -o "$floor_bin"

g++ -O2 -fPIE -static-pie "$floor_src" -o "$floor_bin.pie"

build=$(dirname "$VEXMAR_BIN")
libs=$(awk '/^build vexmar:/ {f = 1} f && $1 == "LINK_LIBRARIES" {sub(/^ *LINK_LIBRARIES = /, "");
  print; exit}' "$build/build.ninja")
# shellcheck disable=SC2086
(cd "$build" && g++ -static -no-pie -Wl,-z,relro -Wl,-z,now CMakeFiles/vexmar.dir/src/main.cpp.o \
  $libs -o "$VEXMAR_BENCH_OUT/vexmar.no-pie")

# Every program of these rows in turn, round after round (bench/helpers/interleave.cpp), so load
# from other work slows the floor and vexmar alike; one median per program, in this order.
mapfile -t ms < <("$build/bench/vexmar_bench_interleave" "${STARTUP_ROUNDS:-1000}" \
  "$floor_bin" -- "$floor_bin.pie" -- "$VEXMAR_BENCH_OUT/vexmar.no-pie" version \
  -- "$VEXMAR_BIN" version -- "$VEXMAR_BIN" check -c x -- "$VEXMAR_BIN" --help)
[ "${#ms[@]}" -eq 6 ] || { echo "interleaved timing failed" >&2; exit 1; }
floor=${ms[0]}
row "vexmar version, static-pie (vs same objects, static non-PIE)" "${ms[3]}" ms "${ms[2]}" \
  "ratio 1.2"
row "two-line program, static-pie (vs static)" "${ms[1]}" ms "$floor" "ratio 1.2"

# Peak resident set in KiB of one run (GNU time), the highest of five.
peak_kib() {
  local most=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}

i=3
for args in "version" "check -c x" "--help"; do
  row "vexmar $args (vs static two-line program)" "${ms[i++]}" ms "$floor" "ratio 1.2"
  # shellcheck disable=SC2086
  row "vexmar $args peak RSS" "$(python3 -c "print(round($(peak_kib "$VEXMAR_BIN" $args)/1024, 2))")" \
    MiB - "max 2"
done
