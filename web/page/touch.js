// A touch screen's keys: the buttons beside or under the screen, and the device's own
// keyboard through a field that passes on what is typed into it and keeps nothing.
(function (cv) {
  "use strict";
  const { canvas, keysBar, typer } = cv.el;
  const now = () => performance.now();

  function showTouchKeys() {
    document.body.classList.add("touch");
  }
  if (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia("(pointer: coarse)").matches))
    showTouchKeys();
  window.addEventListener("touchstart", showTouchKeys, { passive: true, capture: true });

  // The field holds one blank, so that a virtual keyboard's Backspace always has
  // something to take, and an input event tells it.
  function clearTyper() {
    typer.value = " ";
    typer.setSelectionRange(1, 1);
  }

  function pressButton(button) {
    if (button.id === "type") {
      if (document.activeElement === typer) {
        typer.blur();
        canvas.focus();
      } else {
        typer.focus();
        clearTyper();
      }
      return;
    }
    const key = button.dataset.key;
    cv.keys.send(key, key === "#" ? "" : key, 0, now());
  }

  for (const button of keysBar.querySelectorAll("button")) {
    // A key goes on the touch itself, without taking the focus (the device's keyboard
    // stays up). "Type a name" goes when the finger lifts: a browser brings up its
    // keyboard only for a focus that a user's gesture gave, and a touch's start is
    // none. The click that follows a touch does not come, so a mouse or a screen
    // reader's activation goes by the click.
    const onLift = button.id === "type";
    button.addEventListener("touchstart", (e) => {
      e.preventDefault();
      button.classList.add("down");
      if (!onLift) pressButton(button);
    });
    button.addEventListener("touchend", (e) => {
      e.preventDefault();
      button.classList.remove("down");
      if (onLift) pressButton(button);
    });
    button.addEventListener("touchcancel", () => button.classList.remove("down"));
    button.addEventListener("mousedown", (e) => e.preventDefault());
    button.addEventListener("click", () => pressButton(button));
  }

  typer.addEventListener("focus", () => document.body.classList.add("typing"));
  typer.addEventListener("blur", () => document.body.classList.remove("typing"));
  typer.addEventListener("keydown", (e) => {
    // A keyboard's named keys (Enter, the arrows, Backspace on most) and Ctrl or Alt
    // with a letter come as keys; a virtual keyboard's letters come as input below
    // ("Unidentified", "Process").
    const text = e.key.length === 1 && (!(e.ctrlKey || e.altKey) || e.getModifierState("AltGraph"));
    if (e.isComposing || text || e.key === "Unidentified" || e.key === "Process") return;
    cv.keys.sendEvent(e);
  });
  function typeText(text) {
    for (const ch of text) cv.keys.send(ch, "", 0, now());
  }
  typer.addEventListener("input", (e) => {
    if (e.isComposing) return; // a word still being composed comes whole at its end
    if (e.inputType === "deleteContentBackward") cv.keys.send("Backspace", "Backspace", 0, now());
    else if (e.inputType === "insertLineBreak") cv.keys.send("Enter", "Enter", 0, now());
    else typeText(e.data != null ? e.data : typer.value.replace(/^ /, ""));
    clearTyper();
  });
  typer.addEventListener("compositionend", (e) => {
    typeText(e.data || "");
    clearTyper();
  });
})(CurveviewPage);
