# The one prelude of every end-to-end case. A case starts with
#   source "$(dirname "$0")/../lib.sh"
#   sandbox_enter "$@"     # only when it touches mounts, /etc or the network
# and then uses the helpers below. Exit status 125 means "skipped". Every failure is reported
# as "FAIL: <case>: <what>" (with the last vexmar run when there was one); the case's work
# directory is removed unless the case failed.
set -euo pipefail
set -E

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CASE_SCRIPT=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
CASE_NAME=$(basename "$0" .sh)

e2e_on_error() {
  local status=$1 line=$2 command=$3
  echo "FAIL: $CASE_NAME: line $line: $command (status $status)" >&2
  local frame=0
  while caller "$frame" >&2; do frame=$((frame + 1)); done
}
trap 'e2e_on_error $? $LINENO "$BASH_COMMAND"' ERR

# Ends the case as skipped, saying why on stderr.
skip() {
  echo "SKIP: $CASE_NAME: $*" >&2
  exit 125
}

fail() {
  echo "FAIL: $CASE_NAME: ${LAST_RUN:+$LAST_RUN: }$*" >&2
  exit 1
}

# Mount points at or below $1 in this process's mount table, deepest first.
mounts_below() {
  local dir
  dir=$(realpath -m "$1")
  findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' | sort -r
}

# Removes a work directory without ever reaching into a mount: unmount first, stay on one file
# system, and keep the directory if anything is still mounted below it.
safe_remove_dir() {
  local dir=$1 target
  [ -e "$dir" ] || return 0
  while read -r target; do
    [ -n "$target" ] && umount "$target" 2>/dev/null || true
  done < <(mounts_below "$dir")
  if [ -n "$(mounts_below "$dir")" ]; then
    echo "$CASE_NAME: still mounted below $dir, left in place" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$dir"
}

# --- The case's work directory (made once, outside the sandbox) ---

if [ -z "${VEXMAR_E2E_INNER:-}" ]; then
  E2E_WORK_ROOT=${VEXMAR_E2E_WORK:-${TMPDIR:-/tmp}/vexmar-e2e}
  mkdir -p "$E2E_WORK_ROOT"
  CASE_WORK=$E2E_WORK_ROOT/$CASE_NAME
  safe_remove_dir "$CASE_WORK"
  mkdir -p "$CASE_WORK"
  CASE_WORK=$(cd "$CASE_WORK" && pwd)
  export CASE_WORK

  e2e_finish() {
    local status=$?
    trap - ERR
    if [ "$status" -eq 0 ] || [ "$status" -eq 125 ]; then
      safe_remove_dir "$CASE_WORK" || true
    else
      echo "$CASE_NAME: work directory kept: $CASE_WORK" >&2
    fi
    exit "$status"
  }
  trap e2e_finish EXIT
fi

export FAKE_LOG=${FAKE_LOG:-$CASE_WORK/fake.log}
export FAKE_NFS_ROOT=${FAKE_NFS_ROOT:-$CASE_WORK/exports}
export PATH="$E2E_DIR/fake-bin:$PATH"
: "${VEXMAR_BIN:=}"

# --- The sandbox: private mount and network namespaces, lo up, /etc overlaid ---

# Runs the rest of the case inside the sandbox. Outside it, re-executes the case script there and
# exits with its status; inside, finishes the set-up and returns.
sandbox_enter() {
  if [ -n "${VEXMAR_E2E_INNER:-}" ]; then
    sandbox_setup
    return 0
  fi
  [ "$(id -u)" -eq 0 ] || skip "needs root for mount and network namespaces"
  command -v unshare >/dev/null || skip "unshare is not installed"
  unshare --net --mount --propagation private --fork true 2>/dev/null \
    || skip "cannot make mount and network namespaces here"
  local status=0
  VEXMAR_E2E_INNER=1 unshare --net --mount --propagation private --fork \
    bash "$CASE_SCRIPT" "$@" || status=$?
  exit "$status"
}

sandbox_setup() {
  # Never set up outside fresh namespaces: /etc of the host must stay untouched.
  [ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ] \
    || fail "sandbox set-up outside a private mount namespace"
  ip link set lo up || skip "cannot bring lo up"
  mkdir -p "$CASE_WORK/etc-upper" "$CASE_WORK/etc-work"
  mount -t overlay overlay \
    -o "lowerdir=/etc,upperdir=$CASE_WORK/etc-upper,workdir=$CASE_WORK/etc-work" /etc \
    || skip "cannot overlay /etc"
  # Files the cases write must not be links out of /etc (os-release often is): a write through
  # one would change the host's file below the overlay. Each becomes a plain copy in the overlay.
  local name
  for name in hosts imgversion motd os-release; do
    if [ -L "/etc/$name" ]; then
      cp --remove-destination --dereference "/etc/$name" "/etc/$name.vexmar-copy" 2>/dev/null &&
        mv -f "/etc/$name.vexmar-copy" "/etc/$name" || rm -f "/etc/$name"
    fi
  done
  SANDBOX_MOUNTS=(/etc)
  trap 'sandbox_teardown' EXIT
}

sandbox_teardown() {
  local status=$? target
  # Whatever the case mounted below its work directory, then /etc; the namespace dies anyway.
  while read -r target; do
    [ -n "$target" ] && umount "$target" 2>/dev/null || true
  done < <(mounts_below "$CASE_WORK")
  umount /etc 2>/dev/null || true
  exit "$status"
}

# Puts the ping double first on PATH.
use_fake_ping() {
  export PATH="$E2E_DIR/fake-bin-ping:$PATH"
  export FAKE_PING_PIDS=${FAKE_PING_PIDS:-$CASE_WORK/ping.pids}
}

# Adds `address` to lo (inside the sandbox) so the real ping gets answers from it.
add_host_address() {
  ip addr add "$1/32" dev lo
}

# Makes a fixture export at $FAKE_NFS_ROOT/<host>/<remote dir> holding the given directories.
make_export() {
  local source=$1 host remote dir
  shift
  host=${source%%:*}
  remote=${source#*:}
  dir=$FAKE_NFS_ROOT/$host/${remote#/}
  mkdir -p "$dir"
  local entry
  for entry in "$@"; do mkdir -p "$dir/$entry"; done
  printf '%s\n' "$dir"
}

# --- Running the binary and checking what it did ---

# Runs $VEXMAR_BIN with the given arguments; stdout, stderr and the status go to files.
run_vexmar() {
  [ -x "$VEXMAR_BIN" ] || fail "VEXMAR_BIN is not set to the vexmar executable"
  LAST_RUN="vexmar $*"
  local status=0
  "$VEXMAR_BIN" "$@" >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" </dev/null || status=$?
  printf '%s\n' "$status" >"$CASE_WORK/status"
}

# Like run_vexmar, but ends the run after `seconds` (TERM, then KILL); fails when it had to.
run_vexmar_within() {
  local seconds=$1 status=0
  shift
  [ -x "$VEXMAR_BIN" ] || fail "VEXMAR_BIN is not set to the vexmar executable"
  LAST_RUN="vexmar $*"
  timeout -k 5 "$seconds" "$VEXMAR_BIN" "$@" >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" \
    </dev/null || status=$?
  printf '%s\n' "$status" >"$CASE_WORK/status"
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ]
}

expect_status() {
  local got
  got=$(cat "$CASE_WORK/status")
  [ "$got" = "$1" ] || {
    show_output
    fail "exit status $got, want $1"
  }
}

show_output() {
  echo "--- stdout" >&2
  cat "$CASE_WORK/stdout" >&2 || true
  echo "--- stderr" >&2
  cat "$CASE_WORK/stderr" >&2 || true
  echo "---" >&2
}

# Compares a file with the wanted text exactly, showing a diff when they differ.
expect_file_eq() {
  local file=$1 want=$2 what=$3
  if ! diff -u --label "want $what" --label "got $what" <(printf '%s' "$want") "$file" >&2; then
    fail "$what differs"
  fi
}

expect_stdout_eq() {
  expect_file_eq "$CASE_WORK/stdout" "$1" stdout
}

# Stderr with every JSON log line checked and its time and caller replaced by TS and CALLER.
normalized_stderr() {
  python3 - "$CASE_WORK/stderr" <<'PY'
import json, re, sys
data = open(sys.argv[1], "rb").read().decode("utf-8", "surrogateescape")
out = []
for number, line in enumerate(data.split("\n"), 1):
    if line.startswith("{"):
        try:
            json.loads(line)
        except ValueError as err:
            sys.exit("stderr line %d is not valid JSON (%s): %s" % (number, err, line))
        line = re.sub(r'"ts":-?[0-9][0-9.eE+-]*', '"ts":TS', line, count=1)
        line = re.sub(r'"caller":"(?:[^"\\]|\\.)*"', '"caller":"CALLER"', line, count=1)
    out.append(line)
sys.stdout.write("\n".join(out).encode("utf-8", "surrogateescape").decode("utf-8", "replace"))
PY
}

expect_stderr_eq() {
  normalized_stderr >"$CASE_WORK/stderr.normalized" || fail "stderr holds a broken log line"
  expect_file_eq "$CASE_WORK/stderr.normalized" "$1" stderr
}

# The record of the root's pre-run hook, as expect_stderr_eq normalises it.
hook_log() {
  local limit=$(($(nproc) - 1))
  ((limit >= 1)) || limit=1
  printf '{"level":"info","ts":TS,"caller":"CALLER","msg":"Set GOMAXPROCS to %d"}' "$limit"
}
HOOK_LOG=$(hook_log)

# Succeeds when a log line on stderr has the given level and message.
expect_log() {
  python3 - "$CASE_WORK/stderr" "$1" "$2" <<'PY' || fail "no log line $1: $2"
import json, sys
path, level, msg = sys.argv[1:4]
for line in open(path, encoding="utf-8", errors="replace"):
    if line.startswith("{"):
        entry = json.loads(line)
        if entry.get("level") == level and entry.get("msg") == msg:
            sys.exit(0)
sys.exit(1)
PY
}

# The fakes' calls, one line each: the program and its arguments, each shell-quoted.
# Compares them with the given lines, all of them and in order.
expect_called() {
  local want=""
  [ $# -eq 0 ] || want=$(printf '%s\n' "$@")
  [ -z "$want" ] || want+=$'\n'
  touch "$FAKE_LOG"
  expect_file_eq "$FAKE_LOG" "$want" "calls of the fake tools"
}

# Fails if anything is still mounted at or below the given directory.
expect_no_mounts_below() {
  local left
  left=$(mounts_below "$1")
  [ -z "$left" ] || fail "still mounted: $left"
}

# Runs $VEXMAR_BIN like run_vexmar, but in the background: waits until the sudo double pauses at
# `point` (see fake-bin/sudo), runs the command `act` (a function, say) with VEXMAR_PID set, then
# lets the double go on. Job control gives the job the default SIGINT that background jobs of a
# script otherwise lack.
run_vexmar_paused() {
  local point=$1 act=$2 status=0 tries=0
  shift 2
  export FAKE_SUDO_PAUSE=$point FAKE_SUDO_PAUSE_DIR=$CASE_WORK/pause
  rm -rf "$FAKE_SUDO_PAUSE_DIR"
  mkdir -p "$FAKE_SUDO_PAUSE_DIR"
  set -m
  "$VEXMAR_BIN" "$@" >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" </dev/null &
  VEXMAR_PID=$!
  set +m
  while [ ! -e "$FAKE_SUDO_PAUSE_DIR/$point.paused" ]; do
    ((tries++ < 600)) || fail "the sudo double never paused at $point"
    sleep 0.05
  done
  $act
  : >"$FAKE_SUDO_PAUSE_DIR/$point.resume"
  wait "$VEXMAR_PID" 2>/dev/null || status=$?
  unset FAKE_SUDO_PAUSE FAKE_SUDO_PAUSE_DIR
  printf '%s\n' "$status" >"$CASE_WORK/status"
}

# run_vexmar_paused that sends signal `sig` to vexmar alone at `point`.
run_vexmar_interrupted() {
  local point=$1
  PAUSE_SIGNAL=$2
  shift 2
  run_vexmar_paused "$point" signal_vexmar "$@"
}
signal_vexmar() { kill -s "$PAUSE_SIGNAL" "$VEXMAR_PID"; }

# Makes directory $1 hold links to the given tools only (found on the current PATH), to run
# with a search path that lacks the others.
tool_dir() {
  local dir=$1 tool path
  shift
  mkdir -p "$dir"
  for tool in "$@"; do
    path=$(command -v "$tool") || fail "$tool not found"
    ln -sf "$path" "$dir/$tool"
  done
}
