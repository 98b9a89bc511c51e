#include "platform/hosts/terminal/cells.h"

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

} // namespace hosts
