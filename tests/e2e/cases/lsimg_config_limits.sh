#!/usr/bin/env bash
# Configurations that would take much memory, or whose paths hold a NUL byte, fail the load
# cleanly: the error, status 1, nothing mounted, and neither tmp_dir nor the directory that a
# path cut at its NUL would name is touched. The large inputs are made here, from small rules.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
keep=$w/keep
mkdir -p "$keep" "$w/mnt"
echo keep >"$keep/file"
make_export "$LSIMG_SOURCE" image-a >/dev/null

# A 1 MiB text aliased 250 times.
python3 - "$w" "$keep" <<'PY'
import sys
w, keep = sys.argv[1], sys.argv[2]
with open(f"{w}/alias.yaml", "w") as f:
    f.write(f"tmp_dir: {keep}\na: &a {'x' * (1 << 20)}\ndirs:\n")
    f.write("  - *a\n" * 250)
# tmp_dir given a list of millions of items in a small file, through aliases.
with open(f"{w}/list.yaml", "w") as f:
    f.write("l0: &l0 [" + ", ".join(["abcdefghij"] * 64) + "]\n")
    for i in range(1, 5):
        f.write(f"l{i}: &l{i} [" + ", ".join([f"*l{i - 1}"] * 16) + "]\n")
    f.write("tmp_dir: *l4\n")
# 40 MB of list items.
with open(f"{w}/items.yaml", "w") as f:
    f.write(f"tmp_dir: {keep}\ndirs:\n" + "- a\n" * 10_000_000)
PY
printf 'base_nfs_server:\n  url: images.test\n  remote_dir: /data/vexmar_base_nfs_server/mount\n  mount_point: "%s/mnt"\ntmp_dir: "%s\\0-vexmar-tmp"\n' \
  "$w" "$keep" >"$w/nul_tmp.yaml"
printf 'base_nfs_server:\n  url: images.test\n  remote_dir: /data/vexmar_base_nfs_server/mount\n  mount_point: "%s\\0/sub"\ntmp_dir: "%s/tmp"\n' \
  "$keep" "$w" >"$w/nul_mount.yaml"

too_large="While parsing config: yaml: document too large: its values take more than 32 MiB"
# Rows: configuration file, error text after "error loading config: ".
rows=(
  alias.yaml "$too_large"
  list.yaml "While parsing config: yaml: document contains excessive aliasing"
  items.yaml "read $w/items.yaml: file too large"
  nul_tmp.yaml "tmp_dir: contains a NUL byte"
  nul_mount.yaml "base_nfs_server.mount_point: contains a NUL byte"
)
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  file=${rows[i]} error="error loading config: ${rows[i + 1]}"
  reset_calls
  run_vexmar lsimg -c "$w/$file"
  expect_stdout_eq ''
  failure_stderr '' "$error"
  expect_stderr_eq "$FAILURE_STDERR"
  expect_status 1
  expect_called
  expect_no_mounts_below "$w"
  [ "$(cat "$keep/file")" = keep ] || fail "$file: $keep changed"
  [ -z "$(ls -A "$w/mnt")" ] || fail "$file: $w/mnt changed"
done
