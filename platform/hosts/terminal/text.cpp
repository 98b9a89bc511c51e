#include "platform/hosts/terminal/text.h"

#include "platform/machine/cp437.h"

#include <curses.h>

namespace hosts {

short TextScreen::Pair(int fg, int bg) {
    // Pair 0 is light grey on black (assume_default_colors), the PC's own default.
    int colours = colours_ == TextColours::Sixteen ? 16 : 8;
    int index = (fg ^ 7) * colours + bg;
    if (index != 0 && !pairReady_[static_cast<std::size_t>(index)]) {
        init_pair(static_cast<short>(index), Ansi(fg), Ansi(bg));
        pairReady_[static_cast<std::size_t>(index)] = true;
    }
    return static_cast<short>(index);
}

void TextScreen::DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s) {
    char32_t glyph = pc::Cp437ToUnicode(cell.ch);
    wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? U' ' : glyph), 0};
    const CellLook look = LookOf(cell.attr, s.blinkAttribute, s.monitor, colours_);
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.blink) attrs |= A_BLINK;
    if (look.reverse) attrs |= A_REVERSE;
    if (look.underline) attrs |= A_UNDERLINE;
    const short pair = colours_ == TextColours::None ? 0 : Pair(look.fg, look.bg);
    cchar_t cc{};
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);
}

void TextScreen::Draw(const pc::Screen& s, bool fresh) {
    const bool all = fresh || shadowBlink_ != s.blinkAttribute;
    if (fresh) erase();
    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            std::size_t i = static_cast<std::size_t>(row * pc::Screen::kTextCols + col);
            const pc::TextCell& cell = s.cells[i];
            if (!all && shadow_[i] == cell) continue;
            DrawCell(col, row, cell, s);
            shadow_[i] = cell;
        }
    }
    shadowBlink_ = s.blinkAttribute;
}

} // namespace hosts
