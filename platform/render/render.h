#pragma once
// Turns the screen model into an RGBA picture, as the PC's monitor showed it:
// graphics modes at their own resolution in the mode's palette, the text mode as
// 720 x 400 on a colour monitor (9 x 16 cells) and 720 x 350 on a monochrome one
// (9 x 14 cells, its own shades and underline), the ninth column repeating the
// eighth for C0h-DFh.
#include "platform/machine/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4
};

// The native picture of the screen. `cursorOn`: draw the text cursor (if visible).
Picture RenderScreen(const pc::Screen& s, bool cursorOn = true);

// The native picture's size and how tall each of its pixels is shown relative to
// its width: the graphics mode's own shape, or that of the monitor's text screen.
struct Shape {
    int width = 0;
    int height = 0;
    double pixelAspect = 1.0; // displayed pixel height / width: 640 x 350 gives 1.3714
};
Shape ScreenShape(const pc::Screen& s);

// The picture resampled to w x h (nearest neighbour).
Picture Scale(const Picture& p, int w, int h);
// The picture with each pixel pixelAspect times as tall as wide, keeping the width.
Picture ToDisplayShape(const Picture& p, double pixelAspect);
// The screen as its monitor showed it, at its shape.
Picture ScreenAtItsShape(const pc::Screen& s);

} // namespace render
