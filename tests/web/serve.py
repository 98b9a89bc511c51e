#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1 only, for a browser on this machine:

    serve.py FOLDER PORT

Also the server of the page's tests and benchmark (cdp.py).
"""

import functools
import http.server
import socketserver
import sys
import threading


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


class _Threading(socketserver.ThreadingTCPServer):
    allow_reuse_address = True  # a port given again at once, after a stop
    daemon_threads = True


class Server:
    """The folder on http://127.0.0.1:PORT/ (PORT 0: any free one), in a thread,
    until closed."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_Quiet, directory=folder)
        self.httpd = _Threading(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.origin = "http://127.0.0.1:%d" % self.port
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


if __name__ == "__main__":
    server = Server(sys.argv[1], int(sys.argv[2]))
    print("curveview: open %s/ in a browser" % server.origin, flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.close()
