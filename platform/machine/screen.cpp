#include "platform/machine/screen.h"

#include "platform/machine/machine.h"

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
    s.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    s.Touch();
}

void EnterText(Screen& s) {
    s.graphics = false;
    s.width = 0;
    s.height = 0;
    s.pixels.clear();
    s.palette = kEgaColours;
    ClearText(s, 0x07);
    s.cursorCol = 0;
    s.cursorRow = 0;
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
