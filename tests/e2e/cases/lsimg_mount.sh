#!/usr/bin/env bash
# How lsimg gets the export mounted: a failed mount, a stale mount cleared first, missing
# parents of the mount directory, and environment overrides of the configured values.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a image-b >/dev/null

# A failed mount: cleanup runs, nothing is unmounted, the freshly made directory stays. The
# source is joined as written, so an empty url leaves a leading colon.
mnt=$w/deep/er/mnt
mkdir "$w/tmp"
write_config "$w/c.yaml" "" /data/images "$mnt" "$w/tmp"
reset_calls
FAKE_SUDO_MOUNT_FAIL=32 FAKE_SUDO_MOUNT_OUTPUT=$'mount.nfs: access denied by server\nmount.nfs: giving up\n' \
  run_vexmar lsimg -c "$w/c.yaml"
failure_stderr "$(log_line info "Cleaned up tmp dir: $w/tmp")"$'\n' \
  $'error mounting nfs: mount nfs fail. err: exit status 32, output: mount.nfs: access denied by server\nmount.nfs: giving up\n'
expect_stdout_eq ''
expect_stderr_eq "$FAILURE_STDERR"
expect_status 1
expect_called "sudo mount -t nfs -v :/data/images $mnt"
[ -d "$mnt" ] || fail "the mount directory made for the failed mount is gone"
[ ! -e "$w/tmp" ] || fail "tmp_dir left after a failed mount"

# A stale mount on the mount point is cleared first; missing parents are made; after the run
# only the mount directory itself is gone.
stale=$w/stale
mkdir -p "$stale" "$w/tmp"
echo old >"$stale/old-image"
mnt=$w/a/b/mnt
mkdir -p "$mnt"
mount --bind "$stale" "$mnt"
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
reset_calls
run_vexmar lsimg -c "$w/c.yaml"
expect_stdout_eq $'image-a\nimage-b\n'
expect_stderr_eq "$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $w/tmp")
"
expect_status 0
expect_called "sudo umount $mnt" "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
[ "$(cat "$stale/old-image")" = old ] || fail "the stale mount's files were touched"
[ ! -e "$mnt" ] && [ -d "$w/a/b" ] || fail "want $mnt gone and its parents kept"
expect_no_mounts_below "$w"

# Environment overrides replace what the file says, for every value lsimg uses.
write_config "$w/c.yaml" wrong.test /wrong "$w/wrong-mnt" "$w/wrong-tmp"
mkdir -p "$w/wrong-tmp" "$w/env-tmp"
reset_calls
APP_BASE_NFS_SERVER_URL=images.test APP_BASE_NFS_SERVER_REMOTE_DIR=/data/vexmar_base_nfs_server/mount \
  APP_BASE_NFS_SERVER_MOUNT_POINT="$w/env/mnt" APP_TMP_DIR="$w/env-tmp" \
  run_vexmar lsimg -c "$w/c.yaml"
expect_stdout_eq $'image-a\nimage-b\n'
expect_stderr_eq "$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $w/env-tmp")
"
expect_status 0
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $w/env/mnt" "sudo umount $w/env/mnt"
[ -d "$w/wrong-tmp" ] && [ ! -e "$w/env-tmp" ] && [ ! -e "$w/wrong-mnt" ] || fail "file values used"
expect_no_mounts_below "$w"
