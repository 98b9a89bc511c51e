// The PC's pictures on the canvas: the two phases of a blinking cursor, at the largest
// size of the screen's shape that the stage holds.
(function (cv) {
  "use strict";
  const kBlinkMs = 270; // the cursor's turn, as in the window
  const { canvas, stage } = cv.el;
  const ctx = canvas.getContext("2d", { alpha: false });

  // The two phases of the last picture (the second only while a cursor blinks), each
  // on a canvas of the picture's own size.
  const phases = [document.createElement("canvas"), document.createElement("canvas")];
  let blinking = false;
  let pixelAspect = 1;
  let blinkTimer = 0;
  let shownPhase = -1;

  // The stage's room inside its padding, which keeps the focus ring in view.
  function room() {
    const style = getComputedStyle(stage);
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    return { w: stage.clientWidth - padX, h: stage.clientHeight - padY };
  }

  function fit() {
    // The largest box of the screen's shown shape (the renderer's pixel aspect makes
    // it 4:3) that the stage holds, in whole device pixels.
    const ratio = window.devicePixelRatio || 1;
    const r = room();
    const availW = Math.max(1, Math.floor(r.w * ratio));
    const availH = Math.max(1, Math.floor(r.h * ratio));
    const src = phases[0];
    const shape = src.width ? src.width / (src.height * pixelAspect) : 4 / 3;
    let w = availW;
    let h = Math.max(1, Math.round(w / shape));
    if (h > availH) {
      h = availH;
      w = Math.max(1, Math.round(h * shape));
    }
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      canvas.style.width = w / ratio + "px";
      canvas.style.height = h / ratio + "px";
      shownPhase = -1;
    }
  }

  function draw() {
    const phase = blinking && Math.floor(performance.now() / kBlinkMs) % 2 === 1 ? 1 : 0;
    if (phase === shownPhase) return;
    const src = phases[phase];
    if (!src.width) return;
    // Nearest sampling: every PC pixel stays whole device pixels, never a blend.
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(src, 0, 0, src.width, src.height, 0, 0, canvas.width, canvas.height);
    shownPhase = phase;
  }

  function fill(target, ptr, w, h) {
    target.width = w;
    target.height = h;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice(), w, h);
    target.getContext("2d").putImageData(image, 0, 0);
  }

  function noteTimes() {
    const stats = cv.stats;
    const now = performance.now();
    stats.presents++;
    if (stats.firstPresent < 0) {
      stats.firstPresent = now;
      cv.run.showStatus();
    }
    if (cv.keyAt >= 0) {
      const from = cv.keyAt;
      stats.keyToDrawn.push(now - from);
      requestAnimationFrame(() => stats.keyToFrame.push(performance.now() - from));
      cv.keyAt = -1;
    }
  }

  function present(on, off, w, h, aspect) {
    fill(phases[0], on, w, h);
    blinking = off !== 0;
    if (blinking) fill(phases[1], off, w, h);
    pixelAspect = aspect;
    if (blinking && !blinkTimer) blinkTimer = setInterval(draw, kBlinkMs / 2);
    if (!blinking && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
    }
    shownPhase = -1;
    fit();
    draw();
    noteTimes();
    cv.reader.update();
  }

  // The window's size, and the room the bars leave, decide the canvas's size.
  new ResizeObserver(() => {
    fit();
    draw();
  }).observe(stage);

  // For the page's tests: the last picture's pixels (RGBA, base64).
  function base64(bytes) {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function picture(phase) {
    const c = phases[phase || 0];
    const rgba = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, aspect: pixelAspect, blinking, rgba: base64(rgba) };
  }

  cv.screen = { present, picture };
})(CurveviewPage);
