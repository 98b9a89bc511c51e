#!/usr/bin/env bash
# The thumbnailer as a file manager's thumbnail service runs it: Debian's tumbler, on a
# D-Bus session bus of its own, asked over D-Bus for the thumbnails of the sample
# drawings and of drawings with long names, each by its own MIME type, our thumbnailer
# and MIME types found on XDG_DATA_DIRS. tumbler makes a file, hands it over as OUT and reads the picture
# through its own descriptor: each thumbnail must land in its cache, whole.
source "$(dirname "$0")/lib.sh"
: "${CURVEVIEW_MIME_XML:?CURVEVIEW_MIME_XML must name the MIME types of the drawings}"
: "${CURVEVIEW_THUMBNAILER:?CURVEVIEW_THUMBNAILER must name the thumbnailer}"

tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -n 1 || true)
for tool in dbus-run-session gdbus update-mime-database file; do
  command -v "$tool" >/dev/null || { echo "thumbnails_tumbler: SKIP: $tool is missing"; exit 0; }
done
[[ -x "$tumblerd" ]] || { echo "thumbnails_tumbler: SKIP: tumbler is not installed"; exit 0; }

work=$E2E_WORK
share="$work/share"
mkdir -p "$share/mime/packages" "$share/thumbnailers" "$work/home/.cache"
cp "$CURVEVIEW_MIME_XML" "$share/mime/packages/"
cp "$CURVEVIEW_THUMBNAILER" "$share/thumbnailers/"
update-mime-database "$share/mime" >/dev/null 2>&1

dir="$work/disegni"
"$CURVEVIEW_BIN/curveview-samples" "$dir" >/dev/null
cp "$dir/ELLISSE.C92" "$dir/ellisse grande.C92"
cp "$dir/ELLISSE.C92" "$dir/ELLISSE1234.C92"
mapfile -t drawings < <(cd "$dir" && ls | grep -v '\.FIL$')

# One request for all of them; the thumbnails go to $XDG_CACHE_HOME/thumbnails/normal,
# named by the MD5 of each URI.
/usr/bin/python3 - "$dir" "${drawings[@]}" >"$work/uris.txt" <<'EOF'
import hashlib, pathlib, sys
uris = [pathlib.Path(sys.argv[1], name).as_uri() for name in sys.argv[2:]]
print(repr(uris))
# Each drawing's type is its mode's: image/x-curveview-drawing-92 for ELLISSE.C92.
print(repr(["image/x-curveview-drawing-" + name[-2:] for name in sys.argv[2:]]))
for uri in uris:
    print(hashlib.md5(uri.encode()).hexdigest())
EOF
uris=$(sed -n 1p "$work/uris.txt")
mimes=$(sed -n 2p "$work/uris.txt")
mapfile -t hashes < <(sed -n '3,$p' "$work/uris.txt")
cache="$work/home/.cache/thumbnails/normal"
env HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_DIRS="$share:/usr/share" \
  PATH="$CURVEVIEW_BIN:$PATH" dbus-run-session -- sh -c '
    gdbus call --session --dest org.freedesktop.thumbnails.Thumbnailer1 \
      --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
      --method org.freedesktop.thumbnails.Thumbnailer1.Queue "$1" "$2" normal default 0 >/dev/null
    for i in $(seq 1 200); do
      [ "$(ls "$3" 2>/dev/null | wc -l)" -ge "$4" ] && break
      sleep 0.1
    done
    sleep 0.3' sh "$uris" "$mimes" "$cache" "${#drawings[@]}" >"$work/bus.log" 2>&1 ||
  { cat "$work/bus.log" >&2; fail "the session bus or tumbler failed"; }

made=0
for i in "${!drawings[@]}"; do
  name=${drawings[$i]}
  thumb="$cache/${hashes[$i]}.png"
  [[ -s "$thumb" ]] || fail "no thumbnail of $name in tumbler's cache"
  # tumbler's normal size is 128: the longer side of ours.
  file "$thumb" | grep -Eq 'PNG image data, (128 x [0-9]+|[0-9]+ x 128),' ||
    fail "the thumbnail of $name is $(file -b "$thumb")"
  made=$((made + 1))
done
left=$(ls "$cache" | grep -Ev '^[0-9a-f]{32}\.png$' || true)
[[ -z "$left" ]] || fail "files left in the thumbnail folder: $left"
echo "thumbnails_tumbler: $made of ${#drawings[@]} drawings have their thumbnail"
echo "thumbnails_tumbler: ok"
