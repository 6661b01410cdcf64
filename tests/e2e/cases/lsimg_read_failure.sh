#!/usr/bin/env bash
# A mount point that cannot be read after mounting: nothing is printed, the unmount is tried,
# cleanup runs, and the reading error is returned.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
# A sudo whose mount "succeeds" by taking the mount directory away.
mkdir "$w/bin"
cat >"$w/bin/sudo" <<'SH'
#!/usr/bin/env bash
if [ "$1" = mount ]; then
  printf 'sudo' >>"$FAKE_LOG"; printf ' %q' "$@" >>"$FAKE_LOG"; printf '\n' >>"$FAKE_LOG"
  rmdir "${!#}"
  exit 0
fi
exec "$E2E_DIR/fake-bin/sudo" "$@"
SH
chmod +x "$w/bin/sudo"
export E2E_DIR

mnt=$w/mnt
mkdir "$w/tmp"
write_config "$w/c.yaml" images.test /data "$mnt" "$w/tmp"
reset_calls
PATH="$w/bin:$PATH" run_vexmar lsimg -c "$w/c.yaml"
failure_stderr "$(log_line info "Cleaned up tmp dir: $w/tmp")"$'\n' \
  "读取目录失败: open $mnt: no such file or directory"
expect_stdout_eq ''
expect_stderr_eq "$FAILURE_STDERR"
expect_status 1
expect_called "sudo mount -t nfs -v images.test:/data $mnt" "sudo umount $mnt"
[ ! -e "$w/tmp" ] || fail "tmp_dir left"
