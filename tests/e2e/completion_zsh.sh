#!/usr/bin/env bash
# zsh completion, from where Debian's zsh finds it (share/zsh/vendor-completions), as
# an interactive zsh completes on Tab: every option of each program's --help, the
# adapters, and the drawings, name-lists, pictures and folders each takes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/completion_lib.sh"
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
command -v zsh >/dev/null || fail "zsh is missing (scripts/packages/test.txt)"
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
cmake --install "$build" --prefix "$E2E_WORK/prefix" >"$E2E_WORK/install.log" 2>&1 ||
  { cat "$E2E_WORK/install.log" >&2; fail "cmake --install failed"; }
fn=$E2E_WORK/prefix/share/zsh/vendor-completions
[[ -f $fn/_curveview ]] || fail "no _curveview in share/zsh/vendor-completions"
capture=$(cd "$(dirname "$0")" && pwd)/completion_capture.zsh
complete() {
  # The programs of this build, as the completion runs them.
  PATH="$CURVEVIEW_BIN:$PATH" timeout 20 zsh -f "$capture" "$fn" "$1" || fail "zsh did not complete '$1'"
}
check_completions
echo "ok: zsh completes the three programs' options, the adapters and their files"
