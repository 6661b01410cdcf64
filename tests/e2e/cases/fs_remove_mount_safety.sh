#!/usr/bin/env bash
# RemoveAll against real mounts: it never enters another file system or a bind mount of the same
# one, leaves such directories whole, fails naming them, and never follows a symbolic link.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
[ -x "${VEXMAR_E2E_REMOVE_ALL:-}" ] || skip "VEXMAR_E2E_REMOVE_ALL is not set"

remove_all() {
  local status=0
  "$VEXMAR_E2E_REMOVE_ALL" "$1" 2>"$CASE_WORK/remove.err" || status=$?
  printf '%s\n' "$status"
}

export_dir=$CASE_WORK/export
mkdir -p "$export_dir/image-a"
echo precious >"$export_dir/image-a/disk"

tree=$CASE_WORK/tree
mkdir -p "$tree/plain/deep" "$tree/tmpfs" "$tree/bind"
echo x >"$tree/plain/deep/file"
ln -s "$export_dir" "$tree/link-to-export"
mount -t tmpfs vexmar-e2e "$tree/tmpfs"
echo keep >"$tree/tmpfs/data"
mount --bind "$export_dir" "$tree/bind"

# A mounted directory at the top is left whole.
[ "$(remove_all "$tree/bind")" = 1 ] || fail "removed a mount point"
[ "$(cat "$CASE_WORK/remove.err")" = "unlinkat $tree/bind: device or resource busy" ] \
  || fail "error: $(cat "$CASE_WORK/remove.err")"

# Below the top: the rest goes, the mounts stay with everything in them.
[ "$(remove_all "$tree")" = 1 ] || fail "removal through mounts succeeded"
grep -Eq "^unlinkat $tree/(tmpfs|bind): device or resource busy\$" "$CASE_WORK/remove.err" \
  || fail "error: $(cat "$CASE_WORK/remove.err")"
[ ! -e "$tree/plain" ] && [ ! -e "$tree/link-to-export" ] || fail "plain entries left"
[ "$(cat "$tree/tmpfs/data")" = keep ] || fail "tmpfs contents touched"
[ "$(cat "$tree/bind/image-a/disk")" = precious ] || fail "bind mount contents touched"
[ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "export touched"

# The root directory, even through a bind mount of it (read-only, as a safety net).
mkdir "$CASE_WORK/rootbind"
mount --bind / "$CASE_WORK/rootbind"
mount -o remount,bind,ro "$CASE_WORK/rootbind"
[ "$(remove_all "$CASE_WORK/rootbind")" = 1 ] || fail "removed a bind mount of /"
umount "$CASE_WORK/rootbind"
for spelling in / // /./ /.. /tmp/..; do
  [ "$(remove_all "$spelling")" = 1 ] || fail "accepted $spelling"
done

# Once unmounted, everything goes.
umount "$tree/bind" "$tree/tmpfs"
[ "$(remove_all "$tree")" = 0 ] || fail "$(cat "$CASE_WORK/remove.err")"
[ ! -e "$tree" ] || fail "tree left"
[ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "export touched"
expect_no_mounts_below "$CASE_WORK"
