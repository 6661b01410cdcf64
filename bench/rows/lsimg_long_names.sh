# Listing an export of 450,000 names of 249 bytes each, on tmpfs: peak RSS of the listing as
# lsimg does it (bench/helpers/list_names.cpp: each name held once, written in 64 KiB batches,
# under the same 200 MiB memory limit) and of `vexmar lsimg` itself; the helper's time against
# `LC_ALL=C ls -1A` on the same directory. Needs root: private mount and network namespaces.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
names_figure="listing 450,000 names of 249 bytes"
if [ -z "${VEXMAR_BENCH_INNER:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare --mount --net --propagation private --fork true 2>/dev/null; then
    row "$names_figure, peak RSS" skipped MiB - "max 200"
    exit 0
  fi
  exec env VEXMAR_BENCH_INNER=1 unshare --mount --net --propagation private --fork \
    bash "${BASH_SOURCE[0]}"
fi

list_names="$(dirname "$VEXMAR_BIN")/bench/vexmar_bench_list_names"
work="$VEXMAR_BENCH_OUT/lsimg_long_names"
# Unmount anything a broken earlier run left before removing its files.
findmnt -rn -o TARGET | grep -F "$work/" | sort -r | xargs -r umount
rm -rf --one-file-system "$work"
mkdir -p "$work/fs"
# Made at run time, in memory: the names alone are 112 MB.
mount -t tmpfs -o size=16m,nr_inodes=500000 vexmar-bench "$work/fs"
export_dir="$work/fs/exports/images.test/data/images"
mkdir -p "$export_dir"
python3 - "$export_dir" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
stem = b"Halvora-Server-4.2-" + b"x" * 224
for i in range(450000):
    os.close(os.open(stem + b"%06d" % i, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
PY

# The listing must be whole and in byte order before its figures count.
"$list_names" "$export_dir" >"$work/names.txt"
[ "$(wc -l <"$work/names.txt")" -eq 450000 ] || { echo "listing incomplete" >&2; exit 1; }
LC_ALL=C sort -c "$work/names.txt" || { echo "listing out of order" >&2; exit 1; }
rm -f "$work/names.txt"

mib() { python3 -c "print('%.3g' % ($1 / 1024))"; }
names_kib=$(/usr/bin/time -f %M "$list_names" "$export_dir" 2>&1 >/dev/null | tail -1)
list_ms=$(HYPERFINE_RUNS=${HYPERFINE_RUNS:-5} hyperfine_ms "$list_names" "$export_dir")
ls_ms=$(LC_ALL=C HYPERFINE_RUNS=${HYPERFINE_RUNS:-5} hyperfine_ms ls -1A "$export_dir")

printf 'base_nfs_server:\n  url: images.test\n  remote_dir: /data/images\n  mount_point: %s\ntmp_dir: %s\n' \
  "$work/mnt" "$work/tmp" >"$work/config.yaml"
export PATH="$bench_root/../tests/e2e/fake-bin:$PATH"
export FAKE_NFS_ROOT="$work/fs/exports" FAKE_LOG=
status=0
/usr/bin/time -o "$work/lsimg.time" -f %M "$VEXMAR_BIN" lsimg -c "$work/config.yaml" \
  >"$work/lsimg.out" 2>"$work/lsimg.err" || status=$?
lsimg_kib=$(tail -1 "$work/lsimg.time")
[ "$status" -ne 0 ] || [ "$(wc -l <"$work/lsimg.out")" -eq 450000 ] || status=1
[ "$status" -eq 0 ] || echo "lsimg failed: $(tail -c 300 "$work/lsimg.err")" >&2
[ -z "$(findmnt -rn -o TARGET | grep -F "$work/" | grep -vx "$work/fs")" ] \
  || { echo "lsimg left a mount" >&2; exit 1; }
umount "$work/fs"
rm -rf --one-file-system "$work"

row "$names_figure, peak RSS" "$(mib "$names_kib")" MiB - "max 200"
row "$names_figure (vs LC_ALL=C ls -1A)" "$list_ms" ms "$ls_ms" "ratio 1"
if [ "$status" -eq 0 ]; then
  row "lsimg, 450,000 names of 249 bytes, peak RSS" "$(mib "$lsimg_kib")" MiB - "max 200"
else
  row "lsimg, 450,000 names of 249 bytes, peak RSS" "failed" MiB - "max 200"
fi
