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

cores=$(nproc)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "== $cores cores ($cpu)" >&2

echo "== Google Benchmark: PutImage, memcpy, start-up, display" >&2
"$bin/curveview-bench" --benchmark_out="$work/gbench.csv" --benchmark_out_format=csv >&2
# memcpy at its best: glibc's rep movsb is several times slower than its vector loop for
# frames of 100-300 KB on some processors, so the anchor is the faster of the two.
GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x40000000 "$bin/curveview-bench" \
  --benchmark_filter='^Memcpy/' --benchmark_out="$work/memcpy.csv" --benchmark_out_format=csv >&2

echo "== the viewer in a pseudo-terminal" >&2
"$bin/curveview-bench-pty" --runs 10 "$bin/curveview" | tee "$work/pty.txt" >&2
(cd "$work" && "$bin/curveview-bench-pty" --runs 1 /usr/bin/time -v -o "$work/time.txt" \
  "$bin/curveview" >/dev/null)

echo "== the export tool beside ImageMagick" >&2
mkdir -p "$work/export"
"$root/bench/export.sh" "$bin" "$work/export" | tee "$work/export.txt" >&2
rm -rf "$work/export"

if [[ -x "$bin/curveview-bench-terminal" ]]; then
  echo "== terminal images" >&2
  mkdir -p "$work/terminal"
  "$bin/curveview-bench-terminal" "$work/terminal" | tee "$work/terminal.txt" >&2
fi

echo "== the first conic listing of a fresh process beside ls -f" >&2
# Both sides a new process each run, timed from outside, output to /dev/null, the page
# cache warm (two untimed runs of each first); the median of 11.
listing() { # FILES: prints "us_ours us_ls rss_kb_ours rss_kb_ls"
  local dir="$work/L$1" ours=() ls=() i s e
  mkdir -p "$dir"
  "$bin/curveview-bench-first-listing" make "$dir" "$1"
  [[ $("$bin/curveview-bench-first-listing" count "$dir") == $(( ($1 + 99) / 100 )) ]] ||
    { echo "bench: the conic patterns did not find every conic" >&2; exit 1; }
  for i in 1 2; do
    "$bin/curveview-bench-first-listing" "$dir" >/dev/null
    ls -f "$dir" >/dev/null
  done
  for i in $(seq 11); do
    s=$(date +%s%N); "$bin/curveview-bench-first-listing" "$dir" >/dev/null; e=$(date +%s%N)
    ours+=($(( (e - s) / 1000 )))
    s=$(date +%s%N); ls -f "$dir" >/dev/null; e=$(date +%s%N)
    ls+=($(( (e - s) / 1000 )))
  done
  /usr/bin/time -f '%M' -o "$work/listing_rss.txt" "$bin/curveview-bench-first-listing" "$dir" \
    >/dev/null
  /usr/bin/time -f '%M' -o "$work/ls_rss.txt" ls -f "$dir" >/dev/null
  printf '%s %s %s %s\n' "$(printf '%s\n' "${ours[@]}" | sort -n | sed -n 6p)" \
    "$(printf '%s\n' "${ls[@]}" | sort -n | sed -n 6p)" "$(cat "$work/listing_rss.txt")" \
    "$(cat "$work/ls_rss.txt")"
  rm -rf "$dir"
}
read -r l100k_ours l100k_ls l100k_rss l100k_lsrss < <(listing 100000)
if [[ "${CURVEVIEW_BENCH_QUICK:-}" != 1 ]]; then
  read -r l1m_ours l1m_ls l1m_rss l1m_lsrss < <(listing 1000000)
else
  l1m_ours="" l1m_ls="" l1m_rss="" l1m_lsrss=""
fi
printf 'first_listing_100000_us %s\nls_f_100000_us %s\nfirst_listing_1000000_us %s\nls_f_1000000_us %s\nfirst_listing_1000000_rss_kb %s\nls_f_1000000_rss_kb %s\n' \
  "$l100k_ours" "$l100k_ls" "$l1m_ours" "$l1m_ls" "$l1m_rss" "$l1m_lsrss" | tee "$work/listing.txt" >&2

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  echo "== the window under Xvfb (bench/window.sh)" >&2
  "$root/bench/window.sh" "$bin" | tee "$work/window.txt" >&2 || echo "bench/window.sh failed" >&2
fi

# The figures, from the files above; "-" where a benchmark did not give one.
val() { awk -v k="$1" '$1 == k { v = $2 } END { print (v == "") ? "-" : v }' "$2" 2>/dev/null || echo -; }
# A Google Benchmark's real time in microseconds, by its name.
gb() {
  awk -F, -v n="\"$1\"" '$1 == n {
    t = $3; u = $5; gsub(/"/, "", u)
    f = (u == "ns") ? 0.001 : (u == "us") ? 1 : (u == "ms") ? 1000 : 1000000
    printf "%.1f", t * f }' "${2:-$work/gbench.csv}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b != "-" && b > 0) printf "%.2f", a / b; else print "-" }'; }
lesser() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == "" || a + 0 < b + 0) print a; else print b }'; }
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")

echo
echo "Figures of one run: $cores cores ($cpu), Release build. Warm: the files in the page"
echo "cache on both sides; every anchor at its best options, in the same run."
printf '%-64s %22s  %-26s %s\n' "Figure" "Value" "Fair anchor = ratio" "Aim"
row() { printf '%-64s %22s  %-26s %s\n' "$1" "$2" "$3" "$4"; }
row "Start-up to first menu, headless (us)" "$(gb Startup/headless_to_first_menu)" "" ""
t="$work/pty.txt"
lessline="less $(val less_start_to_text_ms "$t")"
row "Terminal: process start to directory prompt (ms)" "$(val start_to_prompt_ms "$t")" \
  "$lessline = $(ratio "$(val start_to_prompt_ms "$t")" "$(val less_start_to_text_ms "$t")")" ""
row "Terminal: start to first prompt, terminal never answers (ms)" \
  "$(val start_to_prompt_silent_ms "$t")" \
  "$lessline = $(ratio "$(val start_to_prompt_silent_ms "$t")" "$(val less_start_to_text_ms "$t")")" "<= 15"
row "Terminal: start to first menu (ms)" "$(val start_to_first_menu_ms "$work/pty.txt")" "" "<= 30"
row "Terminal: bytes written for Right / Down / Left" \
  "$(val arrow_right_bytes "$work/pty.txt") / $(val arrow_down_bytes "$work/pty.txt") / $(val arrow_left_bytes "$work/pty.txt")" "" "<= 200"
row "Terminal: peak memory, time -v max RSS (KB)" "$rss" "" "<= 6144"
row "Terminal: peak memory of a whole run, never answered (KB)" \
  "$(val max_rss_kb "$t") / $(val max_rss_silent_kb "$t")" \
  "less $(val less_max_rss_kb "$t") = $(ratio "$(val max_rss_kb "$t")" "$(val less_max_rss_kb "$t")")" "<= 6144"
for f in 640x480_1bit_mcga5:1.5 320x200_2bit_cga0:2 640x204_4plane_vga2:2.5; do
  label=${f%%:*}
  p=$(gb "PutImage/$label")
  m=$(lesser "$(gb "Memcpy/$label")" "$(gb "Memcpy/$label" "$work/memcpy.csv")")
  row "PutImage $label (us), warm caches" "$p" "memcpy $m = $(ratio "$p" "$m")" "<= ${f##*:}"
done
e="$work/export.txt"
row "Export: 200 drawings, one curveview-png call (ms)" "$(val export_tool_ms "$e")" \
  "mogrify $(val mogrify_fastest_set "$e") $(val "mogrify_$(val mogrify_fastest_set "$e")_ms" "$e") = $(val export_ratio_to_fastest_mogrify "$e")" "<= 0.25"
for set in default fastest smallest; do
  row "Export: beside mogrify, $set options (ms; bytes ours / theirs)" \
    "$(val export_tool_bytes "$e") / $(val "mogrify_${set}_bytes" "$e")" \
    "$(val "mogrify_${set}_ms" "$e") = $(val "export_ratio_to_mogrify_$set" "$e")" "files no larger"
done
row "Export: one process a picture (ms per picture)" "$(val export_tool_ms_per_picture "$e")" \
  "convert $(val convert_ms_per_picture "$e") = $(val export_ratio_per_picture "$e")" ""
for f in 640x480_1bit_mcga5 320x200_2bit_cga0 640x204_4plane_vga2; do
  row "Display $f (us), after another driver" \
    "$(gb "Display/$f/manual_time") / $(gb "DisplayAfterOtherDriver/$f/manual_time")" "" "< 2000"
done
l="$work/listing.txt"
row "First conic listing of 100,000 files, fresh process (ms)" \
  "$(ratio "$(val first_listing_100000_us "$l")" 1000)" \
  "ls -f $(ratio "$(val ls_f_100000_us "$l")" 1000) = $(ratio "$(val first_listing_100000_us "$l")" "$(val ls_f_100000_us "$l")")" "<= 0.8"
row "First conic listing of 1,000,000 files, fresh process (ms)" \
  "$(ratio "$(val first_listing_1000000_us "$l")" 1000)" \
  "ls -f $(ratio "$(val ls_f_1000000_us "$l")" 1000) = $(ratio "$(val first_listing_1000000_us "$l")" "$(val ls_f_1000000_us "$l")")" ""
row "Peak memory while listing 1,000,000 files (KB)" "$(val first_listing_1000000_rss_kb "$l")" \
  "ls -f $(val ls_f_1000000_rss_kb "$l")" "<= 15360"
if [[ -f "$work/terminal.txt" ]]; then
  awk '$1 == "640x480" { print $2, $3, $4, $5, $6 }' "$work/terminal.txt" |
    while read -r format bytes ours cbytes cms; do
      row "Terminal image 640 x 480 $format, encode (ms)" "$ours" \
        "libchafa $cms = $(ratio "$ours" "$cms")" "(both in one process, warm)"
      row "Terminal image 640 x 480 $format (bytes)" "$bytes" "libchafa $cbytes" "fewer than chafa"
    done
fi
if [[ -f "$work/window.txt" ]]; then
  echo "Window (bench/window.sh, Xvfb):"
  sed 's/^/  /' "$work/window.txt"
fi
