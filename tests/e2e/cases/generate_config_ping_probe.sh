#!/usr/bin/env bash
# The probe through the ping double: its exact arguments, the first reply line ends the probe at
# once (the double then sleeps far beyond the test's time limit and must be gone afterwards), a
# failure status after a reply still counts, and output without a reply line does not.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/generate_config_lib.sh"
use_fake_ping

map_primary ""
put_etc imgversion $'Halvora-Server-4.2-a\n'
put_etc os-release $'VERSION_ID="4.2"\n'
fill_export "$PRIMARY" d:Halvora-Server-4.2-a
fill_export "$SECONDARY" d:Halvora-Server-4.2-a

REPLY_LINE="64 bytes from 127.0.0.2: icmp_seq=1 ttl=64 time=0.030 ms"
HEADER="PING x (127.0.0.2) 56(84) bytes of data."
SUMMARY=$'\n--- x ping statistics ---\n5 packets transmitted, 0 received, 100% packet loss'
primary_var="FAKE_PING_LINES_${PRIMARY//[^A-Za-z0-9]/_}"
secondary_var="FAKE_PING_LINES_${SECONDARY//[^A-Za-z0-9]/_}"

# Rows: primary's output | sleep after it | exit status | secondary's output | server wanted.
rows=(
  "$HEADER"$'\n'"$REPLY_LINE|600|0||$PRIMARY"
  "$REPLY_LINE||1||$PRIMARY"
  "$HEADER$SUMMARY||1|$REPLY_LINE|$SECONDARY"
  "||2||"
)
for row in "${rows[@]}"; do
  IFS='|' read -r primary_lines sleep_for status secondary_lines want <<<"${row//$'\n'/$'\x1f'}"
  primary_lines=${primary_lines//$'\x1f'/$'\n'}
  : >"$FAKE_LOG"
  : >"$FAKE_PING_PIDS"
  export "$primary_var=$primary_lines" "$secondary_var=$secondary_lines"
  export FAKE_PING_SLEEP=$sleep_for FAKE_PING_STATUS=$status
  # The double sleeps 600 s after its reply: a probe that waits for it instead of ending it at
  # the first reply line fails here at once, with the reason.
  run_vexmar_within 30 generate_config ||
    fail "still running after 30 s: the probe did not end ping at its first reply"
  expect_status 0

  calls=("ping -c 5 -W 1 $PRIMARY")
  [ "$want" = "$PRIMARY" ] || calls+=("ping -c 5 -W 1 $SECONDARY")
  mounted=${want:-$PRIMARY}
  calls+=("sudo mount -t nfs -v $mounted:$REMOTE_DIR $TMPDIR/nfs_mount_N" "sudo umount $TMPDIR/nfs_mount_N")
  expect_calls_normalized "${calls[@]}"
  if [ -n "$want" ]; then
    grep -qxF "  url: $want" "$CASE_WORK/stdout" || fail "url is not $want"
    grep -qxF "  enable: true" "$CASE_WORK/stdout" || fail "AI not enabled"
  else
    grep -qxF "  enable: false" "$CASE_WORK/stdout" || fail "AI enabled without a server"
    expect_log dpanic 无法识别当前环境
  fi
  while read -r pid host; do
    ! kill -0 "$pid" 2>/dev/null || fail "ping double for $host (pid $pid) still runs"
  done <"$FAKE_PING_PIDS"
  expect_clean
done
