#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize) and prints the
# build folder. --programs builds the three programs only, without the tests; the test
# builds (without it) treat warnings as errors.
#   scripts/build.sh [--sanitize] [--programs] [CMAKE OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build"
extra=(-DBUILD_TESTING=ON -DCURVEVIEW_WERROR=ON)
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --sanitize) dir="$root/build-sanitize"; extra+=(-DCURVEVIEW_SANITIZE=ON); shift ;;
    --programs) extra+=(-DBUILD_TESTING=OFF -DCURVEVIEW_WERROR=OFF); targets=(--target programs); shift ;;
    *) break ;;
  esac
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}" >&2
echo "$dir"
