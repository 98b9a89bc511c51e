#!/usr/bin/env bash
# The Qt image plugins follow what is installed each time a build folder is configured:
# a folder configured while Qt's development files were missing (./scripts/run before
# ./scripts/test installs them) takes the plugins and their tests up when configured
# again, and a plugin turned off by hand stays off.
set -euo pipefail
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
configure() {
  cmake -S "$CURVEVIEW_SOURCE" -B "$build" -G "Unix Makefiles" -DBUILD_TESTING=ON "$@" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "cmake $* failed"; }
}
# The plugins' and their test programs' targets, sorted, on one line.
targets() {
  cmake --build "$build" --target help |
    grep -oE 'curveview_imageformat_Qt[56]|qt[56]_plugin_tests' | sort -u | tr '\n' ' '
}
every="curveview_imageformat_Qt5 curveview_imageformat_Qt6 qt5_plugin_tests qt6_plugin_tests "

configure -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE
[[ -z $(targets) ]] || fail "with Qt hidden, the build still has: $(targets)"
configure -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=FALSE -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=FALSE
[[ $(targets) == "$every" ]] ||
  fail "configured again with Qt there, the build has [$(targets)], not [$every]" \
    "(or Qt's development files are missing: scripts/packages/test.txt)"

configure -DCURVEVIEW_QT5_PLUGIN=OFF
configure
[[ $(targets) == "curveview_imageformat_Qt6 qt6_plugin_tests " ]] ||
  fail "after -DCURVEVIEW_QT5_PLUGIN=OFF and a plain configure, the build has [$(targets)]"
configure -DCURVEVIEW_QT5_PLUGIN=AUTO
[[ $(targets) == "$every" ]] || fail "back on AUTO, the build has [$(targets)], not [$every]"
echo "ok: the Qt plugins follow the installed Qt at each configure; OFF holds"
