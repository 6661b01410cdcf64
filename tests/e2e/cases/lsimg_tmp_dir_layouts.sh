#!/usr/bin/env bash
# tmp_dir against the mount point: inside the export, equal to the mount point, on another mount
# of the export, or a top-level directory. Whatever the final unmount or a signal does, nothing is deleted through the live
# export and no top-level directory is emptied.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" img-a img-b)
echo precious >"$export_dir/img-b/disk"
mnt=$w/mp
refused() { log_line error "Failed to remove tmp dir: $1, error: remove $1: inside a mounted export"; }

# Rows: name, tmp_dir, how the unmount ends (ok, fails, signal, signal-fails), wanted log lines.
rows=(
  inside-fails "$mnt/img-b" fails "$(refused "$mnt/img-b")"
  equal-fails "$mnt" fails "$(refused "$mnt")"
  # A bind mount of the export's directory elsewhere shows the same files as our mount.
  alias-fails "$w/alias/img-b" fails "$(refused "$w/alias/img-b")"
  # So does a wider mount of its file system, here of the directory that holds the export.
  wide-fails "$w/alias/${export_dir#"$FAKE_NFS_ROOT"/}/img-b" fails
  "$(refused "$w/alias/${export_dir#"$FAKE_NFS_ROOT"/}/img-b")"
  inside-signal "$mnt/img-b" signal "$(log_line info "Cleaned up tmp dir: $mnt/img-b")"
  equal-signal "$mnt" signal "$(log_line info "Cleaned up tmp dir: $mnt")"
  inside-signal-fails "$mnt/img-b" signal-fails "$(refused "$mnt/img-b")"
)
for ((i = 0; i < ${#rows[@]}; i += 4)); do
  name=${rows[i]} tmp=${rows[i + 1]} how=${rows[i + 2]} logs=${rows[i + 3]}
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$tmp"
  reset_calls
  case $name in
    alias-*) mkdir -p "$w/alias" && mount --bind "$export_dir" "$w/alias" ;;
    wide-*) mkdir -p "$w/alias" && mount --bind "$FAKE_NFS_ROOT" "$w/alias" ;;
  esac
  case $how in
    fails)
      FAKE_SUDO_UMOUNT_FAIL=32 FAKE_SUDO_UMOUNT_OUTPUT=$'umount: target is busy.\n' \
        run_vexmar lsimg -c "$w/c.yaml"
      ;;
    signal) run_vexmar_interrupted umount INT lsimg -c "$w/c.yaml" ;;
    signal-fails)
      FAKE_SUDO_UMOUNT_FAIL=32 run_vexmar_interrupted umount INT lsimg -c "$w/c.yaml"
      ;;
  esac
  want=$HOOK_LOG$'\n'$logs$'\n'
  expect_stderr_eq "$want"
  case $how in
    fails) expect_status 0; expect_stdout_eq $'img-a\nimg-b\n' ;;
    *) expect_status 130 ;;
  esac
  [ "$(cat "$export_dir/img-b/disk")" = precious ] || fail "$name: the export's data was deleted"
  if [[ $how == *fails ]]; then
    findmnt "$mnt" >/dev/null || fail "$name: the export was unmounted after all"
    umount "$mnt"
    rmdir "$mnt"
  fi
  if [[ $name == alias-* || $name == wide-* ]]; then
    umount "$w/alias"
    rmdir "$w/alias"
  fi
  expect_no_mounts_below "$w"
  [ ! -e "$mnt" ] || fail "$name: mount directory left"
done

# A signal during an unmount that fails: one more try before the mount is given up.
[ "$(grep -c umount "$FAKE_LOG")" -eq 2 ] || fail "the unmount was not tried again: $(cat "$FAKE_LOG")"

# Top-level directories are never emptied, however they are spelled.
ln -s / "$w/root"
touch /etc/vexmar-keep
for tmp in /etc /usr/../etc// "$w/root/etc" /; do
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$tmp"
  run_vexmar lsimg -c "$w/c.yaml"
  expect_status 0
  grep -q "Failed to remove tmp dir: $tmp, error: remove " "$CASE_WORK/stderr" ||
    fail "$tmp: no refusal logged: $(cat "$CASE_WORK/stderr")"
  [ -e /etc/vexmar-keep ] || fail "$tmp: /etc was emptied"
done
