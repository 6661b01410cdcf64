# The JSON Schema of the configuration file is itself valid, names exactly the keys of the
# default configuration in their order, accepts the template and documents as generate_config
# writes them (lists also as one comma-separated text), and rejects wrong types and stray keys.
source "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import jsonschema, yaml' 2>/dev/null \
  || skip "python3-jsonschema and python3-yaml are needed (scripts/install-deps.sh)"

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
    ("an empty document", {}),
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
