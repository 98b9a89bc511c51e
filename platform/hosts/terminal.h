#pragma once
// The terminal host: the PC's text screen in the user's terminal (ncursesw), the keys
// typed there as PC key bytes.
#include "platform/hosts/terminal_keys.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <array>
#include <cstdint>
#include <string>

namespace hosts {

class TerminalHost : public pc::Host {
  public:
    // Takes over the terminal (alternate screen, raw keys). Throws std::runtime_error
    // when standard input or output is not a terminal, the terminal type is unknown,
    // or another terminal host is active.
    TerminalHost();
    // Gives the terminal back if Finish did not (an exception went past the entry).
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Presents the screen if it changed and blocks until a key byte is queued or
    // Ctrl-Break is flagged. SIGTERM and SIGHUP (or the terminal going away) end the
    // program here: pc::ProgramEnd with 128 + the signal number.
    void WaitForKey(pc::Machine& m, std::source_location where) override;
    // Gives the terminal back and leaves the last text screen on its normal screen.
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    // The text shown for a graphics screen until images are drawn.
    static constexpr const char* kGraphicsNotice = "[schermo grafico]";
    static constexpr const char* kTooSmallNotice =
        "Finestra troppo piccola: allargala ad almeno 80 x 25";

  protected:
    // Shows a graphics screen. The terminal's size is at least 80 x 25 here; what is
    // drawn is the host's to manage (the text shadow is rebuilt on return to text).
    virtual void DrawGraphics(const pc::Screen& s);

  private:
    enum class Shown { Nothing, Text, Graphics, TooSmall };

    void Present(const pc::Screen& s);
    void DrawText(const pc::Screen& s);
    void DrawCell(int col, int row, pc::TextCell cell, bool blinkAttribute);
    void HandleSignals(pc::Machine& m);
    void Resize();
    void ReadKeys(pc::Machine& m);
    void Restore();
    short Pair(int fg, int bg);

    bool active_ = false;
    KeyDecoder decoder_;
    int endCode_ = 0; // non-zero: a signal asked the program to end
    bool colours16_ = false;
    bool colours8_ = false;
    std::array<bool, 256> pairReady_{};

    Shown shown_ = Shown::Nothing;
    bool dirty_ = true; // something outside the screen model asks for a present
    std::uint64_t shownVersion_ = 0;
    std::array<pc::TextCell, pc::Screen::kTextCols * pc::Screen::kTextRows> shadow_{};
    bool shadowBlink_ = true;
};

} // namespace hosts
