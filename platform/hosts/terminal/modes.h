#pragma once
// Taking the terminal and giving it back: ncurses started on it, the keys raw, the
// keypad in application mode and the PC's underline cursor; at every end the keypad,
// the cursor and the modes as the user had them.
#include "platform/hosts/shared/utf8_locale.h"
#include "platform/hosts/terminal/cells.h"
#include "platform/hosts/terminal/signals.h"

#include <optional>
#include <string>
#include <string_view>

struct screen; // ncurses' SCREEN

namespace hosts {

class TerminalModes {
  public:
    // Refuses, touching nothing, a terminal type the host cannot draw on: throws
    // std::runtime_error when TERM is unset, no description can be read or the type
    // cannot move the cursor or clear the screen. A type with no description here is
    // taken for the one its name suggests (an `xterm-*` for xterm-256color, any other
    // for plain ANSI), as remote logins from newer terminals need: returns the type
    // used then, or "" when TERM's own is.
    static std::string CheckType();
    // The type used for an unknown TERM.
    static std::string FallbackFor(std::string_view term);

    // Starts ncurses on standard input and output with the keys raw, and reads the
    // terminal's strings. The shell's modes go to `signals` first, for a fault to set
    // back. Throws std::runtime_error, with the terminal as it was, when ncurses
    // cannot start.
    // `type`: the terminal type to use, "" for TERM's.
    void Take(SignalWatch& signals, const std::string& type = "");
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
