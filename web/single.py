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

BOOT = r"""(() => {
  "use strict";
  const status = document.getElementById("status");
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
  }, (e) => {
    status.textContent = "The page's module could not be unpacked: " + e;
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
