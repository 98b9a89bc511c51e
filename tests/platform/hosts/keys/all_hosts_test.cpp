// The same key presses through the three hosts' mappings (a terminal's bytes, SDL's key
// events, the browser's), with one answer for each: the bytes the PC gives for it.
#include "platform/hosts/key_test_support.h"
#include "platform/hosts/terminal/feed.h"
#include "platform/hosts/web/browser_keys.h"
#include "platform/hosts/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using key_test::Hex;
using Bytes = std::vector<std::uint8_t>;

struct Sdl {
    SDL_Keycode sym;
    std::uint16_t mod;
};
struct Web {
    const char* key;
    const char* code;
    unsigned mod;
};
struct Press {
    const char* name;
    // What xterm sends; none where a terminal sends the same bytes for another key.
    std::optional<std::string> terminal;
    Sdl sdl;
    Web web;
    Bytes pc;
    bool ctrlBreak = false;
};

constexpr std::uint16_t kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kShift = KMOD_LSHIFT;
using hosts::kWebAlt;
using hosts::kWebCtrl;
using hosts::kWebShift;
const Bytes kNothing{};

const Press kPresses[] = {
    // The navigation keys, and Ctrl with those the old keyboard had it for.
    {"Up", "\x1B[A", {SDLK_UP, 0}, {"ArrowUp", "ArrowUp", 0}, {0, 0x48}},
    {"Shift+Up", "\x1B[1;2A", {SDLK_UP, kShift}, {"ArrowUp", "ArrowUp", kWebShift}, {0, 0x48}},
    {"Ctrl+Left", "\x1B[1;5D", {SDLK_LEFT, kCtrl}, {"ArrowLeft", "ArrowLeft", kWebCtrl}, {0, 0x73}},
    {"Ctrl+Right",
     "\x1B[1;5C",
     {SDLK_RIGHT, kCtrl},
     {"ArrowRight", "ArrowRight", kWebCtrl},
     {0, 0x74}},
    {"Ctrl+Home", "\x1B[1;5H", {SDLK_HOME, kCtrl}, {"Home", "Home", kWebCtrl}, {0, 0x77}},
    {"Ctrl+End", "\x1B[1;5F", {SDLK_END, kCtrl}, {"End", "End", kWebCtrl}, {0, 0x75}},
    {"Ctrl+PgUp", "\x1B[5;5~", {SDLK_PAGEUP, kCtrl}, {"PageUp", "PageUp", kWebCtrl}, {0, 0x84}},
    {"Ctrl+PgDn",
     "\x1B[6;5~",
     {SDLK_PAGEDOWN, kCtrl},
     {"PageDown", "PageDown", kWebCtrl},
     {0, 0x76}},
    {"Insert", "\x1B[2~", {SDLK_INSERT, 0}, {"Insert", "Insert", 0}, {0, 0x52}},
    {"Delete", "\x1B[3~", {SDLK_DELETE, 0}, {"Delete", "Delete", 0}, {0, 0x53}},
    // The enhanced keyboard's own keystrokes, which the old key read skips.
    {"Ctrl+Up", "\x1B[1;5A", {SDLK_UP, kCtrl}, {"ArrowUp", "ArrowUp", kWebCtrl}, kNothing},
    {"Ctrl+Down", "\x1B[1;5B", {SDLK_DOWN, kCtrl}, {"ArrowDown", "ArrowDown", kWebCtrl}, kNothing},
    {"Ctrl+Insert", "\x1B[2;5~", {SDLK_INSERT, kCtrl}, {"Insert", "Insert", kWebCtrl}, kNothing},
    {"Ctrl+Delete", "\x1B[3;5~", {SDLK_DELETE, kCtrl}, {"Delete", "Delete", kWebCtrl}, kNothing},
    {"Alt+Up", "\x1B[1;3A", {SDLK_UP, kAlt}, {"ArrowUp", "ArrowUp", kWebAlt}, kNothing},
    {"Alt+Down", "\x1B[1;3B", {SDLK_DOWN, kAlt}, {"ArrowDown", "ArrowDown", kWebAlt}, kNothing},
    {"Alt+Left", "\x1B[1;3D", {SDLK_LEFT, kAlt}, {"ArrowLeft", "ArrowLeft", kWebAlt}, kNothing},
    {"Alt+Right", "\x1B[1;3C", {SDLK_RIGHT, kAlt}, {"ArrowRight", "ArrowRight", kWebAlt}, kNothing},
    {"Alt+Home", "\x1B[1;3H", {SDLK_HOME, kAlt}, {"Home", "Home", kWebAlt}, kNothing},
    {"Alt+PgDn", "\x1B[6;3~", {SDLK_PAGEDOWN, kAlt}, {"PageDown", "PageDown", kWebAlt}, kNothing},
    {"Alt+Delete", "\x1B[3;3~", {SDLK_DELETE, kAlt}, {"Delete", "Delete", kWebAlt}, kNothing},
    {"keypad 5", "\x1B[E", {SDLK_KP_5, 0}, {"Clear", "Numpad5", 0}, kNothing},
    {"Ctrl+keypad 5", "\x1B[1;5E", {SDLK_KP_5, kCtrl}, {"Clear", "Numpad5", kWebCtrl}, kNothing},
    {"F11", "\x1B[23~", {SDLK_F11, 0}, {"F11", "F11", 0}, kNothing},
    {"F12", "\x1B[24~", {SDLK_F12, 0}, {"F12", "F12", 0}, kNothing},
    {"Shift+F11", "\x1B[23;2~", {SDLK_F11, kShift}, {"F11", "F11", kWebShift}, kNothing},
    {"Ctrl+F12", "\x1B[24;5~", {SDLK_F12, kCtrl}, {"F12", "F12", kWebCtrl}, kNothing},
    {"Alt+Backspace",
     "\x1B\x7F",
     {SDLK_BACKSPACE, kAlt},
     {"Backspace", "Backspace", kWebAlt},
     kNothing},
    {"Alt+Esc", std::nullopt, {SDLK_ESCAPE, kAlt}, {"Escape", "Escape", kWebAlt}, kNothing},
    {"Alt+Tab", std::nullopt, {SDLK_TAB, kAlt}, {"Tab", "Tab", kWebAlt}, kNothing},
    {"Ctrl+Tab", std::nullopt, {SDLK_TAB, kCtrl}, {"Tab", "Tab", kWebCtrl}, kNothing},
    // Function keys of the old keyboard, with each shift key.
    {"F1", "\x1BOP", {SDLK_F1, 0}, {"F1", "F1", 0}, {0, 0x3B}},
    {"Shift+F2", "\x1B[1;2Q", {SDLK_F2, kShift}, {"F2", "F2", kWebShift}, {0, 0x55}},
    {"Ctrl+F5", "\x1B[15;5~", {SDLK_F5, kCtrl}, {"F5", "F5", kWebCtrl}, {0, 0x62}},
    {"Alt+F10", "\x1B[21;3~", {SDLK_F10, kAlt}, {"F10", "F10", kWebAlt}, {0, 0x71}},
    // Keys with a control character.
    {"Enter", "\r", {SDLK_RETURN, 0}, {"Enter", "Enter", 0}, {0x0D}},
    {"Ctrl+Enter", "\n", {SDLK_RETURN, kCtrl}, {"Enter", "Enter", kWebCtrl}, {0x0A}},
    {"Esc", "\x1B", {SDLK_ESCAPE, 0}, {"Escape", "Escape", 0}, {0x1B}},
    {"Backspace", "\x7F", {SDLK_BACKSPACE, 0}, {"Backspace", "Backspace", 0}, {0x08}},
    {"Ctrl+Backspace",
     std::nullopt,
     {SDLK_BACKSPACE, kCtrl},
     {"Backspace", "Backspace", kWebCtrl},
     {0x7F}},
    {"Tab", "\t", {SDLK_TAB, 0}, {"Tab", "Tab", 0}, {0x09}},
    {"Shift+Tab", "\x1B[Z", {SDLK_TAB, kShift}, {"Tab", "Tab", kWebShift}, {0, 0x0F}},
    {"Ctrl+Space", std::string(1, '\0'), {SDLK_SPACE, kCtrl}, {" ", "Space", kWebCtrl}, {0x20}},
    {"Alt+Space", "\x1B ", {SDLK_SPACE, kAlt}, {" ", "Space", kWebAlt}, {0x20}},
    {"Ctrl+A", "\x01", {SDLK_a, kCtrl}, {"a", "KeyA", kWebCtrl}, {0x01}},
    {"Ctrl+Z", "\x1A", {SDLK_z, kCtrl}, {"z", "KeyZ", kWebCtrl}, {0x1A}},
    {"Ctrl+C", "\x03", {SDLK_c, kCtrl}, {"c", "KeyC", kWebCtrl}, kNothing, true},
    {"Ctrl+[", "\x1B", {SDLK_LEFTBRACKET, kCtrl}, {"[", "BracketLeft", kWebCtrl}, {0x1B}},
    {"Ctrl+\\", "\x1C", {SDLK_BACKSLASH, kCtrl}, {"\\", "Backslash", kWebCtrl}, {0x1C}},
    {"Ctrl+]", "\x1D", {SDLK_RIGHTBRACKET, kCtrl}, {"]", "BracketRight", kWebCtrl}, {0x1D}},
    {"Ctrl+2", std::nullopt, {SDLK_2, kCtrl}, {"2", "Digit2", kWebCtrl}, {0, 0x03}},
    {"Ctrl+6", "\x1E", {SDLK_6, kCtrl}, {"6", "Digit6", kWebCtrl}, {0x1E}},
    {"Ctrl+-", "\x1F", {SDLK_MINUS, kCtrl}, {"-", "Minus", kWebCtrl}, {0x1F}},
    {"Ctrl+Pause", std::nullopt, {SDLK_PAUSE, kCtrl}, {"Pause", "Pause", kWebCtrl}, kNothing, true},
    // Alt with a character key: its scan code.
    {"Alt+A",
     "\x1B"
     "a",
     {SDLK_a, kAlt},
     {"a", "KeyA", kWebAlt},
     {0, 0x1E}},
    {"Alt+Shift+M",
     "\x1BM",
     {SDLK_m, kAlt | kShift},
     {"M", "KeyM", kWebAlt | kWebShift},
     {0, 0x32}},
    {"Alt+1",
     "\x1B"
     "1",
     {SDLK_1, kAlt},
     {"1", "Digit1", kWebAlt},
     {0, 0x78}},
    {"Alt+0",
     "\x1B"
     "0",
     {SDLK_0, kAlt},
     {"0", "Digit0", kWebAlt},
     {0, 0x81}},
    {"Alt+-", "\x1B-", {SDLK_MINUS, kAlt}, {"-", "Minus", kWebAlt}, {0, 0x82}},
    {"Alt+=", "\x1B=", {SDLK_EQUALS, kAlt}, {"=", "Equal", kWebAlt}, {0, 0x83}},
};

hosts::PcKeyBytes FromTerminal(const std::string& in) {
    hosts::KeyDecoder d;
    pc::Keyboard k;
    terminal_test::Feed(d, in, k);
    return {Bytes(k.bytes.begin(), k.bytes.end()), k.ctrlBreak};
}

TEST(AllHostsKeys, EveryHostGivesThePcsAnswerForEachKey) {
    for (const Press& p : kPresses) {
        const std::string want = Hex(p.pc) + (p.ctrlBreak ? "+Break" : "");
        if (p.terminal) {
            const hosts::PcKeyBytes t = FromTerminal(*p.terminal);
            EXPECT_EQ(Hex(t.bytes) + (t.ctrlBreak ? "+Break" : ""), want)
                << p.name << " in the terminal";
        }
        const hosts::WindowKey w = hosts::MapKeyDown(p.sdl.sym, p.sdl.mod);
        EXPECT_EQ(Hex(w.bytes) + (w.ctrlBreak ? "+Break" : ""), want) << p.name << " in the window";
        const hosts::WebKey b = hosts::MapWebKey(p.web.key, p.web.code, p.web.mod);
        EXPECT_EQ(Hex(b.bytes) + (b.ctrlBreak ? "+Break" : ""), want) << p.name << " in the page";
    }
}

// Alt+Enter gives the PC nothing anywhere; the window keeps it for the whole desktop.
TEST(AllHostsKeys, AltEnterIsNoPcKey) {
    EXPECT_EQ(Hex(FromTerminal("\x1B\r").bytes), Hex({}));
    const hosts::WindowKey w = hosts::MapKeyDown(SDLK_RETURN, kAlt);
    EXPECT_EQ(Hex(w.bytes), Hex({}));
    EXPECT_TRUE(w.toggleFullscreen);
    EXPECT_EQ(Hex(hosts::MapWebKey("Enter", "Enter", kWebAlt).bytes), Hex({}));
}

} // namespace
