#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1 only: serve.py FOLDER PORT."""
import sys
import time

sys.path.insert(0, __import__("os").path.dirname(__import__("os").path.abspath(__file__)))
import cdp  # noqa: E402

if __name__ == "__main__":
    server = cdp.Server(sys.argv[1], int(sys.argv[2]))
    print("curveview: open %s/ in a browser" % server.origin, flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        server.close()
