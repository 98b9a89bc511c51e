// A tiny program on a host, for the hosts' end-to-end tests: a framed menu of six
// items moved with Up/Down, the key bytes last received, Esc to end with 0, Ctrl-Break
// with 255 and "^C". 'g' shows a 640 x 350 graphics screen with colour bars and a
// circle, 'v' a blank 320 x 200 one, 'G' a 640 x 480 and 'E' a 640 x 350 one with
// coloured lines (any key goes back); 'c' shows or hides the cursor; in the terminal
// 'p' shows the picture protocol the host chose.
//   host_demo             the host the viewer would choose (the window on a display)
//   host_demo --terminal  the terminal
// Outside the terminal, the host's name and each wait's key bytes are written to
// standard output as well, one line each.
#include "platform/hosts/choose/choose.h"
#include "platform/hosts/terminal/terminal.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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
    Put(s, 0, 12, "selezione: " + std::to_string(selected + 1), 0x0F);
}

void DrawAll(pc::Screen& s, int selected, const std::string& title) {
    pc::EnterText(s);
    pc::ClearText(s, 0x0F);
    s.cursorShape = 0x2000;
    Put(s, 0, 0, title + ": \xC9\xCD\xBB \x8A \x1A", 0x0F);
    Put(s, 30, 1, "\xC9" + std::string(18, '\xCD') + "\xBB", 0x0F);
    for (int row = 2; row < 8; ++row) {
        Put(s, 30, row, "\xBA", 0x0F);
        Put(s, 49, row, "\xBA", 0x0F);
    }
    Put(s, 30, 8, "\xC8" + std::string(18, '\xCD') + "\xBC", 0x0F);
    DrawMenu(s, selected);
}

// Eight colour bars and a circle that must come out round on a 4:3 monitor.
void DrawBars(pc::Screen& s) {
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

int Run(pc::Host& host, pc::Machine& m, bool inTerminal) {
    const std::string title = inTerminal ? "Prova del terminale" : "Prova della finestra";
    auto* terminal = dynamic_cast<hosts::TerminalHost*>(&host);
    int selected = 0;
    bool graphics = false;
    std::string images; // asked for: the host decides it only when it must
    DrawAll(m.screen, selected, title);
    for (;;) {
        host.WaitForKey(m);
        if (m.keyboard.ctrlBreak) {
            Put(m.screen, 0, 14, "^C", 0x0F);
            if (!inTerminal) std::printf("break\n");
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
                DrawAll(m.screen, selected, title);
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
                DrawBars(m.screen);
            } else if (b == 'v') {
                graphics = true;
                pc::EnterGraphics(m.screen, 320, 200, pc::TubePixelAspect(320, 200));
            } else if (b == 'G' || b == 'E') {
                graphics = true;
                DrawLines(m.screen, 640, b == 'G' ? 480 : 350);
            } else if (b == 'p' && terminal) {
                images = std::string("immagini: ") + hosts::ProtocolName(terminal->Protocol(m));
                Put(m.screen, 0, 11, images, 0x0F);
            } else if (b == 'c') {
                m.screen.cursorShape = m.screen.CursorVisible() ? 0x2000 : 0x0607;
                m.screen.cursorCol = 6;
                m.screen.cursorRow = 10;
                m.screen.Touch();
            }
        }
        if (!inTerminal) {
            std::printf("%s\n", shown.c_str());
            std::fflush(stdout);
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

int main(int argc, char** argv) {
    const bool terminalOnly = argc > 1 && std::strcmp(argv[1], "--terminal") == 0;
    pc::Machine m;
    try {
        std::string why;
        hosts::ChosenHost chosen = hosts::ChooseHost(
            terminalOnly ? hosts::HostWanted::Terminal : hosts::HostWanted::Any, "/demo", why);
        if (!chosen.host) {
            std::fprintf(stderr, "host_demo: %s\n", why.c_str());
            return 2;
        }
        std::unique_ptr<pc::Host> host = std::move(chosen.host);
        const bool inTerminal = std::strcmp(chosen.name, "terminal") == 0;
        if (!inTerminal) {
            std::printf("host: %s\n", chosen.name);
            std::fflush(stdout);
        }
        try {
            int code = Run(*host, m, inTerminal);
            host->Finish(m, code, "");
            return code;
        } catch (const pc::ProgramEnd& end) {
            host->Finish(m, end.exitCode, end.report.c_str());
            return end.exitCode;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "host_demo: %s\n", e.what());
        return 2;
    }
}
