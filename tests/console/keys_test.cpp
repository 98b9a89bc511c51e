#include "console/keys.h"

#include "platform/dos/console.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Attach(machine, host);
        dos::StartConsole();
    }
    pc::Machine machine;
    hosts::HeadlessHost host;
};

struct KeyCase {
    std::string key;
    std::vector<std::uint8_t> input; // bytes as the keyboard BIOS gives them
    std::uint8_t code;
};

std::vector<KeyCase> KeyTable() {
    std::vector<KeyCase> t;
    for (int d = 0; d <= 9; ++d)
        t.push_back(
            {"digit " + std::to_string(d), {std::uint8_t('0' + d)}, static_cast<std::uint8_t>(d)});
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(10 + i);
        t.push_back({std::string(1, upper[i]), {std::uint8_t(upper[i])}, code});
        t.push_back({std::string(1, char(upper[i] + 32)), {std::uint8_t(upper[i] + 32)}, code});
    }
    const std::vector<KeyCase> rest = {
        {"space", {0x20}, 36},
        {"Enter (also Ctrl+M, keypad Enter)", {0x0D}, 37},
        {"Esc (also Ctrl+[)", {0x1B}, 38},
        {"Backspace (also Ctrl+H)", {0x08}, 39},
        {"Up", {0, 0x48}, 40},
        {"Left", {0, 0x4B}, 41},
        {"Right", {0, 0x4D}, 42},
        {"Down", {0, 0x50}, 43},
        {"Home", {0, 0x47}, 44},
        {"PgUp", {0, 0x49}, 45},
        {"End", {0, 0x4F}, 46},
        {"PgDn", {0, 0x51}, 47},
        {"plus (also keypad)", {0x2B}, 58},
        {"minus (also keypad)", {0x2D}, 59},
        // Everything else is 70.
        {"Tab", {0x09}, 70},
        {"Ctrl+A", {0x01}, 70},
        {"Line feed (Ctrl+Enter)", {0x0A}, 70},
        {"slash, before the digits", {0x2F}, 70},
        {"colon, after the digits", {0x3A}, 70},
        {"at sign, before A", {0x40}, 70},
        {"bracket, after Z", {0x5B}, 70},
        {"backquote, before a", {0x60}, 70},
        {"brace, after z", {0x7B}, 70},
        {"star", {0x2A}, 70},
        {"DEL character", {0x7F}, 70},
        {"0x80 (C cedilla)", {0x80}, 70},
        {"0x8A (e grave)", {0x8A}, 70},
        {"0xFF", {0xFF}, 70},
        {"Insert", {0, 0x52}, 70},
        {"Delete", {0, 0x53}, 70},
        {"Shift+F1", {0, 0x54}, 70},
        {"Shift+F10", {0, 0x5D}, 70},
        {"Ctrl+F1", {0, 0x5E}, 70},
        {"Ctrl+F10", {0, 0x67}, 70},
        {"Alt+A", {0, 0x1E}, 70},
        {"Alt+Z", {0, 0x2C}, 70},
        {"Alt+1", {0, 0x78}, 70},
        {"Alt+0", {0, 0x81}, 70},
        {"scan 3Ah, before F1", {0, 0x3A}, 70},
        {"scan 45h, after F10", {0, 0x45}, 70},
        {"scan 67h, before Alt+F1", {0, 0x67}, 70},
        {"scan 72h, after Alt+F10", {0, 0x72}, 70},
        {"F11", {0, 0x85}, 70},
        {"scan 0", {0, 0x00}, 70},
        {"scan 30h (the byte of digit 0)", {0, 0x30}, 70},
        {"scan 1Ch (Enter's scan code)", {0, 0x1C}, 70},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    // F1 to F10 are scan codes 3Bh to 44h, Alt+F1 to Alt+F10 68h to 71h.
    for (int f = 1; f <= 10; ++f) {
        t.push_back({"F" + std::to_string(f), {0, std::uint8_t(0x3A + f)}, std::uint8_t(47 + f)});
        t.push_back(
            {"Alt+F" + std::to_string(f), {0, std::uint8_t(0x67 + f)}, std::uint8_t(59 + f)});
    }
    return t;
}

TEST_F(Keys, EveryKeyOfTheTableGivesItsCodeAndIsConsumedWhole) {
    for (const KeyCase& k : KeyTable()) {
        // A marker key after each one: the read after it must see the marker, not a
        // leftover scan code.
        host.Type(std::string(k.input.begin(), k.input.end())).Key('Z');
        EXPECT_EQ(console::ReadKeyCode(), k.code) << k.key;
        EXPECT_EQ(console::ReadKeyCode(), 35) << "after " << k.key;
        EXPECT_TRUE(machine.keyboard.Empty()) << k.key;
    }
}

TEST(KeyCodes, EveryByteAndScanCodeNotInTheTableGives70) {
    std::map<std::uint8_t, std::uint8_t> chars, scans;
    for (const KeyCase& k : KeyTable()) {
        if (k.input.size() == 1)
            chars[k.input[0]] = k.code;
        else
            scans[k.input[1]] = k.code;
    }
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t want = chars.count(byte) ? chars[byte] : 70;
        EXPECT_EQ(console::KeyCodeOfChar(byte), want) << "byte " << b;
    }
    for (int s = 0; s < 256; ++s) {
        const auto scan = static_cast<std::uint8_t>(s);
        const std::uint8_t want = scans.count(scan) ? scans[scan] : 70;
        EXPECT_EQ(console::KeyCodeOfScan(scan), want) << "scan " << s;
    }
}

TEST_F(Keys, AnUnlistedExtendedKeyLeavesNothingForTheNextRead) {
    host.Extended(0x52).Key(0x0D);
    EXPECT_EQ(console::ReadKeyCode(), 70);
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(console::ReadKeyCode(), 37);
    EXPECT_EQ(host.waits, 2) << "the second read waited for a new key press";
}

TEST_F(Keys, WaitAnyKeyConsumesAnExtendedKeyWhole) {
    host.Extended(0x4D).Key('5');
    console::WaitAnyKey();
    EXPECT_TRUE(machine.keyboard.Empty());
    EXPECT_EQ(console::ReadKeyCode(), 5);
    EXPECT_EQ(host.waits, 2);
}

TEST_F(Keys, WaitAnyKeyTakesOneOrdinaryKeyOnly) {
    host.Type("ab");
    console::WaitAnyKey();
    EXPECT_EQ(console::ReadKeyCode(), 11) << "the second key is left for the next read";
}

TEST_F(Keys, KeyReadsEchoNothing) {
    host.Type("Hi").Extended(0x48);
    console::ReadKeyCode();
    console::WaitAnyKey();
    console::ReadKeyCode();
    EXPECT_EQ(hosts::ScreenText(machine.screen), std::string(25, '\n'));
}

} // namespace
