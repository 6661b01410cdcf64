#!/usr/bin/env bash
# A signal whose default action ends the process, during base image identification: the export
# is unmounted and the temporary mount directory removed before vexmar dies of the same signal, no document is
# written, and the export's files stay intact. During the ping probe nothing is held: vexmar
# dies at once and the real ping it started ends on its own within its five requests.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
ulimit -c 0  # QUIT would dump core

put_etc imgversion $'Halvora-Server-4.2-a\n'
put_etc os-release $'VERSION_ID="4.2"\n'
fill_export "$PRIMARY" d:Halvora-Server-4.2-a
echo precious >"$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR/Halvora-Server-4.2-a/disk"

(
  primary_answers
  # A mount ended before mounting leaves nothing to unmount; one ended after mounting is found
  # and undone; an unmount runs to its end.
  mount_call="sudo mount -t nfs -v $PRIMARY:$REMOTE_DIR $TMPDIR/nfs_mount_N"
  umount_call="sudo umount $TMPDIR/nfs_mount_N"
  for sig in INT TERM HUP QUIT USR1 ALRM; do
    for point in mount mounted umount; do
      : >"$FAKE_LOG"
      run_vexmar_interrupted "$point" "$sig" generate_config
      expect_status $((128 + $(kill -l "$sig")))
      expect_stdout_eq ''
      ! grep -q '解析基础镜像失败\|interrupted' "$CASE_WORK/stderr" || fail "$sig at $point: error logged"
      if [ "$point" = mount ]; then
        expect_calls_normalized "ping -c 5 -W 1 $PRIMARY" "$mount_call"
      else
        expect_calls_normalized "ping -c 5 -W 1 $PRIMARY" "$mount_call" "$umount_call"
      fi
      expect_clean
      [ "$(cat "$FAKE_NFS_ROOT/$PRIMARY$REMOTE_DIR/Halvora-Server-4.2-a/disk")" = precious ] \
        || fail "$sig at $point: export touched"
    done
  done
)

# The real ping against a silent host: a tap device without carrier drops every request.
ip tuntap add vexmar-tap0 mode tap 2>/dev/null || skip "no tap devices here"
ip addr add 10.201.0.1/24 dev vexmar-tap0
ip link set vexmar-tap0 up
map_primary 10.201.0.2

# True when process $1 has ended (gone, or a zombie waiting for its new parent).
ended() {
  [ ! -e "/proc/$1" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

for sig in INT TERM HUP; do
  set -m
  "$VEXMAR_BIN" generate_config >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" </dev/null &
  pid=$!
  set +m
  tries=0
  until ping_pid=$(pgrep -P "$pid" -x ping); do
    ((tries++ < 200)) || fail "$sig: no ping child"
    sleep 0.05
  done
  kill -s "$sig" "$pid"
  status=0
  wait "$pid" 2>/dev/null || status=$?
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "$sig during ping: status $status"
  [ ! -s "$CASE_WORK/stdout" ] || fail "$sig during ping: a document was written"
  expect_clean
  tries=0
  until ended "$ping_pid"; do
    ((tries++ < 160)) || fail "$sig: ping $ping_pid still running 8 s after vexmar died"
    sleep 0.05
  done
done
