#include "platform/hosts/terminal/terminal.h"

#include "platform/hosts/terminal/end_screen.h"
#include "platform/hosts/terminal/output.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace hosts {
namespace {

// One terminal host at a time: ncurses, the signals and the terminal are one each.
bool g_hostActive = false;

// The first written cell of the highlighted item (column, row), if a menu has one.
std::optional<std::pair<int, int>> FocusCell(const pc::Screen& s) {
    if (!s.focus || s.focus->row < 0 || s.focus->row >= pc::Screen::kTextRows) return std::nullopt;
    const int from = std::clamp(s.focus->col, 0, pc::Screen::kTextCols - 1);
    const int to = std::clamp(s.focus->col + s.focus->length, from + 1, pc::Screen::kTextCols);
    int col = from;
    while (col + 1 < to && s.Cell(col, s.focus->row).ch == ' ')
        ++col;
    return std::pair{col, s.focus->row};
}

} // namespace

TerminalHost::TerminalHost() {
    if (g_hostActive) throw std::runtime_error("terminal: the terminal is already in use");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error("terminal: standard input and output are not a terminal");
    }
    typeUsed_ = TerminalModes::CheckType();
    env_ = CurrentEnvironment();
    if (const char* term = std::getenv("TERM")) graphics_.ConsoleFontsOnly(IsLinuxConsole(term));
    // Started in the background: the terminal is the shell's until `fg`. Caught, the
    // first mode change would fail at once, for ever; and queries sent now would have
    // their answers typed into the shell. Until then nothing of ours is installed, so a
    // signal ends the program as it would any other, with the terminal untouched.
    WaitForForeground();
    // Before ncurses, so that it leaves these signals to us, and before anything of the
    // terminal changes, so that every end restores it.
    signals_.Install();
    try {
        modes_.Take(signals_, typeUsed_);
    } catch (...) {
        signals_.Remove();
        throw;
    }
    g_hostActive = true;
    active_ = true;
    input_.ReadTypeahead();
    text_.SetColours(modes_.Colours());
    // Asked now, answered whenever the terminal answers: nothing waits for it here.
    std::string queries = query_.Begin(env_, modes_.CursorStyles());
    if (!queries.empty() && std::getenv("TMUX") != nullptr) {
        // Inside tmux the terminal outside is asked too, through tmux where it lets
        // sequences through and a terminal shows the session to answer; asked once
        // tmux has answered all of its own, so that the next reply is the outer one's.
        tmux_ = AskTmux();
        outerWanted_ = tmux_ && tmux_->passthrough && tmux_->clientsListed > 0;
    }
    queriedAt_ = std::chrono::steady_clock::now();
    WriteOut(queries + modes_.KeypadOn());
}

TerminalHost::~TerminalHost() {
    if (active_) Restore();
}

// The picture taken away, ncurses' modes ended, keypad and cursor as the user had them.
void TerminalHost::LeaveScreen() {
    graphics_.Forget();
    modes_.GiveBack();
}

void TerminalHost::Restore() {
    LeaveScreen();
    modes_.Release(signals_);
    signals_.Remove();
    g_hostActive = false;
    active_ = false;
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
        graphics_.Leave();
        if (shown_ != Shown::TooSmall) {
            erase();
            // The size on a line of its own: the notice may already fill the width.
            const std::string notice = std::string(kTooSmallNotice) + "\n(ora " +
                                       std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
            mvaddstr(0, 0, notice.c_str());
        }
        shown_ = Shown::TooSmall;
    } else if (s.graphics) {
        if (shown_ != Shown::Graphics || s.version != presented_.version || redraw_) {
            DecideProtocol(m.keyboard);
            graphics_.Draw(s, protocol_, Answers(), text_);
            redraw_ = false;
        }
        shown_ = Shown::Graphics;
    } else {
        graphics_.Leave();
        text_.Draw(s, shown_ != Shown::Text);
        shown_ = Shown::Text;
        cursor = s.CursorVisible();
    }
    if (cursor) {
        leaveok(stdscr, FALSE);
        move(std::clamp(s.cursorRow, 0, pc::Screen::kTextRows - 1),
             std::clamp(s.cursorCol, 0, pc::Screen::kTextCols - 1));
    } else if (const std::optional<std::pair<int, int>> at = FocusCell(s);
               at && shown_ == Shown::Text) {
        // The PC's cursor hidden: ours, hidden too, stands on the menu's highlighted
        // item, where a screen reader that follows the cursor reads.
        leaveok(stdscr, FALSE);
        move(at->second, at->first);
    } else {
        leaveok(stdscr, TRUE);
    }
    const bool cursorOn = ShowCursor(cursor);
    refresh();
    // After ncurses' "cursor on", which may reset the cursor's blinking.
    if (cursorOn) WriteOut(modes_.UnderlineCursor());
    graphics_.WriteAfterRefresh();
    presented_ = Presented::Of(s);
    dirty_ = false;
}

void TerminalHost::Resize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
    }
    WriteOut(FullScrollRegion());
    graphics_.Forget();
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
    modes_.TakeAgain();
    cursorShown_ = -1;
    Resize();
}

void TerminalHost::HandleSignals(pc::Machine& m) {
    for (const int sig : signals_.Take()) {
        if (sig == SIGWINCH) {
            Resize();
        } else if (sig == SIGINT) {
            m.keyboard.ctrlBreak = true;
        } else if (sig == SIGCONT) {
            // Continued after a stop that was not ours (SIGSTOP): the shell had the
            // terminal.
            if (!resumedByUs_) Reenter();
            resumedByUs_ = false;
        } else if (SignalWatch::IsStop(sig)) {
            Stop(sig);
        } else if (endCode_ == 0) {
            endCode_ = 128 + sig;
        }
    }
}

void TerminalHost::TakeAnswer(std::string_view answer) {
    if (outerAsked_ && !outerAnswered_ && query_.Done() && answer.size() > 3 &&
        answer.substr(0, 3) == "\x1b[?" && answer.back() == 'c') {
        outerAnswered_ = true;
        outerSixel_ = AttributesSaySixel(answer);
        return;
    }
    const int style = Answers().cursorStyle;
    WriteOut(query_.Take(answer));
    if (Answers().cursorStyle != style) modes_.SetUserCursorStyle(Answers().cursorStyle, signals_);
    // Not where tmux draws sixel itself on every terminal showing the session.
    if (outerWanted_ && !outerAsked_ && query_.Done()) {
        outerAsked_ = true;
        if (!(Answers().Sixel() && ClientsShowSixel(*tmux_))) {
            WriteOut(WrapForTmux("\x1b[c"));
        } else {
            outerAnswered_ = true;
        }
    }
}

void TerminalHost::DecideProtocol(pc::Keyboard& keys) {
    if (decided_) return;
    input_.TakeTypeahead(keys, TooSmall());
    const auto deadline = queriedAt_ + std::chrono::milliseconds(kAnswerDeadlineMs);
    while ((!query_.Done() || (outerAsked_ && !outerAnswered_)) && endCode_ == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0 || !(p.revents & POLLIN)) break;
        if (!input_.Read(keys, TooSmall())) endCode_ = 128 + SIGHUP;
    }
    answerAwaited_ = !query_.Done();
    protocol_ = ChooseProtocol(env_, Answers());
    // Inside tmux the multiplexer's own sixel is shown only on terminals that have it;
    // ChooseProtocol gives sixel there just when tmux said it has it.
    const bool tmuxSixel = std::getenv("TMUX") != nullptr && protocol_ == ImageProtocol::Sixel;
    if (tmuxSixel || outerSixel_) {
        graphics_.InTmux(tmuxSixel, outerSixel_);
        protocol_ = ChooseInTmux(tmuxSixel, AskTmux(), outerSixel_).way == TmuxWay::Symbols
                        ? ImageProtocol::Symbols
                        : ImageProtocol::Sixel;
    }
    decided_ = true;
}

void TerminalHost::TakeLateAnswer(pc::Keyboard& keys) {
    if (!answerAwaited_ || !query_.Done()) return;
    // Late, and still the terminal's own word: the drawings from now on follow it.
    const ImageProtocol before = protocol_;
    decided_ = false;
    DecideProtocol(keys);
    answerAwaited_ = false;
    if (protocol_ != before) {
        answeredLate_ = protocol_ != ImageProtocol::Symbols;
        redraw_ = shown_ == Shown::Graphics;
        dirty_ = true;
    }
}

void TerminalHost::TakeInput(pc::Keyboard& keys, short revents) {
    if (revents & POLLIN) {
        if (!input_.Read(keys, TooSmall())) endCode_ = 128 + SIGHUP;
        TakeLateAnswer(keys);
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        endCode_ = 128 + SIGHUP;
    }
}

ImageProtocol TerminalHost::Protocol(pc::Machine& m) {
    if (active_) DecideProtocol(m.keyboard);
    return protocol_;
}

void TerminalHost::WaitForKey(pc::Machine& m) {
    if (!active_) throw std::logic_error("terminal: key wait after the program's end");
    input_.TakeTypeahead(m.keyboard, TooSmall());
    for (;;) {
        HandleSignals(m);
        if (endCode_ != 0) throw pc::ProgramEnd{endCode_, ""};
        if (dirty_ || !(Presented::Of(m.screen) == presented_) || shown_ == Shown::Nothing) {
            WaitForForeground();
            Present(m);
        }
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) return;
        std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}}};
        int rc = poll(fds.data(), fds.size(), input_.Pending() ? input_.WaitMs() : -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("terminal: waiting for keys failed: ") +
                                     std::strerror(errno));
        }
        if (rc == 0) {
            input_.Flush(m.keyboard, TooSmall());
        } else {
            TakeInput(m.keyboard, fds[0].revents);
        }
    }
}

void TerminalHost::Poll(pc::Machine& m) {
    if (!active_) return;
    input_.TakeTypeahead(m.keyboard, TooSmall());
    HandleSignals(m);
    if (endCode_ == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) TakeInput(m.keyboard, p.revents);
        HandleSignals(m);
    }
    if (endCode_ != 0) throw pc::ProgramEnd{endCode_, ""};
}

void TerminalHost::Finish(pc::Machine& m, int, const char*) {
    if (!active_) return;
    // With the terminal's strings, while they are there.
    const std::string left = LeftScreen(m.screen, text_.Colours());
    Restore();
    std::fwrite(left.data(), 1, left.size(), stdout);
    std::fflush(stdout);
    if (graphics_.SymbolArtDrawn())
        std::fputs(SymbolArtNote(program_invocation_short_name, WhyNoPictures()).c_str(), stderr);
    if (!graphics_.NoticeWhy().empty())
        std::fputs(NoticeNote(program_invocation_short_name, kGraphicsNotice, graphics_.NoticeWhy())
                       .c_str(),
                   stderr);
    if (!typeUsed_.empty()) {
        const char* term = std::getenv("TERM");
        std::fputs(
            UnknownTypeNote(program_invocation_short_name, term ? term : "", typeUsed_).c_str(),
            stderr);
    }
}

NoPictures TerminalHost::WhyNoPictures() const {
    if (answeredLate_) return NoPictures::AnswerLate;
    if (const std::optional<NoPictures> why = graphics_.TmuxSymbolArtWhy()) return *why;
    const char* term = std::getenv("TERM");
    if (std::getenv("TMUX") != nullptr || (term && std::strncmp(term, "tmux", 4) == 0))
        return tmux_ && tmux_->passthrough ? NoPictures::TmuxOuterHasNone : NoPictures::TmuxClosed;
    if (InsideMultiplexer(env_)) return NoPictures::Screen;
    return NoPictures::Terminal;
}

} // namespace hosts
