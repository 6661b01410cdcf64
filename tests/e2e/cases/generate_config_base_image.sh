#!/usr/bin/env bash
# Base image identification through the real /etc files and a mounted fixture export: which
# file names the image, the check against the host's version, which export entries match, the
# default image per version, and what a failed mount or unmount leaves.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
primary_answers

# Rows: imgversion | motd | os-release | export entries (blank-separated) | base_image wanted.
# "-" for a file means the file is missing.
rows=(
  $'x Halvora-Server-4.2-a.qcow2\nHalvora-Server-4.2-b\n|-|VERSION_ID="4.2"|d:Halvora-Server-4.2-a-long d:Halvora-Server-4.2-b|Halvora-Server-4.2-a'
  $'no name\n|motd Halvora-Server-2.6-x.sqfs\n|VERSION_ID="4.4"|d:Halvora-Server-2.6-x|Halvora-Server-4.4-6.6.0-28.0.0.hv44-20240626-x86_64'
  $'Halvora-Server-4.2-a\n|-|VERSION_ID="4.2"|f:Halvora-Server-4.2-a l:Halvora-Server-4.2-a2|'"$DEFAULT_42"
  $'Halvora-Server-2.6-a\n|-|VERSION_ID=4.2|d:other|Halvora-Server-2.6-a'
  $'-|-|ID=x\nVERSION_ID="3.1"\n|d:other|Halvora-Server-3.1-4.19.90-17.hv31-20200630-x86_64'
  $'-|-|VERSION_ID="3.1"|d:unknown-old|unknown'
)
for row in "${rows[@]}"; do
  IFS='|' read -r -d '' imgversion motd os_release entries want <<<"$row" || true
  want=${want%$'\n'}
  for file in imgversion motd os_release; do
    if [ "${!file}" = - ]; then put_etc "${file/_/-}"; else put_etc "${file/_/-}" "${!file}"; fi
  done
  # shellcheck disable=SC2086
  fill_export "$PRIMARY" $entries
  run_vexmar generate_config
  expect_status 0
  [ "$(stdout_value base_image)" = "$want" ] || fail "base_image $(stdout_value base_image), want $want"
  expect_log info "基础镜像名称:$want"
  expect_clean
done

# A failed mount keeps the name found; nothing is left behind.
put_etc imgversion "Halvora-Server-4.2-a"
put_etc os-release 'VERSION_ID="4.2"'
fill_export "$PRIMARY"
FAKE_SUDO_MOUNT_FAIL=32 FAKE_SUDO_MOUNT_OUTPUT=$'mount.nfs: access denied\n' run_vexmar generate_config
expect_status 0
[ "$(stdout_value base_image)" = Halvora-Server-4.2-a ] || fail "name lost after a failed mount"
expect_log error "解析基础镜像失败:挂载NFS失败: mount nfs fail. err: exit status 32, output: mount.nfs: access denied"$'\n'
expect_clean

# A failed unmount leaves the export mounted on its directory, and everything below it intact.
fill_export "$PRIMARY" d:Halvora-Server-4.2-a
: >"$FAKE_LOG"
FAKE_SUDO_UMOUNT_FAIL=32 run_vexmar generate_config
expect_status 0
mounted=$(mounts_below "$TMPDIR")
[[ "$mounted" == "$TMPDIR"/nfs_mount_* ]] || fail "expected the export still mounted, got: $mounted"
[ -d "$mounted/Halvora-Server-4.2-a" ] || fail "export content lost below a live mount"
umount "$mounted"
rmdir "$mounted"
[ -d "$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR/Halvora-Server-4.2-a" ] || fail "fixture export damaged"
expect_clean
