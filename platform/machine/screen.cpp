#include "platform/machine/screen.h"

#include "platform/machine/machine.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

const std::array<Rgb, 16> kEgaColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

void ClearText(Screen& s, std::uint8_t attr) {
    for (auto& c : s.cells)
        c = TextCell{' ', attr};
    s.Touch();
}

MonochromeLook ShownOnMonochrome(std::uint8_t attr) {
    // The monochrome display knows four looks. Black on black shows nothing; black on
    // grey (background 7) is reverse video; blue (colour 1) on black is underlined;
    // anything else is lit on black, intense with bit 3. Bit 7 blinks, or with blinking
    // off brightens the background, as on the colour screen.
    const std::uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    const std::uint8_t high = attr & 0x80, intense = attr & 0x08;
    if (fg == 0 && bg == 0) return {static_cast<std::uint8_t>(high), false};
    if (fg == 0 && bg == 7) return {static_cast<std::uint8_t>(high | 0x70), false};
    return {static_cast<std::uint8_t>(high | intense | 0x07), fg == 1 && bg == 0};
}

void EnterGraphics(Screen& s, int w, int h, double pixelAspect) {
    s.graphics = true;
    s.width = w;
    s.height = h;
    s.pixelAspect = pixelAspect;
    // The old buffer goes first, so that the new one can take its memory rather than
    // grow the heap (and a first, untouched one leaves its pages untouched).
    s.pixels = PixelBuffer();
    s.pixels = PixelBuffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    s.graphicsText.clear();
    s.focus.reset();
    s.Touch();
}

void EnterText(Screen& s) {
    s.graphics = false;
    s.width = 0;
    s.height = 0;
    s.pixels.clear();
    s.graphicsText.clear();
    s.focus.reset();
    s.palette = kEgaColours;
    ClearText(s, 0x07);
    s.cursorCol = 0;
    s.cursorRow = 0;
    s.Touch();
}

void RecordGraphicsText(Screen& s, GraphicsText text) {
    if (!s.graphics || text.bytes.empty() || text.width <= 0 || text.height <= 0) return;
    ForgetGraphicsText(s, text.x, text.y, text.width, text.height);
    // Wholly off the screen: nothing of it can be seen or read.
    if (text.x >= s.width || text.y >= s.height || text.x + text.width <= 0 ||
        text.y + text.height <= 0)
        return;
    s.graphicsText.push_back(std::move(text));
    s.Touch();
}

void ForgetGraphicsText(Screen& s, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || s.graphicsText.empty()) return;
    const auto overlaps = [&](const GraphicsText& t) {
        return t.x < x + w && x < t.x + t.width && t.y < y + h && y < t.y + t.height;
    };
    std::erase_if(s.graphicsText, overlaps);
}

CellBox CellsOf(const Screen& s, const GraphicsText& t) {
    if (s.width <= 0 || s.height <= 0) return {};
    const auto clampTo = [](long v, int hi) {
        return static_cast<int>(std::clamp(v, 0L, long{hi}));
    };
    const auto col = [&](long px) {
        return clampTo(px * Screen::kTextCols / s.width, Screen::kTextCols - 1);
    };
    const auto row = [&](long px) {
        return clampTo(px * Screen::kTextRows / s.height, Screen::kTextRows - 1);
    };
    return {col(t.x), row(t.y), col(long{t.x} + t.width - 1), row(long{t.y} + t.height - 1)};
}

void SetFocus(Screen& s, int col, int row, int length) {
    const TextFocus f{col, row, length};
    if (s.focus == f) return;
    s.focus = f;
    s.Touch();
}

void ClearFocus(Screen& s) {
    if (!s.focus) return;
    s.focus.reset();
    s.Touch();
}

std::vector<std::uint8_t> RowBytes(const Screen& s, int row) {
    std::vector<std::uint8_t> out;
    for (int c = 0; c < Screen::kTextCols; ++c)
        out.push_back(s.Cell(c, row).ch);
    return out;
}

namespace {
Machine* g_machine = nullptr;
Host* g_host = nullptr;
} // namespace

Machine& TheMachine() {
    if (!g_machine) throw std::logic_error("no machine attached");
    return *g_machine;
}
Host& TheHost() {
    if (!g_host) throw std::logic_error("no host attached");
    return *g_host;
}
void Attach(Machine& m, Host& h) {
    g_machine = &m;
    g_host = &h;
}

} // namespace pc
