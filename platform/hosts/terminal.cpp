#include "platform/hosts/terminal.h"

#include "platform/machine/cp437.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <cerrno>
#include <chafa.h>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace hosts {
using namespace pc; // the code page table
namespace {

// How long an Esc waits for the rest of a key's sequence; a lone Esc is the Esc key.
constexpr int kEscapeWaitMs = 25;

// Signals reach the host through a pipe that wakes its wait, so that the handlers do
// nothing but write one byte (async-signal-safe) and the terminal is restored, and the
// program ended, on the ordinary path: from the wait, as a pc::ProgramEnd.
int g_signalPipe[2] = {-1, -1};
bool g_hostActive = false;
constexpr std::array<int, 4> kSignals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, kSignals.size()> g_oldActions{};

extern "C" void OnSignal(int sig) {
    int saved = errno;
    auto b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &b, 1);
    errno = saved;
}

void InstallSignals() {
    if (pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("terminal: cannot make a pipe: ") +
                                 std::strerror(errno));
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &sa, &g_oldActions[i]);
}

void RemoveSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &g_oldActions[i], nullptr);
    for (int& fd : g_signalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// PC colour numbers (blue 1, green 2, cyan 3, red 4 ...) as ANSI ones (red 1, green 2 ...).
constexpr std::array<short, 8> kAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
short Ansi(int pc) {
    return static_cast<short>(kAnsi[pc & 7] + (pc & 8 ? 8 : 0));
}

// Images go straight to the terminal, past ncurses (which has flushed by then).
void WriteOut(std::string_view bytes) {
    std::fflush(stdout);
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return; // the terminal is gone; the key wait notices
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

SCREEN* g_screen = nullptr;
std::string g_oldLocale;

} // namespace

TerminalHost::TerminalHost() {
    if (g_hostActive) throw std::runtime_error("terminal: the terminal is already in use");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error("terminal: standard input and output are not a terminal");
    }
    // Before ncurses: the answers come in on standard input.
    const Environment env = CurrentEnvironment();
    answers_ = QueryTerminal(STDIN_FILENO, STDOUT_FILENO, env, kAnswerDeadlineMs, startupKeys_);
    protocol_ = ChooseProtocol(env, answers_);
    if (const char* l = std::setlocale(LC_CTYPE, nullptr)) g_oldLocale = l;
    // ncursesw writes UTF-8 only under a UTF-8 locale; the text is ours to convert.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    // Before newterm, so that ncurses leaves these signals to us.
    InstallSignals();
    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        RemoveSignals();
        std::setlocale(LC_CTYPE, g_oldLocale.c_str());
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("terminal: cannot use terminal type \"") +
                                 (term ? term : "") + "\"");
    }
    g_hostActive = true;
    active_ = true;
    raw();
    noecho();
    nonl();
    typeahead(-1); // we read the keys ourselves: never cut a refresh short for them
    // Keys come as raw bytes: no signals from ^C ^Z ^\, no flow control, CR as typed.
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    def_prog_mode();
    if (has_colors() && start_color() == OK) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        colours16_ = COLORS >= 16 && COLOR_PAIRS >= 256;
        colours8_ = !colours16_ && COLORS >= 8 && COLOR_PAIRS >= 64;
    }
}

TerminalHost::~TerminalHost() {
    if (active_) Restore();
}

void TerminalHost::Restore() {
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    imageShown_ = false;
    endwin();
    delscreen(g_screen);
    g_screen = nullptr;
    std::fflush(stdout);
    RemoveSignals();
    std::setlocale(LC_CTYPE, g_oldLocale.c_str());
    g_hostActive = false;
    active_ = false;
}

short TerminalHost::Pair(int fg, int bg) {
    // Pair 0 is light grey on black (assume_default_colors), the PC's own default.
    int colours = colours16_ ? 16 : 8;
    int index = (fg ^ 7) * colours + bg;
    if (index != 0 && !pairReady_[static_cast<std::size_t>(index)]) {
        init_pair(static_cast<short>(index), Ansi(fg), Ansi(bg));
        pairReady_[static_cast<std::size_t>(index)] = true;
    }
    return static_cast<short>(index);
}

void TerminalHost::DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s) {
    char32_t glyph = Cp437ToUnicode(cell.ch);
    wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? U' ' : glyph), 0};
    const bool blinkAttribute = s.blinkAttribute;
    attr_t attrs = A_NORMAL;
    if (s.monitor == pc::Monitor::Monochrome) { // its looks, in the colours that show them
        const pc::MonochromeLook look = pc::ShownOnMonochrome(cell.attr);
        cell.attr = look.attr;
        if (look.underline) attrs |= A_UNDERLINE;
    }
    int fg = cell.attr & 0x0F;
    int bg = (cell.attr >> 4) & (blinkAttribute ? 0x07 : 0x0F);
    if (blinkAttribute && (cell.attr & 0x80)) attrs |= A_BLINK;
    short pair = 0;
    if (colours16_) {
        pair = Pair(fg, bg);
    } else if (colours8_) {
        pair = Pair(fg & 7, bg & 7);
        if (fg & 8) attrs |= A_BOLD;
    } else {
        if ((bg & 7) != 0) attrs |= A_REVERSE; // a highlight on a terminal without colours
        if (fg & 8) attrs |= A_BOLD;
    }
    cchar_t cc{};
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);
}

void TerminalHost::DrawText(const pc::Screen& s) {
    bool all = shown_ != Shown::Text || shadowBlink_ != s.blinkAttribute;
    if (shown_ != Shown::Text) erase();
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

void TerminalHost::CellSize(int& width, int& height) const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
        ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
        width = ws.ws_xpixel / ws.ws_col;
        height = ws.ws_ypixel / ws.ws_row;
    } else if (answers_.cellWidth > 0 && answers_.cellHeight > 0) {
        width = answers_.cellWidth;
        height = answers_.cellHeight;
    } else {
        width = 8;
        height = 16;
    }
}

short TerminalHost::SymbolPair(int fg, int bg) {
    const int key = fg * 256 + bg;
    if (auto it = symbolPairs_.find(key); it != symbolPairs_.end()) return it->second;
    // Above the text screen's 256 pairs; when they run out, start over (a picture with
    // that many colour pairs loses a few cells' colours, nothing else).
    const int limit = std::min(COLOR_PAIRS, 32767);
    if (nextSymbolPair_ < 256 || nextSymbolPair_ >= limit) {
        nextSymbolPair_ = 256;
        symbolPairs_.clear();
    }
    const auto pair = static_cast<short>(nextSymbolPair_++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    symbolPairs_[key] = pair;
    return pair;
}

bool TerminalHost::DrawSymbols(const pc::Screen& s, const Placement& where) {
    if (where.cols <= 0 || where.rows <= 0) return false;
    // Chafa works on 8 x 8 pixels a cell. Left to shrink the 640-pixel screen itself it
    // averages a one-pixel curve with the black around it, and the curve comes out in
    // a dark shade of its colour; shrunk here, every curve pixel keeps its palette colour.
    const IndexedPicture small = ScaleScreen(s, where.cols * 8, where.rows * 8);
    std::vector<std::uint8_t> rgba(small.indices.size() * 4);
    for (std::size_t i = 0; i < small.indices.size(); ++i) {
        const pc::Rgb& c = small.palette[small.indices[i] & 15];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        rgba[4 * i + 3] = 0xFF;
    }
    const bool colours256 = COLORS >= 256 && COLOR_PAIRS >= 256 + 64;
    ChafaCanvasMode mode = colours256   ? CHAFA_CANVAS_MODE_INDEXED_240
                           : colours16_ ? CHAFA_CANVAS_MODE_INDEXED_16
                           : colours8_  ? CHAFA_CANVAS_MODE_INDEXED_8
                                        : CHAFA_CANVAS_MODE_FGBG;
    ChafaSymbolMap* map = chafa_symbol_map_new();
    // One cell per symbol: wide ones would break the cell-by-cell drawing.
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                   CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_SPACE));
    chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, where.cols, where.rows);
    chafa_canvas_config_set_canvas_mode(config, mode);
    chafa_canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
    if (canvas == nullptr) return false;
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), small.width,
                                 small.height, small.width * 4);
    for (int y = 0; y < where.rows; ++y) {
        for (int x = 0; x < where.cols; ++x) {
            const gunichar c = chafa_canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
            fg = std::max(fg, 0);
            bg = std::max(bg, 0);
            short pair = 0;
            attr_t attrs = A_NORMAL;
            if (mode == CHAFA_CANVAS_MODE_INDEXED_240) {
                pair = SymbolPair(fg, bg);
            } else if (mode == CHAFA_CANVAS_MODE_INDEXED_16) {
                // ANSI numbers to the PC's (the mapping is its own inverse).
                pair = Pair(Ansi(fg & 7) | (fg & 8), Ansi(bg & 7) | (bg & 8));
            } else if (mode == CHAFA_CANVAS_MODE_INDEXED_8) {
                pair = Pair(Ansi(fg & 7), Ansi(bg & 7));
            }
            wchar_t text[2] = {static_cast<wchar_t>(c == 0 ? U' ' : c), 0};
            cchar_t cc{};
            setcchar(&cc, text, attrs, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
    chafa_canvas_unref(canvas);
    return true;
}

void TerminalHost::DrawGraphics(const pc::Screen& s) {
    int cellWidth = 8, cellHeight = 16;
    CellSize(cellWidth, cellHeight);
    Placement where = FitPicture(protocol_, COLS, LINES, cellWidth, cellHeight);
    if (protocol_ == ImageProtocol::Sixel) {
        const bool told = answers_.sixelMaxWidth > 0 && answers_.sixelMaxHeight > 0;
        where = LimitPicture(where, told ? answers_.sixelMaxWidth : kSixelLimitUnanswered,
                             told ? answers_.sixelMaxHeight : kSixelLimitUnanswered, cellWidth,
                             cellHeight);
    }
    erase();
    if (protocol_ == ImageProtocol::Symbols) {
        if (!DrawSymbols(s, where)) mvaddstr(0, 0, kGraphicsNotice);
        return;
    }
    // The same place and size each time, and opaque: a new picture covers the old one.
    std::string out;
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) out += DeleteKitty(kKittyImageId);
    out += EncodeImage(protocol_, ScaleScreen(s, where.width, where.height), kKittyImageId);
    pendingImage_ = std::move(out);
}

void TerminalHost::LeaveImage() {
    if (!imageShown_) return;
    if (protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    clear(); // a full clear takes sixels and iTerm2 pictures away
    imageShown_ = false;
}

void TerminalHost::Present(const pc::Screen& s) {
    bool cursor = false;
    if (LINES < pc::Screen::kTextRows || COLS < pc::Screen::kTextCols) {
        LeaveImage();
        if (shown_ != Shown::TooSmall) {
            erase();
            mvaddstr(0, 0, kTooSmallNotice);
        }
        shown_ = Shown::TooSmall;
    } else if (s.graphics) {
        if (shown_ != Shown::Graphics || s.version != shownVersion_) DrawGraphics(s);
        shown_ = Shown::Graphics;
    } else {
        LeaveImage();
        DrawText(s);
        shown_ = Shown::Text;
        cursor = s.CursorVisible();
    }
    if (cursor) {
        leaveok(stdscr, FALSE);
        move(std::clamp(s.cursorRow, 0, pc::Screen::kTextRows - 1),
             std::clamp(s.cursorCol, 0, pc::Screen::kTextCols - 1));
        curs_set(1);
    } else {
        leaveok(stdscr, TRUE);
        curs_set(0);
    }
    refresh();
    if (!pendingImage_.empty()) {
        // Saved and restored cursor: the picture never moves ncurses' idea of it.
        WriteOut("\x1b"
                 "7\x1b[1;1H" +
                 pendingImage_ +
                 "\x1b"
                 "8");
        pendingImage_.clear();
        imageShown_ = true;
    }
    shownVersion_ = s.version;
    dirty_ = false;
}

void TerminalHost::Resize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
    }
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    imageShown_ = false;
    clear(); // the terminal may have moved things about: repaint it all
    shown_ = Shown::Nothing;
    dirty_ = true;
}

void TerminalHost::HandleSignals(pc::Machine& m) {
    unsigned char sigs[64];
    ssize_t n;
    while ((n = read(g_signalPipe[0], sigs, sizeof sigs)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            int sig = sigs[i];
            if (sig == SIGWINCH) {
                Resize();
            } else if (sig == SIGINT) {
                m.keyboard.ctrlBreak = true;
            } else if (endCode_ == 0) {
                endCode_ = 128 + sig;
            }
        }
    }
}

void TerminalHost::ReadKeys(pc::Machine& m) {
    // Everything typed so far, so that fast typing loses nothing.
    std::array<std::uint8_t, 4096> buf;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n > 0) {
            decoder_.Feed(std::span(buf.data(), static_cast<std::size_t>(n)), m.keyboard);
            pollfd more{STDIN_FILENO, POLLIN, 0};
            if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            endCode_ = 128 + SIGHUP; // end of input or an I/O error: the terminal is gone
            return;
        }
    }
}

void TerminalHost::WaitForKey(pc::Machine& m) {
    if (!active_) throw std::logic_error("terminal: key wait after the program's end");
    if (!startupKeys_.empty()) {
        decoder_.Feed(std::span(reinterpret_cast<const std::uint8_t*>(startupKeys_.data()),
                                startupKeys_.size()),
                      m.keyboard);
        startupKeys_.clear();
    }
    for (;;) {
        HandleSignals(m);
        if (endCode_ != 0) throw pc::ProgramEnd{endCode_, ""};
        if (dirty_ || m.screen.version != shownVersion_ || shown_ == Shown::Nothing) {
            Present(m.screen);
        }
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) return;
        std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}}};
        int rc = poll(fds.data(), fds.size(), decoder_.Pending() ? kEscapeWaitMs : -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("terminal: waiting for keys failed: ") +
                                     std::strerror(errno));
        }
        if (rc == 0) {
            decoder_.Flush(m.keyboard);
        } else if (fds[0].revents & POLLIN) {
            ReadKeys(m);
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            endCode_ = 128 + SIGHUP;
        }
    }
}

void TerminalHost::Finish(pc::Machine& m, int, const char*) {
    if (!active_) return;
    Restore();
    // The last text screen (the report line is on it) on the terminal's normal screen,
    // without the blank rows below it, so the shell's prompt follows.
    std::vector<std::string> rows;
    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        auto bytes = pc::RowBytes(m.screen, row);
        std::string line = Cp437ToUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(std::move(line));
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

} // namespace hosts
