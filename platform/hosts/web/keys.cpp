#include "platform/hosts/web/keys.h"

#include "platform/hosts/shared/keys.h"
#include "platform/machine/cp437.h"

#include <array>

namespace hosts {
namespace {

WebKey Char(std::uint8_t c) {
    return WebKey{{c}, false};
}
WebKey Extended(std::uint8_t scan) {
    return WebKey{{0, scan}, false};
}

// A navigation key by its name; the keypad's keys without Num Lock arrive under these
// same names.
struct Navigation {
    std::string_view key;
    pc_keys::Navigation codes;
};
constexpr std::array<Navigation, 10> kNavigation = {{
    {"ArrowUp", pc_keys::kUp},
    {"ArrowDown", pc_keys::kDown},
    {"ArrowLeft", pc_keys::kLeft},
    {"ArrowRight", pc_keys::kRight},
    {"Home", pc_keys::kHome},
    {"End", pc_keys::kEnd},
    {"PageUp", pc_keys::kPageUp},
    {"PageDown", pc_keys::kPageDown},
    {"Insert", pc_keys::kInsert},
    {"Delete", pc_keys::kDelete},
}};

// The letter of a physical letter key ("KeyQ" is 'q' whatever the layout), or 0.
char LetterOfCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    return 0;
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
    const bool shift = (mod & kWebShift) != 0;

    // Ctrl+Pause is the Break key: browsers name it "Cancel".
    if (key == "Cancel" || (key == "Pause" && ctrl)) return WebKey{{}, true};

    if (key == "Enter") return Char(ctrl ? 0x0A : 0x0D); // Ctrl+Enter is the line feed
    if (key == "Escape") return Char(0x1B);
    if (key == "Backspace") return Char(0x08);
    if (key == "Tab") return shift ? Extended(0x0F) : Char(0x09);

    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        const std::string_view digits = key.substr(1);
        int n = 0;
        for (char c : digits)
            n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : -1000;
        if (n >= 1 && n <= 10) return Extended(pc_keys::FunctionScan(n, alt, ctrl, shift));
        if (n > 10) return {}; // F11, F12: the browser's
    }

    for (const Navigation& nav : kNavigation) {
        if (key != nav.key) continue;
        if (ctrl) return nav.codes.ctrl ? Extended(nav.codes.ctrl) : WebKey{};
        return Extended(nav.codes.plain);
    }

    const char letter = LetterOfCode(code);
    if (alt && letter)
        return Extended(pc_keys::kLetterScan[static_cast<std::size_t>(letter - 'a')]);
    if (alt && code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return Extended(pc_keys::AltDigitScan(code[5]));
    if (alt) return {};

    char32_t ch = 0;
    const bool single = SingleCharacter(key, ch);
    if (ctrl) {
        // The letter the layout puts on the key; a key of another script falls back to
        // the physical key's letter.
        char l = (single && ch < 0x80 && ch >= 'a' && ch <= 'z') ? static_cast<char>(ch)
                 : (single && ch >= 'A' && ch <= 'Z')            ? static_cast<char>(ch - 'A' + 'a')
                                                                 : letter;
        if (l == 'c') return WebKey{{}, true};
        if (l) return Char(static_cast<std::uint8_t>(l - 'a' + 1));
        if (single && ch == '[') return Char(0x1B);
        if (single && ch == '\\') return Char(0x1C);
        if (single && ch == ']') return Char(0x1D);
        return {};
    }

    // Typed text: the character itself, when code page 437 shows it.
    if (!single) return {}; // "Dead", "Shift", "Unidentified", ...
    const auto b = pc_keys::TypedCp437(ch);
    if (!b) return {};
    return Char(*b);
}

} // namespace hosts
