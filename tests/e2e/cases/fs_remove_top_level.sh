#!/usr/bin/env bash
# lsimg's clean-up never empties the root directory's own entries, however tmp_dir spells them
# (through "..", a symbolic link, or relative to "/"), and says so; one level deeper is removed.
# /etc here is the sandbox's overlay: even a missed refusal could not reach the host's.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a >/dev/null
ln -s / "$w/to-root"
echo keep >/etc/vexmar-e2e-marker

refused() {
  log_line error "Failed to remove tmp dir: $1, error: remove $1: refusing to remove a top-level directory"
}
# Rows: name, working directory, tmp_dir, the log line wanted after the hook's.
rows=(
  etc "$w" /etc "$(refused /etc)"
  dotdot "$w" /usr/../etc/ "$(refused /usr/../etc/)"
  link "$w" "$w/to-root/etc" "$(refused "$w/to-root/etc")"
  relative / etc "$(refused etc)"
  deeper "$w" "$w/tmp" "$(log_line info "Cleaned up tmp dir: $w/tmp")"
)
for ((i = 0; i < ${#rows[@]}; i += 4)); do
  name=${rows[i]} cwd=${rows[i + 1]} tmp=${rows[i + 2]} logs=${rows[i + 3]}
  mkdir -p "$w/tmp/scratch"
  write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$w/mnt" "$tmp"
  reset_calls
  (cd "$cwd" && run_vexmar lsimg -c "$w/c.yaml")
  expect_stdout_eq $'image-a\n'
  expect_stderr_eq "$HOOK_LOG
$logs
"
  expect_status 0
  [ "$(cat /etc/vexmar-e2e-marker)" = keep ] || fail "$name: /etc touched"
done
[ ! -e "$w/tmp" ] || fail "the deeper tmp_dir was left"
expect_no_mounts_below "$w"
