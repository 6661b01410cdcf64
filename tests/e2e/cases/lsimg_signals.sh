#!/usr/bin/env bash
# SIGINT, SIGTERM or SIGHUP while lsimg holds the mount: the export is unmounted and tmp_dir
# removed first (the mount point lies inside tmp_dir, so the order matters), then vexmar dies of
# the same signal; the export's files stay intact.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
export_dir=$(make_export "$LSIMG_SOURCE" image-a)
echo precious >"$export_dir/image-a/disk"
mnt=$w/tmp/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"

# Where the sudo double holds still while the signal arrives, and what lsimg printed by then.
points=(mount '' mounted '' umount $'image-a\n')
for sig in INT TERM HUP; do
  for ((i = 0; i < ${#points[@]}; i += 2)); do
    point=${points[i]} want_stdout=${points[i + 1]}
    mkdir -p "$w/tmp/scratch"
    reset_calls
    run_vexmar_interrupted "$point" "$sig" lsimg -c "$w/c.yaml"
    expect_status $((128 + $(kill -l "$sig")))
    expect_stdout_eq "$want_stdout"
    expect_stderr_eq "$HOOK_LINE
$(log_line info "Cleaned up tmp dir: $w/tmp")
"
    expect_called "sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt"
    expect_no_mounts_below "$w"
    [ ! -e "$w/tmp" ] || fail "$sig at $point: tmp_dir left"
    [ "$(cat "$export_dir/image-a/disk")" = precious ] || fail "$sig at $point: export touched"
  done
done
