#!/usr/bin/env bash
# A drawing opened from the desktop: the package's files installed under a prefix on
# XDG_DATA_DIRS, Debian's real xdg-open on GNOME's terms (GLib's gio decides the type
# and the application, as file managers do) under Xvfb and openbox. xdg-open on a
# drawing with a blank in its name starts the window on that drawing (its pixels as
# the headless host draws them), Enter brings the menu of its folder, Esc ends it.
set -Eeuo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bin="${CURVEVIEW_BIN:?}"
build=$(cd "$bin/.." && pwd)
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
for tool in xdg-open xdg-mime gio update-mime-database update-desktop-database openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (xdg-utils, libglib2.0-bin, shared-mime-info, desktop-file-utils, openbox: scripts/packages/test.txt)"
    exit 0
  fi
done
x11_test_start
x11_need xprop xwininfo import
openbox_pid=""
# The viewer is the desktop's child, not ours: known by its window's process id.
trap '[[ -n ${shown_pid:-} ]] && kill "$shown_pid" 2>/dev/null; [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null; x11_test_cleanup || true' EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
# A user with no settings of their own: only the prefix and the system decide.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME PATH="$prefix/bin:$PATH"
unset DBUS_SESSION_BUS_ADDRESS

dl="$work/Scaricati"
"$bin/curveview-samples" "$dl" >/dev/null
drawing="$dl/ellisse grande.C92"
cp "$dl/ELLISSE.C92" "$drawing"
type=$(xdg-mime query filetype "$drawing")
[[ $type == image/x-curveview-drawing-92 ]] || fail "xdg-mime sees the drawing as '$type'"
for type in image/x-curveview-drawing-92 image/x-curveview-drawing; do
  app=$(xdg-mime query default "$type")
  [[ $app == curveview.desktop ]] || fail "the application of $type is '$app', not curveview.desktop"
done

# What the window must show: the drawing at once, then the menu (the headless host).
mkdir "$work/expected"
(cd "$dl" && "$bin/window_expect" "$work/expected" file:ELLISS~1.C92 enter esc) >"$work/expected.txt" ||
  fail "the headless run failed"
grep -q '^wait 00 640 480 .* 1$' "$work/expected.txt" || fail "the first wait is not the drawing: $(cat "$work/expected.txt")"

x11_start
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
# The window manager is there once it names its check window on the root (up to 20 s).
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
(cd / && xdg-open "$drawing") >"$work/out.txt" 2>"$work/err.txt" </dev/null || fail "xdg-open failed"
x11_window
shown_pid=$(xdotool getwindowpid "$window")
# The inside's own place on the screen, inside openbox's frame.
wx=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
wy=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
limit=$((ww * wh / 20000))
x11_shows 00 drawing
title=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null || true)
[[ $title == *Scaricati* ]] || fail "the window's title does not name the drawing's folder: $title"
import -window root "$work/desktop-drawing.png"
xdotool key Return
x11_shows 01 menu
import -window root "$work/desktop-menu.png"
xdotool key Escape
x11_wait_end "$shown_pid" Esc
shown_pid=""
if xdotool search --class '^curveview$' >/dev/null 2>&1; then fail "the window is still open after Esc"; fi

# No file: the window opens as ever, at the directory prompt (its title names the
# folder it was started in).
(cd "$dl" && gio launch "$prefix/share/applications/curveview.desktop") >/dev/null 2>&1 </dev/null ||
  fail "gio launch failed"
x11_window
shown_pid=$(xdotool getwindowpid "$window")
wx=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
wy=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
(cd "$dl" && "$bin/window_expect" "$work/expected" break) >"$work/expected.txt" || fail "the headless run failed"
x11_shows 00 prompt
import -window root "$work/desktop-prompt.png"
xdotool key ctrl+c
x11_wait_end "$shown_pid" Ctrl+C
shown_pid=""
if [[ ${CURVEVIEW_KEEP_SHOTS:-} ]]; then cp "$work"/desktop-*.png "$CURVEVIEW_KEEP_SHOTS/"; fi
echo "desktop: xdg-open started the window on the drawing ($title), then its menu; without a file it opens as ever"
