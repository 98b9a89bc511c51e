#include "platform/hosts/shared/pc_keys.h"

namespace hosts {
namespace {

PcKeyBytes Char(std::uint8_t c) {
    return {{c}, false};
}
PcKeyBytes Extended(std::uint8_t scan) {
    return {{0, scan}, false};
}
const PcKeyBytes kNothing{};
const PcKeyBytes kBreak{{}, true};

// The scan codes of the letter keys, A to Z, as Alt+letter gives them.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The navigation keys: the plain scan code, and Ctrl's where the old keyboard had one
// (0: none). Shift does not change them; Alt with them is the enhanced keyboard's.
struct Navigation {
    PcKey key;
    std::uint8_t plain, ctrl;
};
constexpr std::array<Navigation, 10> kNavigation = {{
    {PcKey::Up, 0x48, 0},
    {PcKey::Down, 0x50, 0},
    {PcKey::Left, 0x4B, 0x73},
    {PcKey::Right, 0x4D, 0x74},
    {PcKey::Home, 0x47, 0x77},
    {PcKey::End, 0x4F, 0x75},
    {PcKey::PageUp, 0x49, 0x84},
    {PcKey::PageDown, 0x51, 0x76},
    {PcKey::Insert, 0x52, 0},
    {PcKey::Delete, 0x53, 0},
}};

int Index(PcKey key, PcKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

} // namespace

PcKeyBytes PcBytes(PcKey key, unsigned mods) {
    const bool alt = (mods & kPcAlt) != 0, ctrl = (mods & kPcCtrl) != 0,
               shift = (mods & kPcShift) != 0;
    if (key >= PcKey::A && key <= PcKey::Z) {
        const int n = Index(key, PcKey::A);
        if (alt) return Extended(kLetterScan[static_cast<std::size_t>(n)]);
        if (ctrl) return n == 'C' - 'A' ? kBreak : Char(static_cast<std::uint8_t>(n + 1));
        return kNothing;
    }
    if (key >= PcKey::Digit0 && key <= PcKey::Digit9) {
        const int d = Index(key, PcKey::Digit0);
        // Alt with the top row: 1 to 9 are 78h to 80h, 0 is 81h.
        if (alt) return Extended(static_cast<std::uint8_t>(d == 0 ? 0x81 : 0x78 + d - 1));
        if (ctrl && d == 2) return Extended(0x03); // Ctrl+2 is the NUL character
        if (ctrl && d == 6) return Char(0x1E);
        return kNothing;
    }
    if (key >= PcKey::F1 && key <= PcKey::F12) {
        const int n = Index(key, PcKey::F1) + 1;
        if (n > 10) return kNothing;
        const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return Extended(static_cast<std::uint8_t>(base + n - 1));
    }
    for (const Navigation& nav : kNavigation) {
        if (nav.key != key) continue;
        if (alt) return kNothing;
        if (ctrl) return nav.ctrl ? Extended(nav.ctrl) : kNothing;
        return Extended(nav.plain);
    }
    switch (key) {
    case PcKey::Escape:
        return alt ? kNothing : Char(0x1B);
    case PcKey::Backspace:
        return alt ? kNothing : Char(ctrl ? 0x7F : 0x08);
    case PcKey::Tab:
        return alt || ctrl ? kNothing : shift ? Extended(0x0F) : Char(0x09);
    case PcKey::Enter:
        return alt ? kNothing : Char(ctrl ? 0x0A : 0x0D); // Ctrl+Enter is the line feed
    case PcKey::Space:
        return alt || ctrl ? Char(0x20) : kNothing; // a space with either, as the PC types it
    case PcKey::Minus:
        return alt ? Extended(0x82) : ctrl ? Char(0x1F) : kNothing;
    case PcKey::Equals:
        return alt ? Extended(0x83) : kNothing;
    case PcKey::LeftBracket:
        return alt || !ctrl ? kNothing : Char(0x1B);
    case PcKey::Backslash:
        return alt || !ctrl ? kNothing : Char(0x1C);
    case PcKey::RightBracket:
        return alt || !ctrl ? kNothing : Char(0x1D);
    case PcKey::Pause:
        return ctrl ? kBreak : kNothing;
    default:
        return kNothing; // keypad 5, and no key
    }
}

} // namespace hosts
