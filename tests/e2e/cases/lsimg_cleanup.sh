#!/usr/bin/env bash
# The final unmount and tmp_dir clean-up: a failed unmount never changes the outcome, and a
# still-mounted export below tmp_dir is never removed.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a)
echo precious >"$export_dir/image-a/disk"

# Rows: name, mount_point, tmp_dir, umount fails (0/1), the log line wanted after the hook's.
# tmp_dir is made with some scratch content unless absent or empty.
rows=(
  outside-unmount-fails "$w/mnt" "$w/tmp" 1 "$(log_line info "Cleaned up tmp dir: $w/tmp")"
  inside-unmounted "$w/tmp/mnt" "$w/tmp" 0 "$(log_line info "Cleaned up tmp dir: $w/tmp")"
  inside-unmount-fails "$w/tmp/mnt" "$w/tmp" 1 "$(log_line error \
    "Failed to remove tmp dir: $w/tmp, error: unlinkat $w/tmp/mnt: device or resource busy")"
  missing-tmp "$w/mnt" "$w/no/such/tmp" 0 "$(log_line info "Cleaned up tmp dir: $w/no/such/tmp")"
  empty-tmp "$w/mnt" "" 0 ""
)
for ((i = 0; i < ${#rows[@]}; i += 5)); do
  name=${rows[i]} mnt=${rows[i + 1]} tmp=${rows[i + 2]} umount_fails=${rows[i + 3]} logs=${rows[i + 4]}
  if [[ $tmp == "$w/tmp" ]]; then
    mkdir -p "$tmp/scratch"
    echo x >"$tmp/scratch/file"
  fi
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$tmp"
  reset_calls
  if ((umount_fails)); then
    FAKE_SUDO_UMOUNT_FAIL=32 FAKE_SUDO_UMOUNT_OUTPUT=$'umount: target is busy.\n' \
      run_vexmar lsimg -c "$w/c.yaml"
  else
    run_vexmar lsimg -c "$w/c.yaml"
  fi
  expect_stdout_eq $'image-a\n'
  want=$HOOK_LOG$'\n'
  [ -z "$logs" ] || want+=$logs$'\n'
  expect_stderr_eq "$want"
  expect_status 0
  expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
  [ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "$name: export touched"
  if ((umount_fails)); then
    findmnt "$mnt" >/dev/null || fail "$name: the export was unmounted"
    [ "$(cat "$mnt/image-a/disk")" = precious ] || fail "$name: mounted export touched"
    umount "$mnt"
    rmdir "$mnt"
  else
    [ ! -e "$mnt" ] || fail "$name: mount directory left"
  fi
  [ ! -e "$w/tmp/scratch" ] || fail "$name: tmp_dir's own files left"
  expect_no_mounts_below "$w"
  rm -rf --one-file-system "$w/tmp"
done
