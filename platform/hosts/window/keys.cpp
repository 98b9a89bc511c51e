#include "platform/hosts/window/keys.h"

#include "platform/hosts/shared/keys.h"
#include "platform/machine/cp437.h"

#include <array>

namespace hosts {
namespace {

WindowKey Char(std::uint8_t c) {
    return WindowKey{{c}, false, false};
}
WindowKey Extended(std::uint8_t scan) {
    return WindowKey{{0, scan}, false, false};
}

// A navigation key and the same key on the keypad without Num Lock.
struct Navigation {
    SDL_Keycode sym;
    SDL_Keycode keypad;
    pc_keys::Navigation codes;
};
constexpr std::array<Navigation, 10> kNavigation = {{
    {SDLK_UP, SDLK_KP_8, pc_keys::kUp},
    {SDLK_DOWN, SDLK_KP_2, pc_keys::kDown},
    {SDLK_LEFT, SDLK_KP_4, pc_keys::kLeft},
    {SDLK_RIGHT, SDLK_KP_6, pc_keys::kRight},
    {SDLK_HOME, SDLK_KP_7, pc_keys::kHome},
    {SDLK_END, SDLK_KP_1, pc_keys::kEnd},
    {SDLK_PAGEUP, SDLK_KP_9, pc_keys::kPageUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, pc_keys::kPageDown},
    {SDLK_INSERT, SDLK_KP_0, pc_keys::kInsert},
    {SDLK_DELETE, SDLK_KP_PERIOD, pc_keys::kDelete},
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

    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return Extended(
            pc_keys::FunctionScan(static_cast<int>(sym - SDLK_F1) + 1, alt, ctrl, shift));

    for (const Navigation& key : kNavigation) {
        // With Num Lock the keypad types digits and the point, which come as text.
        const bool match = sym == key.sym || (sym == key.keypad && !numLock);
        if (!match) continue;
        if (ctrl) return key.codes.ctrl ? Extended(key.codes.ctrl) : WindowKey{};
        return Extended(key.codes.plain);
    }

    if (sym >= SDLK_a && sym <= SDLK_z) {
        const auto n = static_cast<std::size_t>(sym - SDLK_a);
        if (alt) return Extended(pc_keys::kLetterScan[n]);
        if (ctrl) {
            if (sym == SDLK_c) return WindowKey{{}, true, false};
            return Char(static_cast<std::uint8_t>(n + 1));
        }
        return {};
    }
    if (alt && sym >= SDLK_0 && sym <= SDLK_9)
        return Extended(pc_keys::AltDigitScan(static_cast<char>('0' + (sym - SDLK_0))));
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
            if (auto b = pc_keys::TypedCp437(*step.ch)) out.push_back(*b);
        utf8.remove_prefix(step.length);
    }
    return out;
}

} // namespace hosts
