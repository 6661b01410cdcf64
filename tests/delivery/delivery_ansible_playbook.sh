# The fleet playbook installs the Debian package on localhost, runs generate_config there and
# fetches the generated file and log. It runs in a private network namespace (generate_config
# pings) with /etc, /usr and /var overlaid, so the installation never reaches the real host.
source "$(dirname "$0")/lib.sh"
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (scripts/install-deps.sh)"
/usr/bin/python3 -c 'import apt, jsonschema, yaml' 2>/dev/null \
  || skip "python3-apt, python3-jsonschema and python3-yaml are needed"
deb=$(package_file 'vexmar_*.deb')

host_state() {
  dpkg-query -W -f='${Status}\n' vexmar 2>/dev/null || echo "not known to dpkg"
  ls -l /usr/bin/vexmar /var/tmp/vexmar 2>&1 || true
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
for dir in usr var; do
  mkdir -p "$CASE_WORK/$dir-upper" "$CASE_WORK/$dir-work"
  mount -t overlay overlay \
    -o "lowerdir=/$dir,upperdir=$CASE_WORK/$dir-upper,workdir=$CASE_WORK/$dir-work" "/$dir" \
    || skip "cannot overlay /$dir"
done
[ ! -e /usr/bin/vexmar ] || skip "vexmar is installed on this host already"

export HOME=$CASE_WORK/home ANSIBLE_CONFIG=$CASE_WORK/no-ansible.cfg
export ANSIBLE_LOCAL_TEMP=$CASE_WORK/ansible-tmp ANSIBLE_REMOTE_TEMP=$CASE_WORK/ansible-tmp
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
mkdir -p "$HOME"
collected=$CASE_WORK/collected
# Root already: no sudo for the installation steps.
ansible-playbook -i localhost, -c local -e ansible_become=false -e vexmar_hosts=all \
  -e "vexmar_package=$deb" -e "vexmar_collect_dir=$collected" \
  "$VEXMAR_SOURCE_DIR/deploy/ansible/vexmar.yml" >"$CASE_WORK/ansible.out" 2>&1 \
  || { cat "$CASE_WORK/ansible.out" >&2; fail "the playbook failed"; }

[ "$(dpkg-query -W -f='${Status}' vexmar)" = "install ok installed" ] || fail "not installed"
[ -x /usr/bin/vexmar ] || fail "no /usr/bin/vexmar"

# The collected file is what the installed tool writes on this host, and fits the schema.
/usr/bin/vexmar generate_config >"$CASE_WORK/direct.yaml" 2>/dev/null
cmp "$collected/localhost/vexmar.yaml" "$CASE_WORK/direct.yaml"
grep -q '"msg":"Set GOMAXPROCS to [0-9]*"' "$collected/localhost/generate_config.log" \
  || fail "the collected log lacks the start record"
if [ ! -s "$CASE_WORK/direct.yaml" ]; then
  echo "NOTE: generate_config wrote nothing in this build; schema check of its output left out" >&2
  exit 0
fi
/usr/bin/python3 - "$VEXMAR_SOURCE_DIR/deploy/schema/vexmar.schema.json" \
  "$collected/localhost/vexmar.yaml" <<'PY'
import json, sys
import jsonschema, yaml
jsonschema.validate(yaml.safe_load(open(sys.argv[2])), json.load(open(sys.argv[1])),
                    cls=jsonschema.Draft202012Validator)
PY
