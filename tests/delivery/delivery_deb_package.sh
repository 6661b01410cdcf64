# The Debian package: its metadata, no maintainer scripts, the files in their places, and the
# unpacked binary running in a root that holds only the package's files.
source "$(dirname "$0")/lib.sh"
deb=$(package_file 'vexmar_*.deb')

[ "$(dpkg-deb -f "$deb" Package)" = vexmar ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$VEXMAR_VERSION" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
[[ "$(dpkg-deb -f "$deb" Maintainer)" == *"<$VEXMAR_AUTHOR>" ]] || fail "maintainer"
[ "$(dpkg-deb -f "$deb" Description | head -n 1)" = "$(root_summary)" ] || fail "summary"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "a static binary needs no dependencies"

# Only the control file and the checksums: nothing runs when it is installed or removed.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||; /^$/d' | LC_ALL=C sort >"$CASE_WORK/control"
expect_file_eq "$CASE_WORK/control" $'control\nmd5sums\n' "control members"

dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ {print $6}' >"$CASE_WORK/listing"
expect_listing "$CASE_WORK/listing" ./usr/ "files of the Debian package"
dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ && $2 != "root/root" {print}' \
  >"$CASE_WORK/owners"
expect_file_eq "$CASE_WORK/owners" "" "files not owned by root"

root=$CASE_WORK/root
dpkg -x "$deb" "$root"
expect_installed_files "$root/usr"

[ "$(id -u)" -eq 0 ] || skip "needs root for chroot"
# Only a static binary runs in a root that holds nothing else (sanitizer builds are dynamic).
[ "${VEXMAR_STATIC:-ON}" = ON ] || skip "this build is not linked statically (VEXMAR_STATIC=OFF)"
status=0
chroot "$root" /usr/bin/vexmar version >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" || status=$?
printf '%s\n' "$status" >"$CASE_WORK/status"
expect_status 0
expect_stdout_eq "$("$VEXMAR_BIN" version 2>/dev/null)"$'\n'
chroot "$root" /usr/bin/vexmar completion bash >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr"
cmp "$CASE_WORK/stdout" "$root/usr/share/bash-completion/completions/vexmar"
