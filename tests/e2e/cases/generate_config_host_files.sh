#!/usr/bin/env bash
# Identification files that are no text files: a directory, a FIFO without a writer (reads as
# empty, never blocks) or with a writer that has nothing to give, /dev/null, /dev/zero, a file past
# the 1 MiB bound, binary content. Each is reported as a read failure or read as bytes; the
# document is still written, reads back as written, and nothing is left behind.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
primary_answers
fill_export "$PRIMARY" d:Halvora-Server-4.2-a d:Halvora-Server-4.2-m d:Halvora-Server-4.2-$'\xff'x-full

# Replaces /etc/$1 by an entry of kind $2: text, dir, fifo, held (a FIFO whose writer stays),
# null, zero, huge, binary or badname (a name with bytes that are not UTF-8).
put_etc_kind() {
  local path=/etc/$1
  [ -n "$1" ] || fail "no file name"
  exec 3>&-
  if [ -d "$path" ] && [ ! -L "$path" ]; then rmdir "$path"; else rm -f "$path"; fi
  case $2 in
    dir) mkdir "$path" ;;
    fifo) mkfifo "$path" ;;
    held) mkfifo "$path" && exec 3<>"$path" ;;
    null) ln -s /dev/null "$path" ;;
    zero) ln -s /dev/zero "$path" ;;
    badname) printf 'Halvora-Server-4.2-\xffx\n' >"$path" ;;
    huge) { printf 'Halvora-Server-4.2-a\n'; head -c $((1024 * 1024)) /dev/zero; } >"$path" ;;
    binary) printf '\x00\xff\x01Halvora-Server-4.2-a \xfe\x00\x80\n' >"$path" ;;
    *) printf '%s' "$2" >"$path" ;;
  esac
}

put_etc_kind motd $'Welcome to Halvora-Server-4.2-m\n'
put_etc_kind os-release $'VERSION_ID="4.2"\n'
# Rows: kind of /etc/imgversion, warn line wanted ("" for none), base_image wanted.
rows=(
  dir "读取/etc/imgversion失败:read /etc/imgversion: is a directory" Halvora-Server-4.2-m
  fifo "无法从文件/etc/imgversion内容中提取基础镜像名称" Halvora-Server-4.2-m
  held "读取/etc/imgversion失败:read /etc/imgversion: resource temporarily unavailable" Halvora-Server-4.2-m
  null "无法从文件/etc/imgversion内容中提取基础镜像名称" Halvora-Server-4.2-m
  zero "读取/etc/imgversion失败:read /etc/imgversion: file too large" Halvora-Server-4.2-m
  huge "读取/etc/imgversion失败:read /etc/imgversion: file too large" Halvora-Server-4.2-m
  binary "" Halvora-Server-4.2-a
  # Matched against the export byte for byte; only the document holds U+FFFD for the byte.
  badname "" Halvora-Server-4.2-$'\xef\xbf\xbd'x
)
for ((i = 0; i < ${#rows[@]}; i += 3)); do
  kind=${rows[i]} warn=${rows[i + 1]} want=${rows[i + 2]}
  put_etc_kind imgversion "$kind"
  run_vexmar generate_config
  expect_status 0
  [ -z "$warn" ] || expect_log warn "$warn"
  [ "$(stdout_value base_image)" = "$want" ] || fail "$kind: base_image $(stdout_value base_image)"
  # The document reads back: check loads it like any configuration.
  cp "$CASE_WORK/stdout" "$CASE_WORK/generated.yaml"
  python3 -c 'import sys, yaml; d = yaml.safe_load(open(sys.argv[1], encoding="utf-8")); sys.exit(d["base_image"] != sys.argv[2])' \
    "$CASE_WORK/generated.yaml" "$want" || fail "$kind: document does not read back"
  expect_clean
done
# The log line escapes the byte that is no character, as for every message.
put_etc_kind imgversion badname
run_vexmar generate_config
grep -qF '"msg":"基础镜像名称:Halvora-Server-4.2-\ufffdx"}' "$CASE_WORK/stderr" ||
  fail "badname: the log line does not escape the byte"

# A file just within the bound whose name is all control characters, on a host whose export
# cannot be mounted, so the name is kept: it grows fourfold in the document and sixfold in the
# log line, yet the document is written whole.
controls=$(head -c $((1024 * 1024 - 40)) /dev/zero | tr '\0' '\001')
printf 'Halvora-Server-4.2-%s\n' "$controls" >/etc/imgversion
FAKE_SUDO_MOUNT_FAIL=32 run_vexmar generate_config
expect_status 0
cp "$CASE_WORK/stdout" "$CASE_WORK/generated.yaml"
python3 -c 'import sys, yaml; d = yaml.safe_load(open(sys.argv[1], encoding="utf-8")); sys.exit(d["base_image"] != "Halvora-Server-4.2-" + "\x01" * int(sys.argv[2]))' \
  "$CASE_WORK/generated.yaml" "${#controls}" || fail "controls: document does not read back"
expect_clean
put_etc_kind imgversion $'Halvora-Server-4.2-a\n'

# /etc/motd a link to /dev/null after a failed /etc/imgversion: read as an empty file.
rm -f /etc/imgversion
put_etc_kind motd null
run_vexmar generate_config
expect_status 0
expect_log warn "无法从文件/etc/motd内容中提取基础镜像名称"
expect_log error "获取基础镜像名称失败:无法从文件内容中提取基础镜像名称"
[ "$(stdout_value base_image)" = "$DEFAULT_42" ] || fail "motd null: base_image $(stdout_value base_image)"
expect_clean
put_etc_kind motd $'Welcome to Halvora-Server-4.2-m\n'

# /etc/os-release unreadable: the cross-check is skipped, and with no matching image directory
# the fallback fails on the same error.
put_etc_kind imgversion $'Halvora-Server-4.2-x\n'
for kind in dir held; do
  put_etc_kind os-release "$kind"
  [ "$kind" = dir ] && reason="is a directory" || reason="resource temporarily unavailable"
  run_vexmar generate_config
  expect_status 0
  expect_log warn "/etc/os-release解析基础镜像失败:read /etc/os-release: $reason"
  expect_log error "解析基础镜像失败:获取系统版本失败: read /etc/os-release: $reason"
  [ "$(stdout_value base_image)" = Halvora-Server-4.2-x ] || fail "os-release $kind: base_image"
  expect_clean
done
put_etc_kind os-release $'VERSION_ID="4.2"\n'
