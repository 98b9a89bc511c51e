#pragma once
// Where the screen's picture goes in the window. Pure arithmetic, tested as a table.
namespace hosts {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture is first enlarged by whole factors with nearest-neighbour sampling (so
// every PC pixel stays a sharp block), then that intermediate picture is fitted into
// `dest` with linear filtering, which only has to bridge less than one factor step.
struct Layout {
    int factorX = 1;
    int factorY = 1;
    Rect dest; // inside the output, centred; the rest of the output is black
    friend bool operator==(const Layout&, const Layout&) = default;
};

// `outW` x `outH`: the window's inside in real pixels. `picW` x `picH`: the native
// picture. `pixelAspect`: the shown height of one picture pixel over its width.
// Sizes below 1 give an empty destination.
Layout FitPicture(int outW, int outH, int picW, int picH, double pixelAspect);

// The window's inside at its start, 4:3: 960 x 720 where the desktop has room for it
// with its frame (a title bar and borders), else 720 x 540 (the text screen's own shown
// size), else what is left. `usableW` x `usableH`: the area SDL gives for windows, which
// on X11 leaves out the desktop's panels; under Wayland (`panelsUnknown`) it is the
// whole output, and a margin is kept for the panels a compositor may put there.
struct Size {
    int w = 0, h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
Size StartSize(int usableW, int usableH, bool panelsUnknown);

} // namespace hosts
