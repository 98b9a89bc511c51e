#include "platform/hosts/web_keys.h"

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

// The PC BIOS scan codes of the letter keys, A to Z, as Alt+letter gives them.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// A navigation key: its plain scan code, or with Ctrl the one the BIOS has for it
// (0 where it has none: the key gives nothing). The keypad's keys without Num Lock
// arrive under these same names.
struct Navigation {
    std::string_view key;
    std::uint8_t plain;
    std::uint8_t ctrl;
};
constexpr std::array<Navigation, 10> kNavigation = {{
    {"ArrowUp", 0x48, 0},
    {"ArrowDown", 0x50, 0},
    {"ArrowLeft", 0x4B, 0x73},
    {"ArrowRight", 0x4D, 0x74},
    {"Home", 0x47, 0x77},
    {"End", 0x4F, 0x75},
    {"PageUp", 0x49, 0x84},
    {"PageDown", 0x51, 0x76},
    {"Insert", 0x52, 0},
    {"Delete", 0x53, 0},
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
        if (n >= 1 && n <= 10) {
            const auto i = static_cast<std::uint8_t>(n - 1);
            if (alt) return Extended(static_cast<std::uint8_t>(0x68 + i));
            if (ctrl) return Extended(static_cast<std::uint8_t>(0x5E + i));
            if (shift) return Extended(static_cast<std::uint8_t>(0x54 + i));
            return Extended(static_cast<std::uint8_t>(0x3B + i));
        }
        if (n > 10) return {}; // F11, F12: the browser's
    }

    for (const Navigation& nav : kNavigation) {
        if (key != nav.key) continue;
        if (ctrl) return nav.ctrl ? Extended(nav.ctrl) : WebKey{};
        return Extended(nav.plain);
    }

    const char letter = LetterOfCode(code);
    if (alt && letter) return Extended(kLetterScan[static_cast<std::size_t>(letter - 'a')]);
    if (alt && code.size() == 6 && code.substr(0, 5) == "Digit") {
        // Alt with the top row: 1 to 9 are 78h to 80h, 0 is 81h.
        const char d = code[5];
        if (d >= '0' && d <= '9')
            return Extended(static_cast<std::uint8_t>(d == '0' ? 0x81 : 0x78 + (d - '1')));
    }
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

    // Typed text: the character itself, when code page 437 shows it. Controls are
    // keys, not text, and the glyphs shown for control bytes must not type them.
    if (!single) return {}; // "Dead", "Shift", "Unidentified", ...
    const auto b = pc::UnicodeToCp437(ch);
    if (!b || *b < 0x20 || *b == 0x7F) return {};
    return Char(*b);
}

} // namespace hosts
