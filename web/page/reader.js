// The PC screen for assistive technology: its text rows in a region a screen reader
// reads (out of sight, not out of the page), and a polite live region that says what
// changed: a new screen whole, the menu's new highlight alone, nothing for a key
// echoed at a prompt (the reader echoes keys itself). A graphics screen is said by
// its drawing, the adapter and mode it was made on, and the words written on it.
(function (cv) {
  "use strict";
  const { pcText, pcSays } = cv.el;
  const kRows = 25;
  let last = null; // the reading last shown

  // The frames' lines are drawing, not words: a reader would spell out every one.
  // Each goes as a blank, so that a row's columns stay where they were.
  const plain = (row) => row.replace(/[\u2500-\u257f]/g, " ");
  const blank = (row) => row.trim() === "";

  function say(text) {
    // The same words again are a change of their own: said again.
    if (pcSays.textContent === text) text += "\u00a0";
    pcSays.textContent = text;
  }

  function selected(focus) {
    return focus.text.trim() + ", selected";
  }

  // The lines the program wrote on a graphics screen, in reading order, one a line.
  function graphicsLines(r) {
    const words = r.words.map((w) => w.trim()).filter((w) => w);
    return words.length ? ["Written on it:", ...words] : ["Nothing is written on it."];
  }

  // One row's element; the highlighted item in it marked as the current one.
  function rowElement(row, index, focus) {
    const div = document.createElement("div");
    if (!focus || focus.row !== index) {
      div.textContent = row.trim();
      return div;
    }
    const end = focus.col + focus.length;
    const mark = document.createElement("mark");
    mark.setAttribute("aria-current", "true");
    mark.textContent = row.slice(focus.col, end).trim();
    div.append(row.slice(0, focus.col).trim() + " ", mark, " " + row.slice(end).trim());
    return div;
  }

  function show(r) {
    const parts = [];
    if (r.graphics) {
      for (const line of [r.drawing, ...graphicsLines(r)]) {
        const p = document.createElement("p");
        p.textContent = line;
        parts.push(p);
      }
    } else {
      r.rows.forEach((row, i) => {
        if (!blank(row)) parts.push(rowElement(row, i, r.focus));
      });
    }
    pcText.replaceChildren(...parts);
  }

  function whole(r) {
    if (r.graphics) return [r.drawing, ...graphicsLines(r)].join("\n");
    let text = r.rows.filter((row) => !blank(row)).map((row) => row.trim()).join("\n");
    if (r.focus) text += "\n" + selected(r.focus);
    return text;
  }

  // A key typed or taken back at the prompt: only the cursor's row changed, by its end.
  function echoed(before, after, changed, r) {
    if (changed.length !== 1 || !r.cursor || changed[0] !== r.cursor[1]) return false;
    const a = before.rows[changed[0]].trimEnd();
    const b = after.rows[changed[0]].trimEnd();
    return a.startsWith(b) || b.startsWith(a);
  }

  // What to say of the change from `before` to `r`, or "" for nothing.
  function change(before, r) {
    if (!before || before.graphics !== r.graphics) return whole(r);
    if (r.graphics)
      return before.drawing !== r.drawing || before.words.join("\n") !== r.words.join("\n")
        ? whole(r)
        : "";
    const changed = [];
    for (let i = 0; i < kRows; i++) if (before.rows[i] !== r.rows[i]) changed.push(i);
    const focusMoved = JSON.stringify(before.focus) !== JSON.stringify(r.focus);
    const focusRows = [before.focus, r.focus].filter((f) => f).map((f) => f.row);
    if (focusMoved && r.focus && changed.every((i) => focusRows.includes(i))) return selected(r.focus);
    if (!changed.length || echoed(before, r, changed, r)) return "";
    if (changed.length > kRows / 2) return whole(r);
    let text = changed.filter((i) => !blank(r.rows[i])).map((i) => r.rows[i].trim()).join("\n");
    if (r.focus && focusMoved) text += "\n" + selected(r.focus);
    return text;
  }

  function update() {
    const r = JSON.parse(UTF8ToString(_cv_screen_reading()));
    if (!r) return;
    r.rows = r.rows.map(plain);
    const text = change(last, r);
    show(r);
    if (text) say(text);
    last = r;
  }

  // A new run starts from a screen of its own: said whole.
  function forget() {
    last = null;
  }

  cv.reader = { update, forget };
})(CurveviewPage);
