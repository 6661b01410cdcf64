#!/usr/bin/env bash
# Faults of the host around generate_config: ping, findmnt or sudo missing from the search path,
# a temporary directory that cannot take the mount directory, standard output closed or cut
# short, standard error closed. The document is written whenever standard output takes it, the
# status stays 0 unless standard output is closed, and nothing is left mounted or behind.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
primary_answers
put_etc imgversion $'Halvora-Server-4.2-a\n'
put_etc os-release $'VERSION_ID="4.2"\n'
fill_export "$PRIMARY" d:Halvora-Server-4.2-a
w=$CASE_WORK
# What the sudo and ping doubles need besides themselves.
SUDO_NEEDS=(env bash mount umount sleep tr)
MOUNT_CALLS=("sudo mount -t nfs -v $PRIMARY:$REMOTE_DIR $TMPDIR/nfs_mount_N" "sudo umount $TMPDIR/nfs_mount_N")

# The document of a run without faults, to compare the others with.
run_vexmar generate_config
expect_status 0
cp "$w/stdout" "$w/want-doc"
grep -qxF "base_image: Halvora-Server-4.2-a" "$w/want-doc" || fail "reference run: no base_image"

# Missing tools. Rows: tools on the search path, calls wanted, a log line wanted (level|message).
tool_dir "$w/no-ping" findmnt sudo "${SUDO_NEEDS[@]}"
tool_dir "$w/no-findmnt" ping sudo "${SUDO_NEEDS[@]}"
tool_dir "$w/no-sudo" ping findmnt env bash tr
: >"$FAKE_LOG"
PATH=$w/no-ping run_vexmar generate_config
expect_status 0
expect_calls_normalized "${MOUNT_CALLS[@]}"
expect_log dpanic 无法识别当前环境
grep -qxF "  enable: false" "$w/stdout" || fail "no ping: AI enabled"
grep -qxF "base_image: Halvora-Server-4.2-a" "$w/stdout" || fail "no ping: base_image lost"
expect_clean

: >"$FAKE_LOG"
PATH=$w/no-findmnt run_vexmar generate_config
expect_status 0
expect_calls_normalized "ping -c 5 -W 1 $PRIMARY" "${MOUNT_CALLS[@]}"
expect_file_eq "$w/stdout" "$(cat "$w/want-doc")"$'\n' "no findmnt: document"
expect_clean

: >"$FAKE_LOG"
PATH=$w/no-sudo run_vexmar generate_config
expect_status 0
expect_calls_normalized "ping -c 5 -W 1 $PRIMARY"
expect_log error '解析基础镜像失败:挂载NFS失败: mount nfs fail. err: exec: "sudo": executable file not found in $PATH, output: '
expect_file_eq "$w/stdout" "$(cat "$w/want-doc")"$'\n' "no sudo: document"
expect_clean

# A temporary directory that is missing or read-only: no mount is tried.
mkdir -p "$w/ro-tmp"
mount --bind "$w/ro-tmp" "$w/ro-tmp"
mount -o remount,bind,ro "$w/ro-tmp"
for dir in "$w/missing-tmp" "$w/ro-tmp"; do
  [ "$dir" = "$w/ro-tmp" ] && reason="read-only file system" || reason="no such file or directory"
  : >"$FAKE_LOG"
  TMPDIR=$dir run_vexmar generate_config
  expect_status 0
  expect_calls_normalized "ping -c 5 -W 1 $PRIMARY"
  expect_log error "解析基础镜像失败:创建临时挂载点失败: mkdirtemp $dir/nfs_mount_*: $reason"
  expect_file_eq "$w/stdout" "$(cat "$w/want-doc")"$'\n' "TMPDIR $dir: document"
  [ -z "$(ls -A "$w/ro-tmp")" ] && [ ! -e "$w/missing-tmp" ] || fail "TMPDIR $dir: something made"
done
umount "$w/ro-tmp"
expect_clean

# Standard output closed (the document cannot be delivered: status 1), or cut short by a reader
# that stops after one line (status 0); standard error closed. The clean-up runs in every case.
: >"$FAKE_LOG"
status=0
"$VEXMAR_BIN" generate_config >&- 2>"$w/stderr" </dev/null || status=$?
[ "$status" = 1 ] || fail "stdout closed: status $status"
expect_log info "基础镜像名称:Halvora-Server-4.2-a"
[ "$(tail -n 1 "$w/stderr")" = "Error: write standard output: bad file descriptor" ] \
  || fail "stdout closed: no error line"
expect_calls_normalized "ping -c 5 -W 1 $PRIMARY" "${MOUNT_CALLS[@]}"
expect_clean

# A full disk: the document is lost, so the command fails, with its usage, after the clean-up.
status=0
"$VEXMAR_BIN" generate_config >/dev/full 2>"$w/stderr" </dev/null || status=$?
[ "$status" = 1 ] || fail "full disk: status $status"
expect_file_eq <(grep -v '^{' "$w/stderr") "Error: write standard output: no space left on device
Usage:
  vexmar generate_config [flags]

Examples:
vexmar generate_config > vexmar.yaml

Flags:
  -h, --help   help for generate_config

Error: write standard output: no space left on device
" "full disk: stderr"
expect_clean

"$VEXMAR_BIN" generate_config 2>"$w/stderr" </dev/null | head -1 >"$w/stdout"
statuses=("${PIPESTATUS[@]}")
[ "${statuses[0]}" = 0 ] || fail "broken pipe: status ${statuses[0]}"
expect_stdout_eq $'dir_white_list:\n'
expect_clean

"$VEXMAR_BIN" generate_config 2>&- >"$w/stdout" </dev/null || fail "stderr closed: status $?"
expect_file_eq "$w/stdout" "$(cat "$w/want-doc")"$'\n' "stderr closed: document"
expect_clean
