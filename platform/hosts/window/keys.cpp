#include "platform/hosts/window/keys.h"

#include "platform/hosts/shared/keys.h"
#include "platform/machine/cp437.h"

namespace hosts {
namespace {

// SDL's key as the PC's. The keypad's keys without Num Lock are the navigation keys;
// with it they type digits and the point, which come as text.
PcKey Named(SDL_Keycode sym, bool numLock) {
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return FunctionKey(static_cast<int>(sym - SDLK_F1) + 1);
    if (sym >= SDLK_a && sym <= SDLK_z) return LetterKey(static_cast<char>('a' + (sym - SDLK_a)));
    if (sym >= SDLK_0 && sym <= SDLK_9) return DigitKey(static_cast<char>('0' + (sym - SDLK_0)));
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return PcKey::Enter;
    case SDLK_ESCAPE:
        return PcKey::Escape;
    case SDLK_BACKSPACE:
        return PcKey::Backspace;
    case SDLK_TAB:
        return PcKey::Tab;
    case SDLK_SPACE:
        return PcKey::Space;
    case SDLK_MINUS:
        return PcKey::Minus;
    case SDLK_EQUALS:
        return PcKey::Equals;
    case SDLK_LEFTBRACKET:
        return PcKey::LeftBracket;
    case SDLK_BACKSLASH:
        return PcKey::Backslash;
    case SDLK_RIGHTBRACKET:
        return PcKey::RightBracket;
    case SDLK_PAUSE:
        return PcKey::Pause;
    case SDLK_UP:
        return PcKey::Up;
    case SDLK_DOWN:
        return PcKey::Down;
    case SDLK_LEFT:
        return PcKey::Left;
    case SDLK_RIGHT:
        return PcKey::Right;
    case SDLK_HOME:
        return PcKey::Home;
    case SDLK_END:
        return PcKey::End;
    case SDLK_PAGEUP:
        return PcKey::PageUp;
    case SDLK_PAGEDOWN:
        return PcKey::PageDown;
    case SDLK_INSERT:
        return PcKey::Insert;
    case SDLK_DELETE:
        return PcKey::Delete;
    default:
        break;
    }
    if (numLock) return PcKey::None;
    switch (sym) {
    case SDLK_KP_8:
        return PcKey::Up;
    case SDLK_KP_2:
        return PcKey::Down;
    case SDLK_KP_4:
        return PcKey::Left;
    case SDLK_KP_6:
        return PcKey::Right;
    case SDLK_KP_7:
        return PcKey::Home;
    case SDLK_KP_1:
        return PcKey::End;
    case SDLK_KP_9:
        return PcKey::PageUp;
    case SDLK_KP_3:
        return PcKey::PageDown;
    case SDLK_KP_0:
        return PcKey::Insert;
    case SDLK_KP_PERIOD:
        return PcKey::Delete;
    case SDLK_KP_5:
        return PcKey::Centre;
    default:
        return PcKey::None;
    }
}

} // namespace

WindowKey MapKeyDown(SDL_Keycode sym, std::uint16_t mod) {
    // Alt+Enter is the window's own business (the whole desktop), not the PC's, whose
    // old keyboard read has no Alt+Enter either.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return WindowKey{{}, false, true};
    const unsigned mods = (mod & KMOD_SHIFT ? kPcShift : 0) | (mod & KMOD_CTRL ? kPcCtrl : 0) |
                          (mod & KMOD_LALT ? kPcAlt : 0);
    const PcKeyBytes k = PcBytes(Named(sym, (mod & KMOD_NUM) != 0), mods);
    return WindowKey{k.bytes, k.ctrlBreak, false};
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
