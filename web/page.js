// The page around the emulated PC: the canvas, the keys, the folders the user puts on
// the drive, the end of a run. It comes before the module's own code in curveview.js;
// the web host (platform/hosts/web/web.cpp) calls Module.cvPage.
"use strict";

(function () {
  const kBlinkMs = 270; // the cursor's turn, as in the window
  const kSamples = "/ESEMPI";
  const kDrawings = "/DISEGNI";
  // A folder's files are read whole into memory: bounds that keep the tab alive. No
  // drawing comes near the first one.
  const kLargestFile = 16 << 20;
  const kLargestFolder = 256 << 20;

  const canvas = document.getElementById("screen");
  const ctx = canvas.getContext("2d", { alpha: false });
  const stage = document.getElementById("stage");
  const status = document.getElementById("status");
  const endBar = document.getElementById("end");
  const endText = document.getElementById("endText");
  const again = document.getElementById("again");
  const folderInput = document.getElementById("folder");
  const openButton = document.getElementById("open");

  // The two phases of the last picture (the second only while a cursor blinks), each
  // on a canvas of the picture's own size.
  const phases = [document.createElement("canvas"), document.createElement("canvas")];
  let blinking = false;
  let pixelAspect = 1;
  let blinkTimer = 0;
  let shownPhase = -1;

  let wake = null; // resolves the program's sleep
  let pending = false; // something came while the program was not asleep
  let newRun = null; // resolves the wait between runs
  let running = false;
  let stopping = false;
  let folder = kSamples;
  let leftOut = 0; // files of the user's folder too large to take
  let ready = false; // the module runs and the drive is there

  // Figures for bench/web_page.py: when the first picture was drawn, and for each
  // key the time from the key to the picture that followed it.
  const stats = { firstPresent: -1, presents: 0, sleeps: 0, keyToDrawn: [], keyToFrame: [] };
  let keyAt = -1;

  function fit() {
    // The largest box of the screen's shown shape (the renderer's pixel aspect makes
    // it 4:3) that the stage holds, in whole device pixels.
    const ratio = window.devicePixelRatio || 1;
    const availW = Math.max(1, Math.floor(stage.clientWidth * ratio));
    const availH = Math.max(1, Math.floor(stage.clientHeight * ratio));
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
    const now = performance.now();
    stats.presents++;
    if (stats.firstPresent < 0) {
      stats.firstPresent = now;
      status.textContent = statusText();
    }
    if (keyAt >= 0) {
      const from = keyAt;
      stats.keyToDrawn.push(now - from);
      requestAnimationFrame(() => stats.keyToFrame.push(performance.now() - from));
      keyAt = -1;
    }
  }

  function statusText() {
    let text =
      folder === kSamples
        ? "Drive C: holds the sample drawings (C:\\ESEMPI\\). Open or drop a folder of your own."
        : "Your folder is C:\\DISEGNI\\ (read only). Nothing leaves this browser.";
    if (leftOut) text += " " + leftOut + " file(s) too large were left out.";
    return text;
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
    stats.sleeps++;
    if (pending) {
      pending = false;
      return Promise.resolve();
    }
    return new Promise((resolve) => (wake = resolve));
  }

  function finished(code, report) {
    running = false;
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
    running = true;
    pending = false;
    status.textContent = statusText();
    if (typeof newRun === "function") {
      const r = newRun;
      newRun = null;
      r();
    } else {
      newRun = "now";
    }
  }

  function failed(why) {
    running = false;
    endText.textContent = "The page failed: " + why;
    endBar.classList.add("shown");
    again.style.display = "none";
  }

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

  document.addEventListener("keydown", (e) => {
    if (!running) return;
    // The page's own buttons keep their keys.
    const t = e.target;
    if (t && (t.tagName === "BUTTON" || t.tagName === "INPUT")) return;
    const at = e.timeStamp || performance.now(); // when the key came, not when it was handled
    const taken = withString(e.key, (k) => withString(e.code, (c) => _cv_key(k, c, modifiers(e))));
    if (!taken) return;
    e.preventDefault();
    if (keyAt < 0) keyAt = at;
    poke();
  });

  // Drive C: gets the user's folder as C:\DISEGNI\, read only; the run in progress
  // ends and a new one starts there.
  function removeTree(path) {
    const FSo = FS;
    if (!FSo.analyzePath(path).exists) return;
    FSo.chmod(path, 0o755);
    for (const name of FSo.readdir(path)) {
      if (name === "." || name === "..") continue;
      const child = path + "/" + name;
      if (FSo.isDir(FSo.stat(child).mode)) removeTree(child);
      else FSo.unlink(child);
    }
    FSo.rmdir(path);
  }

  // entries: [{path: "sub/NAME.C92", file: File}], paths relative to the folder. The
  // files are read first, so that the drive changes in one step.
  async function putFolder(entries) {
    if (!ready) return; // the drive is not there yet
    const files = [];
    let total = 0;
    let left = 0;
    for (const entry of entries) {
      const parts = entry.path.split("/").filter((p) => p && p !== "." && p !== "..");
      if (!parts.length) continue;
      if (entry.file.size > kLargestFile || total + entry.file.size > kLargestFolder) {
        left++;
        continue;
      }
      files.push({ parts, bytes: new Uint8Array(await entry.file.arrayBuffer()) });
      total += entry.file.size;
    }
    // The folder may be the run's own: out of it first (the run ends just after).
    FS.chdir("/");
    removeTree(kDrawings);
    FS.mkdir(kDrawings);
    const dirs = [kDrawings];
    for (const f of files) {
      let dir = kDrawings;
      for (const p of f.parts.slice(0, -1)) {
        dir += "/" + p;
        if (!FS.analyzePath(dir).exists) {
          FS.mkdir(dir);
          dirs.push(dir);
        }
      }
      const name = dir + "/" + f.parts[f.parts.length - 1];
      FS.writeFile(name, f.bytes);
      FS.chmod(name, 0o444);
    }
    for (const d of dirs.reverse()) FS.chmod(d, 0o555);
    folder = kDrawings;
    leftOut = left;
    if (running) {
      stopping = true;
      _cv_stop();
      poke();
    } else {
      startRun();
    }
  }

  folderInput.addEventListener("change", () => {
    const files = Array.from(folderInput.files);
    // webkitRelativePath starts with the chosen folder's own name.
    const entries = files.map((f) => {
      const rel = f.webkitRelativePath || f.name;
      const slash = rel.indexOf("/");
      return { path: slash >= 0 ? rel.slice(slash + 1) : rel, file: f };
    });
    folderInput.value = "";
    if (entries.length) putFolder(entries);
    canvas.focus();
  });
  openButton.addEventListener("click", () => {
    folderInput.click();
    canvas.focus(); // the keys stay the PC's, whether a folder comes or not
  });
  again.addEventListener("click", startRun);

  function readAll(reader) {
    return new Promise((resolve, reject) => {
      const out = [];
      const more = () =>
        reader.readEntries((batch) => {
          if (!batch.length) resolve(out);
          else {
            out.push(...batch);
            more();
          }
        }, reject);
      more();
    });
  }

  function fileOf(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
  }

  async function walk(entry, prefix, out) {
    if (entry.isFile) out.push({ path: prefix + entry.name, file: await fileOf(entry) });
    else if (entry.isDirectory)
      for (const child of await readAll(entry.createReader()))
        await walk(child, prefix + entry.name + "/", out);
  }

  stage.addEventListener("dragover", (e) => {
    e.preventDefault();
    stage.classList.add("dropping");
  });
  stage.addEventListener("dragleave", () => stage.classList.remove("dropping"));
  stage.addEventListener("drop", async (e) => {
    e.preventDefault();
    stage.classList.remove("dropping");
    const items = Array.from(e.dataTransfer.items || [])
      .map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry())
      .filter((x) => x);
    const out = [];
    if (items.length === 1 && items[0].isDirectory) {
      // One folder dropped: its contents are the drive's folder.
      for (const child of await readAll(items[0].createReader())) await walk(child, "", out);
    } else if (items.length) {
      for (const item of items) await walk(item, "", out);
    } else {
      for (const f of Array.from(e.dataTransfer.files || [])) out.push({ path: f.name, file: f });
    }
    if (out.length) putFolder(out);
    canvas.focus();
  });

  // The window's size, and the room the bars leave, decide the canvas's size.
  new ResizeObserver(() => {
    fit();
    draw();
  }).observe(stage);

  // For the page's tests and benchmark: the screen as text, the last picture's pixels
  // (RGBA, base64), whether the program sleeps in a key wait.
  function base64(bytes) {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  window.curveview = {
    stats,
    running: () => running,
    asleep: () => wake !== null,
    text: () => UTF8ToString(_cv_screen_text()),
    picture(phase) {
      const c = phases[phase || 0];
      const rgba = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      return { width: c.width, height: c.height, aspect: pixelAspect, blinking, rgba: base64(rgba) };
    },
  };

  Module.cvPage = {
    present,
    sleep,
    finished,
    waitNewRun,
    failed,
    runFolder: () => folder,
  };
  Module.onRuntimeInitialized = () => {
    ready = true;
    running = true;
    canvas.focus();
  };
  Module.onAbort = (what) => failed(String(what));
  if (location.protocol === "file:")
    status.textContent =
      "Browsers do not run this page from a file: serve its folder (./scripts/web --serve).";
})();
