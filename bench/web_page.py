#!/usr/bin/env python3
"""Figures of the web page in headless Chromium (a benchmark: it prints, it fails
nothing): page load to the directory prompt, key to frame, and the size of the script
and the module compressed.

    ./scripts/web && /usr/bin/python3 bench/web_page.py build-web [LOADS] [KEYS]

Load: from the navigation's start to the first picture drawn, the directory prompt;
"cold" with the browser's cache off (every file fetched), "warm" with it on. Key to
frame: from the key event's time stamp to the end of drawing the picture it led to
("drawn"), and to the start of the next animation frame after it ("frame"), over
KEYS arrow keys moving the menu's highlight and KEYS/4 Enter keys showing a drawing.
"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402


def load(browser, origin):
    browser.call("Page.navigate", url=origin + "/index.html")
    browser.wait_for("window.curveview && curveview.asleep() && curveview.stats.sleeps > 0",
                     what="the directory prompt")
    return browser.eval("curveview.stats.firstPresent")


def settle(browser, before):
    browser.wait_for("curveview.asleep() && curveview.stats.sleeps > %d" % before)


def key(browser, name):
    before = browser.eval("curveview.stats.sleeps")
    cdp.press(browser, name)
    settle(browser, before)


def row(name, value, aim=""):
    print("%-58s %14s  %s" % (name, value, aim))


def spread(values):
    values = sorted(values)
    return "%.1f / %.1f / %.1f" % (statistics.median(values),
                                   values[int(0.95 * (len(values) - 1))], values[-1])


def main():
    page = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    keys = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    server = cdp.Server(page)
    browser = cdp.Browser(width=1000, height=800)
    try:
        browser.call("Page.enable")
        browser.call("Runtime.enable")
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        cold = [load(browser, server.origin) for _ in range(loads)]
        browser.call("Network.setCacheDisabled", cacheDisabled=False)
        load(browser, server.origin)
        warm = [load(browser, server.origin) for _ in range(loads)]

        # The menu: the highlight round its lower row, one picture per key, back on
        # " VEDERE I DISEGNI " at the end.
        key(browser, "enter")
        time.sleep(0.1)  # the Enter's own animation frame
        browser.eval("curveview.stats.keyToDrawn.length = 0, curveview.stats.keyToFrame.length = 0")
        for _ in range(keys - keys % 3):
            key(browser, "right")
        time.sleep(0.1)  # the last animation frame
        menu_drawn = browser.eval("curveview.stats.keyToDrawn.slice()")
        menu_frame = browser.eval("curveview.stats.keyToFrame.slice()")

        # A drawing shown (a mode switch, a file read, the triplex prompt) and back.
        drawing_drawn = []
        for _ in range(max(1, keys // 4)):
            key(browser, "enter")
            cdp.type_text(browser, "ELLISSE.C92")
            time.sleep(0.05)
            browser.eval("curveview.stats.keyToDrawn.length = 0")
            key(browser, "enter")
            drawing_drawn += browser.eval("curveview.stats.keyToDrawn.slice()")
            key(browser, "enter")
    finally:
        browser.close()
        server.close()

    def size(name):
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        return len(data), len(gzip.compress(data, 9))

    js, js_gz = size("curveview.js")
    wasm, wasm_gz = size("curveview.wasm")
    data, data_gz = size("curveview.data")

    print()
    row("Figure (median / 95th percentile / worst)", "Value", "Aim")
    row("Load to directory prompt, cold: no cache (ms, %d loads)" % loads, spread(cold), "<= 1000")
    row("Load to directory prompt, warm: cache (ms, %d loads)" % loads, spread(warm), "<= 1000")
    row("Menu key to picture drawn (ms, %d keys)" % len(menu_drawn), spread(menu_drawn), "")
    row("Menu key to next animation frame (ms, %d keys)" % len(menu_frame), spread(menu_frame),
        "<= 16")
    row("Enter to drawing drawn (ms, %d drawings)" % len(drawing_drawn), spread(drawing_drawn), "")
    row("curveview.js + curveview.wasm, gzip -9 (KB)",
        "%.0f + %.0f = %.0f" % (js_gz / 1024, wasm_gz / 1024, (js_gz + wasm_gz) / 1024), "<= 1024")
    row("The same, uncompressed (KB)", "%.0f + %.0f" % (js / 1024, wasm / 1024), "")
    row("curveview.data: fonts and samples (KB; gzip -9)", "%.0f; %.0f" % (data / 1024, data_gz / 1024),
        "")
    if os.path.exists(os.path.join(page, "curveview.html")):
        single, _ = size("curveview.html")
        row("curveview.html, the one-file page (KB)", "%.0f" % (single / 1024), "<= 1536")


if __name__ == "__main__":
    main()
