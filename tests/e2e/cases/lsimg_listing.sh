#!/usr/bin/env bash
# lsimg prints the export's top-level names, every kind of entry, sorted byte by byte, then
# unmounts, removes the mount directory and tmp_dir, and leaves the export untouched.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

# Each row fills the export and gives the listing it must produce.
fill_mixed() {
  local dir=$1 name
  for name in qorvix2.2-64bit-b Halvora-Server-4.2-a Halvora-Server-4.2 ab a a-b 'a b' B _x \
    .hidden 镜像; do
    mkdir "$dir/$name"
  done
  echo notes >"$dir/README"
  ln -s Halvora-Server-4.2-a "$dir/latest"
  ln -s /nonexistent "$dir/broken"
}
want_mixed='.hidden
B
Halvora-Server-4.2
Halvora-Server-4.2-a
README
_x
a
a b
a-b
ab
broken
latest
qorvix2.2-64bit-b
镜像
'
fill_empty() { :; }
want_empty=''

for row in mixed empty; do
  export_dir=$(make_export "$LSIMG_SOURCE")
  "fill_$row" "$export_dir"
  before=$(cd "$export_dir" && find . -printf '%y %p %l\n' | LC_ALL=C sort)
  mnt=$CASE_WORK/mnt-$row
  tmp=$CASE_WORK/tmp-$row
  mkdir -p "$tmp/scratch"
  echo x >"$tmp/scratch/file"
  write_config "$CASE_WORK/$row.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$tmp"
  reset_calls

  run_vexmar lsimg -c "$CASE_WORK/$row.yaml"
  want="want_$row"
  expect_stdout_eq "${!want}"
  expect_stderr_eq "$HOOK_LOG
$(log_line info "Cleaned up tmp dir: $tmp")
"
  expect_status 0
  expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
  expect_no_mounts_below "$CASE_WORK"
  [ ! -e "$mnt" ] || fail "$row: mount directory left"
  [ ! -e "$tmp" ] || fail "$row: tmp_dir left"
  [ "$(cd "$export_dir" && find . -printf '%y %p %l\n' | LC_ALL=C sort)" = "$before" ] \
    || fail "$row: export changed"
  rm -rf --one-file-system "$FAKE_NFS_ROOT"
done

# The clean-up line comes from cleanup itself, not from a helper below it.
line=$(grep -n '"Cleaned up tmp dir: %s"' "$E2E_DIR/../../src/cli/check_diff.cpp" | cut -d: -f1)
[ -n "$line" ] || fail "no clean-up log call in check_diff.cpp"
grep -q "\"caller\":\"cli/check_diff.cpp:$line\",\"msg\":\"Cleaned up tmp dir: " "$CASE_WORK/stderr" \
  || fail "clean-up line does not name cli/check_diff.cpp:$line: $(cat "$CASE_WORK/stderr")"
