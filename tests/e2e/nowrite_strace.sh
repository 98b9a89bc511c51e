# Nothing is ever written: the real viewer goes through a whole use (listings, a
# drawing, a typed series, a name-list, a change of folder, Ctrl-Break) under strace,
# and no file is opened for writing, created, renamed, removed or changed, but the
# terminal itself. Names that would put control codes on a terminal lie in the folder
# too, and the listings must show none of them. Then the same in the window under
# Xvfb (listings, a drawing, a name-list, Esc), once as it is and once with SDL told
# to draw through OpenGL, where the graphics driver would keep a shader cache in the
# cache folder; and without a D-Bus session, which libdbus would start.
source "$(dirname "$0")/lib.sh"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
command -v strace >/dev/null || { echo "nowrite_strace: strace is not installed" >&2; exit 1; }
x11_need
work=$E2E_WORK
trap 'x11_stop; e2e_cleanup' EXIT
# x11_lib.sh's own failure report, with the terminal's screen as well.
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  echo "--- viewer stderr ---" >&2
  cat "$work/err.txt" 2>/dev/null >&2 || true
  exit 1
}
traced="memfd_create,open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,rmdir,truncate,ftruncate,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat"
# Any call in strace log $1 that changes the file system, tried or done, fails the
# test; so does an open for writing of anything but the terminal and /dev/null (which
# D-Bus, under SDL, opens to be sure of its standard descriptors). Memory is no file
# system: Mesa's llvmpipe (trixie's, through OpenGL) sizes memfd_create's anonymous
# files with ftruncate and tries /dev/udmabuf, the device that shares them.
expect_no_writes() {
  local log=$1 what=$2 changes writes
  [[ -s "$log" ]] || fail "$what: strace wrote no log"
  changes=$(awk '
    # The descriptors that are anonymous memory, while they are.
    / memfd_create\(/ && match($0, /= [0-9]+$/) { memfd[substr($0, RSTART + 2)] = 1; next }
    / open(at)?\(/ && match($0, /= [0-9]+$/) { delete memfd[substr($0, RSTART + 2)] }
    / ftruncate\([0-9]+,/ { fd = $0; sub(/.*ftruncate\(/, "", fd); sub(/,.*/, "", fd); if (fd in memfd) next }
    /^[0-9]+ +(creat|rename|renameat|renameat2|unlink|unlinkat|mkdir|rmdir|truncate|ftruncate|link|linkat|symlink|symlinkat|chmod|fchmod|fchmodat)\(/
  ' "$log")
  [[ -z "$changes" ]] || fail "$what: the viewer changed the file system: $changes"
  writes=$(grep -E '^[0-9]+ +open(at)?\(' "$log" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
    grep -vE '"/dev/(tty|pts/[0-9]+|ptmx|null|udmabuf)"' || true)
  [[ -z "$writes" ]] || fail "$what: the viewer opened files for writing: $writes"
}
# LeakSanitizer cannot run under ptrace; the sanitizer build keeps its other checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

dis="$E2E_WORK/dis"
"$CURVEVIEW_BIN/curveview-samples" "$dis" >/dev/null
printf 'ELLISSE.C92\r\nMISSING.C92\r\nCUBICA.B92\r\n' >"$dis/MIA.FIL"
touch "$dis/$(printf 'E\033[2J.C92')" "$dis/$(printf 'B\007.C91')" "$dis/$(printf '\351T.C90')"
mkdir "$dis/FOLDER.C92"
log="$E2E_WORK/strace.log"
before=$(cd "$dis" && find . -printf '%p %s %T@ %m\n' | sort)


e2e_shell_start "$E2E_WORK"
e2e_shell_run_viewer "strace -f -qq -o '$log' -e trace=$traced"
e2e_wait_prompt
e2e_keys "dis" Enter
e2e_wait_menu
# A series of two drawings shown, then the menu again. The screen is taken before
# Enter: the next drawing may be up by the time a look after it is taken.
two_drawings_then_menu() {
  local shown
  e2e_wait_next_drawing
  shown=$(e2e_screen)
  e2e_keys Enter
  e2e_wait_next_drawing "$shown"
  e2e_keys Enter
  e2e_wait_menu
}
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
e2e_wait_request
e2e_keys "ELLISSE.C92" Enter
e2e_wait_next_drawing
e2e_keys Enter
e2e_wait_menu
# A typed series.
e2e_keys Enter
e2e_wait_request
e2e_keys "#" Enter
e2e_wait_for "per finire, inserici # e premi <ENTER>."
e2e_keys "CUBICA.B92" Enter "FOLDER.C92" Enter "CASSINI.Q91" Enter "#" Enter
two_drawings_then_menu
# A name-list.
e2e_keys Enter
e2e_wait_request
e2e_keys "MIA.FIL" Enter
two_drawings_then_menu
# Another folder, then Ctrl-Break at the prompt.
e2e_keys Right Enter
e2e_wait_prompt
e2e_keys "."
e2e_wait_for ": ."
e2e_keys C-c
code=$(e2e_shell_exit_code)
[[ "$code" == 255 ]] || fail "exit code $code, not 255"

for f in ELLISSE.C92 CUBICA.B92 CASSINI.Q91; do
  grep -qE "openat\\(.*\"dis/$f\", O_RDONLY" "$log" || fail "the read of $f is not in the log"
done
grep -qE 'openat\(.*"dis/MIA.FIL", O_RDONLY' "$log" || fail "the name-list's read is not in the log"
expect_no_writes "$log" "terminal"
after=$(cd "$dis" && find . -printf '%p %s %T@ %m\n' | sort)
[[ "$before" == "$after" ]] || fail "the drawing folder changed"
opens=$(grep -cE '^[0-9]+ +open(at)?\(' "$log")

# --- The window, with a cache folder of its own that must stay empty. What it must show
# at each wait for keys is the headless host's picture for the same keys.
mkdir "$work/expected"
(cd "$work" && "$CURVEVIEW_BIN/window_expect" "$work/expected" text:dis enter up left enter \
  down right enter text:ELLISSE.C92 enter enter enter text:MIA.FIL enter enter enter esc) \
  >"$work/expected.txt" || fail "the headless run failed"
grep -q '^end 0 $' "$work/expected.txt" || fail "the headless run: $(tail -1 "$work/expected.txt")"
window_runs=0
x11_start
mkdir "$work/cache"
window_use() { # LOG, then environment settings for the viewer
  local wlog=$1 code=0 n=$((++window_runs))
  shift
  (cd "$work" && exec env -u DBUS_SESSION_BUS_ADDRESS XDG_CACHE_HOME="$work/cache" "$@" \
    strace -f -qq -o "$wlog" -e trace="$traced,execve" \
    "$CURVEVIEW_BIN/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  viewer_pid=$!
  x11_window
  limit=$((ww * wh / 20000))
  x11_shows 00 "prompt-$n"
  xdotool type dis
  xdotool key Return
  x11_shows 02 "menu-$n"
  xdotool key Up Left Return # the conics
  x11_shows 05 "conics-$n"
  xdotool key Down Right Return # " VEDERE I DISEGNI "
  x11_shows 08 "request-$n"
  xdotool type ELLISSE.C92
  xdotool key Return
  x11_shows 10 "drawing-$n"
  xdotool key Return
  x11_shows 11 "menu-again-$n"
  xdotool key Return
  x11_shows 12 "request-again-$n"
  xdotool type MIA.FIL
  xdotool key Return
  x11_shows 14 "list-first-$n"
  xdotool key Return
  x11_shows 15 "list-second-$n"
  xdotool key Return
  x11_shows 16 "menu-last-$n"
  xdotool key Escape
  x11_viewer_ended Esc
  [[ "$code" == 0 ]] || fail "the window ended with $code, not 0 after Esc"
  for f in ELLISSE.C92 MIA.FIL CUBICA.B92; do
    grep -qE "openat\\(.*\"dis/$f\", O_RDONLY" "$wlog" || fail "window: the read of $f is not in the log"
  done
  expect_no_writes "$wlog" "window $*"
  # No program is run either (with no session bus, libdbus would start dbus-launch).
  runs=$(grep -E '^[0-9]+ +execve\(' "$wlog" | tail -n +2)
  [[ -z "$runs" ]] || fail "window $*: the viewer ran other programs: $runs"
  [[ -z "$(ls -A "$work/cache")" ]] || fail "window $*: the cache folder has $(find "$work/cache" | head -5)"
}
window_use "$work/window.log"
window_use "$work/window-gl.log" SDL_FRAMEBUFFER_ACCELERATION=1
after=$(cd "$dis" && find . -printf '%p %s %T@ %m\n' | sort)
[[ "$before" == "$after" ]] || fail "the drawing folder changed in the window"
wopens=$(grep -cE '^[0-9]+ +open(at)?\(' "$work/window.log")
echo "nowrite_strace: ok (terminal $opens opens, window $wopens, none for writing; nothing created, renamed or removed)"
