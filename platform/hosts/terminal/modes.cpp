#include "platform/hosts/terminal/modes.h"

#include "platform/base/escaped.h"
#include "platform/hosts/terminal/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace hosts {
namespace {

// Why no more files can be opened now (too many open, no memory), or "".
std::string ResourceShortage() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return {};
    }
    return std::strerror(errno);
}

} // namespace

std::string TerminalModes::FallbackFor(std::string_view term) {
    return term.substr(0, 6) == "xterm-" ? "xterm-256color" : "ansi";
}

std::string TerminalModes::CheckType() {
    const char* env = std::getenv("TERM");
    const std::string term = env ? env : "";
    if (term.empty()) throw std::runtime_error("terminal: the terminal type is not set (TERM)");
    // As the messages show it: TERM is the environment's, and may hold control codes.
    std::string shown = pc::Escaped(term);
    std::string used;
    int err = 0;
    if (setupterm(term.c_str(), STDOUT_FILENO, &err) != OK) {
        if (const std::string why = ResourceShortage(); !why.empty()) {
            throw std::runtime_error("terminal: cannot read the description of terminal type \"" +
                                     shown + "\": " + why);
        }
        if (err == -1)
            throw std::runtime_error("terminal: no terminal descriptions (terminfo) found");
        // Not described here: what the name suggests, as `less` goes on with a warning.
        used = FallbackFor(term);
        if (setupterm(used.c_str(), STDOUT_FILENO, &err) != OK)
            throw std::runtime_error("terminal: the terminal type \"" + shown +
                                     "\" is unknown, and so is \"" + used + "\"");
        shown = used;
    }
    const bool cup = !Cap("cup").empty(), clear = !Cap("clear").empty();
    del_curterm(cur_term);
    if (!cup || !clear) {
        throw std::runtime_error("terminal: the terminal type \"" + shown + "\" cannot " +
                                 (!cup ? "move the cursor" : "") + (!cup && !clear ? " or " : "") +
                                 (!clear ? "clear the screen" : ""));
    }
    return used;
}

void TerminalModes::Take(SignalWatch& signals, const std::string& type) {
    signals.SaveShellModes();
    utf8_.emplace();
    // The terminal's own size wins over LINES and COLUMNS, which a shell may have
    // exported for another size (ncurses would take them first); they count only
    // where the terminal tells no size.
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        use_env(FALSE);
        use_tioctl(TRUE);
    }
    screen_ = newterm(type.empty() ? nullptr : type.c_str(), stdout, stdin);
    if (screen_ == nullptr) {
        const std::string why = ResourceShortage();
        signals.ForgetShellModes();
        utf8_.reset();
        throw std::runtime_error(why.empty() ? "terminal: cannot start on this terminal"
                                             : "terminal: cannot start on this terminal: " + why);
    }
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
        colours_ = COLORS >= 256 && COLOR_PAIRS >= 257  ? TextColours::Exact
                   : COLORS >= 16 && COLOR_PAIRS >= 256 ? TextColours::Sixteen
                   : COLORS >= 8 && COLOR_PAIRS >= 64   ? TextColours::Eight
                                                        : TextColours::None;
    }
    keypadOn_ = Cap("smkx");
    keypadOff_ = Cap("rmkx");
    const std::string styles = Cap("Ss");
    cursorStyles_ = !styles.empty();
    // The PC's cursor: a blinking underline.
    if (cursorStyles_) underlineCursor_ = tiparm(styles.c_str(), 3);
    SetEndBytes(signals);
}

void TerminalModes::SetUserCursorStyle(int style, SignalWatch& signals) {
    userCursorStyle_ = std::max(style, 0);
    SetEndBytes(signals);
}

// The bytes that give the terminal back: keypad and cursor as the user had them; for
// a fault, ncurses' own end as well.
void TerminalModes::SetEndBytes(SignalWatch& signals) {
    std::string end = keypadOff_;
    if (cursorStyles_) end += "\x1b[" + std::to_string(userCursorStyle_) + " q";
    signals.SetFaultBytes(end + Cap("sgr0") + Cap("cnorm") + Cap("rmcup"));
    endBytes_ = std::move(end);
}

void TerminalModes::GiveBack() {
    // Cleared first in the terminal's own colours: where the alternate screen is not
    // (GNU screen without altscreen), the viewer's last frame would stay as a black
    // block above the screen left at the end; where it is, nothing shows of this.
    WriteOut(Cap("sgr0") + Cap("clear"));
    endwin();
    // After endwin, whose cursor string may change the cursor's blinking.
    WriteOut(endBytes_ + FullScrollRegion());
}

void TerminalModes::TakeAgain() {
    reset_prog_mode();
    WriteOut(keypadOn_);
}

void TerminalModes::Release(SignalWatch& signals) {
    delscreen(screen_);
    screen_ = nullptr;
    std::fflush(stdout);
    signals.SetFaultBytes({});
    signals.ForgetShellModes();
    utf8_.reset();
}

} // namespace hosts
