# The shipped schema is the one the key table gives (the build writes it). It is itself valid,
# names exactly the keys of the default configuration in their order, accepts the template and
# documents as generate_config writes them (lists also as one comma-separated text), and rejects
# wrong types, stray keys and documents without the keys lsimg needs. The documented validation command (a YAML 1.2 reader)
# rejects the files the tool rejects: YAML 1.1 booleans and duplicate keys; lsimg refuses them.
source "$(dirname "$0")/lib.sh"
if [ -z "${VEXMAR_E2E_INNER:-}" ]; then
  cmp "$VEXMAR_DELIVERY_DIR/schema/vexmar.schema.json" \
    "$VEXMAR_SOURCE_DIR/deploy/schema/vexmar.schema.json" \
    || fail "deploy/schema/vexmar.schema.json differs from the key table's; copy the built one over"
fi
/usr/bin/python3 -c 'import jsonschema, yaml, ruamel.yaml' 2>/dev/null \
  || skip "python3-jsonschema, python3-yaml and python3-ruamel.yaml are needed (scripts/install-deps.sh)"
# Outside the sandbox: the schema and the validation command; inside: lsimg on the bad files.
if [ -z "${VEXMAR_E2E_INNER:-}" ]; then

/usr/bin/python3 - "$VEXMAR_SOURCE_DIR/deploy/schema/vexmar.schema.json" \
  "$BUILD_DIR/generated/embeds/default_config.yaml" <<'PY'
import json, sys
import jsonschema, yaml

schema = json.load(open(sys.argv[1]))
template_text = open(sys.argv[2]).read()
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failures = []

def resolve(node):
    ref = node.get("$ref", "")
    return schema["$defs"][ref.rsplit("/", 1)[1]] if ref else node

def schema_keys(node, parent=""):
    for key, prop in resolve(node)["properties"].items():
        path = parent + "." + key if parent else key
        if "properties" in resolve(prop):
            yield from schema_keys(prop, path)
        else:
            yield path

def document_keys(node, parent=""):
    for key, value in node.items():
        path = parent + "." + key if parent else key
        if isinstance(value, dict):
            yield from document_keys(value, path)
        else:
            yield path

template = yaml.safe_load(template_text)
if list(schema_keys(schema)) != list(document_keys(template)):
    failures.append("schema keys %s differ from the template's %s"
                    % (list(schema_keys(schema)), list(document_keys(template))))

generated = """\
dir_white_list:
  regexs:
    - .*/cache(/.*)?
file_white_list:
  regexs: []
scan_recurve: true
print_same: false
dirs:
  - /usr/bin
output_format:
  - html
  - json
base_image: unknown
base_nfs_server:
  url: 192.0.2.10
  remote_dir: /data/vexmar_base_nfs_server/mount
  mount_point: /mnt/vexmar_mountp/
tmp_dir: ""
AI:
  enable: true
  proxy: 192.0.2.10:50066
"""

def with_change(path, value):
    document = yaml.safe_load(generated)
    node = document
    keys = path.split(".")
    for key in keys[:-1]:
        node = node[key]
    node[keys[-1]] = value
    return document

valid = [
    ("the default template", template),
    ("a generated document", yaml.safe_load(generated)),
    ("output_format as one text", with_change("output_format", "html,json")),
    ("output_format as one format", with_change("output_format", "json")),
    ("output_format empty", with_change("output_format", [])),
    ("dirs as one text", with_change("dirs", "/usr/bin,/etc")),
    ("regexs as one text", with_change("dir_white_list.regexs", ".*/cache(/.*)?")),
    ("tmp_dir left out", {k: v for k, v in yaml.safe_load(generated).items() if k != "tmp_dir"}),
]
invalid = [
    ("scan_recurve written yes", with_change("scan_recurve", "yes"), "scan_recurve"),
    ("AI.enable as a text", with_change("AI.enable", "true"), "AI.enable"),
    ("an unknown format", with_change("output_format", ["html", "pdf"]), "output_format"),
    ("formats split by a semicolon", with_change("output_format", "html;json"), "output_format"),
    ("AI not a record", with_change("AI", True), "AI"),
    ("a white list as a list", with_change("dir_white_list", ["a"]), "dir_white_list"),
    ("url as a list", with_change("base_nfs_server.url", ["a", "b"]), "base_nfs_server.url"),
    ("dirs as a mapping", with_change("dirs", {"a": "b"}), "dirs"),
    ("a misspelt key", dict(yaml.safe_load(generated), tmpdir="/tmp"), ""),
    ("a misspelt nested key", with_change("AI.proxi", "x:1"), "AI"),
    ("an empty document", {}, ""),
    ("no mount point", {k: v for k, v in yaml.safe_load(generated).items()
                        if k != "base_nfs_server"} | {"base_nfs_server": {
                            "url": "a", "remote_dir": "/b"}}, "base_nfs_server"),
    ("an empty url", with_change("base_nfs_server.url", ""), "base_nfs_server.url"),
]
for name, document in valid:
    errors = [e.message for e in validator.iter_errors(document)]
    if errors:
        failures.append("%s: rejected: %s" % (name, errors))
for name, document, where in invalid:
    errors = list(validator.iter_errors(document))
    if not errors:
        failures.append("%s: accepted" % name)
    elif not any(".".join(str(p) for p in e.absolute_path) == where for e in errors):
        failures.append("%s: reported at %s, want %s"
                        % (name, [list(e.absolute_path) for e in errors], where))
if failures:
    sys.exit("\n".join(failures))
PY

# --- The documented validation command on files, and lsimg on the same files.
/usr/bin/python3 - "$BUILD_DIR/generated/embeds/default_config.yaml" "$CASE_WORK" <<'PY'
import sys
text = open(sys.argv[1]).read()
bad = {
    "recurse_yes": text.replace("scan_recurve: true", "scan_recurve: yes"),
    "print_on": text.replace("print_same: false", "print_same: on"),
    "duplicate": text.replace("print_same: false", "print_same: false\nprint_same: true"),
    "empty": "{}\n",
}
for name, body in bad.items():
    assert body != text or name == "empty", name
    open("%s/bad_%s.yaml" % (sys.argv[2], name), "w").write(body)
open("%s/good_template.yaml" % sys.argv[2], "w").write(text)
PY
# The command as README and the fleet guide give it, with the schema of this tree.
readme_command=$(awk '/^    python3 -c .import json, sys, jsonschema; from ruamel.yaml import YAML$/ {n = 4}
  n-- > 0 {sub(/^    /, ""); print}' "$VEXMAR_SOURCE_DIR/README.md")
[ "$(printf '%s\n' "$readme_command" | wc -l)" -eq 4 ] || fail "no validation command in README: $readme_command"
validate() {
  local command=${readme_command//\/usr\/share\/vexmar\/vexmar.schema.json/$VEXMAR_SOURCE_DIR/deploy/schema/vexmar.schema.json}
  command=${command//vexmar.yaml/$1}
  # The distribution's python3, as on an operator's host.
  PATH=/usr/bin:$PATH bash -c "$command" >"$CASE_WORK/validate.out" 2>&1
}
for file in good_template; do
  validate "$CASE_WORK/$file.yaml" || { cat "$CASE_WORK/validate.out" >&2; fail "$file rejected"; }
  [ ! -s "$CASE_WORK/validate.out" ] || fail "$file: the command printed: $(cat "$CASE_WORK/validate.out")"
done
for file in bad_recurse_yes bad_print_on bad_duplicate bad_empty; do
  ! validate "$CASE_WORK/$file.yaml" || fail "$file accepted by the validation command"
done
validate "$CASE_WORK/bad_duplicate.yaml" || true
grep -q 'DuplicateKeyError' "$CASE_WORK/validate.out" \
  || fail "duplicate keys not reported as such: $(cat "$CASE_WORK/validate.out")"
fi

# The tool refuses the same files when it loads them (before any mount; in the sandbox anyway).
sandbox_enter "$@"
cd "$CASE_WORK"
for file in bad_recurse_yes bad_print_on bad_duplicate; do
  run_vexmar lsimg -c "$CASE_WORK/$file.yaml"
  expect_status 1
  grep -q '^Error: error loading config: ' "$CASE_WORK/stderr" \
    || { show_output; fail "lsimg did not refuse $file"; }
done
