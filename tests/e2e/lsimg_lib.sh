# Helpers shared by the lsimg cases; source after lib.sh and sandbox_enter.

LSIMG_SOURCE=images.test:/data/vexmar_base_nfs_server/mount
LSIMG_USAGE='Usage:
  vexmar lsimg [flags]

Flags:
  -c, --config string   Path to config file
  -h, --help            help for lsimg
'
# A normalised log line at `level` with message `msg`.
log_line() {
  printf '{"level":"%s","ts":TS,"caller":"CALLER","msg":"%s"}' "$1" "$2"
}

# Makes the export with `count` image names: far more bytes than a pipe holds, so a writer
# meets a full or closed pipe many times.
make_large_export() {
  local dir
  dir=$(make_export "$LSIMG_SOURCE")
  (cd "$dir" && seq -f 'Halvora-Server-4.2-build-%06g.qcow2' 1 "$1" | xargs touch)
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
    "$HOOK_LOG" "${1-}" "$2" "$LSIMG_USAGE" "$2"
}

# Starts a fresh fake log for the next run.
reset_calls() {
  rm -f "$FAKE_LOG" "$FAKE_LOG.umounts"
}
