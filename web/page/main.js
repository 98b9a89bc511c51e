// The hand-off to the module (Module.cvPage, called by the web host), the module's
// start, and what the page's tests and benchmark read (window.curveview).
(function (cv) {
  "use strict";
  const { canvas, status } = cv.el;

  window.curveview = {
    stats: cv.stats,
    running: () => cv.running,
    asleep: cv.run.asleep,
    // The screen as text, 25 lines.
    text: () => UTF8ToString(_cv_screen_text()),
    picture: cv.screen.picture,
  };

  Module.cvPage = {
    present: cv.screen.present,
    sleep: cv.run.sleep,
    finished: cv.run.finished,
    waitNewRun: cv.run.waitNewRun,
    failed: cv.run.failed,
    runFolder: () => cv.folder,
  };
  Module.onRuntimeInitialized = () => {
    cv.ready = true;
    cv.running = true;
    canvas.focus();
  };
  Module.onAbort = (what) => cv.run.failed(String(what));
  // The one-file page brings its module along; the page of several files fetches it.
  if (location.protocol === "file:" && !Module.wasmBinary)
    status.textContent =
      "Browsers do not run this page from a file: serve its folder (./scripts/web --serve), or take the one-file page (curveview.html).";
})(CurveviewPage);
