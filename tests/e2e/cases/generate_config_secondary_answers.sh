#!/usr/bin/env bash
# The primary image server is silent (unresolvable, then mapped to an address nobody holds) and
# the secondary answers the real ping on lo: the secondary's address becomes the server and the
# AI endpoint, and its export decides the base image.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"

add_host_address "$SECONDARY"
put_etc imgversion
put_etc motd $'Welcome to qorvix2.2-64bit-test.sqfs\n'
put_etc os-release $'VERSION_ID="2.2"\n'
fill_export "$SECONDARY" "d:qorvix2.2-64bit-other" "f:qorvix2.2-64bit-test" "l:qorvix2.2-64bit-test-link"

for primary_address in "" 192.0.2.99; do
  map_primary "$primary_address"
  : >"$FAKE_LOG"
  run_vexmar generate_config
  expect_status 0
  expect_stderr_eq "$(gomaxprocs_line)
$(log_line info "尝试从文件/etc/imgversion获取基础镜像名称")
$(log_line warn "读取/etc/imgversion失败:open /etc/imgversion: no such file or directory")
$(log_line info "尝试从文件/etc/motd获取基础镜像名称")
$(log_line info "未找到匹配镜像，使用默认值")
$(log_line info "基础镜像名称:$DEFAULT_22")
"
  [ "$(stdout_value base_image)" = "$DEFAULT_22" ] || fail "base_image $(stdout_value base_image)"
  grep -qxF "  url: $SECONDARY" "$CASE_WORK/stdout" || fail "url is not the secondary"
  grep -qxF "  proxy: $SECONDARY:50066" "$CASE_WORK/stdout" || fail "proxy is not the secondary"
  grep -qxF "  enable: true" "$CASE_WORK/stdout" || fail "AI not enabled"
  expect_calls_normalized "sudo mount -t nfs -v $SECONDARY:$REMOTE_DIR $TMPDIR/nfs_mount_N" \
    "sudo umount $TMPDIR/nfs_mount_N"
  expect_clean
done
