# The generated completion scripts complete command names, help topics, flags and file names
# in real bash, zsh and fish, and the request command answers in its line format.
source "$(dirname "$0")/../lib.sh"
for shell in bash zsh fish; do
  command -v "$shell" >/dev/null || skip "$shell is not installed"
done
[[ -r /usr/share/bash-completion/bash_completion ]] || skip "no bash-completion"
# The scripts call the program by its name.
export PATH="$(dirname "$VEXMAR_BIN"):$PATH"
cd "$CASE_WORK"

# --- The request command itself.
tab=$'\t'
run_vexmar __complete ge
expect_status 0
expect_stdout_eq "generate_config${tab}Generate a default configuration file in the current directory
:4
"
run_vexmar __completeNoDesc help ""
expect_stdout_eq "check
completion
generate_config
help
lsimg
version
:4
"
run_vexmar __complete help completion b
expect_stdout_eq "bash${tab}Generate the autocompletion script for bash
:4
"
run_vexmar __complete lsimg --c
expect_stdout_eq "--config${tab}Path to config file
:4
"
run_vexmar __complete check ""
expect_stdout_eq "--config${tab}Path to config file
-c${tab}Path to config file
:4
"
run_vexmar __complete check -c ""
expect_stdout_eq ":0
"
run_vexmar __complete foo ""
expect_stdout_eq ":4
"
run_vexmar --help
grep -q __complete "$CASE_WORK/stdout" && fail "the request command shows in help"

mkdir files && touch files/alpha.yaml files/beta.yaml

# --- fish
got=$(fish -c 'vexmar completion fish | source
complete -C "vexmar ge"; complete -C "vexmar help ch"; complete -C "vexmar lsimg --c"
complete -C "vexmar check -c files/al"' 2>/dev/null)
want="generate_config${tab}Generate a default configuration file in the current directory
check
--config${tab}Path to config file
files/alpha.yaml"
[[ $got == "$want" ]] || { diff <(echo "$want") <(echo "$got") >&2; LAST_RUN="fish completion"; fail "fish completions"; }

# --- bash, through the function the script registers
got=$(bash -c '
source /usr/share/bash-completion/bash_completion
source <(vexmar completion bash 2>/dev/null)
ask() {
  COMP_LINE=$1; COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<< "$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMPREPLY=()
  "$(complete -p vexmar | sed -E "s/.*-F ([^ ]+) .*/\1/")" vexmar "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "
}
ask "vexmar ge"; ask "vexmar help ch"; ask "vexmar lsimg --c"; ask "vexmar check -c files/"
ask "vexmar completion "' 2>/dev/null)
want="generate_config
check
--config
files/alpha.yaml files/beta.yaml
bash fish powershell zsh"
[[ $got == "$want" ]] || { diff <(echo "$want") <(echo "$got") >&2; LAST_RUN="bash completion"; fail "bash completions"; }

# --- zsh, typing into an interactive shell on a pseudo-terminal
mkdir zsh
got=$(timeout 60 zsh -f "$E2E_DIR/support/zsh_complete.zsh" "$CASE_WORK/zsh" \
  "vexmar ge" "vexmar help ch" "vexmar lsimg --c" "vexmar completion b" "vexmar check -c files/al")
want="vexmar generate_config 
vexmar help check 
vexmar lsimg --config 
vexmar completion bash 
vexmar check -c files/alpha.yaml "
[[ $got == "$want" ]] || { diff <(echo "$want") <(echo "$got") >&2; LAST_RUN="zsh completion"; fail "zsh completions"; }

echo "completion cases passed"
