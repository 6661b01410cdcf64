# The manual page renders without a warning, holds its sections in the usual order, and says
# what the program's own records and the configuration hold: every command of help, every
# flag, the example, the variable and the default of every key of the default configuration,
# every log message and command error of the program, and where the packages put the
# completion scripts.
source "$(dirname "$0")/lib.sh"
page=$VEXMAR_DELIVERY_DIR/man/vexmar.1
command -v groff >/dev/null || skip "groff is not installed"

# The page is UTF-8 (the log's messages are partly Chinese), as man reads it.
preconv -e UTF-8 "$page" | groff -ww -man -Tutf8 -z 2>"$CASE_WORK/groff.warnings"
expect_file_eq "$CASE_WORK/groff.warnings" "" "groff warnings"
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null 2>"$CASE_WORK/man.warnings"
  expect_file_eq "$CASE_WORK/man.warnings" "" "man warnings"
fi

grep '^\.SH ' "$page" >"$CASE_WORK/sections"
expect_file_eq "$CASE_WORK/sections" '.SH NAME
.SH SYNOPSIS
.SH DESCRIPTION
.SH OPTIONS
.SH COMMANDS
.SH OUTPUT
.SH CONFIGURATION
.SH ENVIRONMENT
.SH FILES
.SH HOST TOOLS
.SH SAFETY
.SH DIAGNOSTICS
.SH EXIT STATUS
.SH EXAMPLES
.SH BUGS
.SH AUTHOR
.SH SEE ALSO
' "section headings"

# The rendered text on long lines, without hyphenation, blanks squeezed.
preconv -e UTF-8 "$page" | groff -man -Tutf8 -rLL=1000n -rHY=0 -P-cbou 2>/dev/null \
  | tr -s ' ' >"$CASE_WORK/page.txt"
expect_text() {
  grep -qF -- "$1" "$CASE_WORK/page.txt" || fail "the page lacks: $1"
}

expect_text "vexmar - a tool for analyzing user programs' intrusive modifications to the OS"
# Each command help lists, and each of completion's shells, has its own subsection.
commands=$("$VEXMAR_BIN" --help | sed -n '/^Available Commands:/,/^$/p' | awk 'NF && !/:$/ {print $1}')
[ -n "$commands" ] || fail "no commands in vexmar --help"
for cmd in $commands; do
  grep -qx "\.SS vexmar $cmd" "$page" || fail "no subsection for $cmd"
  # The command's own help text starts its subsection (first line, blanks squeezed).
  first=$("$VEXMAR_BIN" "$cmd" --help | head -n 1 | tr -s ' ')
  expect_text "$first"
done
for shell in bash fish powershell zsh; do
  grep -qx "\.SS vexmar completion $shell" "$page" || fail "no subsection for completion $shell"
done
expect_text "source <(vexmar completion bash)"
# Completion set-up for packaged installs, not the manual steps of --help.
for file in /usr/share/bash-completion/completions/vexmar /usr/share/zsh/vendor-completions/_vexmar \
  /usr/share/zsh/site-functions/_vexmar /usr/share/fish/vendor_completions.d/vexmar.fish; do
  expect_text "$file"
done
! grep -qF '/etc/bash_completion.d' "$CASE_WORK/page.txt" || fail "the page tells to copy scripts by hand"
! grep -qF '~/.config/fish/completions' "$CASE_WORK/page.txt" || fail "the page tells to copy scripts by hand"
expect_text "vexmar completion powershell | Out-String | Invoke-Expression"
expect_text "vexmar generate_config > vexmar.yaml"
expect_text "-c, --config string"
expect_text "Path to config file"
expect_text "--no-descriptions"
expect_text "help for generate_config"

# Every key of the default configuration has its variable under ENVIRONMENT.
/usr/bin/python3 - "$BUILD_DIR/generated/embeds/default_config.yaml" >"$CASE_WORK/variables" <<'PY'
import sys, yaml
def leaves(node, parent=""):
    for key, value in node.items():
        path = parent + "." + key if parent else key
        if isinstance(value, dict):
            yield from leaves(value, path)
        else:
            yield path
for key in leaves(yaml.safe_load(open(sys.argv[1]))):
    print("APP_" + key.upper().replace(".", "_"))
PY
[ "$(wc -l <"$CASE_WORK/variables")" -ge 13 ] || fail "too few keys in the template"
sed -n '/^ENVIRONMENT/,/^FILES/p' "$CASE_WORK/page.txt" | awk '$1 ~ /^APP_[A-Z_]+$/ && NF == 1 {print $1}' \
  >"$CASE_WORK/page.variables"
expect_file_eq "$CASE_WORK/page.variables" "$(cat "$CASE_WORK/variables")"$'\n' "variables on the page"

# Each key's default, as the template gives it, and the keys lsimg needs.
expect_text "scan_recurve (boolean)"
expect_text "Default: true."
expect_text "Default: /data/vexmar_tmpdir/."
expect_text "mount_point (text, required)"
expect_text ".*\.hmac$"
[ "$(grep -c '^ *Default' "$CASE_WORK/page.txt")" -eq "$(wc -l <"$CASE_WORK/variables")" ] \
  || fail "not every key has its default: $(grep -c '^ *Default' "$CASE_WORK/page.txt")"

# Every message the program logs or returns: the literal pieces of each logging call and of
# each error template of the commands and the mount helpers.
/usr/bin/python3 - "$VEXMAR_SOURCE_DIR" >"$CASE_WORK/messages" <<'PY'
import glob, re, sys
root = sys.argv[1]
files = glob.glob(root + "/src/cli/*.cpp") + [root + "/src/utils/nfs_monitor.cpp"]
calls = re.compile(r'(?:sugaredLogger->\w+|base::Errorf)\((.*?)\);', re.S)
literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
pieces = set()
for path in files:
    for call in calls.findall(open(path, encoding="utf-8").read()):
        for text in literal.findall(call):
            text = text.replace('\\"', '"').replace('\\\\', '\\')  # C escapes as printed
            for piece in re.split(r"%[sdvwq]", text):
                if piece.strip(" ,:"):
                    pieces.add(piece.strip())
if len(pieces) < 20:
    sys.exit("too few messages found: %s" % sorted(pieces))
print("\n".join(sorted(pieces)))
PY
while IFS= read -r piece; do
  expect_text "$piece"
done <"$CASE_WORK/messages"
for text in "Error: write standard output:" "Failed to remove tmp dir:" "dpanic" \
  "tmp_dir is emptied on every run." "The mount point must be a directory of its own." \
  "vexmar lsimg -c vexmar.yaml | head -n 3" "vexmar generate_config > vexmar.yaml" \
  "from ruamel.yaml import YAML" "$VEXMAR_AUTHOR"; do
  expect_text "$text"
done

for file in /etc/imgversion /etc/motd /etc/os-release /usr/share/vexmar/vexmar.schema.json \
  /usr/share/doc/vexmar/vexmar.example.yaml; do
  expect_text "$file"
done
