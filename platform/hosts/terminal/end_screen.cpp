#include "platform/hosts/terminal/end_screen.h"

#include "platform/hosts/terminal/output.h"
#include "platform/machine/cp437.h"

#include <curses.h>
#include <term.h>
#include <vector>

namespace hosts {

std::string LeftScreen(const pc::Screen& s, TextColours colours) {
    const std::string sgr0 = Cap("sgr0"), setaf = Cap("setaf"), setab = Cap("setab");
    const std::string bold = Cap("bold"), blink = Cap("blink"), rev = Cap("rev"),
                      smul = Cap("smul");
    auto shows = [&](const pc::TextCell& c) {
        const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours);
        const bool blank = c.ch == 0x00 || c.ch == 0x20 || c.ch == 0xFF;
        return !blank || look.bg != 0 || look.reverse || look.underline;
    };
    std::vector<std::string> rows;
    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        int end = pc::Screen::kTextCols;
        while (end > 0 && !shows(s.cells[static_cast<std::size_t>(row * pc::Screen::kTextCols +
                                                                  end - 1)]))
            --end;
        std::string line;
        CellLook current; // the terminal's own attributes
        for (int col = 0; col < end; ++col) {
            const pc::TextCell& c = s.cells[static_cast<std::size_t>(row * pc::Screen::kTextCols + col)];
            const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours);
            if (!(look == current)) {
                line += sgr0;
                if (colours != TextColours::None && !look.DefaultColours()) {
                    if (!setaf.empty()) line += tiparm(setaf.c_str(), Ansi(look.fg));
                    if (!setab.empty()) line += tiparm(setab.c_str(), Ansi(look.bg));
                }
                if (look.bold) line += bold;
                if (look.blink) line += blink;
                if (look.reverse) line += rev;
                if (look.underline) line += smul;
                current = look;
            }
            const char32_t glyph = pc::Cp437ToUnicode(c.ch);
            const std::uint8_t cp = glyph == 0 ? 0x20 : c.ch;
            line += pc::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cp), 1));
        }
        if (!(current == CellLook{})) line += sgr0;
        rows.push_back(std::move(line));
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    return out + sgr0;
}

} // namespace hosts
