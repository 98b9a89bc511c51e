#!/usr/bin/env bash
# Builds the terminal image benchmark (-DCURVEVIEW_BENCH=ON) and runs it beside libchafa.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$SRC/build-bench}
(cd "$SRC" && cmake --preset bench -B "$BUILD" >/dev/null)
cmake --build "$BUILD" --target curveview-bench-terminal -j"$(nproc)" >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/curveview-bench-terminal" "$WORK"
