// The browser's keys as the PC's: each goes to the web host, which keeps those that
// are PC keys and turns them into the PC's bytes.
(function (cv) {
  "use strict";

  function modifiers(e) {
    return (
      (e.shiftKey ? 1 : 0) |
      (e.ctrlKey ? 2 : 0) |
      (e.altKey ? 4 : 0) |
      (e.metaKey ? 8 : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? 16 : 0)
    );
  }

  function withString(s, f) {
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    try {
      return f(p);
    } finally {
      _free(p);
    }
  }

  // One key to the PC; false when it is none of the PC's keys.
  function send(key, code, mods, at) {
    if (!cv.running) return false;
    const taken = withString(key, (k) => withString(code, (c) => _cv_key(k, c, mods)));
    if (!taken) return false;
    if (cv.keyAt < 0) cv.keyAt = at;
    cv.run.poke();
    return true;
  }

  // A key of the browser's keyboard event `e`, sent on unless the browser keeps it.
  function sendEvent(e) {
    // Tab and Shift+Tab are the page's, never the PC's (it has no use for them): they
    // leave the PC screen, as the page says where the focus enters it.
    if (e.key === "Tab") return;
    // e.timeStamp: when the key came, not when it was handled.
    if (send(e.key, e.code, modifiers(e), e.timeStamp || performance.now())) e.preventDefault();
  }

  document.addEventListener("keydown", (e) => {
    // The page's own buttons and the typing field keep their keys.
    const t = e.target;
    if (t && (t.tagName === "BUTTON" || t.tagName === "INPUT")) return;
    sendEvent(e);
  });

  cv.keys = { send, sendEvent, modifiers };
})(CurveviewPage);
