#!/usr/bin/env bash
# Faults of the host around lsimg: a tool missing from the search path, a tmp_dir that cannot be
# removed, and standard output or standard error closed. Never a mount or mount directory left,
# never a file of the export lost.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a image-b)
echo precious >"$export_dir/image-a/disk"
mnt=$w/tmp/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
CLEANED=$(log_line info "Cleaned up tmp dir: $w/tmp")
# What the sudo double needs besides sudo itself.
SUDO_NEEDS=(env bash mount umount sleep)

intact() {
  expect_no_mounts_below "$w"
  [ ! -e "$w/tmp" ] || fail "$1: tmp_dir left"
  [ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "$1: export touched"
}

# No findmnt: the mount point counts as not mounted and the run goes on.
tool_dir "$w/no-findmnt" sudo "${SUDO_NEEDS[@]}"
mkdir -p "$w/tmp"
reset_calls
PATH=$w/no-findmnt run_vexmar lsimg -c "$w/c.yaml"
expect_status 0
expect_stdout_eq $'image-a\nimage-b\n'
expect_stderr_eq "$HOOK_LOG
$CLEANED
"
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
intact no-findmnt

# No sudo: the mount fails to start; tmp_dir is still removed.
tool_dir "$w/no-sudo" findmnt
mkdir -p "$w/tmp"
reset_calls
PATH=$w/no-sudo run_vexmar lsimg -c "$w/c.yaml"
failure_stderr "$CLEANED"$'\n' \
  'error mounting nfs: mount nfs fail. err: exec: "sudo": executable file not found in $PATH, output: '
expect_status 1
expect_stdout_eq ''
expect_stderr_eq "$FAILURE_STDERR"
expect_called
intact no-sudo

# A tmp_dir on a read-only file system: the failure is logged, the listing and status stand.
mkdir -p "$w/ro/tmp/kept"
mount --bind "$w/ro" "$w/ro"
mount -o remount,bind,ro "$w/ro"
write_config "$w/ro.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/mnt" "$w/ro/tmp"
reset_calls
run_vexmar lsimg -c "$w/ro.yaml"
expect_status 0
expect_stdout_eq $'image-a\nimage-b\n'
expect_stderr_eq "$HOOK_LOG
$(log_line error "Failed to remove tmp dir: $w/ro/tmp, error: unlinkat $w/ro/tmp/kept: read-only file system")
"
[ -d "$w/ro/tmp/kept" ] && [ ! -e "$w/mnt" ] || fail "read-only tmp_dir: wrong directories left"
umount "$w/ro"
rm -r "$w/ro"
intact read-only-tmp

# Standard output closed: the listing cannot be delivered, so the command fails after the
# clean-up. Standard error closed: log writes fail quietly and the listing stands.
mkdir -p "$w/tmp"
reset_calls
status=0
"$VEXMAR_BIN" lsimg -c "$w/c.yaml" >&- 2>"$w/stderr" </dev/null || status=$?
[ "$status" = 1 ] || fail "stdout closed: status $status"
failure_stderr "$CLEANED"$'\n' 'write standard output: bad file descriptor'
expect_stderr_eq "$FAILURE_STDERR"
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
intact stdout-closed
mkdir -p "$w/tmp"
reset_calls
"$VEXMAR_BIN" lsimg -c "$w/c.yaml" 2>&- >"$w/stdout" </dev/null || fail "stderr closed: status $?"
expect_stdout_eq $'image-a\nimage-b\n'
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
intact stderr-closed
