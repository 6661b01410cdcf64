#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the release build, then
# the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, the logger's tests
# under ThreadSanitizer, and each fuzz target for a bounded time. Ends with one combined line;
# the exit status is non-zero when any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:print_stacktrace=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

passed=0
failed=0
status=0
# Runs ctest in $1 and adds its summary to the totals.
run_ctest() {
  local dir=$1 log
  shift
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j2 "$@") 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  count_summary "$log"
}
count_summary() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  rm -f "$1"
  if [ -z "$line" ]; then status=1; failed=$((failed + 1)); return; fi
  bad=$(sed -E 's/.*, ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
step() { echo; echo "=== $* ==="; }

step "release build"
VEXMAR_BUILD_DIR=${VEXMAR_BUILD_DIR:-build} bash scripts/build.sh || exit 1
run_ctest "${VEXMAR_BUILD_DIR:-build}"

step "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
if VEXMAR_BUILD_DIR=build-asan bash scripts/build.sh -DVEXMAR_SANITIZE="address;undefined" \
    -DVEXMAR_STATIC=OFF -DCMAKE_BUILD_TYPE=Debug; then
  run_ctest build-asan
else
  status=1; failed=$((failed + 1))
fi

step "ThreadSanitizer: the logger's tests"
if cmake -S . -B build-tsan -G Ninja -DVEXMAR_SANITIZE=thread -DVEXMAR_STATIC=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build-tsan --target vexmar_logger_tests; then
  log=$(mktemp)
  build-tsan/tests/vexmar_logger_tests 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  tsan_passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log")
  tsan_failed=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?.*/\1/p' "$log")
  passed=$((passed + ${tsan_passed:-0}))
  failed=$((failed + ${tsan_failed:-0}))
  [ -n "$tsan_passed" ] || { status=1; failed=$((failed + 1)); }
  rm -f "$log"
else
  status=1; failed=$((failed + 1))
fi

step "libFuzzer targets (clang)"
if CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVEXMAR_FUZZ=ON -DVEXMAR_TESTS=OFF \
    -DVEXMAR_STATIC=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build-fuzz --target vexmar_fuzzers; then
  run_ctest build-fuzz -j1
else
  status=1; failed=$((failed + 1))
fi

echo
echo "total: $passed passed, $failed failed"
exit "$status"
