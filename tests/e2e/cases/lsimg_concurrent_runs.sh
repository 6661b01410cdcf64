#!/usr/bin/env bash
# Two runs on one mount point take turns: the second waits for the first to unmount instead of
# clearing its live mount as stale, and gives up clearly when the wait runs out. Files found
# below the mount point after the unmount are left where they are.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a image-b >/dev/null
mnt=$w/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" ""
export FAKE_SUDO_PAUSE_DIR=$w/pause
mkdir -p "$FAKE_SUDO_PAUSE_DIR"

# Starts a first run that holds the export mounted until "$w/pause/mounted.resume" appears.
start_first() {
  rm -f "$FAKE_SUDO_PAUSE_DIR"/*
  FAKE_SUDO_PAUSE=mounted "$VEXMAR_BIN" lsimg -c "$w/c.yaml" >"$w/first.out" 2>"$w/first.err" &
  first=$!
  local tries=0
  while [ ! -e "$FAKE_SUDO_PAUSE_DIR/mounted.paused" ]; do
    ((tries++ < 600)) || fail "the first run never mounted"
    sleep 0.05
  done
}

# The second run waits while the first holds the mount, then lists it afresh.
start_first
"$VEXMAR_BIN" lsimg -c "$w/c.yaml" >"$w/second.out" 2>"$w/second.err" &
second=$!
sleep 1
kill -0 "$second" 2>/dev/null || fail "the second run did not wait for the first"
: >"$FAKE_SUDO_PAUSE_DIR/mounted.resume"
wait "$first" || fail "first run failed: $(cat "$w/first.err")"
status=0
wait "$second" || status=$?
((status == 0)) || fail "second run failed: $(cat "$w/second.err")"
for run in first second; do
  [ "$(cat "$w/$run.out")" = $'image-a\nimage-b' ] || fail "$run run listed: $(cat "$w/$run.out")"
done
expect_no_mounts_below "$w"
[ ! -e "$mnt" ] || fail "mount directory left"

# A second run that cannot get its turn in time fails and leaves the first run's mount alone.
start_first
reset_calls
run_vexmar lsimg -c "$w/c.yaml"
failure_stderr "" "error mounting nfs: mount point $mnt is in use by another run (waited 10 s)"
expect_stdout_eq ''
expect_stderr_eq "$FAILURE_STDERR"
expect_status 1
findmnt "$mnt" >/dev/null || fail "the first run's mount was taken away"
: >"$FAKE_SUDO_PAUSE_DIR/mounted.resume"
wait "$first" || fail "first run failed: $(cat "$w/first.err")"
[ "$(cat "$w/first.out")" = $'image-a\nimage-b' ] || fail "first run listed: $(cat "$w/first.out")"
expect_no_mounts_below "$w"

# Files that were in the mount directory before the export hid them stay after the unmount.
mkdir -p "$mnt"
echo mine >"$mnt/operator-notes"
reset_calls
run_vexmar lsimg -c "$w/c.yaml"
expect_stdout_eq $'image-a\nimage-b\n'
expect_stderr_eq "$HOOK_LOG"$'\n'
expect_status 0
[ "$(cat "$mnt/operator-notes")" = mine ] || fail "the operator's file was removed"

# The same for a stale mount cleared before mounting: the run stops instead of deleting.
mount --bind "$w/mnt" "$mnt"
mkdir -p "$w/elsewhere"
mount --bind "$w/elsewhere" "$mnt"
reset_calls
run_vexmar lsimg -c "$w/c.yaml"
failure_stderr "" "error mounting nfs: unmount existing nfs failed: 删除路径失败: rmdir $mnt: device or resource busy"
expect_stderr_eq "$FAILURE_STDERR"
expect_status 1
umount "$mnt"
umount "$mnt" 2>/dev/null || true
[ "$(cat "$mnt/operator-notes")" = mine ] || fail "the operator's file was removed"
