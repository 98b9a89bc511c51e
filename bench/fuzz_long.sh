#!/usr/bin/env bash
# A long fuzzing run, as a benchmark: every target (or those named) for SECONDS each
# (default 3600), FUZZ_JOBS parallel runs per target (default 4), then the executions per target.
#   bench/fuzz_long.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
shift || true
rc=0
mkdir -p "$root/build-sanitize"
log="$root/build-sanitize/fuzz-long.log"
FUZZ_JOBS=${FUZZ_JOBS:-4} "$root/scripts/fuzz.sh" "$seconds" "$@" 2>&1 | tee "$log" |
  grep -E '^(== |[a-z_]+: [0-9]+ executions|fuzz.sh: )' || rc=$?
echo "executions per target (${seconds}s, ${FUZZ_JOBS:-4} jobs each):"
grep -E '^[a-z_]+: [0-9]+ executions' "$log" | sed 's/^/  /'
grep -q '^fuzz.sh: no findings' "$log"
