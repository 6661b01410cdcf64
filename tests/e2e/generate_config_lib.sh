# Shared set-up of the generate_config cases, sourced after lib.sh and sandbox_enter: the image
# servers' names and export, the host's identification files and the expected log lines.

PRIMARY=${VEXMAR_PRIMARY_SERVER:-images.vexmar.example}
SECONDARY=${VEXMAR_SECONDARY_SERVER:-192#0#2#10}
SECONDARY=${SECONDARY//#/.}
REMOTE_DIR=/data/vexmar_base_nfs_server/mount
DEFAULT_42=Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64
DEFAULT_22=qorvix2.2-64bit-3.10.0-514.26.2.qv22-20171124

# The temporary mount directories go below the case's work directory.
export TMPDIR=$CASE_WORK/tmp
mkdir -p "$TMPDIR"

# Maps the primary server's name to `address` in /etc/hosts ("" leaves it unresolvable).
map_primary() {
  rm -f /etc/hosts
  printf '127.0.0.1 localhost\n' >/etc/hosts
  [ -z "$1" ] || printf '%s %s\n' "$1" "$PRIMARY" >>/etc/hosts
}

# The primary server answers the probe: the ping double replies for its name, which stays
# unresolvable, so nothing could reach a real host.
primary_answers() {
  use_fake_ping
  map_primary ""
  export "FAKE_PING_LINES_${PRIMARY//[^A-Za-z0-9]/_}=64 bytes from 127.0.0.2: icmp_seq=1"
}

# Writes /etc/$1 with text $2, or removes it when no text is given. The old entry is removed
# first: /etc/os-release is often a link out of /etc, and writing through it would change the
# host's file below the overlay.
put_etc() {
  rm -f "/etc/$1"
  [ $# -lt 2 ] || printf '%s' "$2" >"/etc/$1"
}

# Fills the export of `host` afresh with entries "d:NAME" (directory), "f:NAME" (file) and
# "l:NAME" (link to a directory).
fill_export() {
  local host=$1 dir entry
  shift
  dir=$FAKE_NFS_ROOT/$host$REMOTE_DIR
  rm -rf --one-file-system "$FAKE_NFS_ROOT/$host"
  mkdir -p "$dir"
  for entry in "$@"; do
    case $entry in
      d:*) mkdir "$dir/${entry#d:}" ;;
      f:*) : >"$dir/${entry#f:}" ;;
      l:*) ln -s / "$dir/${entry#l:}" ;;
    esac
  done
}

# One normalised log line, as expect_stderr_eq shows it.
log_line() {
  python3 -c 'import json, sys; print(json.dumps({"level": sys.argv[1], "ts": 0, "caller": "", "msg": sys.argv[2]}, ensure_ascii=False, separators=(",", ":")).replace("\"ts\":0", "\"ts\":TS").replace("\"caller\":\"\"", "\"caller\":\"CALLER\""))' "$1" "$2"
}

# The first log line of every command: the parallelism limit.
gomaxprocs_line() {
  local n
  n=$(($(nproc) - 1))
  [ "$n" -ge 1 ] || n=1
  log_line info "Set GOMAXPROCS to $n"
}

# The fake tools' calls with the temporary directory's random suffix replaced by N.
normalized_calls() {
  touch "$FAKE_LOG"
  sed -E 's/nfs_mount_[0-9]+/nfs_mount_N/g' "$FAKE_LOG"
}

expect_calls_normalized() {
  local want=""
  [ $# -eq 0 ] || want=$(printf '%s\n' "$@")
  [ -z "$want" ] || want+=$'\n'
  expect_file_eq <(normalized_calls) "$want" "calls of the fake tools"
}

# Nothing mounted and no temporary directory left behind.
expect_clean() {
  expect_no_mounts_below "$CASE_WORK"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "left in $TMPDIR: $(ls -A "$TMPDIR")"
}

# The value of top-level key $1 in the generated document.
stdout_value() {
  sed -n "s/^$1: //p" "$CASE_WORK/stdout"
}
