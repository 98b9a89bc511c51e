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
  const filesInput = document.getElementById("files");
  const openButton = document.getElementById("open");
  const openFilesButton = document.getElementById("openFiles");
  const keysBar = document.getElementById("keys");
  const typer = document.getElementById("typer");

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
  let leftTwice = 0; // files of a name already taken (files picked from several folders)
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
        ? "Drive C: holds the samples (C:\\ESEMPI\\). Open or drop drawings or a folder of your own."
        : "Your folder is C:\\DISEGNI\\ (read only). Nothing leaves this browser.";
    if (leftOut) text += " " + leftOut + " file(s) too large were left out.";
    if (leftTwice) text += " " + leftTwice + " file(s) of a name already taken were left out.";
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

  // One key to the PC; false when it is none of the PC's keys.
  function sendKey(key, code, mods, at) {
    if (!running) return false;
    const taken = withString(key, (k) => withString(code, (c) => _cv_key(k, c, mods)));
    if (!taken) return false;
    if (keyAt < 0) keyAt = at;
    poke();
    return true;
  }

  document.addEventListener("keydown", (e) => {
    // The page's own buttons and the typing field keep their keys.
    const t = e.target;
    if (t && (t.tagName === "BUTTON" || t.tagName === "INPUT")) return;
    // e.timeStamp: when the key came, not when it was handled.
    if (sendKey(e.key, e.code, modifiers(e), e.timeStamp || performance.now())) e.preventDefault();
  });

  // A touch screen's keys: the buttons under the screen, and the device's own keyboard
  // through a field that passes on what is typed into it and keeps nothing.
  function showTouchKeys() {
    document.body.classList.add("touch");
  }
  if (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia("(pointer: coarse)").matches))
    showTouchKeys();
  window.addEventListener("touchstart", showTouchKeys, { passive: true, capture: true });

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
    sendKey(key, key === "#" ? "" : key, 0, performance.now());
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
    if (sendKey(e.key, e.code, modifiers(e), e.timeStamp || performance.now())) e.preventDefault();
  });
  function typeText(text) {
    for (const ch of text) sendKey(ch, "", 0, performance.now());
  }
  // The field holds one blank, so that a virtual keyboard's Backspace always has
  // something to take, and an input event tells it.
  function clearTyper() {
    typer.value = " ";
    typer.setSelectionRange(1, 1);
  }
  typer.addEventListener("input", (e) => {
    if (e.isComposing) return; // a word still being composed comes whole at its end
    if (e.inputType === "deleteContentBackward") sendKey("Backspace", "Backspace", 0, performance.now());
    else if (e.inputType === "insertLineBreak") sendKey("Enter", "Enter", 0, performance.now());
    else typeText(e.data != null ? e.data : typer.value.replace(/^ /, ""));
    clearTyper();
  });
  typer.addEventListener("compositionend", (e) => {
    typeText(e.data || "");
    clearTyper();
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

  // A hidden file or folder (".curveview-samples", ".git") is the user's tools' own,
  // not a drawing: it stays off the drive.
  const hidden = (name) => name.startsWith(".");

  // entries: [{parts: ["sub", "NAME.C92"], file: File}], the path inside the folder
  // name by name (a name may hold any character but "/", a "\" too). The files are
  // read first, so that the drive changes in one step.
  async function putFolder(entries) {
    if (!ready) return; // the drive is not there yet
    const files = [];
    let total = 0;
    let left = 0;
    let twice = 0;
    // Each path once, as a file or as a folder (two files of one name come from
    // several folders, or from two drops of one folder): the first one stays.
    const taken = new Map();
    const free = (parts) => {
      let path = "";
      for (const p of parts.slice(0, -1)) {
        path += "/" + p;
        if (taken.get(path) === "file") return false;
      }
      return !taken.has(path + "/" + parts[parts.length - 1]);
    };
    for (const entry of entries) {
      const parts = entry.parts;
      if (!parts.length || parts.some((p) => !p || p === "." || p === ".." || p.includes("/")))
        continue;
      if (parts.some(hidden)) continue;
      if (entry.file.size > kLargestFile || total + entry.file.size > kLargestFolder) {
        left++;
        continue;
      }
      if (!free(parts)) {
        twice++;
        continue;
      }
      let path = "";
      for (const p of parts.slice(0, -1)) taken.set((path += "/" + p), "dir");
      taken.set(path + "/" + parts[parts.length - 1], "file");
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
    leftTwice = twice;
    if (running) {
      stopping = true;
      _cv_stop();
      poke();
    } else {
      startRun();
    }
  }

  // A file of the folder input: webkitRelativePath starts with the chosen folder's own
  // name and shows a "\" of a name as "/", so the file's last name is its own name.
  function pickedEntry(f) {
    const rel = f.webkitRelativePath || f.name;
    const asShown = f.name.replace(/\\/g, "/");
    let dirs = rel.endsWith(asShown) ? rel.slice(0, rel.length - asShown.length) : "";
    dirs = dirs.split("/").filter((p) => p);
    return { parts: [...dirs.slice(1), f.name], file: f };
  }

  folderInput.addEventListener("change", () => {
    const entries = Array.from(folderInput.files).map(pickedEntry);
    folderInput.value = "";
    if (entries.length) putFolder(entries);
    canvas.focus();
  });
  filesInput.addEventListener("change", () => {
    const entries = Array.from(filesInput.files).map((f) => ({ parts: [f.name], file: f }));
    filesInput.value = "";
    if (entries.length) putFolder(entries);
    canvas.focus();
  });

  // A folder through the File System Access API, read only: the browser asks to let
  // the page view the folder, not to upload its files, and the walk passes over the
  // hidden folders without going into them.
  async function walkHandle(dir, prefix, out) {
    // (No for-await: the build's script minifier does not read it.)
    const it = dir.entries();
    for (;;) {
      const step = await it.next();
      if (step.done) break;
      const [name, handle] = step.value;
      if (hidden(name)) continue;
      if (handle.kind === "file") out.push({ parts: [...prefix, name], file: await handle.getFile() });
      else if (handle.kind === "directory") await walkHandle(handle, [...prefix, name], out);
    }
  }

  async function pickFolder() {
    if (!window.showDirectoryPicker) {
      folderInput.click();
      return;
    }
    let dir;
    try {
      dir = await window.showDirectoryPicker({ id: "curveview", mode: "read" });
    } catch (e) {
      if (e && e.name === "AbortError") return; // the user closed the picker
      // Refused here (a frame, a policy): the input still picks a folder.
      folderInput.click();
      return;
    }
    const out = [];
    try {
      await walkHandle(dir, [], out);
    } catch (e) {
      status.textContent = "The folder could not be read: " + ((e && e.message) || e);
      return;
    }
    if (out.length) putFolder(out);
    else status.textContent = "That folder holds no files.";
  }

  openButton.addEventListener("click", () => {
    pickFolder();
    canvas.focus(); // the keys stay the PC's, whether a folder comes or not
  });
  openFilesButton.addEventListener("click", () => {
    filesInput.click();
    canvas.focus();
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
    if (hidden(entry.name)) return;
    if (entry.isFile) out.push({ parts: [...prefix, entry.name], file: await fileOf(entry) });
    else if (entry.isDirectory)
      for (const child of await readAll(entry.createReader()))
        await walk(child, [...prefix, entry.name], out);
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
      for (const child of await readAll(items[0].createReader())) await walk(child, [], out);
    } else if (items.length) {
      // Files, or files and folders: each where it was dropped.
      for (const item of items) await walk(item, [], out);
    } else {
      for (const f of Array.from(e.dataTransfer.files || [])) out.push({ parts: [f.name], file: f });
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
  // The one-file page brings its module along; the page of several files fetches it.
  if (location.protocol === "file:" && !Module.wasmBinary)
    status.textContent =
      "Browsers do not run this page from a file: serve its folder (./scripts/web --serve), or take the one-file page (curveview.html).";
})();
