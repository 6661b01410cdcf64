# The executable is fully static (a static PIE): it runs in a root that holds nothing but itself.
source "$(dirname "$0")/../lib.sh"
[ -x "$VEXMAR_BIN" ] || fail "VEXMAR_BIN is not set to the vexmar executable"
command -v file >/dev/null || skip "file is not installed"
# Sanitizer builds link dynamically by design; the release build is the one checked here.
[ "${VEXMAR_STATIC:-ON}" = ON ] || skip "this build is not linked statically (VEXMAR_STATIC=OFF)"

description=$(file -b "$VEXMAR_BIN")
case $description in
  *"statically linked"* | *"static-pie linked"*) ;;
  *) fail "not statically linked: $description" ;;
esac
case $description in
  *interpreter*) fail "asks for a program interpreter: $description" ;;
esac

[ "$(id -u)" -eq 0 ] || skip "needs root for chroot"
root=$CASE_WORK/root
mkdir -p "$root"
cp "$VEXMAR_BIN" "$root/vexmar"
status=0
chroot "$root" /vexmar version >"$CASE_WORK/stdout" 2>"$CASE_WORK/stderr" </dev/null || status=$?
printf '%s\n' "$status" >"$CASE_WORK/status"
expect_status 0
# The same two lines as outside the empty root.
want=$("$VEXMAR_BIN" version 2>/dev/null)
case $want in "vexmar version: "*) ;; *) fail "unexpected version text: $want" ;; esac
expect_stdout_eq "$want
"
