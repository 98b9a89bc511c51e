// The browser's key presses as PC key bytes.
#include "platform/hosts/web/browser_keys.h"

#include "platform/hosts/key_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using key_test::Hex;

using hosts::kWebAlt;
using hosts::kWebAltGraph;
using hosts::kWebCtrl;
using hosts::kWebMeta;
using hosts::kWebShift;

struct KeyCase {
    const char* key;
    const char* code;
    unsigned mod;
    std::vector<std::uint8_t> bytes;
    bool ctrlBreak = false;
};

const KeyCase kKeys[] = {
    // The keys the viewer reads.
    {"Enter", "Enter", 0, {0x0D}},
    {"Enter", "NumpadEnter", 0, {0x0D}},
    {"Enter", "Enter", kWebCtrl, {0x0A}},
    {"Escape", "Escape", 0, {0x1B}},
    {"Backspace", "Backspace", 0, {0x08}},
    {"Tab", "Tab", 0, {0x09}},
    {"Tab", "Tab", kWebShift, {0x00, 0x0F}},
    {"ArrowUp", "ArrowUp", 0, {0x00, 0x48}},
    {"ArrowDown", "ArrowDown", 0, {0x00, 0x50}},
    {"ArrowLeft", "ArrowLeft", 0, {0x00, 0x4B}},
    {"ArrowRight", "ArrowRight", 0, {0x00, 0x4D}},
    // The keypad without Num Lock arrives under the arrows' names, with it as digits.
    {"ArrowUp", "Numpad8", 0, {0x00, 0x48}},
    {"8", "Numpad8", 0, {'8'}},
    {"Home", "Home", 0, {0x00, 0x47}},
    {"PageDown", "PageDown", 0, {0x00, 0x51}},
    {"Delete", "Delete", 0, {0x00, 0x53}},
    {"ArrowLeft", "ArrowLeft", kWebCtrl, {0x00, 0x73}},
    {"ArrowUp", "ArrowUp", kWebCtrl, {}},
    // Letters, digits and what Shift types, as characters.
    {"a", "KeyA", 0, {'a'}},
    {"A", "KeyA", kWebShift, {'A'}},
    {"7", "Digit7", 0, {'7'}},
    {"#", "Backslash", kWebShift, {'#'}},
    {".", "Period", 0, {'.'}},
    {" ", "Space", 0, {' '}},
    // The letters of an Italian keyboard, in code page 437.
    {"\xC3\xA8", "BracketLeft", 0, {0x8A}},         // è
    {"\xC3\xA9", "BracketLeft", kWebShift, {0x82}}, // é
    {"\xC3\xA0", "Quote", 0, {0x85}},               // à
    {"\xC3\xB2", "Semicolon", 0, {0x95}},           // ò
    {"\xC3\xB9", "Backslash", 0, {0x97}},           // ù
    {"\xC3\xAC", "Equal", 0, {0x8D}},               // ì
    {"\xC3\xA7", "Semicolon", kWebShift, {0x87}},   // ç
    {"\xC2\xB0", "Quote", kWebShift, {0xF8}},       // °
    {"\xC2\xA3", "Digit3", kWebShift, {0x9C}},      // £
    // AltGr types the layout's third level, even reported as Ctrl+Alt.
    {"@", "Semicolon", kWebAltGraph, {'@'}},
    {"[", "BracketLeft", kWebAltGraph | kWebCtrl | kWebAlt, {'['}},
    // Characters code page 437 has no glyph for, and keys that are no character.
    {"\xE2\x82\xAC", "KeyE", kWebAltGraph, {}}, // €
    {"Dead", "BracketRight", 0, {}},
    {"Shift", "ShiftLeft", kWebShift, {}},
    {"Unidentified", "", 0, {}},
    {"F11", "F11", 0, {}},
    {"\x7F", "", 0, {}},
    // Function keys, plain and with the shifts.
    {"F1", "F1", 0, {0x00, 0x3B}},
    {"F10", "F10", 0, {0x00, 0x44}},
    {"F2", "F2", kWebShift, {0x00, 0x55}},
    {"F3", "F3", kWebCtrl, {0x00, 0x60}},
    {"F4", "F4", kWebAlt, {0x00, 0x6B}},
    // Ctrl with letters; Alt with letters and digits by the physical key.
    {"a", "KeyA", kWebCtrl, {0x01}},
    {"Z", "KeyZ", kWebCtrl | kWebShift, {0x1A}},
    {"\xD1\x84", "KeyA", kWebCtrl, {0x01}}, // a Cyrillic layout's key A
    {"[", "BracketLeft", kWebCtrl, {0x1B}},
    {"x", "KeyX", kWebAlt, {0x00, 0x2D}},
    {"q", "KeyQ", kWebAlt, {0x00, 0x10}},
    {"1", "Digit1", kWebAlt, {0x00, 0x78}},
    {"0", "Digit0", kWebAlt, {0x00, 0x81}},
    {".", "Period", kWebAlt, {}},
    // Ctrl-Break.
    {"c", "KeyC", kWebCtrl, {}, true},
    {"C", "KeyC", kWebCtrl | kWebShift, {}, true},
    {"Cancel", "Pause", kWebCtrl, {}, true},
    {"Pause", "Pause", kWebCtrl, {}, true},
    {"Pause", "Pause", 0, {}},
    // With Meta held the key is the browser's or the desktop's.
    {"c", "KeyC", kWebMeta, {}},
    {"Enter", "Enter", kWebMeta, {}},
};

TEST(WebKeys, KeysGiveTheirPcBytes) {
    for (const KeyCase& c : kKeys) {
        const hosts::WebKey got = hosts::MapWebKey(c.key, c.code, c.mod);
        EXPECT_EQ(Hex(got.bytes), Hex(c.bytes))
            << "key \"" << c.key << "\" code " << c.code << " modifiers " << c.mod;
        EXPECT_EQ(got.ctrlBreak, c.ctrlBreak)
            << "key \"" << c.key << "\" code " << c.code << " modifiers " << c.mod;
    }
}

TEST(WebKeys, MalformedKeyTextGivesNothing) {
    // A lone continuation byte, a cut sequence and two characters at once.
    for (const char* key : {"\x80", "\xC3", "ab", ""}) {
        EXPECT_EQ(hosts::MapWebKey(key, "", 0), hosts::WebKey{})
            << Hex(hosts::MapWebKey(key, "", 0).bytes);
    }
}

} // namespace
