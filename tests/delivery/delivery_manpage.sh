# The manual page renders without a warning, holds its sections in the usual order, and says
# what the program's own records and the configuration hold: every command of help, every
# flag, the example, and the variable of every key of the default configuration.
source "$(dirname "$0")/lib.sh"
page=$VEXMAR_DELIVERY_DIR/man/vexmar.1
command -v groff >/dev/null || skip "groff is not installed"

groff -ww -man -z "$page" 2>"$CASE_WORK/groff.warnings"
expect_file_eq "$CASE_WORK/groff.warnings" "" "groff warnings"
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$CASE_WORK/man.warnings"
  expect_file_eq "$CASE_WORK/man.warnings" "" "man warnings"
fi

grep '^\.SH ' "$page" >"$CASE_WORK/sections"
expect_file_eq "$CASE_WORK/sections" '.SH NAME
.SH SYNOPSIS
.SH DESCRIPTION
.SH OPTIONS
.SH COMMANDS
.SH CONFIGURATION
.SH ENVIRONMENT
.SH FILES
.SH HOST TOOLS
.SH EXIT STATUS
.SH SEE ALSO
' "section headings"

# The rendered text on long lines, without hyphenation, blanks squeezed.
groff -man -Tascii -rLL=1000n -rHY=0 -P-cbou "$page" 2>/dev/null | tr -s ' ' >"$CASE_WORK/page.txt"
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

for file in /etc/imgversion /etc/motd /etc/os-release /usr/share/vexmar/vexmar.schema.json \
  /usr/share/doc/vexmar/vexmar.example.yaml; do
  expect_text "$file"
done
