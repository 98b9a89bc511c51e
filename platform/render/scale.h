#pragma once
// A graphics frame resampled in its own colour numbers, for the outputs that take an
// indexed picture (terminal pictures, symbol art): a pixel keeps its palette entry.
#include "platform/machine/screen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace render {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height colour numbers 0-15
    std::array<pc::Rgb, 16> palette{};
};

// The screen's graphics frame resampled to w x h. Not shrunk, it is exactly the
// renderer's picture at that size (Scale of RenderScreen); shrunk, a pixel takes any
// drawn colour under it, so that one-pixel curves do not break up. Throws
// std::invalid_argument for a text screen, an inconsistent frame or an empty size.
IndexedPicture ScaleFrame(const pc::Screen& s, int w, int h);

} // namespace render
