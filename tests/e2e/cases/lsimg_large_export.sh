#!/usr/bin/env bash
# An export holding a million entries, some of them named with bytes that are not UTF-8: lsimg
# lists every one, as raw bytes, sorted byte by byte, within the process's memory limit.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
mkdir "$w/big"
# In memory: a million files take seconds there, and vanish with the namespace.
mount -t tmpfs -o size=64m,nr_inodes=1100000 tmpfs "$w/big" || skip "cannot mount tmpfs"
export_dir=$w/big/export
mkdir "$export_dir"
export FAKE_NFS_EXPORTS="$LSIMG_SOURCE=$export_dir"
python3 - "$export_dir" "$w/want" <<'PY'
import os, sys
root, want = sys.argv[1], sys.argv[2]
names = [b"Halvora-Server-4.2-%07d" % i for i in range(1000000)]
names += [b"\xff", b"\xc3(", b"a\x80b", b"Z", b"\xe9\x95\x9c\xe5\x83\x8f", b"\xc0\xaf", b"-\xfe-"]
fd = os.open(root, os.O_RDONLY)
for name in names:
    os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
with open(want, "wb") as out:
    out.write(b"".join(name + b"\n" for name in sorted(names)))
PY

mnt=$w/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" ""
reset_calls
run_vexmar lsimg -c "$w/c.yaml"
expect_status 0
cmp -s "$w/want" "$w/stdout" || fail "listing differs: $(cmp "$w/want" "$w/stdout" 2>&1)"
expect_stderr_eq "$HOOK_LOG
"
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
expect_no_mounts_below "$mnt"
[ ! -e "$mnt" ] || fail "mount directory left"
[ "$(find "$export_dir" -mindepth 1 -maxdepth 1 -printf . | wc -c)" = 1000007 ] || fail "export changed"
umount "$w/big"
