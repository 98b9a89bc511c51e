#pragma once
// Taking the terminal and giving it back: ncurses started on it, the keys raw, the
// keypad in application mode and the PC's underline cursor; at every end the keypad,
// the cursor and the modes as the user had them.
#include "platform/hosts/shared/utf8_locale.h"
#include "platform/hosts/terminal/cells.h"
#include "platform/hosts/terminal/signals.h"

#include <optional>
#include <string>

struct screen; // ncurses' SCREEN

namespace hosts {

class TerminalModes {
  public:
    // Refuses, touching nothing, a terminal type the host cannot draw on: throws
    // std::runtime_error when TERM is unset or unknown, its description cannot be read
    // or it cannot move the cursor or clear the screen.
    static void CheckType();

    // Starts ncurses on standard input and output with the keys raw, and reads the
    // terminal's strings. The shell's modes go to `signals` first, for a fault to set
    // back. Throws std::runtime_error, with the terminal as it was, when ncurses
    // cannot start.
    void Take(SignalWatch& signals);
    // The keypad and cursor as the user had them, ncurses' modes ended: the terminal
    // is the shell's until TakeAgain.
    void GiveBack();
    // After GiveBack: our modes and keypad again.
    void TakeAgain();
    // After GiveBack at the end: ncurses gone, the locale as it was.
    void Release(SignalWatch& signals);

    // The user's cursor style, as the terminal said it, to give back at every end.
    void SetUserCursorStyle(int style, SignalWatch& signals);

    TextColours Colours() const { return colours_; }
    bool CursorStyles() const { return cursorStyles_; }
    const std::string& KeypadOn() const { return keypadOn_; }
    // Written after each "cursor on": ncurses' own may change the cursor's blinking.
    const std::string& UnderlineCursor() const { return underlineCursor_; }

  private:
    void SetEndBytes(SignalWatch& signals);

    screen* screen_ = nullptr;
    std::optional<Utf8Locale> utf8_; // ncursesw writes UTF-8 only under a UTF-8 locale
    TextColours colours_ = TextColours::None;
    // The terminal's own strings, empty where it has none.
    std::string keypadOn_, keypadOff_, underlineCursor_;
    bool cursorStyles_ = false; // the terminal sets the cursor's shape (DECSCUSR)
    int userCursorStyle_ = 0;   // 0: the terminal's default
    std::string endBytes_;      // written at every end: keypad and cursor as they were
};

} // namespace hosts
