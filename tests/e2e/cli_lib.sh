# Helpers for end-to-end cases of commands that touch no mounts, /etc or network.
# Source it first; it sets strict mode, an ERR trap and a fresh work directory.
set -euo pipefail
trap 'echo "FAILED: ${BASH_SOURCE[1]:-$0}:${LINENO}: ${BASH_COMMAND}" >&2' ERR

: "${VEXMAR_BIN:?VEXMAR_BIN must name the vexmar binary}"
mkdir -p "${VEXMAR_E2E_WORK:-/tmp}"
WORK=$(mktemp -d "${VEXMAR_E2E_WORK:-/tmp}/cli.XXXXXX")
cd "$WORK"
export PATH="$(dirname "$VEXMAR_BIN"):$PATH"

# The log record the root's pre-run hook writes, with time and caller normalised.
limit=$(( $(nproc) - 1 )); (( limit >= 1 )) || limit=1
HOOK_LOG="{\"level\":\"info\",\"ts\":TS,\"caller\":CALLER,\"msg\":\"Set GOMAXPROCS to $limit\"}"
unset limit

# Runs vexmar with the given words; stdout, stderr and status land in $WORK.
run_vexmar() {
  LAST_RUN="vexmar $*"
  local status=0
  "$VEXMAR_BIN" "$@" >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
  echo "$status" >"$WORK/status"
}

fail() {
  echo "FAILED: $LAST_RUN: $*" >&2
  exit 1
}

expect_status() {
  local got
  got=$(<"$WORK/status")
  [[ $got == "$1" ]] || fail "status $got, want $1"
}

# Compares a file with the wanted text byte for byte and shows a diff when they differ.
compare_text() {
  local what=$1 file=$2 want=$3
  if ! printf '%s' "$want" | cmp -s - "$file"; then
    echo "--- $what differs (want, got):" >&2
    diff <(printf '%s' "$want") "$file" >&2 || true
    fail "$what differs"
  fi
}

expect_stdout_eq() { compare_text stdout "$WORK/stdout" "$1"; }

# Log lines (those starting with "{") have their time and caller replaced by TS and CALLER.
expect_stderr_eq() {
  sed -E '/^\{/{s/"ts":[0-9.eE+-]+/"ts":TS/;s/"caller":"[^"]*"/"caller":CALLER/}' \
    "$WORK/stderr" >"$WORK/stderr.normalised"
  compare_text stderr "$WORK/stderr.normalised" "$1"
}
