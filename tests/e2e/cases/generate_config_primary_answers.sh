#!/usr/bin/env bash
# The primary image server answers the real ping on loopback: its name becomes the server and the
# AI endpoint, the secondary is never probed, and the host's image is confirmed on its export.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"

map_primary 127.0.0.2
add_host_address 192.0.2.10  # would answer too, but must not be asked
IMAGE=Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64
put_etc imgversion "build 20240611"$'\n'"image: $IMAGE.qcow2"$'\n'"kernel 5.10.0"$'\n'
put_etc os-release $'VERSION_ID="4.2"\n'
fill_export "$PRIMARY" "d:$IMAGE-full" "d:Halvora-Server-4.4-6.6.0-28.0.0.hv44-20240626-x86_64"

run_vexmar generate_config
expect_status 0
expect_stderr_eq "$(gomaxprocs_line)
$(log_line info "尝试从文件/etc/imgversion获取基础镜像名称")
$(log_line info "基础镜像名称:$IMAGE")
"
[ "$(stdout_value base_image)" = "$IMAGE" ] || fail "base_image $(stdout_value base_image)"
grep -qxF "  url: $PRIMARY" "$CASE_WORK/stdout" || fail "url is not the primary"
tail -n 3 "$CASE_WORK/stdout" >"$CASE_WORK/ai"
expect_file_eq "$CASE_WORK/ai" "AI:
  enable: true
  proxy: $PRIMARY:50066
" "AI section"
expect_calls_normalized "sudo mount -t nfs -v $PRIMARY:$REMOTE_DIR $TMPDIR/nfs_mount_N" \
  "sudo umount $TMPDIR/nfs_mount_N"
expect_clean
