# Sourced by zsh -f: completes the words $2 (a command line) with the completion
# functions of folder $1 as an interactive zsh would on Tab, and prints the
# candidates offered, one a line.
zmodload zsh/zpty
rc=$(mktemp)
cat >"$rc" <<RC
PS1=''
fpath=($1 \$fpath)
autoload -U compinit; compinit -u -D -d /dev/null
zstyle ':completion:*' menu no
compadd () { local -a args; builtin compadd -O args "\$@"; print -rl -- "CAND:"\${^args[@]}; builtin compadd "\$@" }
_cap_end() { print -r -- "CAPEND" }
comppostfuncs=(_cap_end)
bindkey '^I' complete-word
RC
zpty z zsh -f -i
zpty -w z "source $rc"
zpty -n -w z "$2"$'\t'
while zpty -r z line; do
  [[ $line == *CAPEND* ]] && break
  [[ $line == *CAND:* ]] && print -r -- "${${line##*CAND:}%%$'\r'*}"
done | sort -u
zpty -d z
rm -f "$rc"
