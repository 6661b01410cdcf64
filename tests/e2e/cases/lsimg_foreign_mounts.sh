#!/usr/bin/env bash
# Mount point spellings that name somebody else's mount: a source text, "tmpfs", a device node
# and a symbolic link; and spellings that would not lead to the mount once made. None of them is
# ever unmounted or deleted, nor left mounted; option-like words in the file or the environment
# never reach a tool as options.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a >/dev/null
mkdir -p "$w/run" "$w/foreign"
mount -t tmpfs 'srv:/exp' "$w/foreign"
echo theirs >"$w/foreign/data"
ln -s "$w/foreign" "$w/run/link"

# Relative spellings land below the working directory, where nothing is mounted: the export is
# mounted there, listed and unmounted like any mount point. So does a ".." that does not pass
# through the mount point.
cd "$w/run"
mkdir -p "$w/run/sub"
for mnt in 'srv:/exp' tmpfs sub/../mp; do
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" ""
  reset_calls
  run_vexmar lsimg -c "$w/c.yaml"
  expect_stdout_eq $'image-a\n'
  expect_stderr_eq "$HOOK_LOG"$'\n'
  expect_status 0
  expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
done

# A link to a foreign mount, a device node, and spellings ending in "." or ".." are refused
# before anything is mounted: once mounted, "." would still name the directory below the mount
# and "sub/.." would walk into the export, so the mount could not be undone.
device=$(findmnt -no SOURCE -T "$w" | head -1 || true)
rows=("$w/run/link" "mount point $w/run/link is a symbolic link"
  "$w/run/link/" "mount point $w/run/link/ is a symbolic link"
  . "mount point . does not end in a name"
  "$w/run/sub/.." "mount point $w/run/sub/.. does not end in a name"
  "$w/run/sub/x/../../sub" "mount point $w/run/sub/x/../../sub passes through its own directory")
if [ -b "$device" ]; then
  rows+=("$device" "mount point $device is not a directory")
fi
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  mnt=${rows[i]}
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" ""
  reset_calls
  run_vexmar lsimg -c "$w/c.yaml"
  failure_stderr "" "error mounting nfs: ${rows[i + 1]}"
  expect_stdout_eq ''
  expect_stderr_eq "$FAILURE_STDERR"
  expect_status 1
  expect_called
done
[ -b "$device" ] && [ -e "$device" ] || [ ! -b "$device" ] || fail "device node removed"
[ "$(cat "$w/foreign/data")" = theirs ] || fail "the foreign mount was touched"
findmnt "$w/foreign" >/dev/null || fail "the foreign mount was unmounted"
[ -L "$w/run/link" ] || fail "the link was removed"
expect_no_mounts_below "$w/run"

# Option-like words, from the file and from the environment.
for how in file env; do
  mnt=-a
  if [ "$how" = file ]; then
    write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" ""
    reset_calls
    run_vexmar lsimg -c "$w/c.yaml"
  else
    write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/mnt" ""
    reset_calls
    APP_BASE_NFS_SERVER_MOUNT_POINT=$mnt run_vexmar lsimg -c "$w/c.yaml"
  fi
  expect_stdout_eq $'image-a\n'
  expect_status 0
  expect_called "sudo mount -t nfs -v $LSIMG_SOURCE ./-a" "sudo umount ./-a"
  [ ! -e "$w/run/-a" ] || fail "$how: mount directory left"
done
for how in file env; do
  if [ "$how" = file ]; then
    write_config "$w/c.yaml" --all /data "$w/mnt" ""
    reset_calls
    run_vexmar lsimg -c "$w/c.yaml"
  else
    write_config "$w/c.yaml" images.test /data "$w/mnt" ""
    reset_calls
    APP_BASE_NFS_SERVER_URL=--all run_vexmar lsimg -c "$w/c.yaml"
  fi
  failure_stderr "" 'error mounting nfs: nfs source "--all:/data" begins with "-"'
  expect_stderr_eq "$FAILURE_STDERR"
  expect_status 1
  expect_called
done
findmnt "$w/foreign" >/dev/null || fail "the foreign mount was unmounted"
expect_no_mounts_below "$w/run"
umount "$w/foreign"
