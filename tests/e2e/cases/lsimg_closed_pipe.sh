#!/usr/bin/env bash
# A reader that stops early (`lsimg | head -1`) does not keep lsimg from unmounting and cleaning
# up, and does not change its status.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_large_export 5000
mnt=$w/mnt
mkdir "$w/tmp"
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
reset_calls

"$VEXMAR_BIN" lsimg -c "$w/c.yaml" 2>"$w/stderr" </dev/null | head -1 >"$w/stdout"
statuses=("${PIPESTATUS[@]}")
echo "${statuses[0]}" >"$w/status"
expect_stdout_eq $'Halvora-Server-4.2-build-000001.qcow2\n'
expect_stderr_eq "$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $w/tmp")
"
expect_status 0
expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
expect_no_mounts_below "$w"
[ ! -e "$mnt" ] && [ ! -e "$w/tmp" ] || fail "mount directory or tmp_dir left"
