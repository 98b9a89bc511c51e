#!/usr/bin/env bash
# Builds the terminal image benchmark (-DCURVEVIEW_BENCH=ON) and runs it beside chafa.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$SRC/build-bench}
cmake -S "$SRC" -B "$BUILD" -DCURVEVIEW_BENCH=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target terminal_images_bench -j"$(nproc)" >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/terminal_images_bench" "$WORK"
# What size chafa's pictures came out (its sixel raster attributes).
printf 'chafa sixel raster for the 640x480 picture: %s\n' \
    "$(head -c 64 "$WORK/bench_640x480.png.sixels" | grep -ao '"1;1;[0-9]*;[0-9]*' || echo '?')"
