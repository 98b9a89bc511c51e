#!/usr/bin/env bash
# The window over ssh -Y: an sshd of this script's own on 127.0.0.1 forwards X11 to a
# private Xvfb, and the viewer, run through it, opens a window that shows the directory
# prompt, with its UTF-8 title, and no X error ends it (the forwarded server refuses
# shared-memory pictures). Without OpenGL there, --window says why with status 1. The
# screenshot is left in the build folder (window_ssh.png) to look at.
set -Eeuo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bin="${CURVEVIEW_BIN:?}"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_test_start
for tool in sshd ssh ssh-keygen xauth Xvfb xdotool xprop xwd convert; do
    command -v "$tool" >/dev/null || [[ -x "/usr/sbin/$tool" ]] || { echo "no $tool: skipped"; exit 0; }
done
sshd=$(command -v sshd || echo /usr/sbin/sshd)
sshd_pid=""
trap '[[ -n "$sshd_pid" ]] && kill "$sshd_pid" 2>/dev/null; x11_test_cleanup' EXIT
out=$(dirname "$bin")
mkdir "$work/samples"
"$bin/curveview-samples" "$work/samples" >/dev/null
x11_start 1024x768x24

# The server's and the user's keys, and xauth's cookies in the scratch folder, not in
# the user's home.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
printf '#!/bin/sh\nXAUTHORITY=%s/xauthority exec xauth "$@"\n' "$work" >"$work/xauth"
chmod +x "$work/xauth"
[[ -d /run/sshd ]] || mkdir -p /run/sshd 2>/dev/null || { echo "no /run/sshd for sshd: skipped"; exit 0; }
# sshd on a port picked at random, another where that one is taken (runs side by side).
start_sshd() {
    port=$(( 20000 + RANDOM % 20000 ))
    cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile none
AuthorizedKeysFile $work/user_key.pub
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
X11Forwarding yes
XAuthLocation $work/xauth
EOF
    "$sshd" -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
    sshd_pid=$!
}
remote() { # COMMAND: run through ssh -Y as this user
    ssh -Y -p "$port" -i "$work/user_key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
        -o LogLevel=ERROR -o BatchMode=yes "$(id -un)@127.0.0.1" "$1"
}
up=""
for _ in 1 2 3; do
    start_sshd
    for _ in $(seq 100); do
        kill -0 "$sshd_pid" 2>/dev/null || break
        up=$(remote 'echo "$DISPLAY"' 2>/dev/null || true)
        [[ -n "$up" ]] && break
        sleep 0.1
    done
    [[ -n "$up" ]] && break
    kill -0 "$sshd_pid" 2>/dev/null && fail "no forwarded display over ssh: $(tail -3 "$work/sshd.log")"
    sshd_pid=""
    grep -q "Address already in use" "$work/sshd.log" || break
done
[[ -n "$up" ]] || { echo "sshd cannot run here ($(tail -1 "$work/sshd.log")): skipped"; exit 0; }
[[ "$up" == localhost:* ]] || fail "ssh forwarded the display as '$up'"

# The viewer through ssh, in its window; its own id noted to end it.
env_line="cd '$work/samples' && export XAUTHORITY='$work/xauthority' HOME='$work'"
remote "$env_line && echo \$\$ >'$work/viewer.pid' && exec '$bin/curveview'" \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null &
ssh_pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --class '^curveview$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$ssh_pid" 2>/dev/null || fail "the viewer ended over ssh: $(cat "$work/err.txt")"
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window over ssh"
# The prompt's white text, once drawn.
white=0
for _ in $(seq 50); do
    xwd -root -silent | convert xwd:- "png24:$work/shot.png"
    white=$(convert "$work/shot.png" -fuzz 10% -fill black +opaque white -fill white -opaque white \
        -format '%[fx:int(mean*w*h+0.5)]' info:)
    (( white >= 500 )) && break
    sleep 0.2
done
cp "$work/shot.png" "$out/window_ssh.png"
(( white >= 500 )) || fail "the window over ssh shows no prompt ($white white pixels)"
title=$(xprop -id "$window" _NET_WM_NAME)
[[ "$title" == *'(UTF8_STRING) = "'*" — curveview\"" ]] || fail "the title over ssh: $title"
kill "$(cat "$work/viewer.pid")"
code=0
wait "$ssh_pid" || code=$?
(( code == 143 )) || fail "SIGTERM ended the viewer over ssh with $code: $(cat "$work/err.txt")"
! grep -q "X Error" "$work/err.txt" || fail "an X error: $(cat "$work/err.txt")"

# Without OpenGL on the forwarded display, --window says why, with 1, and no X error.
code=0
remote "$env_line && SDL_OPENGL_LIBRARY=/nonexistent.so exec '$bin/curveview' --window" \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null || code=$?
(( code == 1 )) || fail "--window without OpenGL over ssh ended with $code: $(cat "$work/err.txt")"
grep -q "forwarded" "$work/err.txt" || fail "--window without OpenGL over ssh said: $(cat "$work/err.txt")"
! grep -q "X Error" "$work/err.txt" || fail "an X error: $(cat "$work/err.txt")"
echo "window over ssh -Y: ok"
