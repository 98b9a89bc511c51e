#pragma once
// The PC keyboard BIOS's codes that every host's key mapping gives the same way,
// whatever the keys come from (SDL, the browser, a terminal's sequences).
#include "platform/machine/cp437.h"

#include <array>
#include <cstdint>
#include <optional>

namespace hosts::pc_keys {

// The scan codes of the letter keys, A to Z, as Alt+letter gives them.
inline constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// F1 to F10 (n = 1 to 10): Alt, then Ctrl, then Shift, as the BIOS ranks them.
constexpr std::uint8_t FunctionScan(int n, bool alt, bool ctrl, bool shift) {
    const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return static_cast<std::uint8_t>(base + n - 1);
}

// Alt with a digit of the top row: 1 to 9 are 78h to 80h, 0 is 81h.
constexpr std::uint8_t AltDigitScan(char digit) {
    return static_cast<std::uint8_t>(digit == '0' ? 0x81 : 0x78 + (digit - '1'));
}

// The navigation keys without Num Lock: the plain scan code, and with Ctrl the one the
// BIOS has for it (0 where it has none: the key gives nothing).
struct Navigation {
    std::uint8_t plain;
    std::uint8_t ctrl;
};
inline constexpr Navigation kUp{0x48, 0}, kDown{0x50, 0}, kLeft{0x4B, 0x73}, kRight{0x4D, 0x74},
    kHome{0x47, 0x77}, kEnd{0x4F, 0x75}, kPageUp{0x49, 0x84}, kPageDown{0x51, 0x76},
    kInsert{0x52, 0}, kDelete{0x53, 0};

// A typed character as its code page 437 byte. Controls are keys, not text: they come
// from the key presses themselves, and the glyphs shown for control bytes (a smiley for
// 01h) must not type Ctrl+A.
inline std::optional<std::uint8_t> TypedCp437(char32_t c) {
    const auto b = pc::UnicodeToCp437(c);
    if (!b || *b < 0x20 || *b == 0x7F) return std::nullopt;
    return b;
}

} // namespace hosts::pc_keys
