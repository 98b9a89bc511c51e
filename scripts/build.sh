#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build"
extra=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir="$root/build-sanitize"
  extra=(-DCURVEVIEW_SANITIZE=ON)
  shift
fi
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
