// The ways the user's files come in: the two Open buttons (the folder picker of the
// File System Access API, else the folder input; the files input) and a drop.
(function (cv) {
  "use strict";
  const { canvas, stage, status, folderInput, filesInput, openButton, openFilesButton } = cv.el;
  const hidden = cv.drive.hidden;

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
    if (entries.length) cv.drive.put(entries);
    canvas.focus();
  });
  filesInput.addEventListener("change", () => {
    const entries = Array.from(filesInput.files).map((f) => ({ parts: [f.name], file: f }));
    filesInput.value = "";
    if (entries.length) cv.drive.put(entries);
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
    if (out.length) cv.drive.put(out);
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

  async function dropped(dataTransfer) {
    const items = Array.from(dataTransfer.items || [])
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
      for (const f of Array.from(dataTransfer.files || [])) out.push({ parts: [f.name], file: f });
    }
    return out;
  }

  stage.addEventListener("dragover", (e) => {
    e.preventDefault();
    stage.classList.add("dropping");
  });
  stage.addEventListener("dragleave", () => stage.classList.remove("dropping"));
  stage.addEventListener("drop", async (e) => {
    e.preventDefault();
    stage.classList.remove("dropping");
    const out = await dropped(e.dataTransfer);
    if (out.length) cv.drive.put(out);
    canvas.focus();
  });
})(CurveviewPage);
