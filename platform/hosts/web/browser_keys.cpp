#include "platform/hosts/web/browser_keys.h"

#include "platform/hosts/shared/pc_keys.h"
#include "platform/machine/cp437.h"

namespace hosts {
namespace {

// The keys the browser names, as the PC's; the keypad's keys without Num Lock arrive
// under the navigation keys' names, its 5 as "Clear".
PcKey Named(std::string_view key) {
    struct Name {
        std::string_view key;
        PcKey pc;
    };
    static constexpr Name kNames[] = {
        {"Enter", PcKey::Enter},       {"Escape", PcKey::Escape},  {"Backspace", PcKey::Backspace},
        {"Tab", PcKey::Tab},           {"Pause", PcKey::Pause},    {"ArrowUp", PcKey::Up},
        {"ArrowDown", PcKey::Down},    {"ArrowLeft", PcKey::Left}, {"ArrowRight", PcKey::Right},
        {"Home", PcKey::Home},         {"End", PcKey::End},        {"PageUp", PcKey::PageUp},
        {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert},  {"Delete", PcKey::Delete},
        {"Clear", PcKey::Centre},
    };
    for (const Name& n : kNames)
        if (n.key == key) return n.pc;
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (char c : key.substr(1))
            n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : -1000;
        if (n >= 1 && n <= 12) return FunctionKey(n);
    }
    return PcKey::None;
}

// A character key by where it is ("KeyQ" is Q whatever the layout), for Alt.
PcKey Physical(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return LetterKey(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return DigitKey(code[5]);
    if (code == "Minus") return PcKey::Minus;
    if (code == "Equal") return PcKey::Equals;
    if (code == "Space") return PcKey::Space;
    return PcKey::None;
}

// A character key by what it types, for Ctrl: the letter the layout puts on it, or
// the control character's key; a key of another script falls back to where it is.
PcKey Typed(char32_t ch, bool single, std::string_view code) {
    if (single && ch >= 'a' && ch <= 'z') return LetterKey(static_cast<char>(ch));
    if (single && ch >= 'A' && ch <= 'Z') return LetterKey(static_cast<char>(ch));
    if (single && ch == '[') return PcKey::LeftBracket;
    if (single && ch == '\\') return PcKey::Backslash;
    if (single && ch == ']') return PcKey::RightBracket;
    if (single && ch == '-') return PcKey::Minus;
    if (single && ch >= '0' && ch <= '9') return DigitKey(static_cast<char>(ch));
    return Physical(code);
}

// The one character `key` stands for, when it is a single character.
bool SingleCharacter(std::string_view key, char32_t& out) {
    if (key.empty()) return false;
    const pc::Utf8Step step = pc::DecodeUtf8(key);
    if (step.length != key.size() || !step.ch) return false;
    out = *step.ch;
    return true;
}

} // namespace

WebKey MapWebKey(std::string_view key, std::string_view code, unsigned mod) {
    if (mod & kWebMeta) return {};
    // AltGr is a layout's third level (the "@" and "[" of an Italian keyboard), not
    // Ctrl or Alt, even where the browser sets both for it.
    const bool altGraph = (mod & kWebAltGraph) != 0;
    const bool ctrl = (mod & kWebCtrl) && !altGraph;
    const bool alt = (mod & kWebAlt) && !altGraph;
    const unsigned mods =
        (mod & kWebShift ? kPcShift : 0) | (ctrl ? kPcCtrl : 0) | (alt ? kPcAlt : 0);

    // Ctrl+Pause is the Break key: browsers name it "Cancel".
    if (key == "Cancel") return WebKey{{}, true};
    if (const PcKey named = Named(key); named != PcKey::None) return PcBytes(named, mods);

    char32_t ch = 0;
    const bool single = SingleCharacter(key, ch);
    if (alt) return PcBytes(Physical(code), mods);
    if (ctrl) return PcBytes(Typed(ch, single, code), mods);

    // Typed text: the character itself, when code page 437 shows it.
    if (!single) return {}; // "Dead", "Shift", "Unidentified", ...
    const auto b = TypedCp437(ch);
    if (!b) return {};
    return WebKey{{*b}, false};
}

} // namespace hosts
