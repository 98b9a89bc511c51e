// A tiny program on the terminal host, for the end-to-end tests: a menu of six
// 16-character items moved with Up/Down, the key bytes last received, Esc to end.
// 'g' shows a blank graphics screen, 'G' a 640 x 480 and 'E' a 640 x 350 one with
// coloured lines (any key goes back), 'c' shows or hides the cursor, 'p' shows the
// picture protocol the host chose.
#include "platform/hosts/terminal/terminal.h"
#include "platform/machine/program_end.h"

#include <cmath>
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

// A frame, one horizontal line in each colour 1-15 but 12, a diagonal and a circle in 12.
void DrawLines(pc::Screen& s, int w, int h) {
    pc::EnterGraphics(s, w, h, pc::TubePixelAspect(w, h));
    for (int x = 0; x < w; ++x)
        s.Pixel(x, 0) = s.Pixel(x, h - 1) = 15;
    for (int y = 0; y < h; ++y)
        s.Pixel(0, y) = s.Pixel(w - 1, y) = 15;
    for (int c = 1; c < 16; ++c) {
        if (c == 12) continue; // the circle's own colour, so that it can be found alone
        int y = c * (h - 20) / 16;
        for (int x = 20; x < w / 2; ++x)
            s.Pixel(x, y) = static_cast<std::uint8_t>(c);
    }
    for (int x = 0; x < w; ++x)
        s.Pixel(x, x * (h - 1) / (w - 1)) = 14;
    // Round on the PC's screen: the radius across is the radius down times the aspect.
    const double aspect = (w * 3.0 / 4.0) / h;
    for (int a = 0; a < 3600; ++a) {
        double t = a * 3.14159265358979 / 1800.0;
        int x = static_cast<int>(std::lround(w * 0.72 + h * 0.3 * aspect * std::cos(t)));
        int y = static_cast<int>(std::lround(h * 0.5 + h * 0.3 * std::sin(t)));
        s.Pixel(x, y) = 12;
    }
    s.Touch();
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
    std::string images; // asked for: the host decides it only when it must
    DrawAll(m.screen, selected);
    for (;;) {
        host.WaitForKey(m);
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
                Put(m.screen, 0, 11, images, 0x0F);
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
                pc::EnterGraphics(m.screen, 320, 200, pc::TubePixelAspect(320, 200));
            } else if (b == 'G' || b == 'E') {
                graphics = true;
                DrawLines(m.screen, 640, b == 'G' ? 480 : 350);
            } else if (b == 'p') {
                images = std::string("immagini: ") + hosts::ProtocolName(host.Protocol(m));
                Put(m.screen, 0, 11, images, 0x0F);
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
