#include "gfx_support.h"

#include "drawing/image.h"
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

// What the library wrote on a graphics screen stays known while its pixels stand.
struct WrittenTextTest : GfxTest {
    const std::vector<pc::GraphicsText>& written() { return screen().graphicsText; }
    std::vector<std::string> Words() {
        std::vector<std::string> out;
        for (const auto& t : written())
            out.emplace_back(t.bytes.begin(), t.bytes.end());
        return out;
    }
    // The viewer's prompt: four lines of the bitmap font, 8 pixels apart.
    void WritePrompt() {
        gfx::SetColor(14);
        int y = 96;
        for (const char* w : {"PREMI", "<ENTER>", "PER", "CONTINUARE"}) {
            gfx::OutTextXY(0, static_cast<std::int16_t>(y), w);
            y += 8;
        }
    }
    // A solid block of colour 1 with its top-left corner at (x, y).
    void Block(int x, int y, int w, int h) {
        const std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h), 1);
        gfx::PutImage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      drawing::EncodeImage(px, w, h, drawing::RowFamily::FourPlane), gfx::CopyPut);
    }
};

TEST_F(WrittenTextTest, TextIsRecordedAtItsPlaceInItsColourAndFont) {
    Open(9, 1); // 640 x 350
    gfx::SetColor(12);
    gfx::SetTextStyle(0, 0, 2);
    gfx::OutTextXY(16, 28, "A\x8A");
    ASSERT_EQ(written().size(), 1u);
    const pc::GraphicsText& t = written()[0];
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height}), (std::vector<int>{16, 28, 32, 16}));
    EXPECT_EQ(t.colour, 12);
    EXPECT_EQ((std::vector<int>{t.font, t.direction, t.charSize}), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(t.bytes, (std::vector<std::uint8_t>{'A', 0x8A}));
    // 640 x 350 under 80 x 25 cells: 8 x 14 pixels a cell.
    EXPECT_EQ(pc::CellsOf(screen(), t), (pc::CellBox{2, 2, 5, 3}));

    // Upward stroked text: its box as wide as the line is high, as long as the text.
    gfx::SetTextStyle(1, 1, 1);
    const int w = gfx::TextWidth("PER"), h = gfx::TextHeight("PER");
    gfx::OutTextXY(400, 100, "PER");
    ASSERT_EQ(written().size(), 2u);
    const pc::GraphicsText& up = written()[1];
    EXPECT_EQ((std::vector<int>{up.x, up.y, up.width, up.height, up.font, up.direction}),
              (std::vector<int>{400, 100, h, w, 1, 1}));
    // Every pixel the text drew lies inside its box.
    for (int y = 0; y < screen().height; ++y)
        for (int x = 380; x < screen().width; ++x) {
            if (!screen().Pixel(x, y)) continue;
            ASSERT_TRUE(x >= up.x && x < up.x + up.width && y >= up.y && y < up.y + up.height)
                << x << "," << y;
        }
}

TEST_F(WrittenTextTest, PixelWritesForgetTheRunsTheyTouchAndOnlyThose) {
    const struct {
        const char* what;
        std::function<void(WrittenTextTest&)> write;
        std::vector<std::string> left;
    } cases[] = {
        {"an image over all of it", [](auto& t) { t.Block(0, 90, 100, 40); }, {}},
        {"an image over a letter of one line",
         [](auto& t) { t.Block(20, 106, 4, 2); },
         {"PREMI", "PER", "CONTINUARE"}},
        {"an image beside the text",
         [](auto& t) { t.Block(90, 96, 20, 32); },
         {"PREMI", "<ENTER>", "PER", "CONTINUARE"}},
        {"a pixel on one letter",
         [](auto&) { gfx::PutPixel(3, 99, 0); },
         {"<ENTER>", "PER", "CONTINUARE"}},
        {"a line through two lines",
         [](auto&) { gfx::Line(10, 108, 10, 115); },
         {"PREMI", "CONTINUARE"}},
        // Its bounding box holds a corner of PREMI's, none of its pixels do.
        {"a line that passes the box's corner",
         [](auto&) { gfx::Line(39, 80, 60, 101); },
         {"PREMI", "<ENTER>", "PER", "CONTINUARE"}},
        {"text over another's place",
         [](auto&) { gfx::OutTextXY(4, 100, "X"); },
         {"PER", "CONTINUARE", "X"}},
    };
    for (const auto& c : cases) {
        Open(9, 1);
        WritePrompt();
        ASSERT_EQ(written().size(), 4u);
        c.write(*this);
        EXPECT_EQ(Words(), c.left) << c.what;
    }
}

TEST_F(WrittenTextTest, AModeSetForgetsAll) {
    for (const auto& clear : std::vector<std::function<void()>>{[] { gfx::SetGraphMode(1); },
                                                                [] { gfx::RestoreCrtMode(); },
                                                                [] { gfx::CloseGraph(); }}) {
        Open(9, 1);
        WritePrompt();
        ASSERT_EQ(written().size(), 4u);
        clear();
        EXPECT_TRUE(written().empty());
    }
}

// An image holding the bitmap font's glyphs brings them as text, line by line; dots
// that only look like a lone glyph, or glyphs in two colours, bring none.
TEST_F(WrittenTextTest, AnImageOfGlyphsBringsItsLinesAsText) {
    Open(9, 2); // 640 x 480
    const auto& font = fonts::GraphicsFont8x8();
    const int w = 640, h = 480;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h), 0);
    const auto put = [&](int x, int y, std::uint8_t ch, std::uint8_t colour) {
        const auto* rows = font.Glyph(ch);
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b)
                if (rows[r] & (0x80 >> b))
                    px[static_cast<std::size_t>((y + r) * w + x + b)] = colour;
    };
    // The whole screen tiled with 'A' on rows 0 to 399: 50 lines of 80.
    for (int y = 0; y < 400; y += 8)
        for (int x = 0; x < w; x += 8)
            put(x, y, 'A', 14);
    put(100, 420, '-', 7); // a lone dash
    put(200, 420, 'O', 7); // two letters in two colours
    put(208, 420, 'K', 12);
    for (const auto& [x, ch] : {std::pair{300, 'N'}, {316, 'O'}, {324, 'I'}}) // "N OI"
        put(x, 440, static_cast<std::uint8_t>(ch), 3);
    gfx::PutImage(0, 0, drawing::EncodeImage(px, w, h, drawing::RowFamily::FourPlane),
                  gfx::CopyPut);
    ASSERT_EQ(written().size(), 51u);
    for (int i = 0; i < 50; ++i) {
        const auto& t = written()[static_cast<std::size_t>(i)];
        ASSERT_EQ((std::vector<int>{t.x, t.y, t.colour}), (std::vector<int>{0, 8 * i, 14})) << i;
        ASSERT_EQ(t.bytes, std::vector<std::uint8_t>(80, 'A')) << i;
    }
    EXPECT_EQ(Words().back(), "N OI");
    EXPECT_EQ(written().back().x, 300);
}
