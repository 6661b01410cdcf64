# The distributions' own checkers pass the packages: lintian reports nothing for the Debian
# package beyond the overrides it ships (each with its reason), and rpmlint reports no error
# and no warning for the RPM with the project's settings, whose filters give their reasons.
source "$(dirname "$0")/lib.sh"
command -v lintian >/dev/null || skip "lintian is not installed (scripts/install-deps.sh)"
command -v rpmlint >/dev/null || skip "rpmlint is not installed (scripts/install-deps.sh)"
# The packages of sanitizer builds hold a dynamic executable without dependencies declared.
[ "${VEXMAR_STATIC:-ON}" = ON ] || skip "this build is not linked statically (VEXMAR_STATIC=OFF)"
deb=$(package_file 'vexmar_*.deb')
rpm=$(package_file 'vexmar-*.rpm')

# Every override carries a comment that says why.
overrides=$VEXMAR_SOURCE_DIR/deploy/debian/lintian-overrides
awk '/^#/ {why = 1; next} /^vexmar:/ && !why {print "no reason given: " $0} {why = 0}' \
  "$overrides" >"$CASE_WORK/unexplained"
expect_file_eq "$CASE_WORK/unexplained" "" "lintian overrides without a reason"

status=0
# Tags go to standard output; standard error only warns that the test runs as root.
lintian --fail-on error,warning "$deb" >"$CASE_WORK/lintian.out" 2>"$CASE_WORK/lintian.err" \
  || status=$?
expect_file_eq "$CASE_WORK/lintian.out" "" "lintian findings"
[ "$status" -eq 0 ] || fail "lintian exited with status $status"

status=0
HOME=$CASE_WORK rpmlint -c "$VEXMAR_SOURCE_DIR/deploy/rpm/rpmlint.toml" "$rpm" \
  >"$CASE_WORK/rpmlint.out" 2>&1 || status=$?
grep -E '^vexmar[^ ]*: [EW]: ' "$CASE_WORK/rpmlint.out" >"$CASE_WORK/rpmlint.findings" || true
expect_file_eq "$CASE_WORK/rpmlint.findings" "" "rpmlint errors and warnings"
grep -q ' 0 errors, 0 warnings' "$CASE_WORK/rpmlint.out" \
  || fail "rpmlint summary: $(tail -n 1 "$CASE_WORK/rpmlint.out")"
[ "$status" -eq 0 ] || fail "rpmlint exited with status $status"
