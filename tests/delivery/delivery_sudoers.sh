# The README's sudoers example is valid sudoers syntax and grants exactly the NFS mount and the
# unmount, as root, without a password.
source "$(dirname "$0")/lib.sh"
command -v visudo >/dev/null || skip "visudo is not installed (package sudo)"

# The fenced block that follows "A sudoers file limited to those two commands".
awk '/sudoers file limited to those two commands/ {want = 1}
  want && /^```$/ {if (inside) exit; inside = 1; next}
  inside {print}' "$VEXMAR_SOURCE_DIR/README.md" >"$CASE_WORK/vexmar.sudoers"
[ -s "$CASE_WORK/vexmar.sudoers" ] || fail "no sudoers example in README"
visudo -c -q -f "$CASE_WORK/vexmar.sudoers" >"$CASE_WORK/visudo.out" 2>&1 \
  || fail "visudo rejects the example: $(cat "$CASE_WORK/visudo.out")"

# Only the mount of an NFS export and the unmount, run as root.
sed -n 's/^Cmnd_Alias [A-Z_]* = //p' "$CASE_WORK/vexmar.sudoers" | tr ',' '\n' | sed 's/^ *//' \
  >"$CASE_WORK/commands"
[ -s "$CASE_WORK/commands" ] || fail "no command alias in the example"
while IFS= read -r command; do
  case $command in
    "/usr/bin/mount -t nfs "* | "/usr/bin/umount "*) ;;
    *) fail "the example allows more than mount -t nfs and umount: $command" ;;
  esac
done <"$CASE_WORK/commands"
grep -Eq '^[^#].* = \(root\) NOPASSWD: ' "$CASE_WORK/vexmar.sudoers" || fail "not as root without a password"
# The commands it names are where this system has them.
for tool in /usr/bin/mount /usr/bin/umount; do
  [ -x "$tool" ] || fail "$tool does not exist here"
done
