#include "platform/hosts/terminal/terminal.h"

#include "platform/hosts/terminal/chafa.h"
#include "platform/machine/cp437.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <cerrno>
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
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace hosts {
using namespace pc; // the code page table
namespace {

// Signals reach the host through a pipe that wakes its wait, so that the handlers do
// nothing but write one byte (async-signal-safe) and the terminal is restored, and the
// program ended, on the ordinary path: from the wait, as a pc::ProgramEnd.
int g_signalPipe[2] = {-1, -1};
bool g_hostActive = false;

// Every signal whose default ends the process: the program ends with 128 + it.
// SIGINT is Ctrl-Break; the real-time signals are added at run time.
constexpr int kEndSignals[] = {SIGHUP,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Those whose default stops it: the terminal is given back first.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Faults: nothing can go on, but the terminal is given back before the old action.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

std::array<struct sigaction, NSIG> g_oldActions{};
std::array<bool, NSIG> g_installed{};

// What gives the terminal back from a fault's handler: bytes made in advance, and the
// modes the terminal had before us.
std::array<char, 512> g_endBytes{};
volatile sig_atomic_t g_endLength = 0;
termios g_shellModes{};
volatile sig_atomic_t g_shellModesSaved = 0;

bool IsStopSignal(int sig) {
    return std::find(std::begin(kStopSignals), std::end(kStopSignals), sig) !=
           std::end(kStopSignals);
}

extern "C" void OnSignal(int sig) {
    int saved = errno;
    auto b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &b, 1);
    errno = saved;
}

extern "C" void OnFault(int sig, siginfo_t* info, void*) {
    if (g_endLength > 0) {
        [[maybe_unused]] ssize_t n =
            write(STDOUT_FILENO, g_endBytes.data(), static_cast<std::size_t>(g_endLength));
    }
    if (g_shellModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
    sigaction(sig, &g_oldActions[static_cast<std::size_t>(sig)], nullptr);
    // A real fault comes again on return, to the old action; a sent one is sent again.
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

void Install(int sig, bool fault) {
    const auto i = static_cast<std::size_t>(sig);
    // A signal ignored by whoever started us (nohup, a shell without job control)
    // stays ignored.
    if (sigaction(sig, nullptr, &g_oldActions[i]) != 0) return;
    if (!(g_oldActions[i].sa_flags & SA_SIGINFO) && g_oldActions[i].sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (fault) {
        sa.sa_sigaction = OnFault;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = OnSignal;
    }
    if (sigaction(sig, &sa, nullptr) == 0) g_installed[i] = true;
}

void RemoveSignals() {
    for (std::size_t i = 0; i < g_installed.size(); ++i) {
        if (g_installed[i]) sigaction(static_cast<int>(i), &g_oldActions[i], nullptr);
        g_installed[i] = false;
    }
    for (int& fd : g_signalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// Before anything of the terminal is changed: a signal from then on restores it.
void InstallSignals() {
    if (pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("terminal: cannot make a pipe for the signals: ") +
                                 std::strerror(errno));
    }
    for (int sig : kEndSignals)
        Install(sig, false);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        Install(sig, false);
    for (int sig : kStopSignals)
        Install(sig, false);
    for (int sig : {SIGINT, SIGWINCH, SIGCONT})
        Install(sig, false);
    for (int sig : kFaultSignals)
        Install(sig, true);
}

// Why no more files can be opened now (too many open, no memory), or "".
std::string ResourceShortage() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return {};
    }
    return std::strerror(errno);
}

// The terminal's string for a capability, or "".
std::string Cap(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// Refuses, touching nothing, a terminal type the host cannot draw on.
void CheckTerminalType() {
    const char* env = std::getenv("TERM");
    const std::string term = env ? env : "";
    if (term.empty()) throw std::runtime_error("terminal: the terminal type is not set (TERM)");
    int err = 0;
    if (setupterm(term.c_str(), STDOUT_FILENO, &err) != OK) {
        if (const std::string why = ResourceShortage(); !why.empty()) {
            throw std::runtime_error("terminal: cannot read the description of terminal type \"" +
                                     term + "\": " + why);
        }
        if (err == -1) throw std::runtime_error("terminal: no terminal descriptions (terminfo) found");
        throw std::runtime_error("terminal: the terminal type \"" + term + "\" is unknown");
    }
    const bool cup = !Cap("cup").empty(), clear = !Cap("clear").empty();
    del_curterm(cur_term);
    if (!cup || !clear) {
        throw std::runtime_error("terminal: the terminal type \"" + term + "\" cannot " +
                                 (!cup ? "move the cursor" : "") + (!cup && !clear ? " or " : "") +
                                 (!clear ? "clear the screen" : ""));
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

// The signal's default action (a stop: stopped until continued), with our handler
// back afterwards.
void RaiseWithDefaultAction(int sig) {
    struct sigaction dfl {}, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &ours);
    raise(sig);
    sigaction(sig, &ours, nullptr);
}

// Stopped in the background (`bg`), the terminal is not ours: any mode change or
// output would stop us again anyway, so wait stopped until `fg`.
void WaitForForeground() {
    if (!g_installed[SIGTTOU]) return; // ignored: the terminal lets us go on
    const pid_t group = getpgrp();
    for (int i = 0; i < 1000; ++i) {
        const pid_t fg = tcgetpgrp(STDIN_FILENO);
        if (fg < 0 || fg == group) return;
        RaiseWithDefaultAction(SIGTTOU);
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
    CheckTerminalType();
    env_ = CurrentEnvironment();
    // Before ncurses, so that it leaves these signals to us, and before anything of the
    // terminal changes, so that every end restores it.
    InstallSignals();
    if (tcgetattr(STDIN_FILENO, &g_shellModes) == 0) g_shellModesSaved = 1;
    if (const char* l = std::setlocale(LC_CTYPE, nullptr)) g_oldLocale = l;
    // ncursesw writes UTF-8 only under a UTF-8 locale; the text is ours to convert.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    g_screen = newterm(nullptr, stdout, stdin);
    if (g_screen == nullptr) {
        const std::string why = ResourceShortage();
        RemoveSignals();
        g_shellModesSaved = 0;
        std::setlocale(LC_CTYPE, g_oldLocale.c_str());
        throw std::runtime_error(why.empty() ? "terminal: cannot start on this terminal"
                                             : "terminal: cannot start on this terminal: " + why);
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
    ReadTypeahead();
    if (has_colors() && start_color() == OK) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        colours_ = COLORS >= 16 && COLOR_PAIRS >= 256 ? TextColours::Sixteen
                   : COLORS >= 8 && COLOR_PAIRS >= 64 ? TextColours::Eight
                                                      : TextColours::None;
    }
    keypadOn_ = Cap("smkx");
    keypadOff_ = Cap("rmkx");
    const std::string styles = Cap("Ss");
    cursorStyles_ = !styles.empty();
    // The PC's cursor: a blinking underline.
    if (cursorStyles_) underlineCursor_ = tiparm(styles.c_str(), 3);
    SetEndBytes();

    decoder_.OnAnswer([this](std::string_view a) { TakeAnswer(a); });
    // Asked now, answered whenever the terminal answers: nothing waits for it here.
    const std::string queries = query_.Begin(env_, cursorStyles_);
    queriedAt_ = std::chrono::steady_clock::now();
    WriteOut(queries + keypadOn_);
}

TerminalHost::~TerminalHost() {
    if (active_) Restore();
}

void TerminalHost::ReadTypeahead() {
    // Typed before the keys were raw, the terminal turned Enter into a line feed.
    int n = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &n) != 0 || n <= 0) return;
    std::string bytes(static_cast<std::size_t>(std::min(n, 4096)), '\0');
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got <= 0) return;
    bytes.resize(static_cast<std::size_t>(got));
    std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    startupKeys_ = std::move(bytes);
}

void TerminalHost::TakeStartupKeys(pc::Keyboard& keys) {
    if (startupKeys_.empty()) return;
    const std::string bytes = std::move(startupKeys_);
    startupKeys_.clear();
    const std::size_t before = keys.bytes.size();
    decoder_.Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  keys);
    if (TooSmall()) keys.bytes.resize(before);
}

// The bytes that give the terminal back: keypad and cursor as the user had them. Also
// kept where a fault's handler can write them.
void TerminalHost::SetEndBytes() {
    std::string end = keypadOff_;
    if (cursorStyles_) {
        const int style = std::max(Answers().cursorStyle, 0); // 0: the terminal's default
        end += "\x1b[" + std::to_string(style) + " q";
    }
    std::string fault = end + Cap("sgr0") + Cap("cnorm") + Cap("rmcup");
    g_endLength = 0;
    if (fault.size() <= g_endBytes.size()) {
        std::memcpy(g_endBytes.data(), fault.data(), fault.size());
        g_endLength = static_cast<sig_atomic_t>(fault.size());
    }
    endBytes_ = std::move(end);
}

// The picture taken away, ncurses' modes ended, keypad and cursor as the user had them.
void TerminalHost::LeaveScreen() {
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    imageShown_ = false;
    endwin();
    // After endwin, whose cursor string may change the cursor's blinking.
    WriteOut(endBytes_);
}

void TerminalHost::Restore() {
    LeaveScreen();
    delscreen(g_screen);
    g_screen = nullptr;
    std::fflush(stdout);
    g_endLength = 0;
    g_shellModesSaved = 0;
    RemoveSignals();
    std::setlocale(LC_CTYPE, g_oldLocale.c_str());
    g_hostActive = false;
    active_ = false;
}

short TerminalHost::Pair(int fg, int bg) {
    // Pair 0 is light grey on black (assume_default_colors), the PC's own default.
    int colours = colours_ == TextColours::Sixteen ? 16 : 8;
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

// The text screen as it is left on the terminal's normal screen: each row in the
// colours it had, up to its last cell that shows (a blank on black does not), the
// attributes reset at each row's end; blank rows at the bottom left out, so that the
// shell's prompt follows.
std::string TerminalHost::LeftScreen(const pc::Screen& s) const {
    const std::string sgr0 = Cap("sgr0"), setaf = Cap("setaf"), setab = Cap("setab");
    const std::string bold = Cap("bold"), blink = Cap("blink"), rev = Cap("rev"),
                      smul = Cap("smul");
    auto shows = [&](const pc::TextCell& c) {
        const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours_);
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
            const CellLook look = LookOf(c.attr, s.blinkAttribute, s.monitor, colours_);
            if (!(look == current)) {
                line += sgr0;
                if (colours_ != TextColours::None && !look.DefaultColours()) {
                    if (!setaf.empty()) line += tiparm(setaf.c_str(), Ansi(look.fg));
                    if (!setab.empty()) line += tiparm(setab.c_str(), Ansi(look.bg));
                }
                if (look.bold) line += bold;
                if (look.blink) line += blink;
                if (look.reverse) line += rev;
                if (look.underline) line += smul;
                current = look;
            }
            const char32_t glyph = Cp437ToUnicode(c.ch);
            const std::uint8_t cp = glyph == 0 ? 0x20 : c.ch;
            line += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cp), 1));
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

void TerminalHost::CellSize(int& width, int& height) const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
        ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
        width = ws.ws_xpixel / ws.ws_col;
        height = ws.ws_ypixel / ws.ws_row;
    } else if (Answers().cellWidth > 0 && Answers().cellHeight > 0) {
        width = Answers().cellWidth;
        height = Answers().cellHeight;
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
    const Chafa* chafa = LoadChafa();
    if (chafa == nullptr || where.cols <= 0 || where.rows <= 0) return false;
    // Chafa works on 8 x 8 pixels a cell. Left to shrink the 640-pixel screen itself it
    // averages a one-pixel curve with the black around it, and the curve comes out in
    // a dark shade of its colour; shrunk here, every curve pixel keeps its palette colour.
    const render::IndexedPicture small = render::ScaleFrame(s, where.cols * 8, where.rows * 8);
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
                           : colours_ == TextColours::Sixteen ? CHAFA_CANVAS_MODE_INDEXED_16
                           : colours_ == TextColours::Eight   ? CHAFA_CANVAS_MODE_INDEXED_8
                                                              : CHAFA_CANVAS_MODE_FGBG;
    ChafaSymbolMap* map = chafa->symbol_map_new();
    // One cell per symbol: wide ones would break the cell-by-cell drawing.
    chafa->symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                   CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_SPACE));
    chafa->symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig* config = chafa->canvas_config_new();
    chafa->canvas_config_set_geometry(config, where.cols, where.rows);
    chafa->canvas_config_set_canvas_mode(config, mode);
    chafa->canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa->canvas_new(config);
    chafa->canvas_config_unref(config);
    chafa->symbol_map_unref(map);
    if (canvas == nullptr) return false;
    chafa->canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), small.width,
                                 small.height, small.width * 4);
    for (int y = 0; y < where.rows; ++y) {
        for (int x = 0; x < where.cols; ++x) {
            const gunichar c = chafa->canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa->canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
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
    chafa->canvas_unref(canvas);
    symbolArtShown_ = true;
    return true;
}

void TerminalHost::DrawGraphics(pc::Machine& m) {
    DecideProtocol(m.keyboard);
    const pc::Screen& s = m.screen;
    int cellWidth = 8, cellHeight = 16;
    CellSize(cellWidth, cellHeight);
    Placement where = PlacePicture(protocol_, COLS, LINES, cellWidth, cellHeight);
    erase();
    if (protocol_ == ImageProtocol::Symbols) {
        if (!DrawSymbols(s, where)) mvaddstr(0, 0, kGraphicsNotice);
        return;
    }
    // Never larger than the terminal draws (its sixel limit) or than can be made.
    int maxW = kPictureLimit, maxH = kPictureLimit;
    if (protocol_ == ImageProtocol::Sixel) {
        const TerminalAnswers& a = Answers();
        const bool told = a.sixelMaxWidth > 0 && a.sixelMaxHeight > 0;
        maxW = told ? std::min(a.sixelMaxWidth, kPictureLimit) : kSixelLimitUnanswered;
        maxH = told ? std::min(a.sixelMaxHeight, kPictureLimit) : kSixelLimitUnanswered;
    }
    where = LimitPicture(where, maxW, maxH, cellWidth, cellHeight);
    if (where.width <= 0 || where.height <= 0) {
        mvaddstr(0, 0, kGraphicsNotice);
        return;
    }
    // The same place and size each time, and opaque: a new picture covers the old one.
    std::string out;
    if (imageShown_ && protocol_ == ImageProtocol::Kitty) out += DeleteKitty(kKittyImageId);
    out += EncodePicture(protocol_, render::ScaleFrame(s, where.width, where.height),
                         kKittyImageId);
    pendingImage_ = std::move(out);
}

void TerminalHost::LeaveImage() {
    if (!imageShown_) return;
    if (protocol_ == ImageProtocol::Kitty) WriteOut(DeleteKitty(kKittyImageId));
    clear(); // a full clear takes sixels and iTerm2 pictures away
    imageShown_ = false;
}

bool TerminalHost::TooSmall() const {
    return LINES < pc::Screen::kTextRows || COLS < pc::Screen::kTextCols;
}

// True when the cursor has just been switched on.
bool TerminalHost::ShowCursor(bool on) {
    if (cursorShown_ == (on ? 1 : 0)) return false;
    curs_set(on ? 1 : 0);
    cursorShown_ = on ? 1 : 0;
    return on;
}

void TerminalHost::Present(pc::Machine& m) {
    const pc::Screen& s = m.screen;
    bool cursor = false;
    if (TooSmall()) {
        LeaveImage();
        if (shown_ != Shown::TooSmall) {
            erase();
            // The size on a line of its own: the notice may already fill the width.
            const std::string notice = std::string(kTooSmallNotice) + "\n(ora " +
                                       std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
            mvaddstr(0, 0, notice.c_str());
        }
        shown_ = Shown::TooSmall;
    } else if (s.graphics) {
        if (shown_ != Shown::Graphics || s.version != shownVersion_) DrawGraphics(m);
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
    } else {
        leaveok(stdscr, TRUE);
    }
    const bool cursorOn = ShowCursor(cursor);
    refresh();
    // After ncurses' "cursor on", which may reset the cursor's blinking.
    if (cursorOn) WriteOut(underlineCursor_);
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

// Gives the terminal back, stops as the signal asks, and takes it again on `fg`.
void TerminalHost::Stop(int sig) {
    LeaveScreen();
    sigset_t just{};
    sigemptyset(&just);
    sigaddset(&just, sig);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    RaiseWithDefaultAction(sig); // stopped here until continued
    resumedByUs_ = true;
    Reenter();
}

// The terminal may have been used meanwhile: our modes again, and all drawn anew.
void TerminalHost::Reenter() {
    WaitForForeground();
    reset_prog_mode();
    WriteOut(keypadOn_);
    cursorShown_ = -1;
    Resize();
}

void TerminalHost::HandleSignals(pc::Machine& m) {
    unsigned char sigs[64];
    ssize_t n;
    while ((n = read(g_signalPipe[0], sigs, sizeof sigs)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            const int sig = sigs[i];
            if (sig == SIGWINCH) {
                Resize();
            } else if (sig == SIGINT) {
                m.keyboard.ctrlBreak = true;
            } else if (sig == SIGCONT) {
                // Continued after a stop that was not ours (SIGSTOP): the shell had
                // the terminal.
                if (!resumedByUs_) Reenter();
                resumedByUs_ = false;
            } else if (IsStopSignal(sig)) {
                Stop(sig);
            } else if (endCode_ == 0) {
                endCode_ = 128 + sig;
            }
        }
    }
}

void TerminalHost::TakeAnswer(std::string_view answer) {
    const int style = Answers().cursorStyle;
    WriteOut(query_.Take(answer));
    if (Answers().cursorStyle != style) SetEndBytes();
}

void TerminalHost::DecideProtocol(pc::Keyboard& keys) {
    if (decided_) return;
    TakeStartupKeys(keys);
    const auto deadline = queriedAt_ + std::chrono::milliseconds(kAnswerDeadlineMs);
    while (!query_.Done() && endCode_ == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0 || !(p.revents & POLLIN)) break;
        ReadKeys(keys);
    }
    protocol_ = ChooseProtocol(env_, Answers());
    decided_ = true;
}

ImageProtocol TerminalHost::Protocol(pc::Machine& m) {
    if (active_) DecideProtocol(m.keyboard);
    return protocol_;
}

void TerminalHost::ReadKeys(pc::Keyboard& keys) {
    // Everything typed so far, so that fast typing loses nothing. While the screen is
    // too small to show, keys are dropped: they would act unseen.
    const std::size_t before = keys.bytes.size();
    std::array<std::uint8_t, 4096> buf;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n > 0) {
            decoder_.Feed(std::span(buf.data(), static_cast<std::size_t>(n)), keys);
            pollfd more{STDIN_FILENO, POLLIN, 0};
            if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) break;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            break; // a signal: the wait acts on it first (a stop in the background)
        } else {
            endCode_ = 128 + SIGHUP; // end of input or an I/O error: the terminal is gone
            break;
        }
    }
    if (TooSmall()) keys.bytes.resize(before);
}

void TerminalHost::Flush(pc::Keyboard& keys) {
    const std::size_t before = keys.bytes.size();
    decoder_.Flush(keys);
    if (TooSmall()) keys.bytes.resize(before);
}

void TerminalHost::WaitForKey(pc::Machine& m) {
    if (!active_) throw std::logic_error("terminal: key wait after the program's end");
    TakeStartupKeys(m.keyboard);
    for (;;) {
        HandleSignals(m);
        if (endCode_ != 0) throw pc::ProgramEnd{endCode_, ""};
        if (dirty_ || m.screen.version != shownVersion_ || shown_ == Shown::Nothing) {
            WaitForForeground();
            Present(m);
        }
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) return;
        std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}}};
        int rc = poll(fds.data(), fds.size(), decoder_.Pending() ? decoder_.WaitMs() : -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("terminal: waiting for keys failed: ") +
                                     std::strerror(errno));
        }
        if (rc == 0) {
            Flush(m.keyboard);
        } else if (fds[0].revents & POLLIN) {
            ReadKeys(m.keyboard);
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            endCode_ = 128 + SIGHUP;
        }
    }
}

void TerminalHost::Poll(pc::Machine& m) {
    if (!active_) return;
    TakeStartupKeys(m.keyboard);
    HandleSignals(m);
    if (endCode_ == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            if (p.revents & POLLIN) {
                ReadKeys(m.keyboard);
            } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                endCode_ = 128 + SIGHUP;
            }
        }
        HandleSignals(m);
    }
    if (endCode_ != 0) throw pc::ProgramEnd{endCode_, ""};
}

void TerminalHost::Finish(pc::Machine& m, int, const char*) {
    if (!active_) return;
    const std::string left = LeftScreen(m.screen); // with the terminal's strings, while they are there
    Restore();
    std::fwrite(left.data(), 1, left.size(), stdout);
    std::fflush(stdout);
    if (symbolArtShown_) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, kSymbolArtNote);
}

} // namespace hosts
