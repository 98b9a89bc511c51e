#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/) and runs them all, then prints a short
# table of figures. Benchmarks print figures only: a slow machine fails nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-bench"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCURVEVIEW_BENCH=ON -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$dir" -j "$(nproc)" >&2
bin="$dir/bin"

# Every folder the benchmarks make goes under this one, whose name DOS could hold (the
# viewer's paths must reach it), and goes with it however the script ends.
work=$(mktemp -d /tmp/CVBXXXXX)
trap 'rm -rf "$work"' EXIT
export CURVEVIEW_BENCH_TMP="$work"

echo "== Google Benchmark: PutImage, memcpy, start-up, display, listing" >&2
"$bin/curveview-bench" --benchmark_out="$work/gbench.csv" --benchmark_out_format=csv >&2

echo "== the viewer in a pseudo-terminal" >&2
"$bin/curveview-bench-pty" --runs 10 "$bin/curveview" | tee "$work/pty.txt" >&2
(cd "$work" && "$bin/curveview-bench-pty" --runs 1 /usr/bin/time -v -o "$work/time.txt" \
  "$bin/curveview" >/dev/null)

echo "== the export tool beside convert" >&2
mkdir -p "$work/export"
"$root/bench/export.sh" "$bin" "$work/export" | tee "$work/export.txt" >&2
rm -rf "$work/export"

if [[ -x "$bin/curveview-bench-terminal" ]]; then
  echo "== terminal images" >&2
  mkdir -p "$work/terminal"
  "$bin/curveview-bench-terminal" "$work/terminal" | tee "$work/terminal.txt" >&2
fi

# The figures, from the files above.
val() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
# A Google Benchmark's real time in microseconds, by its name.
gb() {
  awk -F, -v n="\"$1\"" '$1 == n {
    t = $3; u = $5; gsub(/"/, "", u)
    f = (u == "ns") ? 0.001 : (u == "us") ? 1 : (u == "ms") ? 1000 : 1000000
    printf "%.1f", t * f }' "$work/gbench.csv"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")

echo
printf '%-60s %14s  %s\n' "Figure" "Value" "Aim"
row() { printf '%-60s %14s  %s\n' "$1" "$2" "$3"; }
row "Start-up to first menu, headless (us)" "$(gb Startup/headless_to_first_menu)" ""
row "Terminal: process start to directory prompt (ms)" "$(val start_to_prompt_ms "$work/pty.txt")" ""
row "Terminal: Enter to first menu (ms)" "$(val enter_to_menu_ms "$work/pty.txt")" ""
row "Terminal: start to first menu, both above (ms)" "$(val start_to_first_menu_ms "$work/pty.txt")" "<= 30"
row "Terminal: bytes written for Right / Down / Left" \
  "$(val arrow_right_bytes "$work/pty.txt") / $(val arrow_down_bytes "$work/pty.txt") / $(val arrow_left_bytes "$work/pty.txt")" "<= 200"
row "Terminal: peak memory, time -v max RSS (KB)" "$rss" "< 15360"
for f in 640x480_1bit_mcga5 320x200_2bit_cga0 640x204_4plane_vga2; do
  p=$(gb "PutImage/$f")
  m=$(gb "Memcpy/$f")
  row "PutImage $f (us) / memcpy (us) = ratio" "$p / $m = $(ratio "$p" "$m")" "<= 3"
done
row "Export: curveview-png (ms per picture, 1,000)" "$(val export_tool_ms_per_picture "$work/export.txt")" ""
row "Export: convert PGM->PNG (ms per picture)" "$(val convert_ms_per_picture "$work/export.txt")" ""
row "Export: ratio to convert (ratio to one mogrify)" \
  "$(val export_ratio_to_convert "$work/export.txt") ($(val export_ratio_to_mogrify "$work/export.txt"))" "<= 0.5"
for f in 640x480_1bit_mcga5 320x200_2bit_cga0 640x204_4plane_vga2; do
  row "Display $f (us), after another driver" \
    "$(gb "Display/$f/manual_time") / $(gb "DisplayAfterOtherDriver/$f/manual_time")" "< 2000"
done
l=$(gb Listing/conics_of_100000_files)
s=$(gb Listing/ls_f_of_the_same_folder)
row "Conic listing of 100,000 files (ms) / ls -f (ms) = ratio" \
  "$(ratio "$l" 1000) / $(ratio "$s" 1000) = $(ratio "$l" "$s")" "<= 3"
