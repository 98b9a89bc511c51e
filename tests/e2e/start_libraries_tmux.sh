# The viewer's start maps none of the libraries only pictures and drawn text use (libpng,
# zlib, libdeflate, the Hershey fonts): they are not among the program's own, nor in its
# process at the first prompt; showing a drawing with text loads the Hershey library then.
source "$(dirname "$0")/lib.sh"
late='lib(png16|z|deflate|hersheyfont)\.so'
needed=$(readelf -d "$CURVEVIEW_BIN/curveview" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "readelf found no libraries of the viewer"
if grep -E "^$late" <<<"$needed"; then fail "the viewer links them itself: $(tr '\n' ' ' <<<"$needed")"; fi

samples="$E2E_WORK/samples"
mkdir -p "$samples"
"$CURVEVIEW_BIN/curveview-samples" "$samples" >/dev/null
e2e_start "$samples"
e2e_wait_prompt
pane=$(tmux -L "$E2E_SOCKET" list-panes -t e2e -F '#{pane_pid}')
pid=$(pgrep -P "$pane" -x curveview) || fail "no viewer process under the pane"
mapped() { grep -oE "$late[.0-9]*" "/proc/$pid/maps" | sort -u | tr '\n' ' '; }
[[ -z $(mapped) ]] || fail "mapped at the first prompt: $(mapped)"

e2e_keys Enter
e2e_wait_menu
e2e_keys Enter
e2e_wait_request
e2e_keys ELLISSE.C92 Enter
for _ in $(seq 1 50); do
  [[ $(mapped) == *libhersheyfont* ]] && break
  sleep 0.1
done
[[ $(mapped) == *libhersheyfont* ]] || fail "the drawing's text did not load the Hershey library: $(mapped)"
echo "start_libraries_tmux: none at the prompt; with the drawing: $(mapped)"
e2e_keys Enter
e2e_wait_menu
e2e_keys Escape
[[ $(e2e_exit_code) == 0 ]] || fail "the viewer ended with $(e2e_exit_code)"
