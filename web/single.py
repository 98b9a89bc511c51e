#!/usr/bin/env python3
"""Makes the one-file page: index.html with the script, the module and its data inside,
so that it runs opened from disk (file://), with no server and no network.

    single.py PAGE_FOLDER OUT.html

The module and the data go in gzip-compressed and base64-encoded; the page unpacks them
with the browser's own DecompressionStream before the script starts, and hands them to
it as Module.wasmBinary and Module.getPreloadedPackage, so the script fetches nothing.
Its Content-Security-Policy lets in only the page's own two scripts, by their hashes.
"""

import base64
import gzip
import hashlib
import os
import re
import sys

LARGEST = 1536 * 1024  # the file is meant for downloading: 1.5 MB at most

# Shown by the style alone when no script of the page runs: a page changed by one
# character (its Content-Security-Policy then blocks the script) or cut short would
# otherwise say "Loading..." for ever. The page's first script holds it back, and shows
# it with the reason when it finds the rest damaged.
DAMAGED_TEXT = ("This page is damaged (changed or cut short) and cannot run: "
                "fetch curveview.html again.")
DAMAGED = ('<p id="cv-damaged" role="alert">%s</p>' % DAMAGED_TEXT)
DAMAGED_STYLE = """  #cv-damaged { position: absolute; inset: 25%% 10%% auto; margin: 0; padding: 1em;
    text-align: center; background: #400; color: #fff; font-size: 18px; visibility: hidden;
    animation: cv-damaged 0s %ds forwards; }
  #status { animation: cv-damaged 0s %ds reverse forwards; }
  @keyframes cv-damaged { from { visibility: hidden; } to { visibility: visible; } }
""" % (6, 6)

BOOT = r"""(() => {
  "use strict";
  const status = document.getElementById("status");
  // The notice of a damaged page waits for a word from here, on the status line's place.
  const notice = document.getElementById("cv-damaged");
  notice.style.animation = status.style.animation = "none";
  const damaged = (why) => {
    notice.textContent = "This page is damaged: " + why + ". Fetch curveview.html again.";
    notice.style.visibility = "visible";
    status.textContent = "";
  };
  async function unpack(id) {
    const b64 = document.getElementById(id).textContent;
    const packed = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Response(stream).arrayBuffer();
  }
  if (typeof DecompressionStream !== "function") {
    status.textContent = "This browser is too old for the one-file page: it lacks DecompressionStream.";
    return;
  }
  Promise.all([unpack("cv-wasm"), unpack("cv-data")]).then(([wasm, data]) => {
    window.Module = { wasmBinary: wasm, getPreloadedPackage: () => data };
    const main = document.createElement("script");
    main.textContent = document.getElementById("cv-main").textContent;
    document.body.appendChild(main);
    // The policy blocks a script that is not the one built, without an error here.
    if (typeof CurveviewPage === "undefined") damaged("its script is not the one it was built with");
  }, (e) => {
    console.error(e); // the browser's own words, for whoever looks
    damaged("its packed module is corrupt or cut short");
  });
})();
"""


def sha256_source(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def packed(path):
    with open(path, "rb") as f:
        data = f.read()
    # mtime 0: the same build gives the same file.
    return base64.b64encode(gzip.compress(data, 9, mtime=0)).decode()


def main():
    page, out = sys.argv[1], sys.argv[2]
    with open(os.path.join(page, "index.html"), encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(page, "curveview.js"), encoding="utf-8") as f:
        script = f.read()
    # Inside <script> the text ends at "</script"; "<!--" changes how it is read.
    if re.search(r"</script|<!--", script, re.I):
        sys.exit("single.py: curveview.js holds </script or <!--; it cannot go inside the page")
    # The page reads the text back for its hash to match: a parser turns CR into LF.
    if "\r" in script:
        sys.exit("single.py: curveview.js holds a carriage return")

    csp = ("default-src 'none'; script-src %s %s 'wasm-unsafe-eval'; "
           "style-src 'unsafe-inline'; img-src data: blob:" % (sha256_source(BOOT), sha256_source(script)))
    html, n = re.subn(r'<meta http-equiv="Content-Security-Policy"\s+content="[^"]*">',
                      '<meta http-equiv="Content-Security-Policy"\n      content="%s">' % csp, html)
    if n != 1:
        sys.exit("single.py: index.html has no Content-Security-Policy to replace")
    html = html.replace("<!-- Everything comes from this folder; ",
                        "<!-- Everything is in this file; ")
    for tag, extra in (("</style>", DAMAGED_STYLE + "</style>"),
                       ('<div id="stage">', '<div id="stage">' + DAMAGED)):
        if html.count(tag) != 1:
            sys.exit("single.py: index.html does not hold %s once" % tag)
        html = html.replace(tag, extra)
    body = ('<script id="cv-wasm" type="application/octet-stream">%s</script>\n'
            '<script id="cv-data" type="application/octet-stream">%s</script>\n'
            '<script id="cv-main" type="text/plain">%s</script>\n'
            '<script>%s</script>' % (packed(os.path.join(page, "curveview.wasm")),
                                      packed(os.path.join(page, "curveview.data")), script, BOOT))
    tag = '<script src="curveview.js"></script>'
    if html.count(tag) != 1:
        sys.exit("single.py: index.html does not load curveview.js once")
    html = html.replace(tag, body)

    data = html.encode("utf-8")
    if len(data) > LARGEST:
        sys.exit("single.py: %s would be %d bytes, over %d" % (out, len(data), LARGEST))
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out)
    print(out)


if __name__ == "__main__":
    main()
