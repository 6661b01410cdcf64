# lsimg over an export of 100,000 entries, the whole process with its mount and unmount through
# the sudo double, against `LC_ALL=C ls -1A` listing the same directory; and its peak RSS.
# Needs root: it runs in private mount and network namespaces of its own.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${VEXMAR_BENCH_INNER:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare --mount --net --propagation private --fork true 2>/dev/null; then
    row "lsimg, 100,000 entries" skipped ms - "ratio 0.7"
    exit 0
  fi
  exec env VEXMAR_BENCH_INNER=1 unshare --mount --net --propagation private --fork \
    bash "${BASH_SOURCE[0]}"
fi

work="$VEXMAR_BENCH_OUT/lsimg"
# Unmount anything a broken earlier run left before removing its files.
findmnt -rn -o TARGET | grep -F "$work/" | sort -r | xargs -r umount
rm -rf --one-file-system "$work"
export_dir="$work/exports/images.test/data/images"
mkdir -p "$export_dir"
(cd "$export_dir" && seq -f 'Halvora-Server-4.2-build-%06g.qcow2' 1 100000 | xargs touch)
printf 'base_nfs_server:\n  url: images.test\n  remote_dir: /data/images\n  mount_point: %s\ntmp_dir: %s\n' \
  "$work/mnt" "$work/tmp" >"$work/config.yaml"

export PATH="$bench_root/../tests/e2e/fake-bin:$PATH"
export FAKE_NFS_ROOT="$work/exports" FAKE_LOG=
lsimg_ms=$(hyperfine_ms "$VEXMAR_BIN" lsimg -c "$work/config.yaml")
ls_ms=$(LC_ALL=C hyperfine_ms ls -1A "$export_dir")
rss_kib=$(/usr/bin/time -f %M "$VEXMAR_BIN" lsimg -c "$work/config.yaml" 2>&1 >/dev/null | tail -1)
[ -z "$(findmnt -rn -o TARGET | grep -F "$work/")" ] || { echo "lsimg left a mount" >&2; exit 1; }
rm -rf --one-file-system "$work"

row "lsimg, 100,000 entries (vs LC_ALL=C ls -1A)" "$lsimg_ms" ms "$ls_ms" "ratio 0.7"
row "lsimg peak RSS, 100,000 entries" "$(python3 -c "print('%.3g' % ($rss_kib / 1024))")" MiB - "max 20"
