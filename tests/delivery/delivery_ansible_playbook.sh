# The fleet guide's own command line, as written in docs/fleet.md, run from a copy of the
# repository's layout by a user who is not root and gets root through sudo (become), with the
# relative package path: the playbook installs the Debian package on localhost, writes the
# configuration to /etc/vexmar/ and fetches it with its log. A second run changes nothing.
# Everything happens in private namespaces with /etc, /usr and /var overlaid, so neither the
# installation nor the test user reaches the real host.
source "$(dirname "$0")/lib.sh"
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (scripts/install-deps.sh)"
/usr/bin/python3 -c 'import apt' 2>/dev/null || skip "python3-apt is needed"
[ -x /usr/bin/sudo ] || skip "sudo is not installed"
command -v setpriv >/dev/null || skip "setpriv is not installed"
deb=$(package_file 'vexmar_*.deb')

# The guide's command: the indented block that starts with ansible-playbook, continuation
# lines joined, with this build's version in the package name.
guide=$VEXMAR_SOURCE_DIR/docs/fleet.md
command_line=$(awk '/^    ansible-playbook /{on = 1} on {sub(/^ +/, ""); line = line $0;
  if ($0 !~ /\\$/) {print line; exit} sub(/\\$/, "", line)}' "$guide")
[[ "$command_line" == *"-e vexmar_package=build/packages/vexmar_"*"_amd64.deb"* ]] \
  || fail "no deb command line in the guide: $command_line"
command_line=${command_line//vexmar_1.4_amd64.deb/$(basename "$deb")}

# What the controller fetches must never be committed.
if git -C "$VEXMAR_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$VEXMAR_SOURCE_DIR" check-ignore -q deploy/ansible/collected/host-a/vexmar.yaml \
    || fail "deploy/ansible/collected/ is not ignored by git"
fi

host_state() {
  dpkg-query -W -f='${Status}\n' vexmar 2>/dev/null || echo "not known to dpkg"
  ls -l /usr/bin/vexmar /etc/vexmar /var/cache/vexmar 2>&1 || true
  getent passwd vexmarop || true
}
if [ -z "${VEXMAR_E2E_INNER:-}" ]; then
  host_state >"$CASE_WORK/host.before"
  status=0
  ( sandbox_enter "$@" ) || status=$?
  host_state >"$CASE_WORK/host.after"
  cmp -s "$CASE_WORK/host.before" "$CASE_WORK/host.after" \
    || fail "the host changed: $(diff "$CASE_WORK/host.before" "$CASE_WORK/host.after")"
  exit "$status"
fi

# --- Inside the sandbox from here on ---
sandbox_enter "$@"
overlay_usr_var
rm -rf /etc/vexmar

# The operator: an ordinary user with password-less sudo, in the overlaid /etc only.
op=$CASE_WORK/operator
mkdir -p "$op/home" "$op/repo/build/packages" "$op/repo/deploy"
useradd --home-dir "$op/home" --no-create-home --shell /bin/bash vexmarop
printf 'vexmarop ALL=(ALL:ALL) NOPASSWD: ALL\n' >/etc/sudoers.d/vexmarop
chmod 0440 /etc/sudoers.d/vexmarop
# The repository as the guide expects it: the playbook, and the package under build/packages.
cp -r "$VEXMAR_SOURCE_DIR/deploy/ansible" "$op/repo/deploy/"
cp "$deb" "$op/repo/build/packages/"
printf '[vexmar]\nlocalhost ansible_connection=local ansible_python_interpreter=/usr/bin/python3\n' \
  >"$op/repo/inventory.ini"
chown -R vexmarop: "$op"
chmod 0755 "$CASE_WORK"

# As the operator, from the repository root, with the real sudo first on PATH.
as_operator() {
  setpriv --reuid=vexmarop --regid=vexmarop --init-groups \
    env -i HOME="$op/home" USER=vexmarop LOGNAME=vexmarop PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 ANSIBLE_CONFIG="$op/no-ansible.cfg" ANSIBLE_LOCAL_TEMP="$op/home/.ansible/tmp" \
    ANSIBLE_REMOTE_TEMP="$op/home/.ansible/tmp" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
    bash -c 'cd "$1" && shift && eval "$@"' as_operator "$op/repo" "$@"
}
for run in 1 2; do
  as_operator "$command_line" >"$CASE_WORK/ansible.$run.out" 2>&1 \
    || { cat "$CASE_WORK/ansible.$run.out" >&2; fail "run $run of the guide's command failed"; }
done
grep -E '^localhost +: ok=[0-9]+ +changed=[1-9]' "$CASE_WORK/ansible.1.out" >/dev/null \
  || fail "the first run changed nothing: $(grep '^localhost' "$CASE_WORK/ansible.1.out")"
grep -E '^localhost +: ok=[0-9]+ +changed=0 +unreachable=0 +failed=0' "$CASE_WORK/ansible.2.out" \
  >/dev/null || { cat "$CASE_WORK/ansible.2.out" >&2; fail "the second run reported changes"; }

[ "$(dpkg-query -W -f='${Status}' vexmar)" = "install ok installed" ] || fail "not installed"
[ -x /usr/bin/vexmar ] || fail "no /usr/bin/vexmar"

# The kept and collected configuration is what the installed tool writes for this user here,
# and is not empty; the log is that run's.
collected=$op/repo/deploy/ansible/collected/localhost
[ -s "$collected/vexmar.yaml" ] || fail "the collected configuration is empty or missing"
as_operator /usr/bin/vexmar generate_config >"$CASE_WORK/direct.yaml" 2>/dev/null
cmp "$collected/vexmar.yaml" "$CASE_WORK/direct.yaml"
cmp /etc/vexmar/vexmar.yaml "$CASE_WORK/direct.yaml"
cmp /etc/vexmar/generate_config.log "$collected/generate_config.log"
grep -q '"msg":"Set GOMAXPROCS to [0-9]*"' "$collected/generate_config.log" \
  || fail "the collected log lacks the start record"
stat -c '%U:%G %a' /etc/vexmar /etc/vexmar/vexmar.yaml >"$CASE_WORK/modes"
expect_file_eq "$CASE_WORK/modes" $'root:root 755\nroot:root 644\n' "owners and modes in /etc/vexmar"
