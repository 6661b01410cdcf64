#!/usr/bin/env bash
# A signal whose default action ends the process, while lsimg holds the mount: the export is
# unmounted and tmp_dir removed first (the mount point lies inside tmp_dir, so the order
# matters), then vexmar dies of the same signal; the export's files stay intact. Also while the
# listing is blocked on a pipe nobody reads, and while a mount hangs: the end comes within
# seconds, not when the reader or the tool decides.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"
ulimit -c 0  # QUIT, XCPU and XFSZ would dump core

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a)
echo precious >"$export_dir/image-a/disk"
mnt=$w/tmp/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
MOUNT_CALL="sudo mount -t nfs -v $LSIMG_SOURCE $mnt"
CLEANED_STDERR="$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $w/tmp")
"

# Nothing mounted, tmp_dir gone, the export whole.
expect_released() {
  expect_no_mounts_below "$w"
  [ ! -e "$w/tmp" ] || fail "$1: tmp_dir left"
  [ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "$1: export touched"
}

# Where the sudo double holds still while the signal arrives, what lsimg printed by then, and
# whether an unmount follows: a mount ended before mounting leaves nothing to undo, one ended
# after mounting is found and undone, and an unmount runs to its end. Every handled signal is
# sent at one point; the first three at every point.
declare -A printed=([mount]='' [mounted]='' [umount]=$'image-a\n')
declare -A unmounts=([mount]=no [mounted]=yes [umount]=yes)
rows=()
for sig in HUP INT TERM; do rows+=("mount $sig" "umount $sig"); done
for sig in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ; do rows+=("mounted $sig"); done
for row in "${rows[@]}"; do
  read -r point sig <<<"$row"
  mkdir -p "$w/tmp/scratch"
  reset_calls
  run_vexmar_interrupted "$point" "$sig" lsimg -c "$w/c.yaml"
  expect_status $((128 + $(kill -l "$sig")))
  expect_stdout_eq "${printed[$point]}"
  expect_stderr_eq "$CLEANED_STDERR"
  if [ "${unmounts[$point]}" = yes ]; then
    expect_called "$MOUNT_CALL" "sudo umount $mnt"
  else
    expect_called "$MOUNT_CALL"
  fi
  expect_released "$sig at $point"
done

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Sends $1 to vexmar ($2) and checks that it ends by that signal within $3 ms; $4 names the row.
expect_ends_by() {
  local sig=$1 pid=$2 within=$3 row=$4 start status=0
  start=$(now_ms)
  kill -s "$sig" "$pid"
  wait "$pid" 2>/dev/null || status=$?
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "$row: status $status"
  (($(now_ms) - start <= within)) || fail "$row: ended after $(($(now_ms) - start)) ms"
}

# Output blocked: far more names than a pipe holds, written into a FIFO that this shell keeps
# open for reading but never reads.
big_dir=$(make_export images.test:/data/big)
(cd "$big_dir" && seq -f 'Halvora-Server-4.2-build-%06g.qcow2' 1 5000 | xargs touch)
write_config "$w/big.yaml" images.test /data/big "$mnt" "$w/tmp"
mkfifo "$w/fifo"
exec 7<>"$w/fifo"
for sig in TERM INT USR1; do
  mkdir -p "$w/tmp"
  set -m
  "$VEXMAR_BIN" lsimg -c "$w/big.yaml" >"$w/fifo" 2>"$w/stderr" </dev/null &
  pid=$!
  set +m
  # Blocked: the export mounted, no tool running, vexmar asleep in poll.
  tries=0
  until findmnt "$mnt" >/dev/null && [ -z "$(pgrep -P "$pid")" ] &&
    grep -q poll "/proc/$pid/wchan" 2>/dev/null; do
    ((tries++ < 200)) || fail "$sig: the listing never blocked"
    sleep 0.05
  done
  expect_ends_by "$sig" "$pid" 3000 "$sig with output blocked"
  expect_released "$sig with output blocked"
  # Empty the FIFO for the next row.
  timeout 1 cat <&7 >/dev/null || true
done
exec 7>&-

# A mount that hangs: SIGTERM reaches it at once; one that ignores SIGTERM is killed after the
# grace period. Either way vexmar ends by SIGTERM within seconds, with nothing mounted.
hangs=('' 2000 1 6000)
for ((i = 0; i < ${#hangs[@]}; i += 2)); do
  ignore=${hangs[i]} within=${hangs[i + 1]}
  mkdir -p "$w/tmp"
  reset_calls
  set -m
  FAKE_SUDO_MOUNT_SLEEP=10 FAKE_SUDO_IGNORE_TERM=$ignore \
    "$VEXMAR_BIN" lsimg -c "$w/c.yaml" >"$w/stdout" 2>"$w/stderr" </dev/null &
  pid=$!
  set +m
  tries=0
  until [ -s "$FAKE_LOG" ]; do
    ((tries++ < 200)) || fail "sudo never started"
    sleep 0.05
  done
  expect_ends_by TERM "$pid" "$within" "hanging mount (ignoring TERM: ${ignore:-no})"
  expect_called "$MOUNT_CALL"
  expect_released "hanging mount (ignoring TERM: ${ignore:-no})"
done
