#pragma once
// Fonts of the emulated PC, from Debian's packages: code page 437 bitmap fonts
// from console-data (8 x 16 for the text screen, 8 x 8 for the graphics
// library's font 0) and Hershey's Roman triplex (libhersheyfont) for font 1.
// Loaded once on first use; a missing font file throws std::runtime_error naming it.
#include <array>
#include <cstdint>
#include <vector>

namespace fonts {

struct BitmapFont {
    int width = 8;
    int height = 0;
    // 256 glyphs in code page 437 order, `height` bytes each, bit 7 the leftmost dot.
    std::vector<std::uint8_t> glyphs;
    const std::uint8_t* Glyph(std::uint8_t ch) const {
        return glyphs.data() + static_cast<std::size_t>(ch) * static_cast<std::size_t>(height);
    }
};

const BitmapFont& TextFont8x16();
const BitmapFont& GraphicsFont8x8();

struct StrokePoint {
    short x = 0, y = 0;
};
struct StrokeGlyph {
    int left = 0, right = 0; // horizontal extent around the origin, Hershey units
    std::vector<std::vector<StrokePoint>> strokes; // polylines; y grows downward
};
struct StrokeFont {
    std::array<StrokeGlyph, 128> glyphs; // ASCII
    int top = 0, baseline = 0, bottom = 0; // Hershey units: cap top, baseline, descender
};
const StrokeFont& TriplexFont();

} // namespace fonts
