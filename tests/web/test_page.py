#!/usr/bin/env python3
"""The viewer's web page in headless Chromium: the screens it shows against the
headless host's pictures of the same screens, the keys, folders and files put in
through the pickers and by dropping, the ends of a run, the page on a phone with its
touch keys, the one-file page opened from disk, and no request to any address but the
page's own.

    test_page.py --page build-web --bin NATIVE/bin --samples FOLDER [--shots DIR]

NATIVE/bin holds curveview-samples and window_expect (the viewer on the headless host,
writing its picture at every key wait); FOLDER is the one the page's samples were
packed from, which the headless host lists in the order the page keeps. Prints
"N passed, N failed" last.
"""

import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ARGS = None

# The screens of one run, key step by key step, in window_expect's words: the
# directory prompt, the menu, the conic listing, the quartic one, a drawing.
VIEWER_STEPS = ["enter", "up", "left", "enter", "right", "right", "enter", "down", "left",
                "enter", "text:ELLISSE.C92", "enter", "enter"]
# Where the run is after each step (the text it shows), for a readable failure.
VIEWER_SAYS = {0: "Specifica in quale drive", 1: "VEDERE I DISEGNI", 4: "Ecco le coniche",
               7: "Ecco le quartiche", 10: "Inserisci il nome del disegno"}


def fixture_drawing():
    """A 64 x 48 VGA drawing (mode 2, four planes): a block of each of the 16
    colours, 16 x 12 pixels each, so that every colour and plane shows."""
    w, h = 64, 48
    slice_bytes = (w - 1) // 8 + 1
    rows = []
    for y in range(h):
        planes = [bytearray(slice_bytes) for _ in range(4)]  # plane 3 first
        for x in range(w):
            colour = (y // 12) * 4 + x // 16
            for j in range(4):
                if colour >> (3 - j) & 1:
                    planes[j][x // 8] |= 0x80 >> (x % 8)
        rows.append(b"".join(planes))
    return struct.pack("<HH", w - 1, h - 1) + b"".join(rows)


def picture_of(b64, width, height):
    return Image.frombytes("RGBA", (width, height), base64.b64decode(b64)).convert("RGB")


def first_difference(a, b):
    """None when the pictures match, else where and how they first differ."""
    if a.size != b.size:
        return "size %dx%d, want %dx%d" % (a.size + b.size)
    if a.tobytes() == b.tobytes():
        return None
    pa, pb = a.load(), b.load()
    for y in range(a.size[1]):
        for x in range(a.size[0]):
            if pa[x, y] != pb[x, y]:
                return "pixel (%d, %d) is %s, want %s" % (x, y, pa[x, y], pb[x, y])
    return None


class Page:
    """The page in the browser, and the steps a user takes on it."""

    def __init__(self, browser, origin):
        self.b = browser
        self.origin = origin

    def load(self, url=None):
        """The page of the server, or the page at `url`; only its own files may be
        asked for."""
        self.b.requests.clear()
        self.own = url or self.origin + "/"
        self.b.call("Page.navigate", url=url or self.origin + "/index.html")
        self.b.wait_for("window.curveview && curveview.asleep() && curveview.stats.sleeps > 0",
                        what="the directory prompt")

    def settle(self, sleeps_before):
        self.b.wait_for("curveview.asleep() && curveview.stats.sleeps > %d" % sleeps_before,
                        what="the program to wait for a key again")

    def step(self, step):
        """One of window_expect's steps, as keys typed on the page."""
        before = self.b.eval("curveview.stats.sleeps")
        if step == "break":
            self.b.key("c", "KeyC", None, modifiers=2, vk=67)  # Ctrl+C
        elif step.startswith("text:"):
            cdp.type_text(self.b, step[5:])
        else:
            cdp.press(self.b, step)
        return before

    def text(self):
        return self.b.eval("curveview.text()")

    def pictures(self):
        """The two phases of the picture on show (the same twice without a blinking cursor)."""
        on = self.b.eval("curveview.picture(0)")
        a = picture_of(on["rgba"], on["width"], on["height"])
        if not on["blinking"]:
            return a, a
        off = self.b.eval("curveview.picture(1)")
        return a, picture_of(off["rgba"], off["width"], off["height"])

    def foreign_requests(self):
        return [u for u in self.b.requests
                if not (u.startswith(self.own) or u.startswith("data:"))]


class PageCase(unittest.TestCase):
    """A browser with the page, and what the tests look at in it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="CVW")
        # The folder the page's samples were packed from, whose order the page keeps.
        cls.samples = ARGS.samples
        cls.server = cdp.Server(ARGS.page)
        cls.browser = cdp.Browser(width=1000, height=800)
        cls.browser.call("Network.enable")
        cls.browser.call("Page.enable")
        cls.browser.call("Runtime.enable")
        cls.page = Page(cls.browser, cls.server.origin)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        cls.tmp.cleanup()

    def setUp(self):
        self.page.load()

    def tearDown(self):
        self.assertEqual(self.page.foreign_requests(), [],
                         "the page asked for something that is not its own")

    def expected(self, folder, steps):
        """window_expect's pictures after each step: [(cursor on, cursor off)], the
        first before any key."""
        out = tempfile.mkdtemp(dir=self.tmp.name)
        # Ctrl-Break at the last wait ends the headless run.
        run = subprocess.run([os.path.join(ARGS.bin, "window_expect"), out] + steps + ["break"],
                             cwd=folder,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        waits = [line.split()[1] for line in run.stdout.splitlines() if line.startswith("wait ")]
        return [(Image.open(os.path.join(out, "wait-%s-cursor.png" % n)).convert("RGB"),
                 Image.open(os.path.join(out, "wait-%s.png" % n)).convert("RGB")) for n in waits]

    def assertShows(self, want, label):
        got = self.page.pictures()
        for phase, (g, w) in enumerate(zip(got, want)):
            diff = first_difference(g, w)
            self.assertIsNone(diff, "%s, cursor %s: %s\nthe screen:\n%s" % (
                label, ("on", "off")[phase], diff, self.page.text()))

    def assertSharpAndFourByThree(self, label):
        """The canvas is 4:3, fills the room it has one way without leaving it, and
        holds only the picture's own colours: whole pixels, no smoothing."""
        # The room: the stage inside its padding (which keeps the focus ring in view).
        room = """const s = document.getElementById('stage'), st = getComputedStyle(s),
            sw = s.clientWidth - parseFloat(st.paddingLeft) - parseFloat(st.paddingRight),
            sh = s.clientHeight - parseFloat(st.paddingTop) - parseFloat(st.paddingBottom);"""
        self.browser.wait_for("""(() => { const c = document.getElementById('screen'); %s
            return c.width <= sw * devicePixelRatio && c.height <= sh * devicePixelRatio; })()"""
                              % room, what="%s: the canvas to fit the room it has" % label,
                              timeout=5)
        box = self.browser.eval("""(() => { const c = document.getElementById('screen'); %s
            const r = c.getBoundingClientRect();
            return {x: r.x, y: r.y, w: r.width, h: r.height, cw: c.width, ch: c.height,
                    sw: sw, sh: sh, dpr: devicePixelRatio}; })()""" % room)
        self.assertLessEqual(abs(box["cw"] * 3 - box["ch"] * 4), 4, "%s: canvas %s" % (label, box))
        self.assertTrue(box["cw"] >= box["sw"] * box["dpr"] - 1 or
                        box["ch"] >= box["sh"] * box["dpr"] - 1, "%s: canvas %s" % (label, box))
        # A pixel in from each side: a box at a fractional place takes in the page
        # beside it on its edges.
        shot = self.browser.call("Page.captureScreenshot", format="png", clip={
            "x": box["x"] + 1, "y": box["y"] + 1, "width": box["w"] - 2, "height": box["h"] - 2,
            "scale": 1})
        path = os.path.join(self.tmp.name, "canvas.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        shown = set(c for _, c in Image.open(path).convert("RGB").getcolors(1 << 20))
        on, off = self.page.pictures()
        own = set(c for _, c in on.getcolors(1 << 20)) | set(c for _, c in off.getcolors(1 << 20))
        self.assertTrue(shown <= own, "%s: colours on screen that the picture has not: %s" % (
            label, sorted(shown - own)[:8]))

    def shoot(self, name):
        if ARGS.shots:
            os.makedirs(ARGS.shots, exist_ok=True)
            self.browser.screenshot(os.path.join(ARGS.shots, name))


    def choose_files(self, button, paths, tap=False):
        """A click (or a tap) on the page's button `button`; the file chooser it opens
        (its mode, "selectMultiple" for several files) gets `paths`."""
        self.browser.call("Page.setInterceptFileChooserDialog", enabled=True)
        try:
            self.browser.events.clear()
            (self.browser.tap if tap else self.browser.click)(button)
            chooser = self.browser.wait_event("Page.fileChooserOpened")
            self.browser.call("DOM.setFileInputFiles", files=paths,
                              backendNodeId=chooser["backendNodeId"])
        finally:
            self.browser.call("Page.setInterceptFileChooserDialog", enabled=False)
        return chooser["mode"]

    def drop_drawings(self, names):
        """Drops files of these names, each holding the fixture drawing, on the PC
        screen, and waits for the new run."""
        before = self.browser.eval("curveview.stats.sleeps")
        self.browser.eval("""(() => {
            const bytes = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
            const dt = new DataTransfer();
            for (const name of %s) dt.items.add(new File([bytes], name));
            document.getElementById('stage').dispatchEvent(
                new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));
            return true; })()""" % (base64.b64encode(fixture_drawing()).decode(), json.dumps(names)))
        self.page.settle(before)

    def drive(self, path="/DISEGNI"):
        """The names under `path` on the drive, folders with a "/" after them."""
        return sorted(self.browser.eval("""(function walk(p) {
            return FS.readdir(p).filter(n => n !== '.' && n !== '..').flatMap(n =>
                FS.isDir(FS.stat(p + '/' + n).mode) ? [n + '/', ...walk(p + '/' + n).map(c => n + '/' + c)]
                                                   : [n]); })(%s)""" % json.dumps(path)))

    def assertRunShows(self, folder, steps, label, says=None, done=()):
        """The run on the page, key step by key step, against window_expect's run of
        the same steps in `folder`, after the steps `done` already taken; says:
        {step number: text on the screen then}."""
        want = self.expected(folder, list(done) + steps)[len(done):]
        for i, step in enumerate(steps, start=1):
            self.page.settle(self.page.step(step))
            if says and i in says:
                self.assertIn(says[i], self.page.text(), "%s, after step %d (%s)" % (label, i, step))
            self.assertShows(want[i], "%s, after step %d (%s)" % (label, i, step))

class PageTest(PageCase):
    """The page in a desktop browser's window."""

    def test_screens_match_the_headless_hosts(self):
        want = self.expected(self.samples, VIEWER_STEPS)
        self.assertEqual(len(want), len(VIEWER_STEPS) + 1)
        # The samples on the drive, without the sample maker's hidden record.
        self.assertNotIn(".curveview-samples", self.drive("/ESEMPI"))
        self.assertIn("ELLISSE.C92", self.drive("/ESEMPI"))
        self.assertIn(VIEWER_SAYS[0], self.page.text())
        self.assertShows(want[0], "the directory prompt")
        for i, step in enumerate(VIEWER_STEPS, start=1):
            self.page.settle(self.page.step(step))
            if i in VIEWER_SAYS:
                self.assertIn(VIEWER_SAYS[i], self.page.text(), "after step %d (%s)" % (i, step))
            self.assertShows(want[i], "after step %d (%s)" % (i, step))
            if i == 7:
                self.assertSharpAndFourByThree("the listing")
                self.shoot("web-listing.png")
            if i == 12:
                self.assertSharpAndFourByThree("the drawing")
                self.shoot("web-drawing.png")

    def test_typed_letters_reach_the_prompt(self):
        # The cp437 letters of an Italian keyboard, and Backspace taking one back.
        for ch in "àèéìòù°":
            self.page.settle(self.page.step("text:" + ch))
        self.page.settle(self.page.step("backspace"))
        line = [row for row in self.page.text().splitlines() if "Specifica" in row][0]
        self.assertTrue(line.endswith(": àèéìòù"), repr(line))

    def test_a_folder_from_the_input_is_the_new_drive(self):
        # Where the browser has no read-only folder picker: the folder input. Hidden
        # files and folders stay off the drive; a "\\" is part of a file's name.
        folder = os.path.join(self.tmp.name, "my drawings")
        for sub in ("older", ".git"):
            os.makedirs(os.path.join(folder, sub))
        for name in ("PROVA.C92", os.path.join("older", "ALTRA.C92"), "a\\b.B92",
                     os.path.join(".git", "X.C92"), ".curveview-samples"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(fixture_drawing())
        # At the menu of the samples' run: the folder ends it and a new run starts in it.
        self.page.settle(self.page.step("enter"))
        before = self.browser.eval("curveview.stats.sleeps")
        self.browser.eval("window.showDirectoryPicker = undefined, true")
        self.assertEqual(self.choose_files("#open", [folder]), "selectMultiple")
        self.page.settle(before)
        self.assertIn("Specifica in quale drive", self.page.text())
        self.assertIn("C:\\DISEGNI\\", self.browser.eval("document.getElementById('status').textContent"))
        self.assertEqual(self.drive(), ["PROVA.C92", "a\\b.B92", "older/", "older/ALTRA.C92"])
        # Read only, and the subfolder kept.
        modes = self.browser.eval("[FS.stat('/DISEGNI/PROVA.C92').mode, FS.stat('/DISEGNI').mode,"
                                  " FS.stat('/DISEGNI/older/ALTRA.C92').mode]")
        for mode in modes:
            self.assertEqual(mode & 0o222, 0, oct(mode))

        # The conic listing, then the drawing; the cubic listing shows the drawing
        # named with a "\\" under its alias, and the alias shows it.
        steps = ["enter", "up", "left", "enter", "down", "right", "enter", "text:PROVA.C92",
                 "enter", "enter", "up", "enter"]
        self.assertRunShows(folder, steps, "the folder from the input",
                            {4: "PROVA.C92", 12: "Ecco le cubiche"})
        # The header's line, then the names.
        listing = self.page.text().split("Ecco le cubiche")[1].split("\n", 1)[1].split()
        self.assertEqual(len(listing), 1, listing)
        alias = listing[0]
        self.assertRegex(alias, r"^[A-Z0-9_~]{1,8}\.B92$")
        self.assertRunShows(folder, ["down", "enter", "text:" + alias, "enter"],
                            "the alias of a\\b.B92", done=steps)
        on, _ = self.page.pictures()
        self.assertEqual(on.getpixel((16 * 3 + 1, 12 * 3 + 1)), (255, 255, 255),
                         "the fixture's white block")

    def test_a_folder_from_the_directory_picker_is_the_new_drive(self):
        # Where the browser has the File System Access API: its folder picker, read
        # only, and never the folder input (Chromium's "Upload N files?"). The folder's
        # handles here are the browser's own, from its private file system; only the
        # picker's window is left out, which a headless browser cannot show.
        made = self.browser.eval("""(async () => {
            const bytes = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
            const root = await navigator.storage.getDirectory();
            await root.removeEntry('picked', {recursive: true}).catch(() => {});
            const picked = await root.getDirectoryHandle('picked', {create: true});
            for (const path of ['PROVA.C92', 'older/ALTRA.C92', 'UNA.FIL', '.curveview-samples',
                                '.git/X.C92']) {
                let dir = picked;
                const parts = path.split('/');
                for (const p of parts.slice(0, -1)) dir = await dir.getDirectoryHandle(p, {create: true});
                const w = await (await dir.getFileHandle(parts[parts.length - 1], {create: true}))
                    .createWritable();
                await w.write(path.endsWith('.FIL') ? 'PROVA.C92\\r\\n' : bytes);
                await w.close();
            }
            window.pickerCalls = [];
            window.showDirectoryPicker = async (options) => { pickerCalls.push(options); return picked; };
            return true; })()""" % base64.b64encode(fixture_drawing()).decode())
        self.assertTrue(made)
        before = self.browser.eval("curveview.stats.sleeps")
        self.browser.call("Page.setInterceptFileChooserDialog", enabled=True)
        try:
            self.browser.events.clear()
            self.browser.click("#open")
            self.page.settle(before)
            self.browser.pump(0.2)
            self.assertNotIn("Page.fileChooserOpened", [e.get("method") for e in self.browser.events],
                             "the folder input opened beside the folder picker")
        finally:
            self.browser.call("Page.setInterceptFileChooserDialog", enabled=False)
        calls = self.browser.eval("pickerCalls")
        self.assertEqual(len(calls), 1, calls)
        self.assertEqual(calls[0].get("mode"), "read")
        self.assertEqual(self.drive(), ["PROVA.C92", "UNA.FIL", "older/", "older/ALTRA.C92"])
        self.assertIn("Specifica in quale drive", self.page.text())

    def test_files_from_the_file_picker_are_the_new_drive(self):
        # Any number of drawings and name-lists, from one folder or from several (a
        # phone's picker takes files where it cannot take a folder).
        here, there = (os.path.join(self.tmp.name, d) for d in ("files-a", "files-b"))
        os.makedirs(here, exist_ok=True)
        os.makedirs(there, exist_ok=True)
        paths = [os.path.join(here, "PROVA.C92"), os.path.join(there, "SECONDA.C92"),
                 os.path.join(there, "DUE.FIL"), os.path.join(there, "PROVA.C92")]
        for path in paths[:2]:
            with open(path, "wb") as f:
                f.write(fixture_drawing())
        with open(paths[2], "wb") as f:
            f.write(b"PROVA.C92\r\nSECONDA.C92\r\n")
        # A second file of the same name, from the other folder: the first one stays.
        with open(paths[3], "wb") as f:
            f.write(b"\0" * 10)
        before = self.browser.eval("curveview.stats.sleeps")
        self.assertEqual(self.choose_files("#openFiles", paths), "selectMultiple")
        self.page.settle(before)
        self.assertEqual(self.drive(), ["DUE.FIL", "PROVA.C92", "SECONDA.C92"])
        self.assertEqual(self.browser.eval("FS.stat('/DISEGNI/PROVA.C92').size"),
                         len(fixture_drawing()))
        self.assertIn("1 file(s) of a name already taken were left out",
                      self.browser.eval("document.getElementById('status').textContent"))
        # The name-list shows both drawings, one after the other.
        for step in ["enter", "enter", "text:DUE.FIL", "enter"]:
            self.page.settle(self.page.step(step))
        on, _ = self.page.pictures()
        self.assertEqual(on.getpixel((16 * 3 + 1, 12 * 3 + 1)), (255, 255, 255))
        self.page.settle(self.page.step("enter"))
        on, _ = self.page.pictures()
        self.assertEqual(on.getpixel((16 * 3 + 1, 12 * 3 + 1)), (255, 255, 255))
        self.page.settle(self.page.step("enter"))
        self.assertIn("VEDERE I DISEGNI", self.page.text())

    def test_dropped_files_are_the_new_drive(self):
        # The browser's own drag and drop does not reach a headless page: the drop
        # event comes from the page's script, with the files the user would drop.
        before = self.browser.eval("curveview.stats.sleeps")
        self.browser.eval("""(() => {
            const bytes = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
            const dt = new DataTransfer();
            dt.items.add(new File([bytes], 'PROVA.C92'));
            dt.items.add(new File(['PROVA.C92\\r\\n'], 'UNA.FIL'));
            dt.items.add(new File(['x'], '.curveview-samples'));
            document.getElementById('stage').dispatchEvent(
                new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));
            return true; })()""" % base64.b64encode(fixture_drawing()).decode())
        self.page.settle(before)
        self.assertIn("Specifica in quale drive", self.page.text())
        self.assertEqual(sorted(self.browser.eval("FS.readdir('/DISEGNI')")),
                         [".", "..", "PROVA.C92", "UNA.FIL"])
        # The name-list file shows the drawing.
        for step in ["enter", "enter", "text:UNA.FIL", "enter"]:
            self.page.settle(self.page.step(step))
        on, _ = self.page.pictures()
        self.assertEqual(on.size, (640, 480))
        self.assertEqual(on.getpixel((16 * 3 + 1, 12 * 3 + 1)), (255, 255, 255),
                         "the fixture's white block")

    def test_names_the_drive_cannot_hold_are_left_out_and_said(self):
        # The drive's folder reading returns names of up to 255 bytes of UTF-8: one of
        # exactly that is listed (under its alias); a longer one, or one with a NUL,
        # would be on the drive and never seen.
        fits = "\u3042" * 83 + "AB.C92"  # 83 x 3 + 6 = 255 bytes
        names = ["PROVA.C92", fits, "\u3042" * 84 + ".C92", "A\0B.C92"]
        self.assertEqual([len(n.encode()) for n in names[1:3]], [255, 256])
        self.drop_drawings(names)
        self.assertEqual(self.drive(), sorted(names[:2]))
        self.assertIn("2 file(s) of a name over 255 bytes, or holding a NUL, were left out.",
                      self.browser.eval("document.getElementById('status').textContent"))
        # Both that stay are listed among the conics.
        for step in ["enter", "up", "left", "enter"]:
            self.page.settle(self.page.step(step))
        listing = self.page.text().split("Ecco le coniche")[1].split()
        self.assertIn("PROVA.C92", listing)
        self.assertEqual(len([n for n in listing if n.endswith(".C92")]), 2, listing)

    def test_the_end_keeps_the_last_screen_and_offers_a_new_run(self):
        cases = [
            # name, steps, what the page says at the end, what the last screen shows
            ("Esc", ["enter", "esc"], "The program has ended.", None),
            ("Ctrl-Break in the menu", ["enter", "break"], "The program has ended: ^C", "^C"),
            ("a run-time error", ["enter", "enter", "text:NOPE.FIL", "enter"],
             "The program has ended: Runtime error 002 at 0000:0010.",
             "Runtime error 002 at 0000:0010."),
        ]
        for name, steps, says, shows in cases:
            with self.subTest(name):
                self.page.load()
                for step in steps[:-1]:
                    self.page.settle(self.page.step(step))
                before_end = self.page.text().splitlines()
                self.page.step(steps[-1])
                self.browser.wait_for("!curveview.running()", what="the end of the run")
                self.assertEqual(self.browser.eval("document.getElementById('endText').textContent"),
                                 says)
                end = self.page.text().splitlines()
                # The last screen stays: the help line and the menu's frame at the top.
                self.assertEqual(end[:3], before_end[:3], "\n".join(end))
                # Back at DOS: the cursor shows and blinks, even after an end in the
                # menu, which hides it.
                on, off = self.page.pictures()
                self.assertTrue(self.browser.eval("curveview.picture(0).blinking"))
                self.assertIsNotNone(first_difference(on, off), "the cursor's two phases")
                if shows:
                    self.assertIn(shows, "\n".join(end))
                else:
                    self.assertEqual(end[5:], [""] * 20, "\n".join(end))
                    self.assertSharpAndFourByThree("the last screen")
                    self.shoot("web-end.png")
                # Keys go nowhere now; "Start again" (Enter on it) starts a new run.
                focused = self.browser.eval("document.activeElement.id")
                self.assertEqual(focused, "again")
                before = self.browser.eval("curveview.stats.sleeps")
                cdp.press(self.browser, "enter")
                self.page.settle(before)
                self.assertIn("Specifica in quale drive", self.page.text())


# The touch keys by the steps of window_expect they type ("text:\b" is Backspace).
TOUCH_KEYS = {"enter": "Enter", "esc": "Esc", "up": "Up", "down": "Down", "left": "Left",
              "right": "Right", "text:\b": "Backspace", "text:#": "#"}


class PhoneTest(PageCase):
    """The page on a phone held upright: Chromium's mobile emulation with touch."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                         deviceScaleFactor=2, mobile=True)
        cls.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def boxes(self):
        return self.browser.eval("""(() => { const box = e => { const r = e.getBoundingClientRect();
            return {x: r.x, y: r.y, w: r.width, h: r.height}; };
            return {view: {w: innerWidth, h: innerHeight}, screen: box(document.getElementById('screen')),
                    keys: Array.from(document.querySelectorAll('#keys button')).map(b =>
                        Object.assign(box(b), {label: b.getAttribute('aria-label')}))}; })()""")

    def assertFits(self, width, height, label):
        """The whole screen in view, and every key below it, in view and big enough
        for a finger; the screen as wide as the phone, or as tall as the room left."""
        self.assertSharpAndFourByThree(label)  # first: it waits for the canvas to fit
        boxes = self.boxes()
        view, screen = boxes["view"], boxes["screen"]
        self.assertEqual((view["w"], view["h"]), (width, height))
        self.assertTrue(set(TOUCH_KEYS.values()) <= {k["label"] for k in boxes["keys"]},
                        boxes["keys"])
        self.assertTrue(screen["x"] >= 0 and screen["y"] >= 0 and
                        screen["x"] + screen["w"] <= view["w"] + 0.5, "%s: %s" % (label, screen))
        for k in boxes["keys"]:
            self.assertGreaterEqual(k["y"], screen["y"] + screen["h"] - 0.5, "%s: %s" % (label, k))
            self.assertLessEqual(k["y"] + k["h"], view["h"] + 0.5, "%s: %s" % (label, k))
            self.assertGreaterEqual(k["h"], 44, "%s: %s" % (label, k))
        return screen

    def test_the_screen_and_the_keys_fit_and_the_taps_run_the_program(self):
        b = self.browser
        screen = self.assertFits(390, 844, "the phone")
        self.assertGreaterEqual(screen["w"], 389, screen)
        self.shoot("web-phone-prompt.png")
        # With the device's keyboard up, the page has some 480 pixels of height left.
        try:
            b.call("Emulation.setDeviceMetricsOverride", width=390, height=480,
                   deviceScaleFactor=2, mobile=True)
            self.assertFits(390, 480, "the phone with its keyboard up")
            self.shoot("web-phone-keyboard-up.png")
        finally:
            b.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                   deviceScaleFactor=2, mobile=True)

        # The samples' run by taps and the device's own keyboard: the typed name goes
        # in through the typing field (an input event, as a virtual keyboard makes it),
        # and the keys tapped meanwhile leave the field, and the keyboard, where they are.
        steps = ["text:#", "text:\b", "enter", "up", "left", "enter", "right", "right", "enter",
                 "down", "left", "enter", "text:ELLISSE.C9X", "text:\b", "text:2", "enter",
                 "enter"]
        want = self.expected(self.samples, steps)
        typing = False
        for i, step in enumerate(steps, start=1):
            before = b.eval("curveview.stats.sleeps")
            if step == "text:\b" and typing:
                b.eval("document.execCommand('delete'), true")  # the virtual keyboard's Backspace
            elif step in TOUCH_KEYS:
                b.tap("#keys button[aria-label='%s']" % TOUCH_KEYS[step])
            else:
                if not typing:
                    b.tap("#type")
                    self.assertEqual(b.eval("document.activeElement.id"), "typer")
                    typing = True
                b.call("Input.insertText", text=step[5:])
            self.page.settle(before)
            if typing:
                self.assertEqual(b.eval("document.activeElement.id"), "typer", "after " + step)
            self.assertShows(want[i], "the phone, after step %d (%s)" % (i, step))
            if i == 9:
                self.shoot("web-phone-listing.png")
            if i == 16:
                self.assertSharpAndFourByThree("the phone's drawing")
                self.shoot("web-phone-drawing.png")
        # Esc ends the run.
        b.tap("#keys button[aria-label='Esc']")
        b.wait_for("!curveview.running()", what="the end of the run")
        # Files, picked with a finger, start a new run on them.
        mine = os.path.join(self.tmp.name, "phone")
        os.makedirs(mine, exist_ok=True)
        with open(os.path.join(mine, "PROVA.C92"), "wb") as f:
            f.write(fixture_drawing())
        before = b.eval("curveview.stats.sleeps")
        self.assertEqual(self.choose_files("#openFiles", [os.path.join(mine, "PROVA.C92")],
                                           tap=True), "selectMultiple")
        self.page.settle(before)
        self.assertEqual(self.drive(), ["PROVA.C92"])
        self.assertIn("Specifica in quale drive", self.page.text())


class OneFileTest(PageCase):
    """build-web/curveview.html copied alone into an empty folder and opened from there."""

    def setUp(self):
        single = os.path.join(ARGS.page, "curveview.html")
        if not os.path.exists(single):
            self.skipTest("no %s: ./scripts/web --single makes it" % single)
        self.assertLessEqual(os.path.getsize(single), 1536 * 1024)
        alone = tempfile.mkdtemp(dir=self.tmp.name)
        shutil.copy(single, alone)
        self.url = "file://" + urllib.request.pathname2url(os.path.join(alone, "curveview.html"))
        self.page.load(self.url)

    def test_a_damaged_copy_says_so_and_to_fetch_it_again(self):
        with open(os.path.join(ARGS.page, "curveview.html"), encoding="utf-8") as f:
            good = f.read()
        main = good.index('<script id="cv-main"')
        boot = good.rindex("<script>")
        wasm = good.index('<script id="cv-wasm"')

        def changed(at):
            """One character changed at `at`, for another of the same kind."""
            return good[:at] + ("B" if good[at] != "B" else "C") + good[at + 1:]

        cases = [
            # name, the damaged page, the reason given (none where no script runs)
            ("its script changed", changed(good.index("CurveviewPage", main) + 1),
             "its script is not the one it was built with"),
            ("its start changed", changed(good.index("unpack", boot) + 1), "changed or cut short"),
            ("its module changed", changed(good.index(">", wasm) + 5000),
             "its packed module is corrupt"),
            ("cut short", good[: len(good) // 2], "changed or cut short"),
        ]
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        for name, html, why in cases:
            with self.subTest(name):
                path = os.path.join(folder, "curveview.html")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(html)
                self.browser.call("Page.navigate",
                                  url="file://" + urllib.request.pathname2url(path))
                # In place of "Loading...", which the status line no longer shows.
                text = self.browser.wait_for("""(() => {
                    const n = document.getElementById('cv-damaged'),
                          s = document.getElementById('status');
                    return n && getComputedStyle(n).visibility === 'visible' &&
                        (getComputedStyle(s).visibility === 'hidden' || !s.textContent) &&
                        n.textContent; })()""", timeout=20,
                                             what="%s: the page to say it is damaged" % name)
                self.assertIn("This page is damaged", text)
                self.assertIn(why, text)
                self.assertIn("etch curveview.html again", text)
                self.assertFalse(self.browser.eval("!!(window.curveview)"), name)
        self.browser.requests.clear()

    def test_runs_from_disk_with_no_server(self):
        self.assertNotIn("serve", self.browser.eval("document.getElementById('status').textContent"))
        # To a drawing, every screen as the headless host shows it.
        self.assertRunShows(self.samples, ["enter", "enter", "text:ELLISSE.C92", "enter"],
                            "the one-file page", {2: "Inserisci il nome del disegno"})
        on, _ = self.page.pictures()
        self.assertEqual(on.size, (640, 480), "VGA's high mode, the drawing's")
        self.assertEqual(self.browser.requests, [self.url])
        # The notice of a damaged page stays back for good, the status line in view.
        self.assertEqual(self.browser.eval("""[document.getElementById('cv-damaged'),
            document.getElementById('status')].map(e => { const st = getComputedStyle(e);
                return st.visibility + ' ' + st.animationName; })"""),
            ["hidden none", "visible none"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--shots")
    parser.add_argument("--samples", required=True,
                        help="the folder the page's samples were packed from")
    parser.add_argument("--axe", help="axe-core's axe.min.js, for the accessibility tests")
    parser.add_argument("tests", nargs="*")
    ARGS = parser.parse_args()
    ARGS.bin = os.path.abspath(ARGS.bin)
    ARGS.page = os.path.abspath(ARGS.page)
    ARGS.samples = os.path.abspath(ARGS.samples)
    # The tests of the other files import this one by its name: this module, not a
    # second copy without ARGS.
    sys.modules.setdefault("test_page", sys.modules[__name__])
    import test_access  # noqa: E402

    loader = unittest.TestLoader()
    cases = [PageTest, PhoneTest, OneFileTest, test_access.AccessTest, test_access.LandscapeTest]
    # A name is this file's (PhoneTest.test_x) or another's (test_access.AccessTest).
    names = [t if t.startswith("test_access.") else "__main__." + t for t in ARGS.tests]
    suite = (loader.loadTestsFromNames(names) if ARGS.tests
             else unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in cases))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
