#!/usr/bin/env bash
# Standard output that cannot take the listing fails the command after the unmount and the
# clean-up; a non-blocking standard output with a slow reader gets every name.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_large_export 5000
mnt=$w/tmp/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
CLEANED=$(log_line info "Cleaned up tmp dir: $w/tmp")

# A full disk.
mkdir -p "$w/tmp"
reset_calls
status=0
"$VEXMAR_BIN" lsimg -c "$w/c.yaml" >/dev/full 2>"$w/stderr" </dev/null || status=$?
echo "$status" >"$w/status"
expect_status 1
failure_stderr "$CLEANED"$'\n' 'write standard output: no space left on device'
expect_stderr_eq "$FAILURE_STDERR"
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
expect_no_mounts_below "$w"
[ ! -e "$w/tmp" ] || fail "full disk: tmp_dir left"

# A reader that hands over a non-blocking pipe and reads slowly.
mkdir -p "$w/tmp"
python3 - "$VEXMAR_BIN" "$w/c.yaml" "$w/stdout" "$w/stderr" "$w/status" <<'PY'
import fcntl, os, subprocess, sys, time
binary, config, out_path, err_path, status_path = sys.argv[1:6]
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
with open(err_path, "wb") as err:
    child = subprocess.Popen([binary, "lsimg", "-c", config], stdin=subprocess.DEVNULL,
                             stdout=write_end, stderr=err)
os.close(write_end)
data = bytearray()
while True:
    time.sleep(0.005)
    chunk = os.read(read_end, 4096)
    if not chunk:
        break
    data += chunk
open(out_path, "wb").write(data)
open(status_path, "w").write("%d\n" % child.wait())
PY
expect_status 0
expect_stdout_eq "$(seq -f 'Halvora-Server-4.2-build-%06g.qcow2' 1 5000)"$'\n'
expect_stderr_eq "$HOOK_LOG
$CLEANED
"
expect_no_mounts_below "$w"
