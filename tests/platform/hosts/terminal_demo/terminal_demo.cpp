// A tiny program on the terminal host, for the end-to-end tests: a menu of six
// 16-character items moved with Up/Down, the key bytes last received, Esc to end.
// 'g' shows a graphics screen (any key goes back), 'c' shows or hides the cursor.
#include "platform/hosts/terminal.h"
#include "platform/machine/program_end.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

void Put(pc::Screen& s, int col, int row, std::string_view cp437, std::uint8_t attr) {
    for (char ch : cp437) {
        if (col >= pc::Screen::kTextCols) break;
        s.Cell(col++, row) = pc::TextCell{static_cast<std::uint8_t>(ch), attr};
    }
    s.Touch();
}

void DrawMenu(pc::Screen& s, int selected) {
    for (int i = 0; i < 6; ++i) {
        std::string item = " VOCE NUMERO " + std::to_string(i + 1) + "  "; // 16 characters
        Put(s, 30, 2 + i, item, i == selected ? 0x70 : 0x0F);
    }
    Put(s, 0, 12, "selezione: " + std::to_string(selected + 1), 0x0F);
}

void DrawAll(pc::Screen& s, int selected) {
    pc::EnterText(s);
    pc::ClearText(s, 0x0F);
    s.cursorShape = 0x2000;
    Put(s, 0, 0, "Prova del terminale: \xC9\xCD\xBB \x8A \x1A", 0x0F);
    DrawMenu(s, selected);
}

int Run(hosts::TerminalHost& host, pc::Machine& m) {
    int selected = 0;
    bool graphics = false;
    DrawAll(m.screen, selected);
    for (;;) {
        host.WaitForKey(m, std::source_location::current());
        if (m.keyboard.ctrlBreak) {
            Put(m.screen, 0, 14, "^C", 0x0F);
            throw pc::ProgramEnd{255, "^C"};
        }
        std::string shown = "tasti:";
        bool esc = false;
        while (!m.keyboard.Empty()) {
            std::uint8_t b = m.keyboard.Pop();
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            shown += hex;
            if (graphics) {
                graphics = false;
                DrawAll(m.screen, selected);
                if (b == 0 && !m.keyboard.Empty()) m.keyboard.Pop();
                continue;
            }
            if (b == 0 && !m.keyboard.Empty()) {
                std::uint8_t scan = m.keyboard.Pop();
                std::snprintf(hex, sizeof hex, " %02X", scan);
                shown += hex;
                if (scan == 0x48 && selected > 0) --selected;
                if (scan == 0x50 && selected < 5) ++selected;
            } else if (b == 0x1B) {
                esc = true;
            } else if (b == 'g') {
                graphics = true;
                pc::EnterGraphics(m.screen, 320, 200, 1, 0);
            } else if (b == 'c') {
                m.screen.cursorShape = m.screen.CursorVisible() ? 0x2000 : 0x0607;
                m.screen.cursorCol = 11;
                m.screen.cursorRow = 12;
                m.screen.Touch();
            }
        }
        if (!graphics) {
            DrawMenu(m.screen, selected);
            shown.resize(80, ' ');
            Put(m.screen, 0, 10, shown, 0x0F);
        }
        if (esc) {
            Put(m.screen, 0, 14, "fine", 0x0F);
            return 0;
        }
    }
}

} // namespace

int main() {
    pc::Machine m;
    try {
        hosts::TerminalHost host;
        try {
            int code = Run(host, m);
            host.Finish(m, code, "");
            return code;
        } catch (const pc::ProgramEnd& end) {
            host.Finish(m, end.exitCode, end.report.c_str());
            return end.exitCode;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "terminal_demo: %s\n", e.what());
        return 2;
    }
}
