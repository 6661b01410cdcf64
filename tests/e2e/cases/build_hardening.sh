# The release executable is a hardened static PIE: ELF type DYN without a program interpreter,
# a read-only relocation table resolved at start (GNU_RELRO with BIND_NOW), no executable stack,
# and every source compiled with the stack protector, stack clash and control-flow protection
# and fortified library calls.
source "$(dirname "$0")/../lib.sh"
[ -x "$VEXMAR_BIN" ] || fail "VEXMAR_BIN is not set to the vexmar executable"
command -v readelf >/dev/null || skip "readelf is not installed"
# Sanitizer builds link dynamically by design; the release build is the one checked here.
[ "${VEXMAR_STATIC:-ON}" = ON ] || skip "this build is not linked statically (VEXMAR_STATIC=OFF)"

readelf -hW "$VEXMAR_BIN" | awk '$1 == "Type:" {print $2}' >"$CASE_WORK/type"
expect_file_eq "$CASE_WORK/type" $'DYN\n' "ELF type (a PIE is DYN)"

readelf -lW "$VEXMAR_BIN" >"$CASE_WORK/segments"
! grep -q 'INTERP' "$CASE_WORK/segments" || fail "asks for a program interpreter"
grep -q '^ *GNU_RELRO ' "$CASE_WORK/segments" || fail "no GNU_RELRO segment"
awk '$1 == "GNU_STACK" {print $(NF - 1)}' "$CASE_WORK/segments" >"$CASE_WORK/stack"
expect_file_eq "$CASE_WORK/stack" $'RW\n' "flags of the stack segment"

readelf -dW "$VEXMAR_BIN" >"$CASE_WORK/dynamic"
grep -Eq '\(FLAGS\) +.*\bBIND_NOW\b' "$CASE_WORK/dynamic" || fail "no BIND_NOW in FLAGS"
grep -Eq '\(FLAGS_1\) +.*\bNOW\b' "$CASE_WORK/dynamic" || fail "no NOW in FLAGS_1"
grep -Eq '\(FLAGS_1\) +.*\bPIE\b' "$CASE_WORK/dynamic" || fail "no PIE in FLAGS_1"
! grep -q '(NEEDED)' "$CASE_WORK/dynamic" || fail "needs shared libraries: $(grep NEEDED "$CASE_WORK/dynamic")"

# Every translation unit of the program was compiled with the hardening flags; _FORTIFY_SOURCE
# works only with optimisation, so a Debug build goes without it.
commands=$(dirname "$VEXMAR_BIN")/compile_commands.json
[ -f "$commands" ] || skip "no compile_commands.json next to the executable"
/usr/bin/python3 - "$commands" >"$CASE_WORK/optimised" <<'PY'
import json, sys
want = ["-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection"]
missing = []
optimised = None
for entry in json.load(open(sys.argv[1])):
    if "/src/" not in entry["file"]:
        continue
    words = entry.get("command", " ".join(entry.get("arguments", []))).split()
    here = any(w.startswith("-O") and w != "-O0" for w in words)
    optimised = here if optimised is None else optimised and here
    flags = want + (["-D_FORTIFY_SOURCE=3"] if here else [])
    if "-fPIE" not in words and "-fPIC" not in words:
        missing.append("%s: neither -fPIE nor -fPIC" % entry["file"])
    for flag in flags:
        if flag not in words:
            missing.append("%s: %s" % (entry["file"], flag))
if missing:
    sys.exit("compiled without hardening:\n" + "\n".join(missing))
print("yes" if optimised else "no")
PY

# Fortified calls leave their checking variants in the executable.
if [ "$(cat "$CASE_WORK/optimised")" = yes ]; then
  readelf -sW "$VEXMAR_BIN" | awk '$8 ~ /^__[a-z]+_chk$/' >"$CASE_WORK/chk"
  [ -s "$CASE_WORK/chk" ] || fail "no fortified (__*_chk) calls: built without _FORTIFY_SOURCE"
else
  echo "NOTE: this build is not optimised, so it goes without _FORTIFY_SOURCE" >&2
fi
