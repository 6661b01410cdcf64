#!/usr/bin/env bash
# Host tools come only from absolute PATH entries: fakes of sudo and findmnt in the working
# directory are never run, whatever empty, "." or relative entries PATH holds. The tools start
# with the data-segment limit vexmar was given, not the one it sets for itself.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
make_export "$LSIMG_SOURCE" image-a >/dev/null
mnt=$w/tmp/mnt
write_config "$w/c.yaml" images.test /data/vexmar_base_nfs_server/mount "$mnt" "$w/tmp"
MOUNT_CALLS=("sudo mount -t nfs -v $LSIMG_SOURCE $mnt" "sudo umount $mnt")

# Fakes that would leave a mark, in the working directory and in a relative "bin".
mkdir -p "$w/cwd/bin"
for fake in "$w/cwd/sudo" "$w/cwd/findmnt" "$w/cwd/bin/sudo" "$w/cwd/bin/findmnt"; do
  printf '#!/bin/sh\ntouch %q\nexit 0\n' "$w/ran-$(basename "$(dirname "$fake")")-$(basename "$fake")" >"$fake"
  chmod +x "$fake"
done
for path in ":$PATH" ".:$PATH" "bin:$PATH" "$PATH:" "$PATH:." "::.:bin:$PATH"; do
  mkdir -p "$w/tmp"
  reset_calls
  (cd "$w/cwd" && PATH=$path run_vexmar lsimg -c "$w/c.yaml")
  expect_status 0
  expect_stdout_eq $'image-a\n'
  expect_called "${MOUNT_CALLS[@]}"
  ! ls "$w"/ran-* >/dev/null 2>&1 || fail "PATH=$path: ran $(ls "$w"/ran-*)"
  expect_no_mounts_below "$w"
done

# The limit as given (KiB, as `ulimit -d` counts), and what sudo must see: never the 200 MiB
# vexmar sets for itself.
limits=(unlimited 1048576 153600)
# AddressSanitizer reserves terabytes of shadow memory at start: only an unlimited data segment
# lets a sanitized build start at all. grep reads all of ldd's output: with -q it may leave at the
# match, ldd then dies of SIGPIPE, and pipefail turns the match into a failure.
if ldd "$VEXMAR_BIN" 2>/dev/null | grep libasan >/dev/null; then limits=(unlimited); fi
for limit in "${limits[@]}"; do
  mkdir -p "$w/tmp"
  reset_calls
  rm -f "$w/limits"
  (ulimit -S -d "$limit" && FAKE_SUDO_LIMITS=$w/limits run_vexmar lsimg -c "$w/c.yaml")
  expect_status 0
  expect_file_eq "$w/limits" "$limit"$'\n'"$limit"$'\n' "limits seen by sudo (given $limit)"
done
