#include "platform/hosts/shared/screen_text.h"

#include "platform/machine/cp437.h"

namespace hosts {

std::string ScreenText(const pc::Screen& s) {
    std::string out;
    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        std::string line;
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            const std::uint8_t ch = s.Cell(col, row).ch;
            pc::AppendUtf8(line, ch == 0 ? U' ' : pc::Cp437ToUnicode(ch));
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace hosts
