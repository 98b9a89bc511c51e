#!/usr/bin/env bash
# Prints the C and C++ compilers of the newest clang installed, 15 or newer (one on a
# line): each Debian release carries its own (bookworm clang-16, trixie clang-19), and
# the newest has the most complete fuzzer runtime. Fails with a word when there is none.
set -euo pipefail
for v in 21 20 19 18 17 16 15; do
  if command -v "clang++-$v" >/dev/null && command -v "clang-$v" >/dev/null; then
    echo "clang-$v"
    echo "clang++-$v"
    exit 0
  fi
done
echo "clang.sh: needs clang 15 or newer (scripts/deps.sh test installs it)" >&2
exit 1
