#!/usr/bin/env bash
# lsimg's clean-up removes a tmp_dir tree 10,000 levels deep, a file at every level, far past
# any path length or descriptor limit, and logs it as cleaned up.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a >/dev/null
# In memory: 20,000 removals on a busy disk take far longer than the walk itself.
mkdir "$w/fast"
mount -t tmpfs -o size=64m vexmar-e2e "$w/fast" || skip "cannot mount tmpfs"
tmp=$w/fast/tmp
mkdir "$tmp"
python3 - "$tmp" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
for _ in range(10000):
    os.close(os.open("f", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    os.mkdir("d", dir_fd=fd)
    child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = child
os.close(fd)
PY

write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/mnt" "$tmp"
reset_calls
# Few descriptors for the whole process: the removal must not need one per level.
(ulimit -n 64 && run_vexmar lsimg -c "$w/c.yaml")
expect_stdout_eq $'image-a\n'
expect_stderr_eq "$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $tmp")
"
expect_status 0
[ ! -e "$tmp" ] || fail "tmp_dir left"
umount "$w/fast"
expect_no_mounts_below "$w"
