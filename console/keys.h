#pragma once
// Key codes (0 to 70) and the small console aids of the viewer.
#include <cstdint>
#include <string_view>

namespace console {

enum KeyCode : std::uint8_t {
    kKeySpace = 36,
    kKeyEnter = 37,
    kKeyEsc = 38,
    kKeyBackspace = 39,
    kKeyUp = 40,
    kKeyLeft = 41,
    kKeyRight = 42,
    kKeyDown = 43,
    kKeyOther = 70,
};

// The key code of a byte, and of an extended key's scan code.
std::uint8_t KeyCodeOfChar(std::uint8_t b);
std::uint8_t KeyCodeOfScan(std::uint8_t scan);

std::uint8_t ReadKeyCode();
void WaitAnyKey();
std::uint8_t CentreColumn(std::string_view text);
void WriteCentred(std::uint8_t row, std::string_view text);
void SetCursorVisible(bool visible);
void InitConsoleColours();

} // namespace console
