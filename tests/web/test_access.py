"""The page for assistive technology: the PC's screen in Chromium's accessibility
tree as a screen reader reads it, what the live region says on each change, axe-core
on each screen, the way out of the PC screen by the keyboard; and the page on a phone
held sideways. Run by test_page.py, whose cases and helpers these are built on."""

import os

import cdp
import test_page
from test_page import VIEWER_STEPS, PageCase

REGION = "Text of the PC screen"


class AccessTest(PageCase):
    """What a screen reader and a keyboard-only user get on a desktop."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.call("Accessibility.enable")

    def tree(self):
        """Chromium's accessibility tree: {id: node}, and the root's id."""
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        return {n["nodeId"]: n for n in nodes}, nodes[0]["nodeId"]

    def named(self, role, name):
        nodes, _ = self.tree()
        found = [n for n in nodes.values() if not n.get("ignored") and
                 n.get("role", {}).get("value") == role and n.get("name", {}).get("value") == name]
        self.assertEqual(len(found), 1, "one %s named %r" % (role, name))
        return nodes, found[0]

    def read(self, role="region", name=REGION):
        """The text under a node as a reader reads it: its text leaves in order, and
        the roles met on the way (a "mark" is the menu's highlight)."""
        nodes, top = self.named(role, name)
        words, roles = [], []

        def walk(node):
            kind = node.get("role", {}).get("value")
            if node.get("ignored"):
                pass
            elif kind == "StaticText":
                words.append(node["name"]["value"])
                return
            elif kind not in ("generic", "paragraph", "InlineTextBox"):
                roles.append((kind, node.get("childIds", [])))
            for child in node.get("childIds", []):
                walk(nodes[child])

        walk(top)
        marks = []
        for kind, children in roles:
            if kind == "mark":
                marks.append("".join(nodes[c]["name"]["value"] for c in children
                                     if nodes[c].get("role", {}).get("value") == "StaticText"))
        return "\n".join(words), marks

    def says(self):
        return self.browser.eval("document.getElementById('pcSays').textContent").strip()

    def assertNoAxeViolation(self, label):
        if not test_page.ARGS.axe:
            self.fail("no axe-core: give --axe (scripts/web --test installs it)")
        if not self.browser.eval("typeof axe === 'object'"):
            with open(test_page.ARGS.axe, encoding="utf-8") as f:
                self.browser.eval(f.read() + "; true")
        found = self.browser.eval("""axe.run(document).then(r => r.violations.map(v =>
            v.id + ': ' + v.help + ' at ' + v.nodes.map(n => n.target.join(' ')).join(', ')))""")
        self.assertEqual(found, [], label)

    def go(self, steps):
        for step in steps:
            self.page.settle(self.page.step(step))

    def test_each_screen_reads_as_text_and_passes_axe(self):
        # The directory prompt, said whole as the first screen.
        text, _ = self.read()
        self.assertIn("Specifica in quale drive e/o path sono i disegni :", text)
        self.assertIn("Specifica in quale drive", self.says())
        self.assertNoAxeViolation("the directory prompt")

        # A key echoed at the prompt changes the row, not what is said.
        said = self.says()
        self.go(["text:C"])
        self.assertIn("i disegni : C", self.read()[0])
        self.assertEqual(self.says(), said, "a typed key read back as a screen")
        self.go(["backspace"])
        self.assertEqual(self.says(), said, "a key taken back read back as a screen")

        # The menu: said whole, its highlighted item named; an arrow says only the new
        # item, which the rows mark.
        self.go(VIEWER_STEPS[:1])
        text, marks = self.read()
        self.assertIn("ELENCO CONICHE", text)
        self.assertNotIn("═", text, "the frame's lines are no words")
        self.assertEqual(marks, ["VEDERE I DISEGNI"])
        self.assertIn("ELENCO CUBICHE", self.says())
        self.assertTrue(self.says().endswith("VEDERE I DISEGNI, selected"), self.says())
        self.assertNoAxeViolation("the menu")
        for step, item in [("up", "ELENCO CUBICHE"), ("left", "ELENCO CONICHE")]:
            self.go([step])
            self.assertEqual(self.read()[1], [item], "after " + step)
            self.assertEqual(self.says(), item + ", selected", "after " + step)

        # The conic listing, under the menu, which waits for the next choice.
        self.go(VIEWER_STEPS[3:4])
        text, marks = self.read()
        self.assertIn("Ecco le coniche", text)
        self.assertIn("ELLISSE.C92", text)
        self.assertEqual(marks, ["ELENCO CONICHE"])
        self.assertIn("Ecco le coniche", self.says())
        self.assertNoAxeViolation("the listing")

        # A drawing: its file, adapter and mode, and the lines written on it from the
        # top: the caption its image brings, then the prompt.
        self.go(VIEWER_STEPS[4:12])
        text, _ = self.read()
        lines = ["The drawing ELLISSE.C92, made on VGA in its mode 2 (640 x 480, 16 colours).",
                 "Written on it:", "ELLISSE  x^2/16 + y^2/9 = 1", "PREMI", "<ENTER>", "PER",
                 "CONTINUARE"]
        self.assertEqual(text.splitlines(), lines)
        self.assertEqual(self.says().splitlines(), lines)
        self.assertNoAxeViolation("the drawing")
        # The checker does see a fault: a picture with no text alternative.
        self.browser.eval("document.querySelector('main').append(document.createElement('img')), true")
        with self.assertRaisesRegex(AssertionError, "image-alt"):
            self.assertNoAxeViolation("a planted fault")

    def test_names_and_words_reach_the_reader_as_text_never_as_markup(self):
        # Dropped files named as markup: the listing names them under their aliases, and
        # nothing of a name becomes an element of the page or runs.
        self.drop_drawings(['<img src=x onerror="window.owned=1">.C92', '<mark><b id=bold>B.C92'])
        self.go(["enter", "up", "left", "enter"])
        text, marks = self.read()
        self.assertEqual(len([w for w in text.split() if w.endswith("~1.C92")]), 2, text)
        self.assertEqual(marks, ["ELENCO CONICHE"])
        # The help line's own angle brackets stand as written: the rows are text.
        self.assertIn("<Enter> per confermare, <Esc> per finire", text)
        region = "document.querySelector('[aria-label=\"%s\"]')" % REGION
        self.assertEqual(self.browser.eval(region + ".querySelectorAll('img, b').length"), 0)
        self.assertEqual(self.browser.eval("document.querySelectorAll('img, #bold').length"), 0)
        self.assertEqual(self.browser.eval("typeof window.owned"), "undefined")

    def test_the_end_is_said_where_the_focus_goes(self):
        self.go(VIEWER_STEPS[:1])
        self.page.step("esc")
        self.browser.wait_for("!curveview.running()", what="the end of the run")
        self.assertEqual(self.active(), "again")
        _, again = self.named("button", "Start again")
        self.assertEqual(again.get("description", {}).get("value"), "The program has ended.")
        self.assertNoAxeViolation("the end")

    def active(self):
        return self.browser.eval("document.activeElement.id || document.activeElement.tagName")

    def tab(self, shift=False):
        self.browser.key("Tab", "Tab", None, modifiers=8 if shift else 0, vk=9)

    def test_tab_leaves_the_pc_screen_as_the_page_says(self):
        b = self.browser
        self.assertEqual(self.active(), "screen")
        # Said where the focus enters: the canvas is described by the visible help.
        help_text = b.eval("document.getElementById('keysHelp').textContent")
        self.assertIn("Tab", help_text)
        self.assertTrue(b.eval("document.getElementById('keysHelp').offsetHeight > 0"))
        _, canvas = self.named("application", "The PC screen")
        self.assertEqual(canvas.get("description", {}).get("value"), help_text)
        # The typing field is for the touch keys' "Type a name" only.
        self.assertEqual(b.eval("document.getElementById('typer').tabIndex"), -1)

        screen, sleeps = self.page.text(), b.eval("curveview.stats.sleeps")
        self.tab()
        self.assertNotIn(self.active(), ("screen", "typer"))
        self.tab(shift=True)
        self.assertEqual(self.active(), "screen", "Shift+Tab back to the PC screen")
        # The ring shows where the focus came back by the keyboard.
        self.assertTrue(b.eval("document.getElementById('screen').matches(':focus-visible')"))
        self.assertEqual(b.eval("getComputedStyle(document.getElementById('screen')).outlineStyle"),
                         "solid")
        self.tab(shift=True)
        self.assertEqual(self.active(), "openFiles")
        self.tab()
        self.assertEqual(self.active(), "screen")
        # The PC had none of these keys.
        b.pump(0.2)
        self.assertEqual(b.eval("curveview.stats.sleeps"), sleeps)
        self.assertEqual(self.page.text(), screen)
        # From the page's body (a click on the page's title), Tab reaches the buttons.
        b.click("h1")
        self.assertEqual(self.active(), "BODY")
        self.tab()
        self.assertEqual(self.active(), "open")
        # And the PC still takes its keys once the focus is back on it.
        self.tab()
        self.tab()
        self.assertEqual(self.active(), "screen")
        self.go(VIEWER_STEPS[:1])
        self.assertIn("VEDERE I DISEGNI", self.page.text())


class LandscapeTest(PageCase):
    """The page on a phone held sideways: the keys beside the screen."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.call("Emulation.setDeviceMetricsOverride", width=640, height=360,
                         deviceScaleFactor=2, mobile=True,
                         screenOrientation={"type": "landscapePrimary", "angle": 90})
        cls.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def test_the_keys_stand_beside_a_screen_of_the_full_height(self):
        b = self.browser
        self.assertSharpAndFourByThree("sideways")
        boxes = b.eval("""(() => { const box = e => { const r = e.getBoundingClientRect();
            return {x: r.x, y: r.y, w: r.width, h: r.height}; };
            return {view: {w: innerWidth, h: innerHeight}, screen: box(document.getElementById('screen')),
                    header: Array.from(document.querySelectorAll('header button, #status')).map(box),
                    keys: Array.from(document.querySelectorAll('#keys button')).map(b =>
                        Object.assign(box(b), {label: b.getAttribute('aria-label')}))}; })()""")
        view, screen = boxes["view"], boxes["screen"]
        self.assertEqual((view["w"], view["h"]), (640, 360))
        self.assertGreaterEqual(screen["h"], 300, screen)
        self.assertGreaterEqual(screen["x"], 0, screen)
        self.assertGreaterEqual(screen["y"], 0, screen)
        right = screen["x"] + screen["w"]
        self.assertEqual(len(boxes["keys"]), 9)
        for k in boxes["keys"] + boxes["header"]:
            self.assertGreaterEqual(k["x"], right - 0.5, "beside the screen: %s" % k)
            self.assertLessEqual(k["x"] + k["w"], view["w"] + 0.5, "in view: %s" % k)
            self.assertLessEqual(k["y"] + k["h"], view["h"] + 0.5, "in view: %s" % k)
        for k in boxes["keys"]:
            self.assertGreaterEqual(k["h"], 44, "big enough for a finger: %s" % k)
        self.shoot("web-phone-landscape.png")
        # The keys run the program there.
        before = b.eval("curveview.stats.sleeps")
        b.tap("#keys button[aria-label='Enter']")
        self.page.settle(before)
        self.assertIn("VEDERE I DISEGNI", self.page.text())
        self.shoot("web-phone-landscape-menu.png")
        # At the end, "Start again" is in view and on top, where a finger finds it.
        b.tap("#keys button[aria-label='Esc']")
        b.wait_for("!curveview.running()", what="the end of the run")
        self.assertTrue(b.eval("""(() => { const a = document.getElementById('again'),
            r = a.getBoundingClientRect();
            return r.bottom <= innerHeight && r.right <= innerWidth &&
                document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === a; })()"""))
        self.shoot("web-phone-landscape-end.png")
        before = b.eval("curveview.stats.sleeps")
        b.tap("#again")
        self.page.settle(before)
        self.assertIn("Specifica in quale drive", self.page.text())
