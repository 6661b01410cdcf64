# The RPM for the hosts: its metadata, no scripts and no requirements beyond rpm's own, and
# every file where it belongs.
source "$(dirname "$0")/lib.sh"
command -v rpm >/dev/null || skip "rpm is not installed (scripts/install-deps.sh installs it)"
rpm=$(package_file 'vexmar-*.rpm')

rpm -qp --qf '%{NAME}\n%{VERSION}\n%{LICENSE}\n%{SUMMARY}\n%{PACKAGER}\n' "$rpm" \
  >"$CASE_WORK/meta" 2>/dev/null
expect_file_eq "$CASE_WORK/meta" "vexmar
$VEXMAR_VERSION
$VEXMAR_LICENSE
$(root_summary)
vexmar maintainers <$VEXMAR_AUTHOR>
" "RPM metadata"

rpm -qp --scripts "$rpm" >"$CASE_WORK/scripts" 2>/dev/null
expect_file_eq "$CASE_WORK/scripts" "" "RPM scripts"
rpm -qpR "$rpm" 2>/dev/null | grep -v '^rpmlib(' >"$CASE_WORK/requires" || true
expect_file_eq "$CASE_WORK/requires" "" "RPM requirements"

# Files and the directories the package owns: its own two, never the shared ones.
rpm -qlp "$rpm" 2>/dev/null >"$CASE_WORK/listing"
grep -v -x -e /usr/share/doc/vexmar -e /usr/share/vexmar "$CASE_WORK/listing" >"$CASE_WORK/files"
expect_listing "$CASE_WORK/files" /usr/ "files of the RPM"
grep -c -x -e /usr/share/doc/vexmar -e /usr/share/vexmar "$CASE_WORK/listing" >"$CASE_WORK/owned"
expect_file_eq "$CASE_WORK/owned" $'2\n' "directories the RPM owns"
rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]' "$rpm" \
  2>/dev/null | grep -E ' /usr/bin/vexmar$' >"$CASE_WORK/binary"
expect_file_eq "$CASE_WORK/binary" $'-rwxr-xr-x root:root /usr/bin/vexmar\n' "mode of the binary"

root=$CASE_WORK/root
mkdir -p "$root"
rpm2archive - <"$rpm" | tar -xz -C "$root"
expect_installed_files "$root/usr"
