#!/usr/bin/env bash
# Formats the tree's C and C++ files by .clang-format, with the one clang-format the
# package lists install (clang-format-19: versions differ in their output, so every
# machine uses the same one).
#   scripts/format.sh           format every file in place
#   scripts/format.sh --check   change nothing; list the files that differ, fail if any
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
tool=clang-format-19
if ! command -v "$tool" >/dev/null; then
  # A release (or mirror) without LLVM 19 gets clang-format-16 from the package lists,
  # whose output differs from 19's in places: the tree is not held to it.
  if ((check)) && command -v clang-format-16 >/dev/null; then
    echo "format.sh: not checked: the tree is formatted by $tool, and this machine has only clang-format-16" >&2
    exit 0
  fi
  echo "format.sh: $tool is missing (scripts/deps.sh test installs it)" >&2
  exit 2
fi
cd "$root"
# The files git knows, or every such file where this is not a git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.c' -o -name '*.cpp' \
    -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
if ((!check)); then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$tool" -i
  exit 0
fi
# One file a call, in parallel: a file that differs makes its call fail and names it.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
  '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' "$tool" | sort)
if [[ -n "$differ" ]]; then
  echo "$differ"
  echo "format.sh: $(wc -l <<<"$differ") of ${#files[@]} files differ from .clang-format" \
    "($tool; scripts/format.sh formats them)" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files as .clang-format says ($tool)" >&2
