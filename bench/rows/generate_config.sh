# Whole-process wall time of "vexmar generate_config" with the primary image server answering on
# loopback, against one "ping -c 1" of the same address: what the command adds on top of the one
# reply it waits for (reading /etc, the mount through the sudo double, YAML out) must stay small.
# Runs inside private mount and network namespaces: /etc overlaid, the primary's name mapped to
# 127.0.0.2, the export a local fixture bind-mounted by tests/e2e/fake-bin/sudo.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ -z "${VEXMAR_BENCH_INNER:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "generate_config row: needs root for namespaces" >&2; exit 1; }
  work=$(mktemp -d "$VEXMAR_BENCH_OUT/genconf.XXXXXX")
  status=0
  VEXMAR_BENCH_INNER=$work unshare --net --mount --propagation private --fork \
    bash "${BASH_SOURCE[0]}" || status=$?
  # The namespace's mounts are gone with it; never delete below a live mount all the same.
  if ! findmnt -rn -o TARGET | grep -F "$work" >/dev/null; then rm -rf --one-file-system -- "$work"; fi
  exit "$status"
fi

set -euo pipefail
work=$VEXMAR_BENCH_INNER
primary=$(sed -n 's/^inline constexpr char kPrimaryServer\[\] = "\(.*\)";$/\1/p' \
  "$(dirname "$VEXMAR_BIN")/generated/build_settings.hpp")
ip link set lo up
mkdir -p "$work/etc-upper" "$work/etc-work" "$work/tmp"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc-upper,workdir=$work/etc-work" /etc
# Replace, never write through: /etc/os-release is often a link out of /etc (and the overlay).
rm -f /etc/hosts /etc/imgversion /etc/os-release /etc/motd
printf '127.0.0.1 localhost\n127.0.0.2 %s\n' "$primary" >/etc/hosts
printf 'Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64.qcow2\n' >/etc/imgversion
printf 'VERSION_ID="4.2"\n' >/etc/os-release
export FAKE_NFS_ROOT=$work/exports TMPDIR=$work/tmp
mkdir -p "$FAKE_NFS_ROOT/$primary/data/vexmar_base_nfs_server/mount/Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64"
export PATH="$bench_root/tests/e2e/fake-bin:$PATH"

# The host tools the command must run, each on its own: the probe, findmnt, and the sudo double
# twice (mount and umount; its bash start-up dominates). Their sum is the floor.
ping_ms=$(hyperfine_ms ping -c 1 "$primary")
findmnt_ms=$(hyperfine_ms findmnt /etc)
sudo_ms=$(hyperfine_ms sudo true)
floor_ms=$(awk -v a="$ping_ms" -v b="$findmnt_ms" -v c="$sudo_ms" 'BEGIN { printf "%.4g", a + b + 2 * c }')
gen_ms=$(hyperfine_ms "$VEXMAR_BIN" generate_config)
row "generate_config, primary answering (vs ping -c 1)" "$gen_ms" ms "$ping_ms" "-"
row "generate_config (vs ping + findmnt + 2 sudo-double runs)" "$gen_ms" ms "$floor_ms" "within 50"
[ -z "$(ls -A "$TMPDIR")" ] || { echo "generate_config row: temp dirs left" >&2; exit 1; }
umount /etc
