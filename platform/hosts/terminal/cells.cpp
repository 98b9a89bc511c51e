#include "platform/hosts/terminal/cells.h"

#include <array>

namespace hosts {

CellLook LookOf(std::uint8_t attr, bool blinkAttribute, pc::Monitor monitor, TextColours colours) {
    CellLook look;
    if (monitor == pc::Monitor::Monochrome) {
        const pc::MonochromeLook shown = pc::ShownOnMonochrome(attr);
        attr = shown.attr;
        look.underline = shown.underline;
    }
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & (blinkAttribute ? 0x07 : 0x0F);
    look.blink = blinkAttribute && (attr & 0x80) != 0;
    switch (colours) {
    case TextColours::Sixteen:
    case TextColours::Exact:
        look.fg = fg;
        look.bg = bg;
        break;
    case TextColours::Eight:
        look.fg = fg & 7;
        look.bg = bg & 7;
        look.bold = (fg & 8) != 0;
        break;
    case TextColours::None:
        look.reverse = (bg & 7) != 0;
        look.bold = (fg & 8) != 0;
        break;
    }
    return look;
}

short Ansi(int pc) {
    static constexpr std::array<short, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<short>(kAnsi[pc & 7] + (pc & 8 ? 8 : 0));
}

short TermColour(int pc, TextColours colours) {
    // The cube's levels are 0, 95, 135, 175, 215, 255: the PC's 170 is 175 and its 85
    // is 95; its greys are on the cube's grey diagonal (95 and 175) as the rest.
    static constexpr std::array<short, 16> kCube = {
        16,  // black 0,0,0
        19,  // blue 0,0,175
        34,  // green 0,175,0
        37,  // cyan 0,175,175
        124, // red 175,0,0
        127, // magenta 175,0,175
        130, // brown 175,95,0
        145, // light grey 175,175,175
        59,  // dark grey 95,95,95
        63,  // light blue 95,95,255
        83,  // light green 95,255,95
        87,  // light cyan 95,255,255
        203, // light red 255,95,95
        207, // light magenta 255,95,255
        227, // yellow 255,255,95
        231, // white 255,255,255
    };
    return colours == TextColours::Exact ? kCube[static_cast<std::size_t>(pc & 15)] : Ansi(pc);
}

} // namespace hosts
