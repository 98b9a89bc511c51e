// A run's life: the program's sleeps in its key waits, its end, a new run, and the
// status line that says what the drive holds.
(function (cv) {
  "use strict";
  const { canvas, status, endBar, endText, again } = cv.el;
  let wake = null; // resolves the program's sleep
  let pending = false; // something came while the program was not asleep
  let newRun = null; // resolves the wait between runs
  let stopping = false;

  function statusText() {
    let text =
      cv.folder === cv.kSamples
        ? "Drive C: holds the samples (C:\\ESEMPI\\). Open or drop drawings or a folder of your own."
        : "Your folder is C:\\DISEGNI\\ (read only). Nothing leaves this browser.";
    for (const note of cv.drive.notes()) text += " " + note;
    return text;
  }
  function showStatus() {
    status.textContent = statusText();
  }

  function poke() {
    if (wake) {
      const w = wake;
      wake = null;
      w();
    } else {
      pending = true;
    }
  }

  function sleep() {
    cv.stats.sleeps++;
    if (pending) {
      pending = false;
      return Promise.resolve();
    }
    return new Promise((resolve) => (wake = resolve));
  }

  function finished(code, report) {
    cv.running = false;
    if (stopping) {
      stopping = false;
      startRun();
      return;
    }
    let text = "The program has ended";
    if (report) text += ": " + report; // the report line as the PC wrote it
    else text += code !== 0 ? " with exit code " + code + "." : ".";
    endText.textContent = text;
    endBar.classList.add("shown");
    again.focus();
  }

  function waitNewRun() {
    if (newRun === "now") {
      newRun = null;
      return Promise.resolve();
    }
    return new Promise((resolve) => (newRun = resolve));
  }

  function startRun() {
    endBar.classList.remove("shown");
    canvas.focus();
    cv.running = true;
    pending = false;
    cv.reader.forget();
    showStatus();
    if (typeof newRun === "function") {
      const r = newRun;
      newRun = null;
      r();
    } else {
      newRun = "now";
    }
  }

  // The drive changed: the run in progress ends and a new one starts on it.
  function restart() {
    if (cv.running) {
      stopping = true;
      _cv_stop();
      poke();
    } else {
      startRun();
    }
  }

  function failed(why) {
    cv.running = false;
    endText.textContent = "The page failed: " + why;
    endBar.classList.add("shown");
    again.style.display = "none";
  }

  again.addEventListener("click", startRun);

  cv.run = {
    poke,
    sleep,
    finished,
    waitNewRun,
    failed,
    restart,
    showStatus,
    asleep: () => wake !== null,
  };
})(CurveviewPage);
