/*
 * Feeds terminal byte sequences to hosts::KeyDecoder and compares what lands in a pc::Keyboard
 * with the bytes a PC keyboard would give. Ordinary keys come out as one byte, extended keys as 0
 * and a second byte, and Ctrl-C as a flag with no byte. A table of inputs goes through Decode
 * twice, whole and one byte at a time, and both runs must agree. The tests after it cover what the
 * table can't show: overlong input, how long an unfinished sequence may wait, and bytes held from
 * one Feed to the next.
 */
#include "platform/hosts/terminal/key_decoder.h"

#include "platform/hosts/terminal/feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What one input leaves in the keyboard. The break flag stands apart from the bytes because Ctrl-C
// queues none: "a", Ctrl-C, "b" gives two bytes and the flag.
struct Decoded {
    Bytes bytes;
    bool ctrlBreak = false;
};

// Takes a new decoder and keyboard for each input, so no half-read sequence or flag carries over
// to the next. The helper flushes after the last byte, which settles a lone Esc, so nothing may be
// pending afterwards.
Decoded Decode(const std::string& in, bool oneByteAtATime) {
    hosts::KeyDecoder d;
    pc::Keyboard k;
    terminal_test::Feed(d, in, k, oneByteAtATime);
    EXPECT_FALSE(d.Pending());
    return {Bytes(k.bytes.begin(), k.bytes.end()), k.ctrlBreak};
}

// The input is a std::string and not a C string because one case holds a NUL byte, where a C
// string would end. Rows without Ctrl-C leave out the last field.
struct KeyCase {
    const char* name;
    std::string in;
    Bytes out;
    bool ctrlBreak = false;
};

// Function keys run in blocks of ten: F1 to F10 from 0x3B, with Shift from 0x54, Ctrl from 0x5E
// and Alt from 0x68, so Alt+F5 is 0x68 + 4 = 0x6C. Where a sequence must give nothing, a trailing
// x shows that it was swallowed whole and that the next key still arrives. Some literals are in
// two pieces because a hex escape takes in every hex digit after it: "\x03b" would be one
// character.
const KeyCase kCases[] = {
    // Ordinary keys.
    {"letters and digits", "aZ9 ", {'a', 'Z', '9', ' '}},
    {"Enter", "\r", {0x0D}},
    {"Backspace as DEL", "\x7F", {0x08}},
    {"Backspace as BS", "\x08", {0x08}},
    {"Tab", "\t", {0x09}},
    {"Ctrl+A and Ctrl+Z", "\x01\x1A", {0x01, 0x1A}},
    {"NUL is Ctrl+Space", std::string(1, '\0'), {' '}},
    {"lone Esc", "\x1B", {0x1B}},
    {"Esc Esc", "\x1B\x1B", {0x1B, 0x1B}},
    {"Ctrl-C is Ctrl-Break", "\x03", {}, true},
    {"Ctrl-C among keys",
     "a\x03"
     "b",
     {'a', 'b'},
     true},
    // UTF-8 typed.
    {"e grave", "\u00E8", {0x8A}},
    {"sharp s and pound", "\u00DF\u00A3", {0xE1, 0x9C}},
    {"euro has no glyph", "\u20AC", {}},
    {"arrow glyph would be Esc", "\u2190", {}},
    {"malformed UTF-8",
     "\xFF"
     "a",
     {'a'}},
    // Cursor keys: xterm normal and application mode, VT220, rxvt, Linux console.
    {"Up", "\x1B[A", {0, 0x48}},
    {"Down", "\x1B[B", {0, 0x50}},
    {"Right", "\x1B[C", {0, 0x4D}},
    {"Left", "\x1B[D", {0, 0x4B}},
    {"Up, application mode", "\x1BOA", {0, 0x48}},
    {"Home xterm", "\x1B[H", {0, 0x47}},
    {"Home application", "\x1BOH", {0, 0x47}},
    {"Home VT220", "\x1B[1~", {0, 0x47}},
    {"Home rxvt", "\x1B[7~", {0, 0x47}},
    {"End xterm", "\x1B[F", {0, 0x4F}},
    {"End VT220", "\x1B[4~", {0, 0x4F}},
    {"End rxvt", "\x1B[8~", {0, 0x4F}},
    {"Insert", "\x1B[2~", {0, 0x52}},
    {"Delete", "\x1B[3~", {0, 0x53}},
    {"PgUp", "\x1B[5~", {0, 0x49}},
    {"PgDn", "\x1B[6~", {0, 0x51}},
    {"keypad 5 without Num Lock gives nothing", "\x1B[Ex", {'x'}},
    {"Ctrl+Left", "\x1B[1;5D", {0, 0x73}},
    {"Ctrl+Right", "\x1B[1;5C", {0, 0x74}},
    {"Ctrl+PgUp", "\x1B[5;5~", {0, 0x84}},
    {"Shift+Up is Up", "\x1B[1;2A", {0, 0x48}},
    {"Alt+Up gives nothing", "\x1B[1;3Ax", {'x'}},
    {"Ctrl+Up gives nothing", "\x1B[1;5Ax", {'x'}},
    {"Shift+Tab", "\x1B[Z", {0, 0x0F}},
    // Function keys.
    {"F1 xterm", "\x1BOP", {0, 0x3B}},
    {"F4 xterm", "\x1BOS", {0, 0x3E}},
    {"F1 VT220", "\x1B[11~", {0, 0x3B}},
    {"F1 Linux console", "\x1B[[A", {0, 0x3B}},
    {"F5 Linux console", "\x1B[[E", {0, 0x3F}},
    {"F5", "\x1B[15~", {0, 0x3F}},
    {"F6", "\x1B[17~", {0, 0x40}},
    {"F10", "\x1B[21~", {0, 0x44}},
    {"F11 gives nothing", "\x1B[23~x", {'x'}},
    {"Shift+F12 gives nothing", "\x1B[24;2~x", {'x'}},
    {"Shift+F1", "\x1B[1;2P", {0, 0x54}},
    {"Shift+F1 old xterm", "\x1BO2P", {0, 0x54}},
    {"Shift+F10", "\x1B[21;2~", {0, 0x5D}},
    {"Ctrl+F1", "\x1B[1;5P", {0, 0x5E}},
    {"Ctrl+F10", "\x1B[21;5~", {0, 0x67}},
    {"Alt+F1", "\x1B[1;3P", {0, 0x68}},
    {"Alt+F5", "\x1B[15;3~", {0, 0x6C}},
    {"Alt+F10", "\x1B[21;3~", {0, 0x71}},
    {"Meta+F2 counts as Alt", "\x1B[1;9Q", {0, 0x69}},
    // Alt with a key: the terminal sends Esc first.
    {"Alt+Q", "\x1Bq", {0, 0x10}},
    {"Alt+P", "\x1Bp", {0, 0x19}},
    {"Alt+A",
     "\x1B"
     "a",
     {0, 0x1E}},
    {"Alt+L", "\x1Bl", {0, 0x26}},
    {"Alt+Z", "\x1Bz", {0, 0x2C}},
    {"Alt+M", "\x1BM", {0, 0x32}},
    {"Alt+1",
     "\x1B"
     "1",
     {0, 0x78}},
    {"Alt+0",
     "\x1B"
     "0",
     {0, 0x81}},
    {"Alt+Backspace gives nothing", "\x1B\x7Fx", {'x'}},
    {"Alt+Space is a space", "\x1B ", {' '}},
    {"Esc then Tab", "\x1B\t", {0x1B, 0x09}},
    {"Alt+O alone", "\x1BO", {0, 0x18}},
    {"Esc then [", "\x1B[", {0x1B, '['}},
    // Application keypad.
    {"keypad digits", "\x1BOp\x1BOy", {'0', '9'}},
    {"keypad Enter", "\x1BOM", {0x0D}},
    {"keypad plus minus", "\x1BOk\x1BOm", {'+', '-'}},
    // Sequences that are not keys are dropped whole.
    {"unknown tilde key", "\x1B[99~x", {'x'}},
    {"bracketed paste mark", "\x1B[200~x", {'x'}},
    {"mouse report", "\x1B[<0;10;5Mx", {'x'}},
    {"device attributes reply", "\x1B[?1;2cx", {'x'}},
    {"focus in", "\x1B[Ix", {'x'}},
    {"sequence broken by a key", "\x1B[1\r", {0x0D}},
    {"cut short at the end", "\x1B[1;5", {}},
    // A control byte breaks a sequence off and is a key of its own: Ctrl-C is never lost.
    {"Ctrl-C after Esc O", "\x1BO\x03", {0, 0x18}, true},
    {"Enter after Esc O and a modifier", "\x1BO5\r", {0x0D}},
    {"Ctrl-C after Esc [ [", "\x1B[[\x03", {}, true},
    {"e grave after Esc O", "\x1BO\u00E8", {0, 0x18, 0x8A}},
    // The terminal's answers, whenever they come, are no keys.
    {"kitty's answer between keys", "a\x1B_Gi=31;OK\x1B\\b", {'a', 'b'}},
    {"a DCS answer", "\x1BP1$r2 q\x1B\\\r", {0x0D}},
    {"xterm's long attributes", "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28cx", {'x'}},
    {"a window report", "\x1B[8;25;80tx", {'x'}},
    {"a string end alone", "\x1B\\x", {'x'}},
    {"an answer ended by BEL", "\x1B_Gi=31;OK\ax", {'x'}},
    {"Ctrl-C breaks an answer off", "\x1B_Gi=31\x03", {}, true},
    {"Enter breaks an answer off", "\x1BP1$r\r", {0x0D}},
    {"Esc breaks an answer off", "\x1B_Gi\x1B[A", {0, 0x48}},
    {"Alt+Shift+P then a letter", "\x1BPa", {0, 0x19, 'a'}},
    {"Alt+Shift+P alone", "\x1BP", {0, 0x19}},
    // Fast typing: several keys in one read.
    {"burst", "ab\x1B[B\x1BOP\rz", {'a', 'b', 0, 0x50, 0, 0x3B, 0x0D, 'z'}},
};

TEST(TerminalKeys, SequencesGiveThePcKeyBytes) {
    for (const KeyCase& c : kCases) {
        // In the split run every sequence is incomplete between calls, and the flush comes only
        // after the last byte, so the decoder's memory between reads must give the same keys as
        // one read.
        for (bool split : {false, true}) {
            Decoded d = Decode(c.in, split);
            EXPECT_EQ(d.bytes, c.out) << c.name << (split ? " (one byte at a time)" : "");
            EXPECT_EQ(d.ctrlBreak, c.ctrlBreak) << c.name;
        }
    }
}

// The input is Esc [, 5000 digits, a tilde and an x. The digits may come out as typed characters
// or not at all: the test fixes only that the x arrives last and that no byte is 0.
TEST(TerminalKeys, OverlongSequenceIsBoundedAndGivesNoExtendedKey) {
    // No key sends this; the decoder must not hold it all nor read a key into it.
    for (bool split : {false, true}) {
        Decoded d = Decode("\x1B[" + std::string(5000, '1') + "~x", split);
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(d.bytes.empty());
        EXPECT_EQ(d.bytes.back(), 'x');
        // An extended key starts with 0, so a run of bytes without a 0 holds none.
        for (std::uint8_t b : d.bytes)
            EXPECT_NE(b, 0) << "an extended key came out of garbage";
    }
}

// The start of an answer waits longer for its rest than an Esc (a slow link may split
// it); cut off, it is dropped, not typed.
TEST(TerminalKeys, AnswerWaitsLongerThanAnEscape) {
    // Esc P alone may still be a key and gets the short wait, while one more byte that fits an
    // answer, the 1 in Esc P 1, brings the long one. The question mark does the same for Esc [,
    // which otherwise begins cursor and function keys.
    const struct {
        std::string in;
        int wait;
    } cases[] = {
        {"\x1B", hosts::KeyDecoder::kEscapeWaitMs},
        {"\x1B[1;", hosts::KeyDecoder::kEscapeWaitMs},
        {"\x1BP", hosts::KeyDecoder::kEscapeWaitMs}, // Alt+Shift+P, as far as it goes
        {"\x1BP1$r2", hosts::KeyDecoder::kAnswerWaitMs},
        {"\x1B_Gi=31;O", hosts::KeyDecoder::kAnswerWaitMs},
        {"\x1B[?62;4", hosts::KeyDecoder::kAnswerWaitMs},
    };
    for (const auto& c : cases) {
        hosts::KeyDecoder d;
        pc::Keyboard k;
        // Calls the decoder directly, because the shared helper flushes at the end and would leave
        // nothing pending to ask about.
        d.Feed(std::span(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size()), k);
        ASSERT_TRUE(d.Pending()) << testing::PrintToString(c.in);
        EXPECT_EQ(d.WaitMs(), c.wait) << testing::PrintToString(c.in);
        d.Flush(k);
        // Only the cut-off answers must leave the keyboard empty. The short waits may give keys
        // when flushed: a lone Esc becomes 0x1B.
        if (c.wait == hosts::KeyDecoder::kAnswerWaitMs) {
            EXPECT_TRUE(k.Empty()) << testing::PrintToString(c.in);
        }
    }
    // An answer of more than the bound is dropped at it; what follows is typed.
    const std::string huge = "\x1BP1" + std::string(hosts::KeyDecoder::kMaxAnswer, 'x') + "\x1B\\";
    const Decoded d = Decode(huge, false);
    // A few bytes around the bound may still come out as keys, so the limit is ten and not zero,
    // but the long run of x must not.
    EXPECT_LT(d.bytes.size(), 10u);
}

// Never flushes, so keys can come only from the bytes completing a sequence. One decoder serves
// the whole test, and its state between the Feed calls is what is checked.
TEST(TerminalKeys, EscapeWaitsForTheRestUntilFlushed) {
    hosts::KeyDecoder d;
    pc::Keyboard k;
    const std::uint8_t esc[] = {0x1B};
    d.Feed(esc, k);
    // Esc by itself may be the key or the start of Up, so no byte may be queued yet.
    EXPECT_TRUE(k.Empty());
    EXPECT_TRUE(d.Pending());
    const std::uint8_t rest[] = {'[', 'A'};
    d.Feed(rest, k);
    EXPECT_EQ(Bytes(k.bytes.begin(), k.bytes.end()), (Bytes{0, 0x48}));
    EXPECT_FALSE(d.Pending());

    // A character cut between reads waits too.
    k.bytes.clear();
    // 0xC3 0xA8 is e grave in UTF-8: the low bits 3 and 0x28 make 0xE8. After the first byte no
    // key may appear; after the second comes 0x8A, its code page 437 byte.
    const std::uint8_t lead[] = {0xC3};
    const std::uint8_t tail[] = {0xA8};
    d.Feed(lead, k);
    EXPECT_TRUE(k.Empty());
    d.Feed(tail, k);
    EXPECT_EQ(Bytes(k.bytes.begin(), k.bytes.end()), (Bytes{0x8A}));
}

} // namespace
