#!/usr/bin/env bash
# The sandbox the other cases rely on: /etc overlaid and writable, lo the only link and up, the
# sudo double bind-mounting a fixture export that findmnt sees, its failure switches, the ping
# double, and the output checks.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"

# /etc: every write lands in the overlay's upper directory.
[ "$(findmnt -n -o FSTYPE /etc)" = overlay ] || fail "/etc is not overlaid"
printf '127.0.0.1 images.test\n' >/etc/hosts
printf 'Halvora-Server-4.2-a.qcow2\n' >/etc/imgversion
rm -f /etc/motd
[ "$(cat "$CASE_WORK/etc-upper/imgversion")" = Halvora-Server-4.2-a.qcow2 ] || fail "overlay upper"
[ "$(cat "$CASE_WORK/etc-upper/hosts")" = "127.0.0.1 images.test" ] || fail "hosts not in upper"

# Network: lo only, up, and reachable; an address of our own on lo answers too.
[ "$(ip -o link show | awk -F': ' '{print $2}')" = lo ] || fail "links other than lo"
up_flag='[<,]UP[,>]'
[[ "$(ip -o link show lo)" =~ $up_flag ]] || fail "lo is down"
# (Output read whole: grep -q would close the pipe early and pipefail would count ping's SIGPIPE.)
[[ "$(ping -c 1 -W 1 127.0.0.1)" == *"bytes from"* ]] || fail "no reply from 127.0.0.1"
add_host_address 192.0.2.10
[[ "$(ping -c 1 -W 1 192.0.2.10)" == *"bytes from"* ]] || fail "no reply from 192.0.2.10"

# The sudo double mounts a fixture export by bind mount; the real findmnt and umount see it.
source_name=images.test:/data/vexmar_base_nfs_server/mount
export_dir=$(make_export "$source_name" Halvora-Server-4.2-a qorvix2.2-64bit-b)
mnt=$CASE_WORK/mnt
mkdir "$mnt"
out=$(sudo mount -t nfs -v "$source_name" "$mnt" 2>&1)
grep -q '^mount.nfs: trying' <<<"$out" || fail "no verbose mount output: $out"
findmnt "$mnt" >/dev/null || fail "findmnt does not see the mount"
[ "$(ls "$mnt")" = $'Halvora-Server-4.2-a\nqorvix2.2-64bit-b' ] || fail "export not visible"
sudo umount "$mnt"
status=0
findmnt "$mnt" >/dev/null || status=$?
[ "$status" = 1 ] || fail "findmnt status $status after umount"
[ -d "$export_dir/Halvora-Server-4.2-a" ] || fail "fixture lost"

# Failure switches: mount and umount fail with the given status and output.
status=0
out=$(FAKE_SUDO_MOUNT_FAIL=32 FAKE_SUDO_MOUNT_OUTPUT=$'mount.nfs: access denied\n' \
  sudo mount -t nfs -v "$source_name" "$mnt" 2>&1) || status=$?
[ "$status" = 32 ] && [ "$out" = "mount.nfs: access denied" ] || fail "mount failure: $status $out"
status=0
out=$(sudo mount -t nfs -v nohost:/none "$mnt" 2>&1) || status=$?
[ "$status" = 32 ] || fail "missing export mounted"
grep -q 'mounting nohost:/none failed' <<<"$out" || fail "missing export output: $out"
expect_no_mounts_below "$mnt"

sudo mount -t nfs -v "$source_name" "$mnt" >/dev/null
status=0
out=$(FAKE_SUDO_UMOUNT_FAIL=32 FAKE_SUDO_UMOUNT_FAIL_FROM=2 FAKE_SUDO_UMOUNT_OUTPUT=busy \
  sudo umount "$mnt" 2>&1) || status=$?
[ "$status" = 32 ] && [ "$out" = busy ] || fail "umount failure: $status $out"
findmnt "$mnt" >/dev/null || fail "a failed umount unmounted"
sudo umount "$mnt"
expect_no_mounts_below "$CASE_WORK"
out=$(sudo umount "$mnt" 2>&1) && fail "umount of a plain directory succeeded"

expect_called \
  "sudo mount -t nfs -v $source_name $mnt" \
  "sudo umount $mnt" \
  "sudo mount -t nfs -v $source_name $mnt" \
  "sudo mount -t nfs -v nohost:/none $mnt" \
  "sudo mount -t nfs -v $source_name $mnt" \
  "sudo umount $mnt" \
  "sudo umount $mnt" \
  "sudo umount $mnt"

# The ping double: scripted lines, status and pid record, only when a case opts in.
[[ "$(command -v ping)" != "$E2E_DIR"/* ]] || fail "ping double on the default PATH"
use_fake_ping
: >"$FAKE_LOG"
status=0
out=$(FAKE_PING_LINES=$'PING x\n64 bytes from x: icmp_seq=1' FAKE_PING_STATUS=1 \
  ping -c 5 -W 1 x) || status=$?
[ "$status" = 1 ] && [ "$out" = $'PING x\n64 bytes from x: icmp_seq=1' ] || fail "ping double"
read -r pid host <"$FAKE_PING_PIDS"
[ "$host" = x ] && ! kill -0 "$pid" 2>/dev/null || fail "ping pid record"
[ "$(command -v ping)" = "$E2E_DIR/fake-bin-ping/ping" ] || fail "ping double not first"
expect_called "ping -c 5 -W 1 x"

# The output checks: log lines are JSON, compared without their time and caller.
printf '%s\n' '{"level":"info","ts":1767225600.1234567,"caller":"cli/root.go:42","msg":"Set GOMAXPROCS to 1"}' \
  'Error: boom' >"$CASE_WORK/stderr"
expect_stderr_eq $'{"level":"info","ts":TS,"caller":"CALLER","msg":"Set GOMAXPROCS to 1"}\nError: boom\n'
expect_log info "Set GOMAXPROCS to 1"
if (expect_log error "Set GOMAXPROCS to 1") 2>/dev/null; then fail "expect_log matched a wrong level"; fi
printf '%s\n' '{"level":"info","ts":1,' >"$CASE_WORK/stderr"
if (expect_stderr_eq $'{"level":"info","ts":1,\n') 2>/dev/null; then fail "broken JSON accepted"; fi
