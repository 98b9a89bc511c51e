#include "platform/hosts/terminal/end_screen.h"

#include "platform/base/escaped.h"
#include "platform/hosts/terminal/output.h"
#include "platform/machine/cp437.h"

#include <curses.h>
#include <optional>
#include <term.h>

namespace hosts {

std::string LeftScreen(const pc::Screen& s, TextColours colours) {
    const std::string sgr0 = Cap("sgr0"), setaf = Cap("setaf"), setab = Cap("setab");
    const std::string bold = Cap("bold"), blink = Cap("blink"), rev = Cap("rev"),
                      smul = Cap("smul");
    auto cell = [&](int col, int row) -> const pc::TextCell& {
        return s.cells[static_cast<std::size_t>(row * pc::Screen::kTextCols + col)];
    };
    auto shows = [&](const pc::TextCell& c) {
        const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours);
        const bool blank = c.ch == 0x00 || c.ch == 0x20 || c.ch == 0xFF;
        return !blank || look.bg != 0 || look.reverse || look.underline;
    };
    auto blankRow = [&](int row) {
        for (int col = 0; col < pc::Screen::kTextCols; ++col)
            if (shows(cell(col, row))) return false;
        return true;
    };
    int rows = pc::Screen::kTextRows;
    while (rows > 0 && blankRow(rows - 1))
        --rows;
    std::string out;
    for (int row = 0; row < rows; ++row) {
        std::optional<CellLook> current;
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            const pc::TextCell& c = cell(col, row);
            const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours);
            if (!current || !(look == *current)) {
                out += sgr0;
                if (colours != TextColours::None) {
                    if (!setaf.empty()) out += tiparm(setaf.c_str(), TermColour(look.fg, colours));
                    if (!setab.empty()) out += tiparm(setab.c_str(), TermColour(look.bg, colours));
                }
                if (look.bold) out += bold;
                if (look.blink) out += blink;
                if (look.reverse) out += rev;
                if (look.underline) out += smul;
                current = look;
            }
            const char32_t glyph = pc::Cp437ToUnicode(c.ch);
            const std::uint8_t cp = glyph == 0 ? 0x20 : c.ch;
            out += pc::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cp), 1));
        }
        out += sgr0 + "\n";
    }
    return out + sgr0;
}

std::string UnknownTypeNote(std::string_view program, std::string_view term,
                            std::string_view used) {
    return std::string(program) + ": the terminal type \"" + pc::Escaped(term) +
           "\" is not known here; it was taken for \"" + std::string(used) + "\"\n";
}

} // namespace hosts
