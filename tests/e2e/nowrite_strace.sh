# Nothing is ever written: the real viewer goes through a whole use (listings, a
# drawing, a typed series, a name-list, a change of folder, Ctrl-Break) under strace,
# and no file is opened for writing, created, renamed, removed or changed, but the
# terminal itself. Names that would put control codes on a terminal lie in the folder
# too, and the listings must show none of them.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || { echo "nowrite_strace: strace is not installed" >&2; exit 1; }

dis="$E2E_WORK/dis"
"$CURVEVIEW_BIN/curveview-samples" "$dis" >/dev/null
printf 'ELLISSE.C92\r\nMISSING.C92\r\nCUBICA.B92\r\n' >"$dis/MIA.FIL"
touch "$dis/$(printf 'E\033[2J.C92')" "$dis/$(printf 'B\007.C91')" "$dis/$(printf '\351T.C90')"
mkdir "$dis/FOLDER.C92"
log="$E2E_WORK/strace.log"
before=$(cd "$dis" && find . -printf '%p %s %T@ %m\n' | sort)

prompt="Specifica in quale drive e/o path sono i disegni :"
menu="per scegliere, <Enter> per confermare, <Esc> per finire"
request="(oppure inserisci # per caricare una serie di disegni) :"

e2e_shell_start "$E2E_WORK"
e2e_shell_run_viewer "strace -f -qq -o '$log' -e trace=open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,rmdir,truncate,ftruncate,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat"
e2e_wait_for "$prompt"
e2e_keys "dis" Enter
e2e_wait_for "$menu"
# The conics, then the name-lists.
e2e_keys Up Left Enter
e2e_wait_for "Ecco le coniche presenti in dis"
e2e_keys Down Enter
e2e_wait_for "Ecco i file di nomi presenti in dis"
screen=$(e2e_screen)
grep -qF "ELLISSE.C92" <<<"$screen" || fail "the conic listing lacks ELLISSE.C92"
grep -qF "MIA.FIL" <<<"$screen" || fail "the name-list listing lacks MIA.FIL"
grep -qE '\[2J|T\.C90|B.\.C91' <<<"$screen" && fail "a hostile name was listed"
grep -qF "FOLDER.C92" <<<"$screen" && fail "a folder was listed"
# One drawing.
e2e_keys Right Enter
e2e_wait_for "$request"
e2e_keys "ELLISSE.C92" Enter
sleep 1
e2e_keys Enter
e2e_wait_for "$menu"
# A typed series.
e2e_keys Enter
e2e_wait_for "$request"
e2e_keys "#" Enter
e2e_wait_for "per finire, inserici # e premi <ENTER>."
e2e_keys "CUBICA.B92" Enter "FOLDER.C92" Enter "CASSINI.Q91" Enter "#" Enter
sleep 1
e2e_keys Enter
sleep 0.5
e2e_keys Enter
e2e_wait_for "$menu"
# A name-list.
e2e_keys Enter
e2e_wait_for "$request"
e2e_keys "MIA.FIL" Enter
sleep 1
e2e_keys Enter
sleep 0.5
e2e_keys Enter
e2e_wait_for "$menu"
# Another folder, then Ctrl-Break at the prompt.
e2e_keys Right Enter
e2e_wait_for "$prompt"
e2e_keys "."
e2e_wait_for ": ."
e2e_keys C-c
code=$(e2e_shell_exit_code)
[[ "$code" == 255 ]] || fail "exit code $code, not 255"

[[ -s "$log" ]] || fail "strace wrote no log"
for f in ELLISSE.C92 CUBICA.B92 CASSINI.Q91; do
  grep -qE "openat\\(.*\"dis/$f\", O_RDONLY" "$log" || fail "the read of $f is not in the log"
done
grep -qE 'openat\(.*"dis/MIA.FIL", O_RDONLY' "$log" || fail "the name-list's read is not in the log"
# Any call that changes the file system, tried or done, fails the test; so does an open
# for writing of anything but the terminal.
changes=$(grep -E '^[0-9]+ +(creat|rename|renameat|renameat2|unlink|unlinkat|mkdir|rmdir|truncate|ftruncate|link|linkat|symlink|symlinkat|chmod|fchmod|fchmodat)\(' "$log" || true)
[[ -z "$changes" ]] || fail "the viewer changed the file system: $changes"
writes=$(grep -E '^[0-9]+ +open(at)?\(' "$log" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
  grep -vE '"/dev/(tty|pts/[0-9]+|ptmx)"' || true)
[[ -z "$writes" ]] || fail "the viewer opened files for writing: $writes"
after=$(cd "$dis" && find . -printf '%p %s %T@ %m\n' | sort)
[[ "$before" == "$after" ]] || fail "the drawing folder changed"
opens=$(grep -cE '^[0-9]+ +open(at)?\(' "$log")
echo "nowrite_strace: ok ($opens opens, none for writing; nothing created, renamed or removed)"
