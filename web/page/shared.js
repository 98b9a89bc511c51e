// The page around the emulated PC: the canvas, the keys, the folders the user puts on
// the drive, the end of a run. Its parts (web/page/*.js) come in this order before the
// module's own code in curveview.js, each adding itself to CurveviewPage; the web host
// (platform/hosts/web/web.cpp) calls Module.cvPage, which main.js sets.
var CurveviewPage = (function () {
  "use strict";
  const byId = (id) => document.getElementById(id);
  return {
    kSamples: "/ESEMPI",
    kDrawings: "/DISEGNI",
    el: {
      canvas: byId("screen"),
      stage: byId("stage"),
      status: byId("status"),
      endBar: byId("end"),
      endText: byId("endText"),
      again: byId("again"),
      folderInput: byId("folder"),
      filesInput: byId("files"),
      openButton: byId("open"),
      openFilesButton: byId("openFiles"),
      keysBar: byId("keys"),
      typer: byId("typer"),
      pcText: byId("pcText"),
      pcSays: byId("pcSays"),
    },
    // Figures for bench/web_page.py: when the first picture was drawn, and for each
    // key the time from the key to the picture that followed it.
    stats: { firstPresent: -1, presents: 0, sleeps: 0, keyToDrawn: [], keyToFrame: [] },
    keyAt: -1, // when the first key not yet shown came
    running: false,
    ready: false, // the module runs and the drive is there
    folder: "/ESEMPI",
  };
})();
