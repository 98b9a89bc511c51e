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

} // namespace hosts
