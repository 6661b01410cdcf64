# The Debian package: its metadata and relationships, no maintainer scripts, the files in their
# places, the copyright and changelog Debian policy asks for, and the unpacked binary running
# in a root that holds only the package's files.
source "$(dirname "$0")/lib.sh"
deb=$(package_file 'vexmar_*.deb')
field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = vexmar ] || fail "package name"
[ "$(field Version)" = "$VEXMAR_VERSION" ] || fail "version: $(field Version)"
[[ "$(field Maintainer)" == *"<$VEXMAR_AUTHOR>" ]] || fail "maintainer"
[ "$(field Description | head -n 1)" = "$(root_summary)" ] || fail "summary: $(field Description | head -n 1)"
[ -z "$(field Depends)" ] || fail "a static binary needs no dependencies: $(field Depends)"
# The tools it runs: ping, sudo, and mount's NFS helper.
[ "$(field Recommends)" = "iputils-ping, sudo, nfs-common" ] || fail "recommends: $(field Recommends)"
# The long description says what the tool does, not which files it holds.
field Description | tail -n +2 >"$CASE_WORK/description"
for word in generate_config lsimg "image server" "base image"; do
  grep -qF "$word" "$CASE_WORK/description" || fail "the description does not mention $word"
done

# Only the control file and the checksums: nothing runs when it is installed or removed.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||; /^$/d' | LC_ALL=C sort >"$CASE_WORK/control"
expect_file_eq "$CASE_WORK/control" $'control\nmd5sums\n' "control members"

dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ {print $6}' >"$CASE_WORK/listing"
expect_listing "$CASE_WORK/listing" ./usr/ "files of the Debian package" "${DEB_FILES[@]}"
dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ && $2 != "root/root" {print}' \
  >"$CASE_WORK/owners"
expect_file_eq "$CASE_WORK/owners" "" "files not owned by root"

root=$CASE_WORK/root
dpkg -x "$deb" "$root"
expect_installed_files "$root/usr" "$DEB_ZSH"

# The changelog's newest entry is this version; the copyright file is machine-readable and
# names the license of vexmar and of every library the static binary holds.
gzip -dc "$root/usr/share/doc/vexmar/changelog.gz" | head -n 1 >"$CASE_WORK/changelog.head"
[[ "$(cat "$CASE_WORK/changelog.head")" == "vexmar ($VEXMAR_VERSION) "* ]] \
  || fail "changelog starts with: $(cat "$CASE_WORK/changelog.head")"
copyright=$root/usr/share/doc/vexmar/copyright
head -n 1 "$copyright" >"$CASE_WORK/format"
expect_file_eq "$CASE_WORK/format" \
  $'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n' "copyright format"
for line in 'Copyright: 2026 The vexmar authors' 'License: Expat' \
  'License: Expat and GPL-3+ with GCC-exception-3.1 and LGPL-2.1+' \
  'libyaml (YAML parser)' 'nlohmann-json (JSON parser)' 'toml++ (TOML parser)' \
  'libstdc++ (GCC C++ library)' 'glibc (GNU C library)' \
  'License: GPL-3+ with GCC-exception-3.1' 'License: LGPL-2.1+'; do
  grep -qF -- "$line" "$copyright" || fail "copyright lacks: $line"
done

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
