# The command layer as the operator sees it: help texts, suggestions, flag errors, required
# flags, exit statuses and the order of lines on each stream.
source "$(dirname "$0")/../lib.sh"

nl=$'\n'
row() { printf '  %-15s %s\n' "$1" "$2"; }
ROOT_COMMANDS="Available Commands:$nl$(row check '')$nl$(row completion 'Generate the autocompletion script for the specified shell')$nl$(row generate_config 'Generate a default configuration file in the current directory')$nl$(row help 'Help about any command')$nl$(row lsimg '')$nl$(row version '')"
ROOT_FOOTER='Use "vexmar [command] --help" for more information about a command.'
ROOT_HELP="vexmar is a tool for analyzing user programs' intrusive modifications to the OS

Usage:
  vexmar [command]

$ROOT_COMMANDS

Flags:
  -h, --help   help for vexmar

$ROOT_FOOTER
"
# The root's usage when it has not been given its --help switch (help with a bad topic).
ROOT_USAGE_BARE="Usage:
  vexmar [command]

$ROOT_COMMANDS

$ROOT_FOOTER
"
usage_with_config() {
  printf 'Usage:\n  vexmar %s [flags]\n\nFlags:\n  -c, --config string   Path to config file\n  -h, --help            help for %s\n' "$1" "$1"
}
CHECK_USAGE=$(usage_with_config check)$nl
LSIMG_USAGE=$(usage_with_config lsimg)$nl
VERSION_USAGE="Usage:
  vexmar version [flags]

Flags:
  -h, --help   help for version
"
GENERATE_USAGE="Usage:
  vexmar generate_config [flags]

Examples:
vexmar generate_config > vexmar.yaml

Flags:
  -h, --help   help for generate_config
"
BASH_USAGE="Usage:
  vexmar completion bash

Flags:
  -h, --help              help for bash
      --no-descriptions   disable completion descriptions
"
# Error line, usage, empty line, error line: the report of every failure after resolution.
failure() { printf 'Error: %s\n%s\nError: %s\n' "$1" "$2" "$1"; }
# Error line, hint, error line: the report of an unknown command word.
unknown() {
  printf 'Error: %s\nRun '"'"'vexmar --help'"'"' for usage.\nError: %s\n' "$1" "$1"
}
suggest() { printf '\n\nDid you mean this?\n'; printf '\t%s\n' "$@"; }

# --- Help without hooks: nothing on stderr.
for words in "" "--help" "-h" "--help check" "-h check" "-"; do
  run_vexmar $words
  expect_status 0; expect_stdout_eq "$ROOT_HELP"; expect_stderr_eq ""
done
run_vexmar check --help
expect_status 0; expect_stdout_eq "main logic$nl$nl$CHECK_USAGE"; expect_stderr_eq ""
run_vexmar lsimg -h
expect_status 0; expect_stdout_eq "list supported images$nl$nl$LSIMG_USAGE"; expect_stderr_eq ""
run_vexmar generate_config --help
expect_status 0
expect_stdout_eq "Generate a default configuration file in the current directory$nl$nl$GENERATE_USAGE"
run_vexmar version --help -c x
expect_status 1; expect_stdout_eq ""
run_vexmar completion
expect_status 0; expect_stderr_eq ""
expect_stdout_eq "Generate the autocompletion script for vexmar for the specified shell.
See each sub-command's help for details on how to use the generated script.

Usage:
  vexmar completion [command]

Available Commands:
  bash        Generate the autocompletion script for bash
  fish        Generate the autocompletion script for fish
  powershell  Generate the autocompletion script for powershell
  zsh         Generate the autocompletion script for zsh

Flags:
  -h, --help   help for completion

Use \"vexmar completion [command] --help\" for more information about a command.
"
run_vexmar completion bash --help
expect_status 0
expect_stdout_eq "Generate the autocompletion script for the bash shell.

This script depends on the 'bash-completion' package.
If it is not installed already, you can install it via your OS's package manager.

To load completions in your current shell session:

	source <(vexmar completion bash)

To load completions for every new session, execute once:

#### Linux:

	vexmar completion bash > /etc/bash_completion.d/vexmar

#### macOS:

	vexmar completion bash > \$(brew --prefix)/etc/bash_completion.d/vexmar

You will need to start a new shell for this setup to take effect.

$BASH_USAGE"

# --- Commands that run the hooks.
run_vexmar version
expect_status 0; expect_stdout_eq "vexmar version: 1.4${nl}author: vexmar-maintainers@example.com$nl"
expect_stderr_eq "$HOOK_LOG$nl"
# ("check -c" alone lacks its value: a failure, checked below.)
for words in "check -c x" "check --config=" "check -c /no/such/file a b" \
             "-c a.yaml check" "--config a.yaml check" "check -ca.yaml" "check -c=a.yaml" \
             "check -c -x" "check -c a -c b" "check -c x -- -z" "check --help=false -c x"; do
  run_vexmar $words
  expect_status 0; expect_stdout_eq ""; expect_stderr_eq "$HOOK_LOG$nl"
done
# lsimg gets its --config value; "x" names no configuration type, so loading fails first.
run_vexmar lsimg --config x
lsimg_error='Error: error loading config: Unsupported Config Type ""'
expect_status 1; expect_stdout_eq ""
expect_stderr_eq "$HOOK_LOG$nl$lsimg_error$nl$LSIMG_USAGE$nl$lsimg_error$nl"
run_vexmar check -c ""
expect_status 0; expect_stdout_eq ""; expect_stderr_eq "$HOOK_LOG$nl"
run_vexmar help
expect_status 0; expect_stdout_eq "$ROOT_HELP"; expect_stderr_eq "$HOOK_LOG$nl"
run_vexmar help check
expect_status 0; expect_stdout_eq "main logic$nl$nl$CHECK_USAGE"; expect_stderr_eq "$HOOK_LOG$nl"
run_vexmar help foo
expect_status 0; expect_stdout_eq ""
expect_stderr_eq "$HOOK_LOG${nl}Unknown help topic [\`foo\`]$nl$ROOT_USAGE_BARE"
run_vexmar help foo 'a`b'
expect_status 0; expect_stderr_eq "$HOOK_LOG${nl}Unknown help topic [\`foo\` \"a\`b\"]$nl$ROOT_USAGE_BARE"
run_vexmar completion zsh
expect_status 0; expect_stderr_eq "$HOOK_LOG$nl"
grep -q '^#compdef vexmar$' "$CASE_WORK/stdout" || fail "no zsh script"

# --- Resolution failures.
run_vexmar chek
expect_status 1; expect_stdout_eq ""
expect_stderr_eq "$(unknown "unknown command \"chek\" for \"vexmar\"$(suggest check)$nl")$nl$nl"
run_vexmar c
expect_status 1; expect_stderr_eq "$(unknown "unknown command \"c\" for \"vexmar\"$(suggest check completion)$nl")$nl$nl"
for word in CHECK chec; do
  run_vexmar "$word"
  expect_status 1
  expect_stderr_eq "$(unknown "unknown command \"$word\" for \"vexmar\"$(suggest check)$nl")$nl$nl"
done
run_vexmar foo --help
expect_status 1; expect_stderr_eq "$(unknown 'unknown command "foo" for "vexmar"')$nl"
run_vexmar -c a.yaml foo
expect_status 1; expect_stderr_eq "$(unknown 'unknown command "foo" for "vexmar"')$nl"

# --- Failures after resolution: error line, usage, empty line, error line.
run_vexmar check
expect_status 1; expect_stdout_eq ""
expect_stderr_eq "$HOOK_LOG$nl$(failure 'required flag(s) "config" not set' "$CHECK_USAGE")$nl"
run_vexmar lsimg
expect_status 1
expect_stderr_eq "$HOOK_LOG$nl$(failure 'required flag(s) "config" not set' "$LSIMG_USAGE")$nl"
run_vexmar version -c x
expect_status 1; expect_stdout_eq ""
expect_stderr_eq "$(failure "unknown shorthand flag: 'c' in -c" "$VERSION_USAGE")$nl"
run_vexmar version -hxc
expect_status 1; expect_stderr_eq "$(failure "unknown shorthand flag: 'x' in -xc" "$VERSION_USAGE")$nl"
run_vexmar generate_config --config x
expect_status 1; expect_stderr_eq "$(failure "unknown flag: --config" "$GENERATE_USAGE")$nl"
run_vexmar --version
expect_status 1; expect_stderr_eq "$(failure 'unknown flag: --version' "${ROOT_HELP#*$nl$nl}")$nl"
run_vexmar check --config
expect_status 1; expect_stderr_eq "$(failure "flag needs an argument: --config" "$CHECK_USAGE")$nl"
run_vexmar check -c
expect_status 1; expect_stderr_eq "$(failure "flag needs an argument: 'c' in -c" "$CHECK_USAGE")$nl"
run_vexmar check --nope=1 -c x
expect_status 1; expect_stderr_eq "$(failure "unknown flag: --nope" "$CHECK_USAGE")$nl"
for word in ---config --=x; do
  run_vexmar check "$word"
  expect_status 1; expect_stderr_eq "$(failure "bad flag syntax: $word" "$CHECK_USAGE")$nl"
done
run_vexmar completion bash x
expect_status 1; expect_stdout_eq ""
expect_stderr_eq "$(failure 'unknown command "x" for "vexmar completion bash"' "$BASH_USAGE")$nl"

echo "all command-line cases passed"
