#pragma once
// The one table of the PC's key codes. Each host names the key that was pressed and
// the modifiers held (from SDL's key events, the browser's, a terminal's sequences);
// PcBytes gives what the emulated keyboard gives for it.
//
// The program reads its keys the old way (the BIOS's first read function, as the DOS
// console's key read does), so it gets what the 83-key keyboard had: F1 to F10 with
// Shift, Ctrl and Alt, the navigation keys and Ctrl with Left, Right, Home, End, PgUp
// and PgDn, Alt with letters, top-row digits, minus and equals. The keystrokes only
// the enhanced keyboard makes (F11 and F12, Ctrl with Up, Down, Insert and Delete,
// Alt with any navigation key, keypad 5, Alt with Backspace, Enter, Esc or Tab, Ctrl
// with Tab) are skipped by that read: here they give nothing, in every host.
#include "platform/machine/cp437.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace hosts {

enum class PcKey : std::uint8_t {
    None,
    Escape,
    Backspace,
    Tab,
    Enter,
    Space,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Centre, // keypad 5 without Num Lock
    Minus,
    Equals,
    LeftBracket,
    Backslash,
    RightBracket,
    Pause,
    F1,
    F12 = F1 + 11,
    A,
    Z = A + 25,
    Digit0,
    Digit9 = Digit0 + 9,
};

// The modifiers a host saw held. Meta counts as Alt; AltGr is a layout's, not Alt.
inline constexpr unsigned kPcShift = 1, kPcCtrl = 2, kPcAlt = 4;

// F1 to F12 (n = 1 to 12), a letter ('a' to 'z' or 'A' to 'Z'), a digit ('0' to '9').
constexpr PcKey FunctionKey(int n) {
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1);
}
constexpr PcKey LetterKey(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return static_cast<PcKey>(static_cast<int>(PcKey::A) + (upper - 'A'));
}
constexpr PcKey DigitKey(char c) {
    return static_cast<PcKey>(static_cast<int>(PcKey::Digit0) + (c - '0'));
}

// What a key press asks of the emulated PC.
struct PcKeyBytes {
    std::vector<std::uint8_t> bytes; // PC key bytes (0 then the scan code for an extended key)
    bool ctrlBreak = false;          // Ctrl+C, Ctrl+Pause
    friend bool operator==(const PcKeyBytes&, const PcKeyBytes&) = default;
};

// The bytes of `key` with `mods` (the kPc bits). Alt ranks above Ctrl, Ctrl above
// Shift, as the BIOS ranks them. A key that types a character (letters, digits,
// space, minus, equals, brackets) gives nothing without Ctrl or Alt: its character
// comes as typed text, in the user's layout (TypedCp437).
PcKeyBytes PcBytes(PcKey key, unsigned mods);

// A typed character as its code page 437 byte. Controls are keys, not text: they come
// from the key presses themselves, and the glyphs shown for control bytes (a smiley for
// 01h) must not type Ctrl+A.
inline std::optional<std::uint8_t> TypedCp437(char32_t c) {
    const auto b = pc::UnicodeToCp437(c);
    if (!b || *b < 0x20 || *b == 0x7F) return std::nullopt;
    return b;
}

} // namespace hosts
