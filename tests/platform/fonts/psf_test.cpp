#include "platform/fonts/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void U16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF1 font of 256 glyphs `height` rows high; glyph g is filled with the byte g. Its
// table maps glyph g to the character 0x100 + g, and glyph 1 also to U+263A, with a
// sequence after it that must not count as a character of its own.
Bytes TinyPsf1(bool withTable = true, std::uint8_t height = 4) {
    Bytes b = {0x36, 0x04, static_cast<std::uint8_t>(withTable ? 0x02 : 0x00), height};
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < height; ++r)
            b.push_back(static_cast<std::uint8_t>(g));
    if (!withTable) return b;
    for (int g = 0; g < 256; ++g) {
        U16(b, 0x100u + static_cast<unsigned>(g));
        if (g == 1) {
            U16(b, 0x263A);
            U16(b, 0xFFFE);
            U16(b, 0x0041);
            U16(b, 0x0301);
        }
        U16(b, 0xFFFF);
    }
    return b;
}

// A PSF2 font of 3 glyphs 8 x 2 with a UTF-8 table: glyph 0 'A', glyph 1 U+2554
// and U+00E8, glyph 2 nothing but a sequence.
Bytes TinyPsf2() {
    Bytes b = {0x72, 0xB5, 0x4A, 0x86};
    U32(b, 0);  // version
    U32(b, 32); // header size
    U32(b, 1);  // flags: Unicode table
    U32(b, 3);  // glyphs
    U32(b, 2);  // bytes per glyph
    U32(b, 2);  // height
    U32(b, 8);  // width
    for (int v : {0x11, 0x12, 0x21, 0x22, 0x31, 0x32})
        b.push_back(static_cast<std::uint8_t>(v));
    for (int v : {0x41, 0xFF, 0xE2, 0x95, 0x94, 0xC3, 0xA8, 0xFF, 0xFE, 0x65, 0xCC, 0x80, 0xFF})
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

TEST(Psf, Psf1GlyphsAndUnicodeTable) {
    const fonts::PsfFont f = fonts::ParsePsf(TinyPsf1());
    EXPECT_EQ(f.width, 8);
    EXPECT_EQ(f.height, 4);
    EXPECT_EQ(f.count, 256);
    ASSERT_EQ(f.bitmaps.size(), 1024u);
    EXPECT_EQ(f.bitmaps[4 * 200 + 3], 200);
    EXPECT_EQ(f.unicode.at(0x100 + 77), 77);
    EXPECT_EQ(f.unicode.at(0x263A), 1);
    EXPECT_EQ(f.unicode.count(0x0041), 0u) << "a sequence's characters are not mapped alone";
    EXPECT_EQ(f.unicode.at(0x100 + 2), 2) << "the table goes on after a sequence";
}

TEST(Psf, Psf2GlyphsAndUtf8Table) {
    const fonts::PsfFont f = fonts::ParsePsf(TinyPsf2());
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.bitmaps, (Bytes{0x11, 0x12, 0x21, 0x22, 0x31, 0x32}));
    EXPECT_EQ(f.unicode.at(U'A'), 0);
    EXPECT_EQ(f.unicode.at(0x2554), 1);
    EXPECT_EQ(f.unicode.at(0x00E8), 1);
    EXPECT_EQ(f.unicode.count(U'e'), 0u);
}

TEST(Psf, MalformedDataIsRefused) {
    auto truncated = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    Bytes badCharSize = TinyPsf2();
    badCharSize[20] = 3;
    Bytes zeroGlyphs = TinyPsf2();
    zeroGlyphs[16] = 0;
    Bytes hugeHeader = TinyPsf2();
    hugeHeader[9] = 0x10; // header size 4128, past the end
    Bytes badUtf8 = TinyPsf2();
    badUtf8[32 + 6 + 3] = 0x41; // a continuation byte replaced
    Bytes zeroHeight = TinyPsf1();
    zeroHeight[3] = 0;
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"bad magic", {0x37, 0x04, 0x00, 0x08}},
        {"PSF1 header only", {0x36, 0x04, 0x00, 0x08}},
        {"PSF1 one glyph byte short", truncated(TinyPsf1(false), 1)},
        {"PSF1 table cut", truncated(TinyPsf1(), 3)},
        {"PSF1 height 0", zeroHeight},
        {"PSF2 header cut", truncated(TinyPsf2(), TinyPsf2().size() - 20)},
        {"PSF2 glyphs cut", truncated(TinyPsf2(), 13 + 1)},
        {"PSF2 table cut", truncated(TinyPsf2(), 1)},
        {"PSF2 glyph byte count", badCharSize},
        {"PSF2 no glyphs", zeroGlyphs},
        {"PSF2 header size", hugeHeader},
        {"PSF2 bad UTF-8", badUtf8},
    };
    for (const auto& [name, data] : cases)
        EXPECT_THROW(fonts::ParsePsf(data, name), std::runtime_error) << name;
}

// A PSF2 font of one blank glyph of w x h pixels, with no table.
Bytes BlankPsf2(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x72, 0xB5, 0x4A, 0x86};
    const std::uint32_t bytes = (w + 7) / 8 * h;
    for (std::uint32_t v : {0u, 32u, 0u, 1u, bytes, h, w})
        U32(b, v);
    b.resize(b.size() + bytes);
    return b;
}

TEST(Psf, TheLargestConsoleFontsAreReadAndLargerRefused) {
    const fonts::PsfFont f = fonts::ParsePsf(BlankPsf2(64, 118), "DejaVu118x64");
    EXPECT_EQ(f.width, 64);
    EXPECT_EQ(f.height, 118);
    EXPECT_THROW(fonts::ParsePsf(BlankPsf2(64, 129), "129 rows"), std::runtime_error);
    EXPECT_THROW(fonts::ParsePsf(BlankPsf2(65, 16), "65 columns"), std::runtime_error);
}

TEST(Psf, ErrorNamesTheSource) {
    try {
        fonts::ParsePsf(Bytes{1, 2, 3, 4}, "somefont.psf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("somefont.psf"), std::string::npos) << e.what();
    }
}

TEST(Psf, MissingFileErrorNamesTheFile) {
    const std::string path = "/nonexistent-folder/missing8x16.psf.gz";
    try {
        fonts::LoadPsfFile(path);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(Psf, LoadsGzipCompressedFile) {
    char path[] = "/tmp/psf_testXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const Bytes data = TinyPsf2();
    gzFile gz = gzopen(path, "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, data.data(), static_cast<unsigned>(data.size())),
              static_cast<int>(data.size()));
    gzclose(gz);
    const fonts::PsfFont f = fonts::LoadPsfFile(path);
    std::remove(path);
    EXPECT_EQ(f.unicode.at(0x2554), 1);
}

TEST(Cp437FromFonts, FirstFontWithACharacterWinsAndTheRestStayBlank) {
    // The first font has 'A' (glyph 0) and C9h, 8Ah (glyph 1); the second has 01h in
    // its glyph 1 and also claims C9h, which must lose to the first font.
    const fonts::PsfFont a = fonts::ParsePsf(TinyPsf2());
    fonts::PsfFont b = fonts::ParsePsf(TinyPsf1(true, 2));
    b.unicode[0x2554] = 9;
    const fonts::PsfFont* list[] = {&a, &b};
    const fonts::BitmapFont f = fonts::Cp437FromFonts(list, 2);
    EXPECT_EQ(f.Glyph(0xC9)[0], 0x21);
    EXPECT_EQ(f.Glyph(0xC9)[1], 0x22);
    EXPECT_EQ(f.Glyph(0x01)[0], 1);
    EXPECT_EQ(f.Glyph('A')[0], 0x11);
    EXPECT_EQ(f.Glyph(0x8A)[0], 0x21) << "e grave is glyph 1 of the first font";
    EXPECT_EQ(f.Glyph('B')[0], 0);
    EXPECT_EQ(f.Glyph('B')[1], 0);
}

TEST(Cp437FromFonts, RefusesFontsOfAnotherHeight) {
    const fonts::PsfFont a = fonts::ParsePsf(TinyPsf1());
    const fonts::PsfFont* list[] = {&a};
    EXPECT_THROW(fonts::Cp437FromFonts(list, 8), std::invalid_argument);
}

} // namespace
