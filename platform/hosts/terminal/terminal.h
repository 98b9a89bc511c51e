#pragma once
// The terminal host: the PC's text screen in the user's terminal (ncursesw), the keys
// typed there as PC key bytes. Each part has its file: signals.h (signals and the
// restore on a fault), modes.h (taking and giving back the terminal), text.h,
// graphics.h with pictures.h and symbols.h, end_screen.h, input.h with key_decoder.h, and
// query.h (what the terminal can show).
#include "platform/hosts/shared/presented.h"
#include "platform/hosts/terminal/graphics.h"
#include "platform/hosts/terminal/input.h"
#include "platform/hosts/terminal/modes.h"
#include "platform/hosts/terminal/passthrough.h"
#include "platform/hosts/terminal/query.h"
#include "platform/hosts/terminal/signals.h"
#include "platform/hosts/terminal/text.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <chrono>
#include <optional>
#include <string>

namespace hosts {

class TerminalHost : public pc::Host {
  public:
    // Takes over the terminal (alternate screen, raw keys, application keypad, the PC's
    // underline cursor) and sends its queries, without waiting for the answers. Throws
    // std::runtime_error, with the terminal untouched, when standard input or output is
    // not a terminal, the terminal type cannot move the cursor or clear the screen, no
    // description can be read, or another terminal host is active. An unknown type is
    // taken for the one its name suggests, said in a line at the end.
    TerminalHost();
    // Gives the terminal back if Finish did not (an exception went past the entry).
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Presents the screen if it changed and blocks until a key byte is queued or
    // Ctrl-Break is flagged. SIGINT is Ctrl-Break. Every other signal whose default
    // ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 ...), and the terminal going
    // away, end the program here: pc::ProgramEnd with 128 + the signal number. A stop
    // signal gives the terminal back, stops, and redraws the screen on `fg`.
    void WaitForKey(pc::Machine& m) override;
    // The same without blocking and without presenting: what was typed is queued
    // (Ctrl-C as the Ctrl-Break flag) and the signals act as in WaitForKey.
    void Poll(pc::Machine& m) override;
    // Gives the terminal back and leaves the last text screen on its normal screen, in
    // the PC's colours.
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    static constexpr const char* kGraphicsNotice = GraphicsScreen::kNotice;
    // How long after the start the first picture waits at most for the terminal's
    // answers to the start's queries.
    static constexpr int kAnswerDeadlineMs = 250;
    static constexpr const char* kTooSmallNotice =
        "Finestra troppo piccola: allargala ad almeno 80 x 25";

    // How graphics screens are shown here: decided once, before the first picture,
    // from the terminal's answers, waiting for them up to kAnswerDeadlineMs after the
    // start; keys typed meanwhile are queued in m's keyboard, in order.
    ImageProtocol Protocol(pc::Machine& m);
    const TerminalAnswers& Answers() const { return query_.Answers(); }

  private:
    enum class Shown { Nothing, Text, Graphics, TooSmall };

    void Present(pc::Machine& m);
    bool ShowCursor(bool on);
    bool TooSmall() const;
    void DecideProtocol(pc::Keyboard& keys);
    void TakeLateAnswer(pc::Keyboard& keys);
    // What poll said of the input: keys (and an answer come late) read, or the terminal gone.
    void TakeInput(pc::Keyboard& keys, short revents);
    void TakeAnswer(std::string_view answer);
    void HandleSignals(pc::Machine& m);
    void Stop(int sig);
    void Reenter();
    void Resize();
    void LeaveScreen();
    void Restore();
    // Why drawings were symbol art, for the note said at the end.
    NoPictures WhyNoPictures() const;

    bool active_ = false;
    int endCode_ = 0; // non-zero: a signal asked the program to end
    bool resumedByUs_ = false;

    SignalWatch signals_;
    TerminalModes modes_;
    KeyInput input_{[this](std::string_view a) { TakeAnswer(a); }};
    TextScreen text_;
    GraphicsScreen graphics_;

    Shown shown_ = Shown::Nothing;
    bool dirty_ = true; // something outside the screen model asks for a present
    Presented presented_;
    int cursorShown_ = -1; // as last set: 0 hidden, 1 shown, -1 not known

    Environment env_;
    std::string typeUsed_; // the terminal type taken for an unknown TERM, or ""
    TerminalQuery query_;
    std::chrono::steady_clock::time_point queriedAt_;
    bool decided_ = false;
    // Decided before the terminal had answered: its answer, when it comes, decides
    // again (a slow link), and the drawing on the screen is drawn again in it.
    bool answerAwaited_ = false;
    bool answeredLate_ = false; // and the late answer gave pictures
    bool redraw_ = false;
    ImageProtocol protocol_ = ImageProtocol::Symbols;
    // Inside tmux: what it said of our pane at the start, and what the terminal outside
    // said of sixel through it.
    std::optional<TmuxPane> tmux_;
    bool outerWanted_ = false, outerAsked_ = false, outerAnswered_ = false, outerSixel_ = false;
};

} // namespace hosts
