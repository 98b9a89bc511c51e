#pragma once
// Fonts of the emulated PC, from Debian's packages: code page 437 bitmap fonts
// from console-data (8 x 16 for the colour text screen, 8 x 14 for the monochrome
// one, 8 x 8 for the graphics library's font 0) and Hershey's Roman triplex (libhersheyfont) for
// font 1. Loaded once on first use; a missing font file throws std::runtime_error naming it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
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
const BitmapFont& TextFont8x14();
const BitmapFont& GraphicsFont8x8();

struct StrokePoint {
    short x = 0, y = 0;
};
struct StrokeGlyph {
    int left = 0, right = 0; // horizontal extent around the origin, Hershey units
    std::vector<std::vector<StrokePoint>> strokes; // polylines; y grows downward
};
struct StrokeFont {
    std::array<StrokeGlyph, 128> glyphs;   // ASCII
    int top = 0, baseline = 0, bottom = 0; // Hershey units: cap top, baseline, descender
};
const StrokeFont& TriplexFont();

// A console font in PSF1 or PSF2 form, as decoded from its (uncompressed) bytes.
struct PsfFont {
    int width = 0;
    int height = 0;
    int count = 0; // glyphs
    int bytesPerGlyph = 0;
    std::vector<std::uint8_t> bitmaps;         // count * bytesPerGlyph
    std::unordered_map<char32_t, int> unicode; // character -> glyph index (empty if no table)
};
// Throws std::runtime_error naming `what` when the data is not a valid PSF font.
PsfFont ParsePsf(std::span<const std::uint8_t> data, const std::string& what = "PSF data");
// Reads and decodes a gzip-compressed (or plain) PSF file.
PsfFont LoadPsfFile(const std::string& path);

// 256 code page 437 glyphs taken from the given fonts by Unicode: the first font that
// has a character gives its glyph; one that none has stays blank. Every font must be
// at most 8 dots wide and exactly `height` tall (else std::invalid_argument).
BitmapFont Cp437FromFonts(std::span<const PsfFont* const> fonts, int height);

} // namespace fonts
