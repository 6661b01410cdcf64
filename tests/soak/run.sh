#!/usr/bin/env bash
# Soak: runs lsimg and generate_config many times in the sandbox (the primary server answering
# the real ping on loopback, the export mounted through the sudo double) and checks that nothing
# accumulates: mounts, nfs_mount_* directories, zombies, children, the shell's open descriptors.
#   VEXMAR_BIN=build/vexmar tests/soak/run.sh [LSIMG_RUNS [GENERATE_CONFIG_RUNS]]   (1000 200)
source "$(dirname "$0")/../e2e/lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
source "$E2E_DIR/lsimg_lib.sh"

lsimg_runs=${1:-1000}
generate_runs=${2:-200}
w=$CASE_WORK
add_host_address 127.0.0.2
map_primary 127.0.0.2
put_etc imgversion $'Halvora-Server-4.2-a\n'
put_etc os-release $'VERSION_ID="4.2"\n'
fill_export "$PRIMARY" d:Halvora-Server-4.2-a d:Halvora-Server-4.2-b
echo precious >"$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR/Halvora-Server-4.2-a/disk"
export FAKE_NFS_EXPORTS="$LSIMG_SOURCE=$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR"
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/lsimg/mnt" "$w/lsimg"
export FAKE_LOG=/dev/null

# One line of counts: mounts below the work directory, nfs_mount_* directories, unreaped and
# live children of this shell, this shell's open descriptors.
counts() {
  local mounts temps zombies children fds
  mounts=$(mounts_below "$w" | wc -l)
  temps=$(find "$TMPDIR" -maxdepth 1 -name 'nfs_mount_*' | wc -l)
  zombies=$(ps --ppid $$ -o stat= | grep -c '^Z' || true)
  children=$(pgrep -P $$ | wc -l || true)
  fds=$(find /proc/$$/fd -mindepth 1 -maxdepth 1 | wc -l)
  printf 'mounts=%s nfs_mount_dirs=%s zombies=%s children=%s shell_fds=%s\n' \
    "$mounts" "$temps" "$zombies" "$children" "$fds"
}

before=$(counts)
echo "before: $before"
start=$SECONDS
want_list=$'Halvora-Server-4.2-a\nHalvora-Server-4.2-b\n'
for ((i = 1; i <= lsimg_runs; i++)); do
  mkdir -p "$w/lsimg/scratch"
  out=$("$VEXMAR_BIN" lsimg -c "$w/c.yaml" 2>/dev/null </dev/null) || fail "lsimg run $i failed"
  [ "$out"$'\n' = "$want_list" ] || fail "lsimg run $i printed: $out"
  [ ! -e "$w/lsimg" ] || fail "lsimg run $i left tmp_dir"
done
lsimg_seconds=$((SECONDS - start))
start=$SECONDS
for ((i = 1; i <= generate_runs; i++)); do
  out=$("$VEXMAR_BIN" generate_config 2>/dev/null </dev/null) || fail "generate_config run $i failed"
  grep -qxF "  url: $PRIMARY" <<<"$out" || fail "generate_config run $i: primary not found"
  grep -qxF "base_image: Halvora-Server-4.2-a" <<<"$out" || fail "generate_config run $i: base_image"
done
generate_seconds=$((SECONDS - start))
after=$(counts)
echo "after:  $after"
echo "lsimg: $lsimg_runs runs in ${lsimg_seconds}s; generate_config: $generate_runs runs in ${generate_seconds}s"
[ "$before" = "$after" ] || fail "something accumulated"
[ "${after%% *}" = mounts=0 ] || fail "mounts left below $w"
[ "$(cat "$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR/Halvora-Server-4.2-a/disk")" = precious ] || fail "export touched"
