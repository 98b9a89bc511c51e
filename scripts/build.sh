#!/usr/bin/env bash
# Configures and builds by a preset of CMakePresets.json, "default" into build/ (or
# "sanitize" into build-sanitize/ with --sanitize: clang, the one scripts/clang.sh picks,
# with the fuzzers), and prints the build folder.
# --programs builds the three programs only, without the tests; the test builds
# (without it) treat warnings as errors.
#   scripts/build.sh [--sanitize] [--programs] [CMAKE OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=default
dir="$root/build"
extra=()
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --sanitize) preset=sanitize; dir="$root/build-sanitize"; shift ;;
    --programs) extra+=(-DBUILD_TESTING=OFF -DCURVEVIEW_WERROR=OFF); targets=(--target programs); shift ;;
    *) break ;;
  esac
done
if [[ $preset == sanitize ]]; then
  { read -r cc && read -r cxx; } < <("$root/scripts/clang.sh") || exit 1
  export CC=$cc CXX=$cxx
fi
(cd "$root" && cmake --preset "$preset" "${extra[@]}" "$@" >/dev/null)
cmake --build "$dir" -j "$(nproc)" "${targets[@]}" >&2
echo "$dir"
