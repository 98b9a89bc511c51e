#!/usr/bin/env bash
# fish completion, from where Debian's fish finds it
# (share/fish/vendor_completions.d), as fish completes a command line: every option
# of each program's --help, the adapters, and the drawings, name-lists, pictures and
# folders each takes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/completion_lib.sh"
command -v fish >/dev/null || fail "fish is missing (scripts/packages/test.txt)"
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
cmake --install "$build" --prefix "$E2E_WORK/prefix" >"$E2E_WORK/install.log" ||
  { cat "$E2E_WORK/install.log" >&2; fail "cmake --install failed"; }
completions=$E2E_WORK/prefix/share/fish/vendor_completions.d
functions=$E2E_WORK/prefix/share/fish/vendor_functions.d
for prog in curveview curveview-png curveview-samples; do
  [[ -f $completions/$prog.fish ]] || fail "no $prog.fish in share/fish/vendor_completions.d"
done
[[ -f $functions/__curveview_files.fish ]] || fail "no __curveview_files.fish in share/fish/vendor_functions.d"
complete() {
  # fish loads a command's completion, and a function, from its data folders by name
  # (with --no-config, only from the folders named here).
  XDG_DATA_DIRS="$E2E_WORK/prefix/share:/usr/share" PATH="$CURVEVIEW_BIN:$PATH" \
    timeout 20 fish --no-config -c "set -p fish_complete_path $completions; set -p fish_function_path $functions; complete -C '$1'" ||
    fail "fish did not complete '$1'"
}
check_completions
echo "ok: fish completes the three programs' options, the adapters and their files"
