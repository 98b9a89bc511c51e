#pragma once
// Key codes (0 to 70): one number a key, however it arrives and in either case.
#include <cstdint>

namespace console {

enum KeyCode : std::uint8_t {
    kKeyDigit0 = 0,   // 0 to 9: the digit's value
    kKeyLetterA = 10, // 10 to 35: A to Z
    kKeySpace = 36,
    kKeyEnter = 37,
    kKeyEsc = 38,
    kKeyBackspace = 39,
    kKeyUp = 40,
    kKeyLeft = 41,
    kKeyRight = 42,
    kKeyDown = 43,
    kKeyHome = 44,
    kKeyPgUp = 45,
    kKeyEnd = 46,
    kKeyPgDn = 47,
    kKeyF1 = 48, // 48 to 57: F1 to F10
    kKeyPlus = 58,
    kKeyMinus = 59,
    kKeyAltF1 = 60, // 60 to 69: Alt+F1 to Alt+F10
    kKeyOther = 70,
};

// The key code of a byte, and of an extended key's scan code.
std::uint8_t KeyCodeOfChar(std::uint8_t b);
std::uint8_t KeyCodeOfScan(std::uint8_t scan);

std::uint8_t ReadKeyCode();
void WaitAnyKey();

} // namespace console
