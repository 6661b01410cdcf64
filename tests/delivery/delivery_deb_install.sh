# A disposable Debian root: the host's own /usr, /var and /etc overlaid in private namespaces,
# so dpkg installs the package for real without changing the host. There, the shells' own
# set-up finds the completions with no step of ours (bash-completion loads vexmar on demand,
# zsh's compinit registers _vexmar from Debian's vendor-completions, fish reads its vendor
# directory), and man finds the page with its sections.
source "$(dirname "$0")/lib.sh"
for shell in bash zsh fish; do
  command -v "$shell" >/dev/null || skip "$shell is not installed"
done
[ -r /usr/share/bash-completion/bash_completion ] || skip "bash-completion is not installed"
command -v man >/dev/null || skip "man is not installed"
deb=$(package_file 'vexmar_*.deb')

sandbox_enter "$@"
overlay_usr_var
dpkg -i "$deb" >"$CASE_WORK/dpkg.out" 2>&1 || { cat "$CASE_WORK/dpkg.out" >&2; fail "dpkg -i failed"; }
[ "$(dpkg-query -W -f='${Status}' vexmar)" = "install ok installed" ] || fail "not installed"

home=$CASE_WORK/home
mkdir -p "$home"
export HOME=$home
tab=$'\t'

# bash: bash-completion's loader finds the script by the command's name.
got=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
_completion_loader vexmar
COMP_WORDS=(vexmar gen); COMP_CWORD=1; COMP_LINE="vexmar gen"; COMP_POINT=${#COMP_LINE}
"$(complete -p vexmar | sed -E "s/.* -F ([^ ]+) .*/\1/")" vexmar gen vexmar
printf "%s\n" "${COMPREPLY[@]}"' 2>&1)
[ "$got" = "generate_config" ] || fail "bash completed: $got"

# zsh: compinit with no fpath of ours registers the function.
got=$(zsh -f -c 'autoload -U compinit; compinit -u -d "$HOME/.zcompdump"; print -r -- "${_comps[vexmar]}"' 2>&1)
[ "$got" = "_vexmar" ] || fail "zsh: _comps[vexmar] is '$got'; fpath: $(zsh -f -c 'print -r -- $fpath')"

# fish: its vendor directory needs nothing at all (the empty home has no configuration).
got=$(fish -c 'complete -C "vexmar gen"' 2>&1)
[ "$got" = "generate_config${tab}Generate a default configuration file in the current directory" ] \
  || fail "fish completed: $got"

# man: the installed page, with the sections an operator needs.
[ "$(man -w vexmar)" = /usr/share/man/man1/vexmar.1.gz ] || fail "man -w: $(man -w vexmar 2>&1)"
LC_ALL=C.UTF-8 MANWIDTH=80 man vexmar 2>"$CASE_WORK/man.err" | col -b >"$CASE_WORK/man.txt"
expect_file_eq "$CASE_WORK/man.err" "" "man warnings"
for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OUTPUT CONFIGURATION SAFETY DIAGNOSTICS \
  "EXIT STATUS" EXAMPLES BUGS AUTHOR "SEE ALSO"; do
  grep -qx "$heading" "$CASE_WORK/man.txt" || fail "the installed page lacks $heading"
done
grep -qF '无法识别当前环境' "$CASE_WORK/man.txt" || fail "the page's Chinese messages do not render"

dpkg --purge vexmar >/dev/null
[ ! -e /usr/bin/vexmar ] && [ ! -e /usr/share/doc/vexmar ] || fail "purge left files behind"
