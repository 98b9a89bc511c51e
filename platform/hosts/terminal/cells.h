#pragma once
// A text cell's attribute as the terminal shows it: the one place that maps the PC's
// attributes to the terminal's, for the live screen and for the screen left at the end.
#include "platform/machine/screen.h"

#include <cstdint>

namespace hosts {

// The colours the terminal has for the text screen.
enum class TextColours { None, Eight, Sixteen };

struct CellLook {
    // PC colour numbers (blue 1, green 2, ...). Light grey on black (7 on 0) is drawn
    // in the terminal's own default colours.
    int fg = 7;
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;

    bool DefaultColours() const { return fg == 7 && bg == 0; }
    bool operator==(const CellLook&) const = default;
};

// `blinkAttribute`: bit 7 blinks (else it gives the bright backgrounds 8-15).
// On a monochrome display the attribute first takes the look that display gave it
// (lit, intense, underlined, reverse) in the colours that show it.
// With 8 colours, bright text is bold; without colours, a coloured background (the
// menu's highlight) is reverse video and bright text bold.
CellLook LookOf(std::uint8_t attr, bool blinkAttribute, pc::Monitor monitor, TextColours colours);

// A PC colour number (blue 1, green 2, cyan 3, red 4 ...) as the ANSI one (red 1,
// green 2 ...); the mapping is its own inverse.
short Ansi(int pc);

} // namespace hosts
