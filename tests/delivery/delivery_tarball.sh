# The tarball: bin/ and share/ under one top directory, to unpack into any prefix; the binary
# runs from there.
source "$(dirname "$0")/lib.sh"
tarball=$(package_file 'vexmar-*-linux-*.tar.gz')
top=$(basename "$tarball" .tar.gz)

tar -tvzf "$tarball" | awk '$1 !~ /^d/ {print $6}' >"$CASE_WORK/listing"
expect_listing "$CASE_WORK/listing" "$top/" "files of the tarball" "${TGZ_FILES[@]}"

prefix=$CASE_WORK/prefix
mkdir -p "$prefix"
tar -xzf "$tarball" -C "$prefix" --strip-components=1
expect_installed_files "$prefix" "$RPM_ZSH"
run_vexmar_at() { "$prefix/bin/vexmar" "$@" >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr"; }
run_vexmar_at version
expect_stdout_eq "$("$VEXMAR_BIN" version 2>/dev/null)"$'\n'
