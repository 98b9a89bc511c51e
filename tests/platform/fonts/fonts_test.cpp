#include "platform/fonts/fonts.h"
#include "platform/machine/cp437.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using fonts::BitmapFont;

bool Dot(const BitmapFont& f, std::uint8_t ch, int x, int y) {
    return (f.Glyph(ch)[y] & (0x80u >> x)) != 0;
}

bool Blank(const BitmapFont& f, std::uint8_t ch) {
    for (int y = 0; y < f.height; ++y)
        if (f.Glyph(ch)[y]) return false;
    return true;
}

// Mean column of the dots in rows [from, to), or -1 if there are none.
double MeanColumn(const BitmapFont& f, std::uint8_t ch, int from, int to) {
    double sum = 0;
    int n = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < 8; ++x)
            if (Dot(f, ch, x, y)) sum += x, ++n;
    return n ? sum / n : -1;
}

int Runs(const BitmapFont& f, std::uint8_t ch, int y) {
    int runs = 0;
    for (int x = 0; x < 8; ++x)
        if (Dot(f, ch, x, y) && (x == 0 || !Dot(f, ch, x - 1, y))) ++runs;
    return runs;
}

struct NamedFont {
    const char* name;
    const BitmapFont& (*get)();
};
void PrintTo(const NamedFont& f, std::ostream* os) {
    *os << f.name;
}
class BitmapFonts : public ::testing::TestWithParam<NamedFont> {};

TEST_P(BitmapFonts, HaveTheSizeOfTheirName) {
    const BitmapFont& f = GetParam().get();
    EXPECT_EQ(f.width, 8);
    ASSERT_EQ(f.glyphs.size(), 256u * static_cast<std::size_t>(f.height));
}

TEST_P(BitmapFonts, AsciiIsCompleteAndSpaceBlank) {
    const BitmapFont& f = GetParam().get();
    EXPECT_TRUE(Blank(f, ' '));
    for (int ch = 0x21; ch <= 0x7E; ++ch)
        EXPECT_FALSE(Blank(f, static_cast<std::uint8_t>(ch))) << "glyph " << ch << " is blank";
}

TEST_P(BitmapFonts, LettersAreDistinct) {
    const BitmapFont& f = GetParam().get();
    for (int a = 0x21; a <= 0x7E; ++a)
        for (int b = a + 1; b <= 0x7E; ++b)
            EXPECT_FALSE(std::equal(f.Glyph(static_cast<std::uint8_t>(a)),
                                    f.Glyph(static_cast<std::uint8_t>(a)) + f.height,
                                    f.Glyph(static_cast<std::uint8_t>(b))))
                << "glyphs " << a << " and " << b << " are the same";
}

TEST_P(BitmapFonts, DoubleFrameTopLeftCornerOpensRightAndDown) {
    // C9h: two horizontal strokes run off the right edge, two vertical strokes off
    // the bottom edge; nothing reaches the top or the left edge.
    const BitmapFont& f = GetParam().get();
    const int last = f.height - 1;
    EXPECT_EQ(Runs(f, 0xC9, last), 2) << "two vertical strokes at the bottom";
    EXPECT_FALSE(Dot(f, 0xC9, 7, last));
    int rightEdgeRows = 0;
    for (int y = 0; y < f.height; ++y) {
        if (Dot(f, 0xC9, 7, y)) ++rightEdgeRows;
        EXPECT_FALSE(Dot(f, 0xC9, 0, y)) << "left edge, row " << y;
    }
    EXPECT_EQ(rightEdgeRows, 2);
    EXPECT_EQ(f.Glyph(0xC9)[0], 0) << "top row";
}

TEST_P(BitmapFonts, ArrowsPointTheirWay) {
    // 1Ah and 1Bh: the head lies on the side the arrow points to, off its shaft row.
    const BitmapFont& f = GetParam().get();
    for (const auto& [ch, right] : {std::pair<std::uint8_t, bool>{0x1A, true}, {0x1B, false}}) {
        int shaft = -1, widest = 0;
        for (int y = 0; y < f.height; ++y) {
            int n = 0;
            for (int x = 0; x < 8; ++x)
                n += Dot(f, ch, x, y);
            if (n > widest) widest = n, shaft = y;
        }
        ASSERT_GE(widest, 5) << "glyph " << int(ch) << " has a shaft";
        const double shaftMean = MeanColumn(f, ch, shaft, shaft + 1);
        const double headMean =
            (MeanColumn(f, ch, 0, shaft) + MeanColumn(f, ch, shaft + 1, f.height)) / 2;
        if (right)
            EXPECT_GT(headMean, shaftMean) << "glyph " << int(ch);
        else
            EXPECT_LT(headMean, shaftMean) << "glyph " << int(ch);
    }
}

TEST_P(BitmapFonts, AccentedLettersCarryTheirAccent) {
    // 8Ah is e grave, 82h e acute: both are not 'e', and the accent above the letter
    // slopes down to the right (grave) or to the left (acute).
    const BitmapFont& f = GetParam().get();
    for (const auto& [ch, grave] : {std::pair<std::uint8_t, bool>{0x8A, true}, {0x82, false}}) {
        EXPECT_FALSE(std::equal(f.Glyph(ch), f.Glyph(ch) + f.height, f.Glyph('e')));
        int top = 0;
        while (top < f.height && f.Glyph(ch)[top] == 0)
            ++top;
        ASSERT_LT(top + 1, f.height);
        const double upper = MeanColumn(f, ch, top, top + 1);
        const double lower = MeanColumn(f, ch, top + 1, top + 2);
        if (grave)
            EXPECT_LT(upper, lower) << "glyph " << int(ch);
        else
            EXPECT_GT(upper, lower) << "glyph " << int(ch);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, BitmapFonts,
                         ::testing::Values(NamedFont{"Text8x16", fonts::TextFont8x16},
                                           NamedFont{"Text8x14", fonts::TextFont8x14},
                                           NamedFont{"Graphics8x8", fonts::GraphicsFont8x8}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TextFont, CapitalAIsThePcShape) {
    // The VGA's 'A': a peak on rows 2-4, flanks, a bar on row 7.
    const std::uint8_t want[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                   0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    const BitmapFont& f = fonts::TextFont8x16();
    ASSERT_EQ(f.height, 16);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(f.Glyph('A')[y], want[y]) << "row " << y;
}

TEST(TextFont, EveryCodePage437GlyphIsThere) {
    // The 8 x 16 font covers the whole code page: only NUL, space and 0xFF are blank.
    const BitmapFont& f = fonts::TextFont8x16();
    for (int ch = 0; ch < 256; ++ch) {
        const bool blank = ch == 0 || ch == 0x20 || ch == 0xFF;
        EXPECT_EQ(Blank(f, static_cast<std::uint8_t>(ch)), blank) << "glyph " << ch;
    }
}

TEST(TextFont, SmileysAndHouseAreDistinctGlyphs) {
    const BitmapFont& f = fonts::TextFont8x16();
    EXPECT_FALSE(std::equal(f.Glyph(1), f.Glyph(1) + 16, f.Glyph(2)));
    // The white smiley is an outline: its top row has the edge dots of the face.
    bool outlineRow = false;
    for (int y = 0; y < 16; ++y)
        if (f.Glyph(1)[y] == 0x7E) outlineRow = true;
    EXPECT_TRUE(outlineRow);
    EXPECT_FALSE(Blank(f, 0x7F));
}

TEST(Cp437, MapsTheBytesThePcShowed) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x1A, 0x2192}, {0x41, 'A'},    {0x7F, 0x2302},
        {0x8A, 0x00E8}, {0xB3, 0x2502}, {0xC9, 0x2554}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
    };
    for (const auto& [byte, u] : cases)
        EXPECT_EQ(pc::Cp437ToUnicode(byte), u) << "byte " << int(byte);
}

TEST(Cp437, NoTwoBytesShareACharacter) {
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            EXPECT_NE(pc::Cp437ToUnicode(static_cast<std::uint8_t>(a)),
                      pc::Cp437ToUnicode(static_cast<std::uint8_t>(b)))
                << a << " and " << b;
}

TEST(TriplexFont, CapitalsHaveStrokesWithinTheCapHeight) {
    const fonts::StrokeFont& f = fonts::TriplexFont();
    EXPECT_LT(f.top, f.baseline);
    EXPECT_GT(f.bottom, f.baseline);
    for (int c = 'A'; c <= 'Z'; ++c) {
        const fonts::StrokeGlyph& g = f.glyphs[static_cast<std::size_t>(c)];
        ASSERT_FALSE(g.strokes.empty()) << char(c);
        int minY = 1000, maxY = -1000;
        for (const auto& line : g.strokes)
            for (const auto& p : line) {
                minY = std::min<int>(minY, p.y), maxY = std::max<int>(maxY, p.y);
                EXPECT_GE(p.x, g.left) << char(c);
                EXPECT_LE(p.x, g.right) << char(c);
            }
        EXPECT_EQ(minY, f.top) << char(c) << " reaches the cap top";
        EXPECT_LE(maxY, f.bottom) << char(c);
        if (c != 'Q') {
            EXPECT_EQ(maxY, f.baseline) << char(c) << " stands on the baseline";
        }
    }
}

TEST(TriplexFont, PrintableAsciiAdvances) {
    // Every printable glyph moves the pen on ('J' carries a zero width in the data).
    const fonts::StrokeFont& f = fonts::TriplexFont();
    for (int c = 32; c < 127; ++c) {
        const fonts::StrokeGlyph& g = f.glyphs[static_cast<std::size_t>(c)];
        EXPECT_GT(g.right - g.left, 0) << "char " << c;
        if (c != ' ') {
            EXPECT_FALSE(g.strokes.empty()) << "char " << c;
        }
    }
    EXPECT_TRUE(f.glyphs[' '].strokes.empty());
}

TEST(TriplexFont, DescendersGoBelowTheBaseline) {
    const fonts::StrokeFont& f = fonts::TriplexFont();
    for (char c : {'g', 'p', 'y'}) {
        int maxY = -1000;
        for (const auto& line : f.glyphs[static_cast<std::size_t>(c)].strokes)
            for (const auto& p : line)
                maxY = std::max<int>(maxY, p.y);
        EXPECT_GT(maxY, f.baseline) << c;
        EXPECT_LE(maxY, f.bottom) << c;
    }
}

} // namespace
