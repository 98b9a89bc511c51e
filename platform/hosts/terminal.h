#pragma once
// The terminal host: the PC's text screen in the user's terminal (ncursesw), the keys
// typed there as PC key bytes.
#include "platform/hosts/terminal_images.h"
#include "platform/hosts/terminal_keys.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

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
    void WaitForKey(pc::Machine& m) override;
    // Gives the terminal back and leaves the last text screen on its normal screen.
    void Finish(pc::Machine& m, int exitCode, const char* report) override;

    // The text shown for a graphics screen until images are drawn.
    static constexpr const char* kGraphicsNotice = "[schermo grafico]";
    // How long the start waits at most for the terminal's answers to its queries.
    static constexpr int kAnswerDeadlineMs = 250;
    static constexpr const char* kTooSmallNotice =
        "Finestra troppo piccola: allargala ad almeno 80 x 25";

    // How the graphics screens are shown here, chosen at start.
    ImageProtocol Protocol() const { return protocol_; }
    const TerminalAnswers& Answers() const { return answers_; }

  protected:
    // Shows a graphics screen. The terminal's size is at least 80 x 25 here; what is
    // drawn is the host's to manage (the text shadow is rebuilt on return to text).
    virtual void DrawGraphics(const pc::Screen& s);

  private:
    enum class Shown { Nothing, Text, Graphics, TooSmall };

    void Present(const pc::Screen& s);
    void DrawText(const pc::Screen& s);
    bool DrawSymbols(const pc::Screen& s, const Placement& where);
    short SymbolPair(int fg, int bg);
    void CellSize(int& width, int& height) const;
    void LeaveImage();
    void DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s);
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

    ImageProtocol protocol_ = ImageProtocol::Symbols;
    TerminalAnswers answers_;
    std::string startupKeys_;  // typed while the start waited for the answers
    std::string pendingImage_; // written after ncurses' refresh, so that it stays
    bool imageShown_ = false;
    static constexpr std::uint32_t kKittyImageId = 4231;
    std::unordered_map<int, short> symbolPairs_; // 256-colour fg * 256 + bg -> pair
    int nextSymbolPair_ = 0;
};

} // namespace hosts
