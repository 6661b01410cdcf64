#!/usr/bin/env bash
# The mount point's path changes while the export is mounted: a parent renamed, or a link on the
# way re-pointed at a directory that holds somebody else's mount. The export is found where it
# is now and unmounted there, nothing in it is deleted, and the other mount is never listed,
# unmounted or removed.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a image-b)
echo precious >"$export_dir/image-b/disk"
mkdir -p "$w/far/m"
mount -t tmpfs theirs "$w/far/m"
echo theirs >"$w/far/m/data"

rename_parent() { mv "$w/p" "$w/q"; }
repoint_link() { ln -sfn "$w/far" "$w/p"; }

# Rows: how the path changes, tmp_dir (inside the export where the mount is now).
rows=(rename_parent "$w/q/m/image-b" repoint_link "$w/a/m/image-b")
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  how=${rows[i]} tmp=${rows[i + 1]}
  rm -rf "$w/p" "$w/q" "$w/a"
  if [ "$how" = rename_parent ]; then
    mkdir -p "$w/p"
    moved=$w/q/m
  else
    mkdir -p "$w/a"
    ln -s "$w/a" "$w/p"
    moved=$w/a/m
  fi
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/p/m" "$tmp"
  reset_calls
  run_vexmar_paused mounted "$how" lsimg -c "$w/c.yaml"
  expect_status 1
  expect_stdout_eq ''
  expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $w/p/m" "sudo umount $moved"
  expect_no_mounts_below "$w/q"
  expect_no_mounts_below "$w/a"
  [ ! -e "$moved" ] || fail "$how: the mount directory was left"
  [ "$(cat "$export_dir/image-b/disk")" = precious ] || fail "$how: the export lost a file"
  [ "$(cat "$w/far/m/data")" = theirs ] || fail "$how: the other mount was touched"
done
findmnt "$w/far/m" >/dev/null || fail "the other mount was unmounted"
