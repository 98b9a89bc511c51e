#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in the sanitizer build,
# build-sanitize/, and runs each for SECONDS (default 30) from a seed corpus made fresh by
# the project's own tools. Fails on any finding; the crashing input is kept in
# build-sanitize/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Environment: FUZZ_JOBS (parallel runs per target, default 1), FUZZ_AT_ONCE (targets run
# side by side, default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
dir="$root/build-sanitize"
all=(image_decoder put_image name_list dos_paths key_decoder)

# The clang the package lists pick (scripts/clang.sh), with the "sanitize" preset.
{ read -r cc && read -r cxx; } < <("$root/scripts/clang.sh") || exit 1

(cd "$root" && CC=$cc CXX=$cxx cmake --preset sanitize >/dev/null)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
build=(fuzz_make_seeds)
for t in "${targets[@]}"; do build+=("fuzz_$t"); done
# The sample generator's drawings join the seeds when it builds here.
samples_bin=""
if [[ "$(cmake --build "$dir" --target help)" == *' curveview-samples'* ]]; then
  build+=(curveview-samples)
  samples_bin="$dir/bin/curveview-samples"
fi
cmake --build "$dir" -j "$(nproc)" --target "${build[@]}" >&2

work="$dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work/seeds" "$dir/findings"
samples=()
if [[ -n "$samples_bin" ]] && "$samples_bin" "$work/samples" >/dev/null 2>&1; then
  samples=("$work/samples")
fi
"$dir/bin/fuzz_make_seeds" "$work/seeds" "${samples[@]}"

# An image input reaches every decoding path well below a screenful; its bound is one
# whole row of the widest image (65,536 one-bit pixels after the 4-byte header; PutImage's
# 10 leading bytes before that). Longer inputs only cost time: the checks are per pixel.
max_len() {
  case "$1" in
    image_decoder) echo 8196 ;;
    put_image) echo 8206 ;;
    name_list) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# Parallel runs only when asked: a single run stays in this process and ends cleanly.
parallel=()
if [[ "${FUZZ_JOBS:-1}" -gt 1 ]]; then parallel=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS"); fi

# One target's run; $work/$t.passed says it ran to its end without a finding (a run cut
# short by an error counts as failed). Each runs in a folder of its own, where -jobs
# writes each worker's output (fuzz-N.log).
fuzz_one() {
  local t=$1 bin="$dir/bin/fuzz_$1" corpus="$work/corpus-$1" log="$work/$1.log" rc
  if [[ ! -x "$bin" ]]; then
    echo "fuzz.sh: no target $t (the graphics library is not in this tree?)" >&2
    return
  fi
  mkdir -p "$corpus" "$work/run-$t"
  echo "== $t: ${seconds}s" >&2
  set +e
  (cd "$work/run-$t" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" "$corpus" "$work/seeds/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
      -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "${parallel[@]}" \
      -artifact_prefix="$dir/findings/$t-" >"$log" 2>&1)
  rc=$?
  set -e
  for w in "$work/run-$t"/fuzz-[0-9]*.log; do [[ -e "$w" ]] && { cat "$w" >>"$log"; rm -f "$w"; }; done
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  echo "$t: $execs executions, exit $rc" >&2
  if [[ $rc -ne 0 ]] || grep -q -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|invariant broken' "$log"; then
    echo "fuzz.sh: FINDING in $t (log: $log)" >&2
    grep -E -m 20 'ERROR|runtime error|invariant broken|SUMMARY|Test unit written' "$log" >&2 || true
    return
  fi
  touch "$work/$t.passed"
}

# FUZZ_AT_ONCE targets side by side (default 1): each still has a core of its own when it
# is at most the number of cores, so each searches as long as it would alone.
at_once=${FUZZ_AT_ONCE:-1}
running=0
for t in "${targets[@]}"; do
  if ((at_once > 1)); then
    fuzz_one "$t" &
    running=$((running + 1))
    if ((running >= at_once)); then
      wait -n || true
      running=$((running - 1))
    fi
  else
    fuzz_one "$t"
  fi
done
wait
failed=()
for t in "${targets[@]}"; do [[ -e "$work/$t.passed" ]] || failed+=("$t"); done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings in ${targets[*]}" >&2
