#!/usr/bin/env bash
# A mount tool that reports success without a file system landing on the mount point: nothing is
# listed, nothing is unmounted, the directory we made goes again, and cleanup still runs.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
mkdir "$w/bin"
# A sudo whose mount "succeeds" by doing $FAKE_NOT_TAKEN instead of mounting.
cat >"$w/bin/sudo" <<'SH'
#!/usr/bin/env bash
if [ "$1" = mount ]; then
  printf 'sudo' >>"$FAKE_LOG"; printf ' %q' "$@" >>"$FAKE_LOG"; printf '\n' >>"$FAKE_LOG"
  case $FAKE_NOT_TAKEN in
    remove) rmdir "${!#}" ;;
    nothing) ;;
    fill) touch "${!#}/not-an-image" ;;
  esac
  exit 0
fi
exec "$E2E_DIR/fake-bin/sudo" "$@"
SH
chmod +x "$w/bin/sudo"
export E2E_DIR

for how in remove nothing fill; do
  mnt=$w/$how/mnt
  mkdir -p "$w/tmp"
  write_config "$w/c.yaml" images.test /data "$mnt" "$w/tmp"
  reset_calls
  FAKE_NOT_TAKEN=$how PATH="$w/bin:$PATH" run_vexmar lsimg -c "$w/c.yaml"
  failure_stderr "$(log_line info "Cleaned up tmp dir: $w/tmp")"$'\n' \
    "error mounting nfs: mount nfs fail. err: nothing is mounted on $mnt after the mount, output: "
  expect_stdout_eq ''
  expect_stderr_eq "$FAILURE_STDERR"
  expect_status 1
  expect_called "sudo mount -t nfs -v images.test:/data $mnt"
  [ ! -e "$w/tmp" ] || fail "$how: tmp_dir left"
  # What we created goes again; a file the tool left keeps the directory in place.
  if [ "$how" = fill ]; then
    [ -e "$mnt/not-an-image" ] || fail "$how: a file below the mount point was removed"
  else
    [ ! -e "$w/$how" ] || fail "$how: the directories made for the mount were left"
  fi
done
