"""The web page in headless Chromium, driven over the DevTools protocol.

Serves a folder on 127.0.0.1, starts Debian's chromium with a new empty profile and
talks to its page through Debian's websocket client. Shared by tests/web/test_page.py
and bench/web_page.py.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

from serve import Server  # noqa: F401 (the tests' and the benchmark's server)


def find_chromium():
    """CHROMIUM from the environment, else chromium on PATH."""
    path = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise RuntimeError("no chromium: install Debian's chromium or set CHROMIUM")
    return path


class Browser:
    """One headless Chromium with one page, and the protocol messages to drive it."""

    def __init__(self, width=1024, height=800):
        self.profile = tempfile.mkdtemp(prefix="curveview-chromium-")
        args = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        # Chromium's sandbox refuses to start as root; the users are not root.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        try:
            port = self._debugging_port()
            targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port,
                                                       timeout=10))
            page = next(t for t in targets if t["type"] == "page")
            # The client's own UTF-8 check, in Python, would take seconds per picture.
            self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30,
                                                  suppress_origin=True,
                                                  skip_utf8_validation=True)
        except Exception:
            self.close()
            raise
        self.next_id = 0
        self.events = []
        self.requests = []  # every URL the page asked for

    def _debugging_port(self):
        # Chromium writes the port it took into the profile.
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("chromium ended at start: " +
                                   self.proc.stderr.read().decode(errors="replace")[-2000:])
            try:
                with open(marker) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its debugging port")

    def _take(self, message):
        if message.get("method") == "Network.requestWillBeSent":
            self.requests.append(message["params"]["request"]["url"])
        self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._take(message)

    def pump(self, seconds):
        """Takes in the events that come within `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.ws.settimeout(30)

    def wait_event(self, method, timeout=10):
        """The first event named `method` taken in since `events` was last cleared,
        waiting up to `timeout` seconds for it."""
        deadline = time.monotonic() + timeout
        while True:
            for message in self.events:
                if message.get("method") == method:
                    return message["params"]
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out waiting for the event " + method)
            self.pump(min(left, 0.1))

    def centre(self, selector):
        """The middle of the element `selector` in CSS pixels of the viewport."""
        box = self.eval("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                        " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        return box[0], box[1]

    def click(self, selector):
        """A mouse click in the middle of `selector`, as the user makes it."""
        x, y = self.centre(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def tap(self, selector):
        """A finger's tap in the middle of `selector` (touch emulation on)."""
        x, y = self.centre(selector)
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page: %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        """Waits until `expression` is true in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s" % (what or expression))
            time.sleep(0.02)

    def key(self, key, code=None, text=None, modifiers=0, vk=0):
        """One key press as the keyboard sends it: down, the character, up."""
        down = {"type": "keyDown", "key": key, "code": code or key, "modifiers": modifiers,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text is not None:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code or key,
                  modifiers=modifiers, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


# Keys by name, as Input.dispatchKeyEvent wants them: key, code, text, virtual key code.
NAMED_KEYS = {
    "enter": ("Enter", "Enter", "\r", 13),
    "esc": ("Escape", "Escape", None, 27),
    "backspace": ("Backspace", "Backspace", None, 8),
    "up": ("ArrowUp", "ArrowUp", None, 38),
    "down": ("ArrowDown", "ArrowDown", None, 40),
    "left": ("ArrowLeft", "ArrowLeft", None, 37),
    "right": ("ArrowRight", "ArrowRight", None, 39),
}


def press(browser, name):
    key, code, text, vk = NAMED_KEYS[name]
    browser.key(key, code, text, vk=vk)


def type_text(browser, text):
    for ch in text:
        if "a" <= ch.lower() <= "z":
            code, vk = "Key" + ch.upper(), ord(ch.upper())
        elif "0" <= ch <= "9":
            code, vk = "Digit" + ch, ord(ch)
        else:
            code, vk = "", 0
        browser.key(ch, code, ch, vk=vk)
