# Helpers shared by the lsimg cases; source after lib.sh and sandbox_enter.

LSIMG_SOURCE=images.test:/data/vexmar_base_nfs_server/mount
LSIMG_USAGE='Usage:
  vexmar lsimg [flags]

Flags:
  -c, --config string   Path to config file
  -h, --help            help for lsimg
'
limit=$(($(nproc) - 1))
((limit >= 1)) || limit=1
HOOK_LINE="{\"level\":\"info\",\"ts\":TS,\"caller\":\"CALLER\",\"msg\":\"Set GOMAXPROCS to $limit\"}"
unset limit

# A normalised log line at `level` with message `msg`.
log_line() {
  printf '{"level":"%s","ts":TS,"caller":"CALLER","msg":"%s"}' "$1" "$2"
}

# Writes a YAML configuration: file, url, remote_dir, mount_point, tmp_dir.
write_config() {
  cat >"$1" <<YAML
base_image: Halvora-Server-4.2-a
base_nfs_server:
  url: "$2"
  remote_dir: "$3"
  mount_point: "$4"
tmp_dir: "$5"
YAML
}

# Sets FAILURE_STDERR to the standard error of a handler failure: hook line, any log lines
# given in $1 (each ending in a newline), error line, usage, empty line, error line.
failure_stderr() {
  printf -v FAILURE_STDERR '%s\n%sError: %s\n%s\nError: %s\n' \
    "$HOOK_LINE" "${1-}" "$2" "$LSIMG_USAGE" "$2"
}

# Starts a fresh fake log for the next run.
reset_calls() {
  rm -f "$FAKE_LOG" "$FAKE_LOG.umounts"
}
