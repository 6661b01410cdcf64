#!/usr/bin/env bash
# Neither image server answers the real ping: the template's server stays, the AI is switched
# off, the mount against the template's server fails, and the document is still written whole.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"

map_primary ""  # unresolvable; the secondary address is not on lo
put_etc imgversion "Halvora-Server-4.2-a.qcow2"$'\n'
put_etc os-release 'NAME="Halvora Server"'$'\nVERSION_ID="4.2"\n'
put_etc motd

WANT_DOC="dir_white_list:
  regexs:
    - .*/__pycache__(/.*)?
    - .*/intel-ucode(/.*)?
    - .*/cache(/.*)?
    - /usr/lib/golang/src(/.*)?
    - /usr/lib/sysimage/rpm(/.*)?
    - /usr/lib/debug(/.*)?
    - /usr/lib/.build-id(/.*)?
    - /usr/lib/modules(/.*)?
    - /proc/sys/net/ipv[46]/conf/eth(/.*)?
file_white_list:
  regexs:
    - .*\\.log\$
    - .*\\.tmp\$
    - .*\\.pyc\$
    - .*\\.cache\$
    - .*\\.hmac\$
scan_recurve: true
print_same: false
dirs:
  - /usr/bin
  - /usr/sbin
  - /usr/lib
  - /usr/lib64
  - /proc/sys
  - /etc
output_format:
  - html
  - json
base_image: Halvora-Server-4.2-a
base_nfs_server:
  url: $PRIMARY
  remote_dir: /data/vexmar_base_nfs_server/mount
  mount_point: /mnt/vexmar_mountp/
tmp_dir: /data/vexmar_tmpdir/
AI:
  enable: false
  proxy: $PRIMARY:50066
"
MOUNT_OUTPUT="mount.nfs: timeout set for Thu Jan  1 00:00:00 2026
mount.nfs: trying text-based options 'vers=4.2,addr=$PRIMARY,clientaddr=127.0.0.1'
mount.nfs: mounting $PRIMARY:$REMOTE_DIR failed, reason given by server: No such file or directory
"
WANT_LOG="$(gomaxprocs_line)
$(log_line dpanic 无法识别当前环境)
$(log_line dpanic 无法识别当前环境)
$(log_line info "尝试从文件/etc/imgversion获取基础镜像名称")
$(log_line error "解析基础镜像失败:挂载NFS失败: mount nfs fail. err: exit status 32, output: $MOUNT_OUTPUT")
$(log_line info "基础镜像名称:Halvora-Server-4.2-a")
$(log_line warn "LLM API 不可用")
"

# Extra words change nothing.
for args in "" "extra words"; do
  : >"$FAKE_LOG"
  # shellcheck disable=SC2086
  run_vexmar generate_config $args
  expect_status 0
  expect_stdout_eq "$WANT_DOC"
  expect_stderr_eq "$WANT_LOG"
  expect_calls_normalized "sudo mount -t nfs -v $PRIMARY:$REMOTE_DIR $TMPDIR/nfs_mount_N"
  expect_clean
done
