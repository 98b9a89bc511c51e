#include "gfx_support.h"

#include "platform/fonts/fonts.h"

#include <cmath>

namespace {

using gfxtest::GfxTest;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};
Box Ink(const pc::Screen& s) {
    Box b;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.Pixel(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST_F(GfxTest, BitmapFontSizes) {
    Open(1, 4);
    EXPECT_EQ(gfx::TextHeight("A"), 8);
    EXPECT_EQ(gfx::TextHeight(""), 8);
    EXPECT_EQ(gfx::TextWidth("PREMI"), 40);
    gfx::SetTextStyle(0, 0, 3);
    EXPECT_EQ(gfx::TextHeight("A"), 24);
    EXPECT_EQ(gfx::TextWidth("PER"), 72);
    // A font that does not exist here falls back to the bitmap one.
    gfx::SetTextStyle(4, 0, 1);
    EXPECT_EQ(gfx::CurrentFont(), 0);
    EXPECT_EQ(gfx::TextHeight("A"), 8);
}

TEST_F(GfxTest, BitmapTextIsTheFontsDotsAtTheTopLeftInTheCurrentColour) {
    Open(9, 0);
    gfx::SetColor(5);
    const std::string text = "A\x8A"; // 'A' and e grave (code page 437)
    for (int size : {1, 2}) {
        std::fill(screen().pixels.begin(), screen().pixels.end(), 0);
        gfx::SetTextStyle(0, 0, static_cast<std::int16_t>(size));
        gfx::OutTextXY(30, 17, text);
        const auto& font = fonts::GraphicsFont8x8();
        ASSERT_EQ(font.height, 8);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto* rows = font.Glyph(static_cast<std::uint8_t>(text[i]));
            for (int y = 0; y < 8 * size; ++y)
                for (int x = 0; x < 8 * size; ++x) {
                    const bool dot = rows[y / size] & (0x80 >> (x / size));
                    const int sx = 30 + static_cast<int>(i) * 8 * size + x, sy = 17 + y;
                    ASSERT_EQ(screen().Pixel(sx, sy), dot ? 5 : 0)
                        << "size " << size << " glyph " << i << " dot (" << x << ", " << y << ")";
                }
        }
        const Box b = Ink(screen());
        EXPECT_GE(b.left, 30);
        EXPECT_GE(b.top, 17);
        EXPECT_LT(b.right, 30 + 16 * size);
        EXPECT_LT(b.bottom, 17 + 8 * size);
    }
}

TEST_F(GfxTest, BitmapPromptOnA200LineScreen) {
    Open(1, 4);
    const int h = gfx::TextHeight("A");
    const char* lines[] = {"PREMI", "<ENTER>", "PER", "CONTINUARE"};
    const int want[] = {96, 104, 112, 120};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((12 + i) * h, want[i]);
        gfx::OutTextXY(0, static_cast<std::int16_t>((12 + i) * h), lines[i]);
    }
    const Box b = Ink(screen());
    EXPECT_GE(b.top, 96);
    EXPECT_LT(b.bottom, 128);
    EXPECT_LT(b.right, 80);
}

TEST_F(GfxTest, TextClipsAtTheScreenEdges) {
    Open(1, 0);
    gfx::OutTextXY(316, 196, "WW");
    gfx::OutTextXY(-4, -4, "WW");
    gfx::SetTextStyle(1, 0, 4);
    gfx::OutTextXY(300, 180, "CONTINUARE");
    EXPECT_EQ(screen().pixels.size(), 320u * 200u);
    EXPECT_FALSE(Ink(screen()).Empty());
}

TEST_F(GfxTest, TriplexScalesByTheUserCharSize) {
    Open(9, 2);
    gfx::SetTextStyle(1, 0, 1);
    EXPECT_EQ(gfx::CurrentFont(), 1);
    const int h1 = gfx::TextHeight("A"), w1 = gfx::TextWidth("CONTINUARE");
    gfx::SetTextStyle(1, 0, 2);
    EXPECT_NEAR(gfx::TextHeight("A"), 2 * h1, 1);
    EXPECT_NEAR(gfx::TextWidth("CONTINUARE"), 2 * w1, 1);
    gfx::SetTextStyle(1, 0, 1);
    gfx::SetUserCharSize(64, 96, 48, 60);
    EXPECT_NEAR(gfx::TextHeight("A"), h1 * 48.0 / 60.0, 0.5);
    EXPECT_NEAR(gfx::TextWidth("CONTINUARE"), w1 * 64.0 / 96.0, 0.5);
    // A zero divisor is ignored rather than dividing by it.
    gfx::SetUserCharSize(1, 0, 1, 0);
    EXPECT_NEAR(gfx::TextHeight("A"), h1 * 48.0 / 60.0, 0.5);
    // A new text style drops the user scaling.
    gfx::SetTextStyle(1, 0, 1);
    EXPECT_EQ(gfx::TextHeight("A"), h1);
    // The bitmap font ignores it.
    gfx::SetTextStyle(0, 0, 1);
    gfx::SetUserCharSize(3, 1, 3, 1);
    EXPECT_EQ(gfx::TextHeight("A"), 8);
}

// The viewer's prompt in the triplex font: four lines one under another, each inside its
// own band of one text height, readable, in the lower left of the screen.
TEST_F(GfxTest, TriplexPromptStandsInTheLowerLeft) {
    struct Case {
        int driver, mode, multY;
    };
    for (const auto& c : {Case{9, 1, 35}, Case{9, 2, 48}, Case{7, 0, 35}}) {
        SCOPED_TRACE("driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode));
        Open(c.driver, c.mode);
        gfx::SetTextStyle(1, 0, 1);
        gfx::SetUserCharSize(static_cast<std::int16_t>((gfx::GetMaxX() + 1) / 10), 96,
                             static_cast<std::int16_t>(c.multY), 60);
        const int h = gfx::TextHeight("A");
        const char* lines[] = {"PREMI", "<ENTER>", "PER", "CONTINUARE"};
        for (int i = 0; i < 4; ++i) {
            std::fill(screen().pixels.begin(), screen().pixels.end(), 0);
            const int y = (12 + i) * h;
            gfx::OutTextXY(0, static_cast<std::int16_t>(y), lines[i]);
            const Box b = Ink(screen());
            ASSERT_FALSE(b.Empty()) << lines[i];
            EXPECT_GE(b.top, y) << lines[i];
            EXPECT_LT(b.bottom, y + h) << lines[i];
            EXPECT_GE(b.bottom - b.top, h / 2) << lines[i] << ": too small to read";
            EXPECT_LE(b.left, 3) << lines[i];
            EXPECT_LT(b.right, (gfx::GetMaxX() + 1) / 2) << lines[i];
            EXPECT_NEAR(b.right + 1, gfx::TextWidth(lines[i]), 4) << lines[i];
        }
        EXPECT_GE(12 * h, (gfx::GetMaxY() + 1) / 2) << "the prompt starts in the upper half";
        EXPECT_LE(16 * h, gfx::GetMaxY() + 1) << "the prompt runs off the screen";
        gfx::CloseGraph();
    }
}

TEST_F(GfxTest, VerticalTextReadsUpwardFromTheTopLeft) {
    Open(9, 2);
    for (int font : {0, 1}) {
        std::fill(screen().pixels.begin(), screen().pixels.end(), 0);
        gfx::SetTextStyle(static_cast<std::int16_t>(font), 1, 1);
        const int w = gfx::TextWidth("PER"), h = gfx::TextHeight("PER");
        gfx::OutTextXY(100, 50, "PER");
        const Box b = Ink(screen());
        ASSERT_FALSE(b.Empty());
        EXPECT_GE(b.left, 100) << "font " << font;
        EXPECT_LT(b.right, 100 + h) << "font " << font;
        EXPECT_GE(b.top, 50) << "font " << font;
        EXPECT_LT(b.bottom, 50 + w) << "font " << font;
        EXPECT_GT(b.bottom - b.top, b.right - b.left) << "font " << font << ": not upright";
    }
}

} // namespace
