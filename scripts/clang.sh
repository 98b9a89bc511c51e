#!/usr/bin/env bash
# Prints the C and C++ compilers of the clang that the package lists pick (one on a
# line): the first group of scripts/packages/test.txt's clang line that is installed,
# which is the one scripts/deps.sh installs or keeps. Where there is no dpkg (not
# Debian), the newest clang installed. Fails with a word when there is none.
#   scripts/clang.sh          the picked clang: "clang-N" and "clang++-N"
#   scripts/clang.sh --all    every clang of that line that is installed, in the line's
#                             order (the picked one first), "clang-N clang++-N" a line
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
all=0
[[ "${1:-}" == --all ]] && all=1

usable() { command -v "clang-$1" >/dev/null && command -v "clang++-$1" >/dev/null; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

versions=()
if command -v dpkg-query >/dev/null; then
  line=$(grep -E '^[^#]*\bclang-[0-9]+\b' "$here/packages/test.txt" | head -n 1)
  IFS='|' read -ra groups <<<"$line"
  for group in "${groups[@]}"; do
    v=""
    ok=1
    for pkg in $group; do
      [[ $pkg =~ ^clang-([0-9]+)$ ]] && v=${BASH_REMATCH[1]}
      installed "$pkg" || ok=0
    done
    [[ -n $v ]] && ((ok)) && usable "$v" && versions+=("$v")
  done
else
  for v in 21 20 19 18 17 16 15; do usable "$v" && versions+=("$v"); done
fi

if [[ ${#versions[@]} -eq 0 ]]; then
  echo "clang.sh: none of the clangs the package lists name is installed" \
    "(scripts/deps.sh test installs one)" >&2
  exit 1
fi
if ((all)); then
  for v in "${versions[@]}"; do echo "clang-$v clang++-$v"; done
else
  echo "clang-${versions[0]}"
  echo "clang++-${versions[0]}"
fi
