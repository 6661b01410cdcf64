#!/usr/bin/env bash
# Hostile entry names: into a pipe or a file the bytes go out exactly, one line feed after each
# name; on a terminal a line feed or an escape sequence in a name is shown escaped.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"
command -v script >/dev/null || skip "script (util-linux) is not installed"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a)
mkdir "$export_dir/"$'fake\nimage' "$export_dir/"$'\e]0;title\a' "$export_dir/"$'\e[2Jclear'
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/mnt" ""

run_vexmar lsimg -c "$w/c.yaml"
expect_stdout_eq $'\e[2Jclear\n\e]0;title\a\nfake\nimage\nimage-a\n'
expect_status 0

# script gives the run a terminal of its own; the terminal turns each line feed into CR LF.
script -qec "$VEXMAR_BIN lsimg -c $w/c.yaml 2>/dev/null" /dev/null >"$w/tty.out" </dev/null
tr -d '\r' <"$w/tty.out" >"$CASE_WORK/stdout"
expect_stdout_eq '\033[2Jclear
\033]0;title\a
fake\nimage
image-a
'
expect_no_mounts_below "$w"
