#pragma once
// The emulated PC's screen: the one hand-off between the PC side and the hosts.
// The PC side (dos, gfx) writes it; hosts only read it.
#include <array>
#include <cstdint>
#include <vector>

namespace pc {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct TextCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07; // bits 0-3 text colour, 4-6 background, 7 blink
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The 16 colours of the EGA/VGA default palette, also those of the colour text mode.
extern const std::array<Rgb, 16> kEgaColours;

struct Screen {
    static constexpr int kTextCols = 80;
    static constexpr int kTextRows = 25;

    // Text mode. Kept while a graphics mode is shown (the hosts show the pixels then).
    std::array<TextCell, kTextCols * kTextRows> cells{};
    int cursorCol = 0; // 0-based screen column of the hardware cursor
    int cursorRow = 0; // 0-based screen row
    // Video BIOS cursor shape, CX of int 10h function 01h: CH start line, CL end line.
    std::uint16_t cursorShape = 0x0607;
    bool blinkAttribute = true; // bit 7 blinks (true) or selects a bright background

    // Graphics mode: indexed pixels at the mode's own resolution.
    bool graphics = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;          // width * height colour numbers
    std::array<Rgb, 16> palette = kEgaColours; // colour number -> RGB for the mode in force
    int driver = 0; // driver and mode on screen while graphics is true (for the hosts' shape)
    int mode = 0;

    // Bumped on every change, so hosts present only when something changed.
    std::uint64_t version = 0;

    bool CursorVisible() const { return (cursorShape & 0x2000) == 0; }
    TextCell& Cell(int col, int row) {
        return cells[static_cast<std::size_t>(row * kTextCols + col)];
    }
    const TextCell& Cell(int col, int row) const {
        return cells[static_cast<std::size_t>(row * kTextCols + col)];
    }
    std::uint8_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    void Touch() { ++version; }
};

// Blank every text cell with the given attribute.
void ClearText(Screen& s, std::uint8_t attr);

// Switch the model to a graphics frame of w x h pixels, all colour 0.
void EnterGraphics(Screen& s, int w, int h, int driver, int mode);

// Back to the 80 x 25 colour text mode, blank (as a BIOS mode set leaves it).
void EnterText(Screen& s);

// One text row as code page 437 bytes (for tests and diagnostics).
std::vector<std::uint8_t> RowBytes(const Screen& s, int row);

} // namespace pc
