/*
 * Turns SDL key presses and typed text into the bytes the emulated PC reads. A press goes through
 * the tables to a PcKey, and PcBytes makes its bytes from that key and the held modifiers; text is
 * decoded character by character into code page 437. The two paths share no state, so each event
 * is mapped alone.
 */
#include "platform/hosts/window/sdl_keys.h"

#include "platform/hosts/shared/pc_keys.h"
#include "platform/machine/cp437.h"

namespace hosts {
namespace {

struct Named {
    SDL_Keycode sym;
    PcKey key;
};
constexpr Named kKeys[] = {
    {SDLK_RETURN, PcKey::Enter},
    {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Escape},
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB, PcKey::Tab},
    {SDLK_SPACE, PcKey::Space},
    {SDLK_MINUS, PcKey::Minus},
    {SDLK_EQUALS, PcKey::Equals},
    {SDLK_LEFTBRACKET, PcKey::LeftBracket},
    {SDLK_BACKSLASH, PcKey::Backslash},
    {SDLK_RIGHTBRACKET, PcKey::RightBracket},
    {SDLK_PAUSE, PcKey::Pause},
    {SDLK_UP, PcKey::Up},
    {SDLK_DOWN, PcKey::Down},
    {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},
    {SDLK_HOME, PcKey::Home},
    {SDLK_END, PcKey::End},
    {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert},
    {SDLK_DELETE, PcKey::Delete},
};
// The keypad without Num Lock; with it, its keys type digits and the point, as text.
constexpr Named kKeypad[] = {
    {SDLK_KP_8, PcKey::Up},          {SDLK_KP_2, PcKey::Down},     {SDLK_KP_4, PcKey::Left},
    {SDLK_KP_6, PcKey::Right},       {SDLK_KP_7, PcKey::Home},     {SDLK_KP_1, PcKey::End},
    {SDLK_KP_9, PcKey::PageUp},      {SDLK_KP_3, PcKey::PageDown}, {SDLK_KP_0, PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete}, {SDLK_KP_5, PcKey::Centre},
};

// SDL's key as the PC's.
PcKey Name(SDL_Keycode sym, bool numLock) {
    // The ranges rest on SDL numbering these keys in a row: F5 is SDLK_F1 + 4, so it gives
    // FunctionKey(5).
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return FunctionKey(static_cast<int>(sym - SDLK_F1) + 1);
    if (sym >= SDLK_a && sym <= SDLK_z) return LetterKey(static_cast<char>('a' + (sym - SDLK_a)));
    if (sym >= SDLK_0 && sym <= SDLK_9) return DigitKey(static_cast<char>('0' + (sym - SDLK_0)));
    for (const Named& n : kKeys)
        if (n.sym == sym) return n.key;
    // With Num Lock on, keypad 8 falls through to None here, and its digit comes through
    // MapTextInput instead.
    if (!numLock)
        for (const Named& n : kKeypad)
            if (n.sym == sym) return n.key;
    return PcKey::None;
}

} // namespace

WindowKey MapKeyDown(SDL_Keycode sym, std::uint16_t mod) {
    // Alt+Enter is the window's own business (the whole desktop), not the PC's, whose
    // old keyboard read has no Alt+Enter either.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return WindowKey{{}, false, true};
    // Only the left Alt counts, unlike the Alt+Enter test above, which takes either one: AltGr
    // must not turn a typed character into an Alt key.
    const unsigned mods = (mod & KMOD_SHIFT ? kPcShift : 0) | (mod & KMOD_CTRL ? kPcCtrl : 0) |
                          (mod & KMOD_LALT ? kPcAlt : 0);
    const PcKeyBytes k = PcBytes(Name(sym, (mod & KMOD_NUM) != 0), mods);
    return WindowKey{k.bytes, k.ctrlBreak, false};
}

std::vector<std::uint8_t> MapTextInput(std::string_view utf8, std::uint16_t mod) {
    if (mod & (KMOD_CTRL | KMOD_LALT)) return {};
    std::vector<std::uint8_t> out;
    while (!utf8.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(utf8);
        if (step.length == 0) break; // cut short: SDL hands over whole characters
        // A malformed sequence has a length but no character: it is stepped over below, and the
        // text after it is still read.
        if (step.ch)
            if (auto b = TypedCp437(*step.ch)) out.push_back(*b);
        // Taken off even when no byte came out, so the loop moves on: "é" is two UTF-8 bytes in,
        // one byte out.
        utf8.remove_prefix(step.length);
    }
    return out;
}

} // namespace hosts
