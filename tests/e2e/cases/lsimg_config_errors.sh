#!/usr/bin/env bash
# lsimg without a usable configuration: the error, the usage, the error again, status 1; nothing
# is mounted, nothing is cleaned up, and nothing reaches standard output.
source "$(dirname "$0")/../lib.sh"
sandbox_enter "$@"
source "$E2E_DIR/lsimg_lib.sh"

w=$CASE_WORK
mkdir "$w/dir.yaml"
: >"$w/empty.ini"
write_config "$w/good.yaml" images.test /data "$w/mnt" "$w/tmp"
cp "$w/good.yaml" "$w/good.YAML"
printf 'base_nfs_server: images.test\ntmp_dir: %s\n' "$w/tmp" >"$w/decode.yaml"
printf 'base_nfs_server: [\ntmp_dir: %s\n' "$w/tmp" >"$w/parse.yaml"
make_export "$LSIMG_SOURCE" image-a >/dev/null

# Rows: the error text, then the words after "lsimg" ("-" for none).
rows=(
  'required flag(s) "config" not set' -
  'error loading config: Config File "config" Not Found in "[]"' '--config='
  "error loading config: open $w/missing.yaml: no such file or directory" "--config=$w/missing.yaml"
  "error loading config: read $w/dir.yaml: is a directory" "-c$w/dir.yaml"
  'error loading config: Unsupported Config Type "YAML"' "-c$w/good.YAML"
  'error loading config: Unsupported Config Type ""' "-c$w/good"
  'error loading config: While parsing config: decoder not found for this format' "-c$w/empty.ini"
  "error loading config: decoding failed due to the following error(s):

'base_nfs_server' expected a map, got 'string'" "-c$w/decode.yaml"
)
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  error=${rows[i]} words=${rows[i + 1]}
  mkdir -p "$w/tmp"
  echo keep >"$w/tmp/file"
  reset_calls
  if [ "$words" = - ]; then run_vexmar lsimg; else run_vexmar lsimg "$words"; fi
  expect_stdout_eq ''
  failure_stderr '' "$error"
  expect_stderr_eq "$FAILURE_STDERR"
  expect_status 1
  expect_called
  [ "$(cat "$w/tmp/file")" = keep ] || fail "tmp_dir cleaned up after: $error"
  [ ! -e "$w/mnt" ] || fail "mount directory made after: $error"
done

# A YAML fault: the parser's own words follow the fixed prefix.
run_vexmar lsimg -c "$w/parse.yaml"
expect_status 1
grep -q '^Error: error loading config: While parsing config: yaml: ' "$CASE_WORK/stderr" \
  || fail "parse error: $(cat "$CASE_WORK/stderr")"
expect_called
