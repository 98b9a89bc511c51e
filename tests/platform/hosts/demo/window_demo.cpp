// A tiny program on the chosen host, for the window's end-to-end test: a framed menu
// of six items moved with Up/Down, the key bytes last received (also written to
// standard output, one line per wait), 'g' a 640 x 350 graphics screen (any key goes
// back), 'c' shows or hides the cursor, Esc ends with 0, Ctrl-Break with 255 and "^C".
#include "platform/hosts/choose/choose.h"
#include "platform/machine/machine.h"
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
        Put(s, 31, 2 + i, item, i == selected ? 0x70 : 0x0F);
    }
}

void DrawAll(pc::Screen& s, int selected) {
    pc::EnterText(s);
    pc::ClearText(s, 0x0F);
    s.cursorShape = 0x2000;
    Put(s, 0, 0, "Prova della finestra: \xC9\xCD\xBB \x8A \x1A", 0x0F);
    Put(s, 30, 1, "\xC9" + std::string(18, '\xCD') + "\xBB", 0x0F);
    for (int row = 2; row < 8; ++row) {
        Put(s, 30, row, "\xBA", 0x0F);
        Put(s, 49, row, "\xBA", 0x0F);
    }
    Put(s, 30, 8, "\xC8" + std::string(18, '\xCD') + "\xBC", 0x0F);
    DrawMenu(s, selected);
}

// Eight colour bars and a circle that must come out round on a 4:3 monitor.
void DrawGraphics(pc::Screen& s) {
    pc::EnterGraphics(s, 640, 350, pc::TubePixelAspect(640, 350));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x)
            s.Pixel(x, y) = static_cast<std::uint8_t>(1 + x / 80);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 4000; ++i) {
        const double t = 2 * pi * i / 4000;
        // Radius 150 across; 150 * 350 / 480 down, since an EGA pixel is taller than wide.
        const int x = static_cast<int>(std::lround(320 + 150 * std::cos(t)));
        const int y = static_cast<int>(std::lround(195 + 150 * 350.0 / 480.0 * std::sin(t)));
        s.Pixel(x, y) = 15;
    }
    s.Touch();
}

int Run(pc::Host& host, pc::Machine& m) {
    int selected = 0;
    bool graphics = false;
    DrawAll(m.screen, selected);
    for (;;) {
        host.WaitForKey(m);
        if (m.keyboard.ctrlBreak) {
            std::printf("break\n");
            std::fflush(stdout);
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
                DrawGraphics(m.screen);
            } else if (b == 'c') {
                m.screen.cursorShape = m.screen.CursorVisible() ? 0x2000 : 0x0607;
                m.screen.cursorCol = 6;
                m.screen.cursorRow = 10;
                m.screen.Touch();
            }
        }
        std::printf("%s\n", shown.c_str());
        std::fflush(stdout);
        if (!graphics) {
            DrawMenu(m.screen, selected);
            shown.resize(80, ' ');
            Put(m.screen, 0, 10, shown, 0x0F);
        }
        if (esc) return 0;
    }
}

} // namespace

int main() {
    pc::Machine m;
    try {
        std::string why;
        hosts::ChosenHost chosen = hosts::ChooseHost(hosts::HostWanted::Any, "/demo", why);
        if (!chosen.host) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
        std::unique_ptr<pc::Host> host = std::move(chosen.host);
        std::printf("host: %s\n", chosen.name);
        std::fflush(stdout);
        try {
            int code = Run(*host, m);
            host->Finish(m, code, "");
            return code;
        } catch (const pc::ProgramEnd& end) {
            host->Finish(m, end.exitCode, end.report.c_str());
            return end.exitCode;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_demo: %s\n", e.what());
        return 2;
    }
}
