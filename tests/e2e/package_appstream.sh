#!/usr/bin/env bash
# The AppStream metainfo, as software centres read it: valid by this release's
# appstreamcli (no error, no warning), its launchable the desktop entry that is
# installed, what it provides the programs and the drawings' MIME types, its
# screenshots pictures of docs/, its releases the changelog's.
source "$(dirname "$0")/lib.sh"
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
work=$E2E_WORK
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (appstream, scripts/packages/test.txt)"

id=$(sed -n 's/^CURVEVIEW_APPSTREAM_ID:STRING=//p' "$build/CMakeCache.txt")
[[ $id =~ ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)+$ ]] || fail "the component id '$id' is no reverse-DNS id"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
meta="$work/prefix/share/metainfo/$id.metainfo.xml"
[[ -f $meta ]] || fail "no $id.metainfo.xml under share/metainfo"

# Offline: the screenshots' addresses are checked for their form, not fetched.
appstreamcli validate --no-net --pedantic "$meta" >"$work/validate.log" 2>&1 ||
  { cat "$work/validate.log" >&2; fail "appstreamcli validate rejects the metainfo"; }
if grep -E '^[EW]: ' "$work/validate.log" >&2; then fail "appstreamcli reports errors or warnings"; fi
echo "appstreamcli $(appstreamcli --version | head -n 1): $(grep -E '^[IP]: ' "$work/validate.log" | tr '\n' ' ')"

# The facts, read back as a software centre's catalogue holds them.
xml() { /usr/bin/python3 - "$meta" "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for path in sys.argv[2:]:
    for e in root.findall(path):
        print(e.attrib.get("version") or e.attrib.get("type") if path.endswith("]") else (e.text or "").strip())
PY
}
[[ $(xml id) == "$id" ]] || fail "the component's id is '$(xml id)', not $id"
[[ $(sed -n 's/.*<component type="\([^"]*\)".*/\1/p' "$meta") == desktop-application ]] ||
  fail "the component is no desktop-application"
launchable=$(xml launchable)
[[ -f "$work/prefix/share/applications/$launchable" ]] || fail "its launchable '$launchable' is not installed"
[[ $(xml provides/binary | sort | tr '\n' ' ') == "curveview curveview-png curveview-samples " ]] ||
  fail "it provides the binaries '$(xml provides/binary | tr '\n' ' ')'"
# Every drawing type the installed MIME package defines, the generic one and each mode's.
mime=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$work/prefix/share/mime/packages/curveview.xml" | sort)
[[ $(wc -l <<<"$mime") -gt 10 ]] || fail "the installed MIME package defines only $(echo $mime)"
[[ $(xml provides/mediatype | sort) == "$mime" ]] ||
  fail "it provides the types '$(xml provides/mediatype | tr '\n' ' ')', not $(echo $mime)"
[[ -n $(xml "content_rating[@type]") ]] || fail "it has no OARS content rating"
for url in $(xml screenshots/screenshot/image); do
  [[ $url == https://* && -f "$CURVEVIEW_SOURCE/docs/${url##*/}" ]] ||
    fail "the screenshot $url is no picture of docs/"
done
# Its releases are the changelog's entries, newest first, each on its day.
want=$(sed -n 's/^curveview (\([^)]*\)).*/\1/p' "$CURVEVIEW_SOURCE/debian/changelog" | tr '\n' ' ')
got=$(xml "releases/release[@version]" | tr '\n' ' ')
[[ $got == "$want" ]] || fail "its releases are '$got', the changelog's '$want'"
day=$(date -u -d "$(sed -n 's/^ -- [^>]*>  //p' "$CURVEVIEW_SOURCE/debian/changelog" | head -n 1)" +%F)
grep -q "<release version=\"${want%% *}\" date=\"$day\"/>" "$meta" || fail "the newest release is not dated $day"
echo "ok: $id validates and names the programs, the type, $(xml screenshots/screenshot/image | wc -l) screenshots and the releases $want"
