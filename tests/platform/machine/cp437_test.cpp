#include "platform/machine/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace {

std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}

TEST(TerminalCp437, EveryByteRoundTripsThroughUnicodeAndUtf8) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        char32_t c = pc::Cp437ToUnicode(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
        auto back = pc::UnicodeToCp437(c);
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b);
        if (b == 0) continue; // shown as a blank, on purpose
        EXPECT_EQ(pc::Utf8ToCp437(pc::Cp437ToUtf8(Byte(b))), Byte(b)) << "byte " << b;
    }
}

TEST(TerminalCp437, KnownGlyphs) {
    struct Case {
        int byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x1A, "\u2192"}, {0xC9, "\u2554"}, {0x8A, "\u00E8"}, {0x01, "\u263A"},
        {0x7F, "\u2302"}, {0xFF, "\u00A0"}, {0x00, " "},      {'A', "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::Cp437ToUtf8(Byte(c.byte)), c.utf8) << "byte " << c.byte;
    }
    EXPECT_EQ(pc::Utf8ToCp437("\u2192\u2554\u00E8"), "\x1A\xC9\x8A");
}

// The upper half against the C library's own IBM437 converter, a table made by others.
TEST(TerminalCp437, UpperHalfAgreesWithTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter here";
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inp = &in;
        char* outp = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1));
        EXPECT_EQ(pc::Cp437ToUtf8(Byte(b)), std::string(out, outp)) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(TerminalCp437, WhatCannotBeConvertedIsDropped) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"no glyph (euro, CJK)", "a\u20ACb\u65E5c", "abc"},
        {"cut short at the end", "ab\xC3", "ab"},
        {"stray continuation",
         "a\x80"
         "b",
         "ab"},
        {"invalid lead byte",
         "a\xFF"
         "b",
         "ab"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "ab"},
        {"surrogate",
         "a\xED\xA0\x80"
         "b",
         "ab"},
        {"lead byte then ASCII",
         "a\xC3"
         "b",
         "ab"},
        {"look-alike beta", "\u03B2", "\xE1"},
        {"Italian text", "citt\u00E0 perch\u00E9", "citt\x85 perch\x82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::Utf8ToCp437(c.utf8), c.cp437) << c.name;
}

} // namespace
