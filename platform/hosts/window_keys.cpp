#include "platform/hosts/window_keys.h"

#include "platform/machine/cp437.h"

#include <array>

namespace hosts {
namespace {

std::optional<std::uint8_t> TypedCp437(char32_t c) {
    const auto b = pc::UnicodeToCp437(c);
    // Controls are keys, not text: they come from the key presses themselves, and the
    // glyphs shown for control bytes (a smiley for 01h) must not type Ctrl+A.
    if (!b || *b < 0x20 || *b == 0x7F) return std::nullopt;
    return b;
}

// The PC BIOS scan codes of the letter keys, A to Z, as Alt+letter gives them.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

WindowKey Char(std::uint8_t c) {
    return WindowKey{{c}, false, false};
}
WindowKey Extended(std::uint8_t scan) {
    return WindowKey{{0, scan}, false, false};
}

// A navigation key: its plain scan code, or with Ctrl the one the BIOS has for it
// (0 where it has none: the key gives nothing).
struct Navigation {
    SDL_Keycode sym;
    SDL_Keycode keypad; // the same key on the keypad without Num Lock
    std::uint8_t plain;
    std::uint8_t ctrl;
};
constexpr std::array<Navigation, 10> kNavigation = {{
    {SDLK_UP, SDLK_KP_8, 0x48, 0},
    {SDLK_DOWN, SDLK_KP_2, 0x50, 0},
    {SDLK_LEFT, SDLK_KP_4, 0x4B, 0x73},
    {SDLK_RIGHT, SDLK_KP_6, 0x4D, 0x74},
    {SDLK_HOME, SDLK_KP_7, 0x47, 0x77},
    {SDLK_END, SDLK_KP_1, 0x4F, 0x75},
    {SDLK_PAGEUP, SDLK_KP_9, 0x49, 0x84},
    {SDLK_PAGEDOWN, SDLK_KP_3, 0x51, 0x76},
    {SDLK_INSERT, SDLK_KP_0, 0x52, 0},
    {SDLK_DELETE, SDLK_KP_PERIOD, 0x53, 0},
}};

} // namespace

WindowKey MapKeyDown(SDL_Keycode sym, std::uint16_t mod) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_LALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool numLock = (mod & KMOD_NUM) != 0;

    if (sym == SDLK_PAUSE && ctrl) return WindowKey{{}, true, false};
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return WindowKey{{}, false, true};

    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Char(ctrl ? 0x0A : 0x0D); // Ctrl+Enter is the line feed, as on the PC
    case SDLK_ESCAPE:
        return Char(0x1B);
    case SDLK_BACKSPACE:
        return Char(0x08);
    case SDLK_TAB:
        return shift ? Extended(0x0F) : Char(0x09);
    default:
        break;
    }

    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        const auto n = static_cast<std::uint8_t>(sym - SDLK_F1);
        if (alt) return Extended(static_cast<std::uint8_t>(0x68 + n));
        if (ctrl) return Extended(static_cast<std::uint8_t>(0x5E + n));
        if (shift) return Extended(static_cast<std::uint8_t>(0x54 + n));
        return Extended(static_cast<std::uint8_t>(0x3B + n));
    }

    for (const Navigation& key : kNavigation) {
        // With Num Lock the keypad types digits and the point, which come as text.
        const bool match = sym == key.sym || (sym == key.keypad && !numLock);
        if (!match) continue;
        if (ctrl) return key.ctrl ? Extended(key.ctrl) : WindowKey{};
        return Extended(key.plain);
    }

    if (sym >= SDLK_a && sym <= SDLK_z) {
        const auto n = static_cast<std::size_t>(sym - SDLK_a);
        if (alt) return Extended(kLetterScan[n]);
        if (ctrl) {
            if (sym == SDLK_c) return WindowKey{{}, true, false};
            return Char(static_cast<std::uint8_t>(n + 1));
        }
        return {};
    }
    if (alt && sym >= SDLK_0 && sym <= SDLK_9) {
        // Alt with the top row: 1 to 9 are 78h to 80h, 0 is 81h.
        const int n = sym == SDLK_0 ? 9 : static_cast<int>(sym - SDLK_1);
        return Extended(static_cast<std::uint8_t>(0x78 + n));
    }
    if (ctrl) {
        // The other control characters of the PC keyboard.
        switch (sym) {
        case SDLK_LEFTBRACKET:
            return Char(0x1B);
        case SDLK_BACKSLASH:
            return Char(0x1C);
        case SDLK_RIGHTBRACKET:
            return Char(0x1D);
        default:
            break;
        }
    }
    return {};
}

std::vector<std::uint8_t> MapTextInput(std::string_view utf8, std::uint16_t mod) {
    if (mod & (KMOD_CTRL | KMOD_LALT)) return {};
    std::vector<std::uint8_t> out;
    while (!utf8.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(utf8);
        if (step.length == 0) break; // cut short: SDL hands over whole characters
        if (step.ch)
            if (auto b = TypedCp437(*step.ch)) out.push_back(*b);
        utf8.remove_prefix(step.length);
    }
    return out;
}

} // namespace hosts
