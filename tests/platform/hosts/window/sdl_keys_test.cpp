// The window's key presses and typed text as PC key bytes.
#include "platform/hosts/window/sdl_keys.h"

#include "platform/hosts/key_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using key_test::Hex;

// One row of the key table. MapKeyDown gets sym and mod, and the other fields are the complete
// expected answer: an empty bytes list means that the press must deliver nothing, not that the
// bytes go unchecked.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    std::uint16_t mod;
    std::vector<std::uint8_t> bytes;
    // The two flags come last and default to false, so an ordinary row can stop after its bytes. A
    // row that expects fullscreen must spell out ctrlBreak first, as the Alt+Enter rows do with
    // {}, false, true.
    bool ctrlBreak = false;
    bool fullscreen = false;
};

// Each modifier name stands for one physical key, not for either side. The side matters for Alt: Q
// with the left Alt gives 00 10, while Q with the right Alt gives nothing because AltGr characters
// arrive as text. Combining two names with | yields an int, which the 16-bit field accepts inside
// braces only because the operands are constants whose value fits.
constexpr std::uint16_t kNone = KMOD_NONE;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kRCtrl = KMOD_RCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kNum = KMOD_NUM;

// Extended keys give two bytes, a zero and then the code. The function keys are checked at both
// ends of each run of ten: F1 is 3B and F10 is 3B + 9 = 44, with Shift 54 to 5D, with Ctrl 5E to
// 67 and with Alt 68 to 71. An offset that is wrong for one modifier therefore fails at F1, and a
// wrong step fails at F10.
const KeyCase kKeys[] = {
    // Ordinary keys with a control character.
    {"Enter", SDLK_RETURN, kNone, {0x0D}},
    {"keypad Enter", SDLK_KP_ENTER, kNum, {0x0D}},
    {"Ctrl+Enter", SDLK_RETURN, kCtrl, {0x0A}},
    {"Esc", SDLK_ESCAPE, kNone, {0x1B}},
    {"Backspace", SDLK_BACKSPACE, kNone, {0x08}},
    {"Tab", SDLK_TAB, kNone, {0x09}},
    {"Shift+Tab", SDLK_TAB, kShift, {0x00, 0x0F}},
    // Ctrl+letter: 01h to 1Ah, whichever Ctrl.
    {"Ctrl+A", SDLK_a, kCtrl, {0x01}},
    {"Ctrl+H", SDLK_h, kCtrl, {0x08}},
    {"Ctrl+M", SDLK_m, kRCtrl, {0x0D}},
    {"Ctrl+Z", SDLK_z, kCtrl, {0x1A}},
    {"Ctrl+Shift+B", SDLK_b, kCtrl | kShift, {0x02}},
    {"Ctrl+[", SDLK_LEFTBRACKET, kCtrl, {0x1B}},
    // Ctrl-Break.
    {"Ctrl+C", SDLK_c, kCtrl, {}, true},
    {"Ctrl+Pause", SDLK_PAUSE, kRCtrl, {}, true},
    {"Pause alone", SDLK_PAUSE, kNone, {}},
    // Printable keys come as text, not here.
    {"letter", SDLK_q, kNone, {}},
    {"Shift+letter", SDLK_q, kShift, {}},
    {"digit", SDLK_7, kNone, {}},
    {"space", SDLK_SPACE, kNone, {}},
    {"AltGr+letter (right Alt)", SDLK_q, KMOD_RALT, {}},
    // Navigation keys.
    {"Up", SDLK_UP, kNone, {0x00, 0x48}},
    {"Down", SDLK_DOWN, kNone, {0x00, 0x50}},
    {"Left", SDLK_LEFT, kNone, {0x00, 0x4B}},
    {"Right", SDLK_RIGHT, kNone, {0x00, 0x4D}},
    {"Home", SDLK_HOME, kNone, {0x00, 0x47}},
    {"End", SDLK_END, kNone, {0x00, 0x4F}},
    {"PgUp", SDLK_PAGEUP, kNone, {0x00, 0x49}},
    {"PgDn", SDLK_PAGEDOWN, kNone, {0x00, 0x51}},
    {"Insert", SDLK_INSERT, kNone, {0x00, 0x52}},
    {"Delete", SDLK_DELETE, kNone, {0x00, 0x53}},
    {"Shift+Up", SDLK_UP, kShift, {0x00, 0x48}},
    {"arrow with Num Lock", SDLK_LEFT, kNum, {0x00, 0x4B}},
    {"Ctrl+Left", SDLK_LEFT, kCtrl, {0x00, 0x73}},
    {"Ctrl+Right", SDLK_RIGHT, kCtrl, {0x00, 0x74}},
    {"Ctrl+End", SDLK_END, kCtrl, {0x00, 0x75}},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, kCtrl, {0x00, 0x76}},
    {"Ctrl+Home", SDLK_HOME, kCtrl, {0x00, 0x77}},
    {"Ctrl+PgUp", SDLK_PAGEUP, kCtrl, {0x00, 0x84}},
    {"Ctrl+Up (no code on the PC)", SDLK_UP, kCtrl, {}},
    // The keypad without Num Lock is the navigation block; with it, digits come as text.
    {"keypad 8", SDLK_KP_8, kNone, {0x00, 0x48}},
    {"keypad 2", SDLK_KP_2, kNone, {0x00, 0x50}},
    {"keypad 4", SDLK_KP_4, kNone, {0x00, 0x4B}},
    {"keypad 6", SDLK_KP_6, kNone, {0x00, 0x4D}},
    {"keypad 7", SDLK_KP_7, kNone, {0x00, 0x47}},
    {"keypad 1", SDLK_KP_1, kNone, {0x00, 0x4F}},
    {"keypad 9", SDLK_KP_9, kNone, {0x00, 0x49}},
    {"keypad 3", SDLK_KP_3, kNone, {0x00, 0x51}},
    {"keypad 0", SDLK_KP_0, kNone, {0x00, 0x52}},
    {"keypad point", SDLK_KP_PERIOD, kNone, {0x00, 0x53}},
    {"keypad 5", SDLK_KP_5, kNone, {}},
    {"keypad 8 with Num Lock", SDLK_KP_8, kNum, {}},
    {"keypad point with Num Lock", SDLK_KP_PERIOD, kNum, {}},
    {"keypad plus", SDLK_KP_PLUS, kNone, {}},
    // Function keys, plain and with each shift key.
    {"F1", SDLK_F1, kNone, {0x00, 0x3B}},
    {"F10", SDLK_F10, kNone, {0x00, 0x44}},
    {"Shift+F1", SDLK_F1, kShift, {0x00, 0x54}},
    {"Shift+F10", SDLK_F10, KMOD_RSHIFT, {0x00, 0x5D}},
    {"Ctrl+F1", SDLK_F1, kCtrl, {0x00, 0x5E}},
    {"Ctrl+F10", SDLK_F10, kCtrl, {0x00, 0x67}},
    {"Alt+F1", SDLK_F1, kAlt, {0x00, 0x68}},
    {"Alt+F10", SDLK_F10, kAlt, {0x00, 0x71}},
    {"F11 (no code on the PC)", SDLK_F11, kNone, {}},
    // Alt+letter: the letter key's scan code; Alt+digit of the top row.
    {"Alt+Q", SDLK_q, kAlt, {0x00, 0x10}},
    {"Alt+P", SDLK_p, kAlt, {0x00, 0x19}},
    {"Alt+A", SDLK_a, kAlt, {0x00, 0x1E}},
    {"Alt+L", SDLK_l, kAlt, {0x00, 0x26}},
    {"Alt+Z", SDLK_z, kAlt, {0x00, 0x2C}},
    {"Alt+M", SDLK_m, kAlt, {0x00, 0x32}},
    {"Alt+C is not Ctrl-Break", SDLK_c, kAlt, {0x00, 0x2E}},
    {"Alt+1", SDLK_1, kAlt, {0x00, 0x78}},
    {"Alt+0", SDLK_0, kAlt, {0x00, 0x81}},
    // Alt+Enter belongs to the window.
    {"Alt+Enter", SDLK_RETURN, kAlt, {}, false, true},
    {"right Alt+Enter", SDLK_RETURN, KMOD_RALT, {}, false, true},
    {"Alt+keypad Enter", SDLK_KP_ENTER, kAlt, {}, false, true},
    // Modifier keys alone.
    {"Shift alone", SDLK_LSHIFT, kShift, {}},
    {"Ctrl alone", SDLK_LCTRL, kCtrl, {}},
};

TEST(WindowKeys, KeyPressesGiveThePcKeyBytes) {
    for (const KeyCase& c : kKeys) {
        // The three parts of one result are compared for each row, so a plain key that wrongly
        // raises a flag fails as well as one with wrong bytes. EXPECT lets the loop go on to the
        // remaining rows, and the row's name tells which one failed.
        const hosts::WindowKey got = hosts::MapKeyDown(c.sym, c.mod);
        EXPECT_EQ(Hex(got.bytes), Hex(c.bytes)) << c.name;
        EXPECT_EQ(got.ctrlBreak, c.ctrlBreak) << c.name;
        EXPECT_EQ(got.toggleFullscreen, c.fullscreen) << c.name;
    }
}

// Every letter with Alt gives a distinct scan code of the letter rows (10h-32h).
TEST(WindowKeys, AltLettersAreDistinctLetterRowScanCodes) {
    // One mark for each value a byte can hold, so any second byte is a valid index even when the
    // range checks before it have failed. The marks are needed because 10h to 32h spans 35 codes
    // for 26 letters: the range alone would not notice two letters sharing a code.
    std::vector<bool> seen(256, false);
    // SDL numbers the letter keys by their ASCII values, so stepping from SDLK_a to SDLK_z visits
    // each letter once and the cast to char prints it.
    for (SDL_Keycode sym = SDLK_a; sym <= SDLK_z; ++sym) {
        const auto got = hosts::MapKeyDown(sym, KMOD_LALT).bytes;
        // This must stop the test on failure, since the lines after it index both bytes.
        ASSERT_EQ(got.size(), 2u) << static_cast<char>(sym);
        EXPECT_EQ(got[0], 0);
        EXPECT_GE(got[1], 0x10);
        EXPECT_LE(got[1], 0x32);
        EXPECT_FALSE(seen[got[1]]) << static_cast<char>(sym) << " repeats a scan code";
        seen[got[1]] = true;
    }
}

// One row of the text table: the UTF-8 text, the modifiers held while it arrives, and the bytes
// MapTextInput must return. An empty bytes list means that all of the text is dropped.
struct TextCase {
    const char* name;
    std::string utf8;
    std::uint16_t mod;
    std::vector<std::uint8_t> bytes;
};

// Characters that cannot be converted are dropped one by one, without losing the good ones around
// them: E2 95 followed by z still gives z. The stray byte row splits its literal because a hex
// escape takes every hex digit that follows, so \x80 directly before b would be read as a single
// escape.
const TextCase kTexts[] = {
    {"ASCII", "Ab1 #.", kNone, {'A', 'b', '1', ' ', '#', '.'}},
    {"Italian accents",
     "\xC3\xA8\xC3\xA9\xC3\xA0\xC3\xB2\xC3\xB9\xC3\xAC",
     kNone,
     {0x8A, 0x82, 0x85, 0x95, 0x97, 0x8D}},
    {"with Shift and Num Lock", "+", kShift | kNum, {'+'}},
    {"AltGr character", "@", KMOD_RALT, {'@'}},
    {"box drawing and Greek", "\xE2\x95\x94\xCE\xB1", kNone, {0xC9, 0xE0}},
    {"no-break space, last of the table", "\xC2\xA0", kNone, {0xFF}},
    {"euro sign has no glyph", "\xE2\x82\xAC", kNone, {}},
    {"emoji has no glyph", "\xF0\x9F\x98\x80x", kNone, {'x'}},
    {"smiley is a glyph of a control byte, not text", "\xE2\x98\xBA", kNone, {}},
    {"DEL is not text", "\x7F", kNone, {}},
    {"control characters are not text", "\x03\x1B", kNone, {}},
    {"stray continuation byte",
     "a\x80"
     "b",
     kNone,
     {'a', 'b'}},
    {"truncated sequence", "a\xC3", kNone, {'a'}},
    {"sequence broken by ASCII", "\xE2\x95z", kNone, {'z'}},
    {"overlong encoding of '/'", "\xC0\xAF\xE0\x80\xAF", kNone, {}},
    {"surrogate half", "\xED\xA0\x80", kNone, {}},
    {"beyond Unicode", "\xF4\x90\x80\x80", kNone, {}},
    {"while Ctrl is held the key press gave the bytes", "c", kCtrl, {}},
    {"while the left Alt is held too", "q", kAlt, {}},
};

// The modifier rows complement the key table, so that a key is not delivered twice. Alt+Q has
// already given 00 10 as a key press, so the text q under the left Alt must give nothing, whereas
// @ under the right Alt has only this way in.
TEST(WindowKeys, TypedTextGivesCodePage437Bytes) {
    for (const TextCase& c : kTexts)
        EXPECT_EQ(Hex(hosts::MapTextInput(c.utf8, c.mod)), Hex(c.bytes)) << c.name;
}

} // namespace
