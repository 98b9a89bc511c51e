#include "console/keys.h"

#include "platform/dos/console.h"

namespace console {

std::uint8_t KeyCodeOfChar(std::uint8_t b) {
    if (b >= '0' && b <= '9') return static_cast<std::uint8_t>(kKeyDigit0 + b - '0');
    if (b >= 'A' && b <= 'Z') return static_cast<std::uint8_t>(kKeyLetterA + b - 'A');
    if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(kKeyLetterA + b - 'a');
    switch (b) {
    case 0x20:
        return kKeySpace;
    case 0x0D:
        return kKeyEnter;
    case 0x1B:
        return kKeyEsc;
    case 0x08:
        return kKeyBackspace;
    case '+':
        return kKeyPlus;
    case '-':
        return kKeyMinus;
    default:
        return kKeyOther;
    }
}

std::uint8_t KeyCodeOfScan(std::uint8_t scan) {
    if (scan >= 0x3B && scan <= 0x44) return static_cast<std::uint8_t>(kKeyF1 + scan - 0x3B);
    if (scan >= 0x68 && scan <= 0x71) return static_cast<std::uint8_t>(kKeyAltF1 + scan - 0x68);
    switch (scan) {
    case 0x48:
        return kKeyUp;
    case 0x4B:
        return kKeyLeft;
    case 0x4D:
        return kKeyRight;
    case 0x50:
        return kKeyDown;
    case 0x47:
        return kKeyHome;
    case 0x49:
        return kKeyPgUp;
    case 0x4F:
        return kKeyEnd;
    case 0x51:
        return kKeyPgDn;
    default:
        return kKeyOther;
    }
}

std::uint8_t ReadKeyCode() {
    const std::uint8_t b = dos::ReadKeyByte();
    // An extended key always brings its scan code along: take it up, listed or not.
    if (b == 0) return KeyCodeOfScan(dos::ReadKeyByte());
    return KeyCodeOfChar(b);
}

void WaitAnyKey() {
    if (dos::ReadKeyByte() == 0) dos::ReadKeyByte();
}

} // namespace console
