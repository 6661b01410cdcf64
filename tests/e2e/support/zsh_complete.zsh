# Usage: zsh -f zsh_complete.zsh DIR LINE...  (vexmar must be on PATH)
# Drives an interactive zsh through a pty: types each line, presses Tab, and records the
# completed buffer through a widget bound to Ctrl-X.
zmodload zsh/zpty
dir=$1; shift
vexmar completion zsh > $dir/_vexmar 2>/dev/null
: > $dir/out
zpty z zsh -f -i
zpty -w z "fpath=($dir \$fpath); autoload -U compinit; compinit -u -D; dump() { print -r -- \"\$BUFFER\" >> $dir/out; BUFFER=; }; zle -N dump; bindkey '^X' dump"
integer want=0
for line in "$@"; do
  zpty -w -n z "$line"$'\t\C-x'
  (( want++ ))
  for i in {1..100}; do
    (( $(wc -l < $dir/out) >= want )) && break
    sleep 0.1
  done
done
zpty -d z
cat $dir/out
