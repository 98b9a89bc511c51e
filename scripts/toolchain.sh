#!/usr/bin/env bash
# Says which compiler and which C++ standard library each named C++ compiler builds
# with, one line each: the pairing is what decides which library headers warn.
#   scripts/toolchain.sh CXX...
set -euo pipefail
for cxx in "$@"; do
  version=$("$cxx" --version | head -n 1)
  macros=$(echo '#include <version>' | "$cxx" -std=c++20 -x c++ -E -dM - 2>/dev/null)
  lib=$(awk '$2 == "_GLIBCXX_RELEASE" { r = $3 } $2 == "__GLIBCXX__" { d = $3 }
    $2 == "_LIBCPP_VERSION" { c = $3 }
    END { if (r != "") printf "libstdc++ %s (%s)", r, d; else if (c != "") printf "libc++ %s", c;
          else printf "an unknown standard library" }' <<<"$macros")
  echo "$cxx: $version; $lib"
done
