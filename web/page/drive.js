// Drive C: gets the user's folder as C:\DISEGNI\, read only; the run in progress ends
// and a new one starts there.
(function (cv) {
  "use strict";
  // A folder's files are read whole into memory: bounds that keep the tab alive. No
  // drawing comes near the first one.
  const kLargestFile = 16 << 20;
  const kLargestFolder = 256 << 20;
  // The longest name the drive's folder reading returns, in bytes of UTF-8: a longer one
  // (84 Japanese characters and ".C92"; other systems allow it), or one holding a NUL,
  // would be on the drive and never listed nor opened.
  const kLongestName = 255;
  const utf8 = new TextEncoder();
  const unfit = (name) => name.includes("\0") || utf8.encode(name).length > kLongestName;
  let leftOut = 0; // files of the user's folder too large to take
  let leftTwice = 0; // files of a name already taken (files picked from several folders)
  let leftUnfit = 0; // files of a name the drive cannot hold

  function removeTree(path) {
    if (!FS.analyzePath(path).exists) return;
    FS.chmod(path, 0o755);
    for (const name of FS.readdir(path)) {
      if (name === "." || name === "..") continue;
      const child = path + "/" + name;
      if (FS.isDir(FS.stat(child).mode)) removeTree(child);
      else FS.unlink(child);
    }
    FS.rmdir(path);
  }

  // A hidden file or folder (".curveview-samples", ".git") is the user's tools' own,
  // not a drawing: it stays off the drive.
  const hidden = (name) => name.startsWith(".");

  // Each path once, as a file or as a folder (two files of one name come from several
  // folders, or from two drops of one folder): the first one stays.
  function pathBook() {
    const taken = new Map();
    return {
      free(parts) {
        let path = "";
        for (const p of parts.slice(0, -1)) {
          path += "/" + p;
          if (taken.get(path) === "file") return false;
        }
        return !taken.has(path + "/" + parts[parts.length - 1]);
      },
      take(parts) {
        let path = "";
        for (const p of parts.slice(0, -1)) taken.set((path += "/" + p), "dir");
        taken.set(path + "/" + parts[parts.length - 1], "file");
      },
    };
  }

  // The entries that go on the drive, read, and how many were left out and why.
  async function choose(entries) {
    const files = [];
    const book = pathBook();
    const counts = { large: 0, twice: 0, unfit: 0 };
    let total = 0;
    for (const entry of entries) {
      const parts = entry.parts;
      if (!parts.length || parts.some((p) => !p || p === "." || p === ".." || p.includes("/")))
        continue;
      if (parts.some(hidden)) continue;
      if (parts.some(unfit)) {
        counts.unfit++;
        continue;
      }
      if (entry.file.size > kLargestFile || total + entry.file.size > kLargestFolder) {
        counts.large++;
        continue;
      }
      if (!book.free(parts)) {
        counts.twice++;
        continue;
      }
      book.take(parts);
      files.push({ parts, bytes: new Uint8Array(await entry.file.arrayBuffer()) });
      total += entry.file.size;
    }
    return { files, counts };
  }

  function write(files) {
    // The folder may be the run's own: out of it first (the run ends just after).
    FS.chdir("/");
    removeTree(cv.kDrawings);
    FS.mkdir(cv.kDrawings);
    const dirs = [cv.kDrawings];
    for (const f of files) {
      let dir = cv.kDrawings;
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
  }

  // entries: [{parts: ["sub", "NAME.C92"], file: File}], the path inside the folder
  // name by name (a name may hold any character but "/", a "\" too). The files are
  // read first, so that the drive changes in one step.
  async function put(entries) {
    if (!cv.ready) return; // the drive is not there yet
    const { files, counts } = await choose(entries);
    write(files);
    cv.folder = cv.kDrawings;
    leftOut = counts.large;
    leftTwice = counts.twice;
    leftUnfit = counts.unfit;
    cv.run.restart();
  }

  // What the status line says of the files left out.
  function notes() {
    const out = [];
    if (leftOut) out.push(leftOut + " file(s) too large were left out.");
    if (leftTwice) out.push(leftTwice + " file(s) of a name already taken were left out.");
    if (leftUnfit)
      out.push(leftUnfit + " file(s) of a name over 255 bytes, or holding a NUL, were left out.");
    return out;
  }

  cv.drive = { put, notes, hidden };
})(CurveviewPage);
