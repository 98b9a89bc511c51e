/*
 * Builds small pc::Screen values, renders them to RGBA pictures and checks the bytes against
 * values worked out independently. Graphics pixels are compared with the screen's own palette,
 * while text cells become strings of '#' and '.' that are compared with the same drawing made
 * straight from the font's bits. The later tests leave the screen behind and check shapes and
 * scaling on synthetic pictures whose colours record their source coordinates. The helpers index
 * the buffer without bounds checks, so a picture's size has to be right before its pixels are
 * read.
 */
#include "platform/render/render.h"

#include "platform/fonts/fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Pixels are four bytes each, row by row from the top, with no padding between rows. The cast
// comes before the multiplication so that the offset is computed in std::size_t rather than int.
pc::Rgb At(const render::Picture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}
std::uint8_t Alpha(const render::Picture& p, int x, int y) {
    return p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3];
}
std::string Str(const pc::Rgb& c) {
    std::ostringstream o;
    o << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
    return o.str();
}

TEST(RenderGraphics, EachPixelInItsPaletteColour) {
    // 5 x 3, a distinct palette entry for each colour and a distinct colour per pixel;
    // the high nibble must be ignored.
    pc::Screen s;
    pc::EnterGraphics(s, 5, 3, pc::TubePixelAspect(5, 3));
    // The largest red value is 15 * 16 + 1 = 241, so no entry wraps in its byte and all sixteen
    // stay distinct.
    for (int i = 0; i < 16; ++i)
        s.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 16 + 1),
                                                  static_cast<std::uint8_t>(200 - i),
                                                  static_cast<std::uint8_t>(i * 3)};
    // Multiplication binds tighter than the bitwise or, so odd columns get F0h added above their
    // number: pixel (1, 0) holds F1h and must show entry 1. The numbers run from 0 to 14.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            s.Pixel(x, y) = static_cast<std::uint8_t>((y * 5 + x) | 0xF0 * (x & 1));
    const render::Picture p = render::RenderScreen(s);
    // These stop the test on a wrong size, since the loop below would otherwise read outside the
    // buffer.
    ASSERT_EQ(p.width, 5);
    ASSERT_EQ(p.height, 3);
    ASSERT_EQ(p.rgba.size(), 5u * 3u * 4u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const pc::Rgb want = s.palette[static_cast<std::size_t>(s.Pixel(x, y) & 15)];
            EXPECT_EQ(At(p, x, y), want)
                << "pixel " << x << "," << y << ": " << Str(At(p, x, y)) << " want " << Str(want);
            EXPECT_EQ(Alpha(p, x, y), 255);
        }
}

TEST(RenderGraphics, InconsistentBufferIsRefused) {
    pc::Screen s;
    pc::EnterGraphics(s, 4, 4, pc::TubePixelAspect(4, 4));
    // Leaves 15 pixels for a 4 x 4 mode, one fewer than the dimensions promise.
    s.pixels.pop_back();
    EXPECT_THROW(render::RenderScreen(s), std::invalid_argument);
}

// The text picture of one cell, as '#' (foreground) and '.' (background).
std::string CellArt(const render::Picture& p, int col, int row, const pc::Rgb& fg,
                    const pc::Rgb& bg, int cellHeight = 16) {
    std::string art;
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < 9; ++x) {
            const pc::Rgb c = At(p, col * 9 + x, row * cellHeight + y);
            // The foreground is tested first, so a cell whose two colours are equal comes out all
            // '#'. A '?' marks a third colour and can't match any expected art.
            art += c == fg ? '#' : c == bg ? '.' : '?';
        }
        art += '\n';
    }
    return art;
}

// What the font says the cell shows, with the given ninth column rule.
std::string ExpectedArt(std::uint8_t ch, bool repeatEighth,
                        const fonts::BitmapFont& font = fonts::TextFont8x16()) {
    std::string art;
    for (int y = 0; y < font.height; ++y) {
        // One byte is one line of the glyph, with bit 7 as the leftmost dot and bit 0 as the
        // eighth.
        const unsigned bits = font.Glyph(ch)[y];
        for (int x = 0; x < 8; ++x)
            art += (bits & (0x80u >> x)) ? '#' : '.';
        // The condition is the whole of repeatEighth && (bits & 1u): the ninth dot is lit only
        // when the rule applies and the eighth is lit. With the newline, each line takes ten
        // characters, which the monochrome test relies on to find a line by offset.
        art += repeatEighth && (bits & 1u) ? '#' : '.';
        art += '\n';
    }
    return art;
}

TEST(RenderText, IsSeventyTwoByFortyWithNineByteCells) {
    pc::Screen s;
    pc::EnterText(s);
    const render::Picture p = render::RenderScreen(s, false);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 400);
    EXPECT_EQ(p.rgba.size(), 720u * 400u * 4u);
}

// Guards the choice of test glyphs: one with an empty eighth column would look the same with or
// without the repeat, and its case would prove nothing.
bool ReachesEighthColumn(std::uint8_t ch) {
    const auto& font = fonts::TextFont8x16();
    for (int y = 0; y < 16; ++y)
        if (font.Glyph(ch)[y] & 1u) return true;
    return false;
}

TEST(RenderText, CellColoursAndTheNinthColumn) {
    // Each glyph reaches its eighth column, so the ninth shows whether the rule holds:
    // only C0h-DFh repeat it. The cells sit at the corners and the middle of the screen.
    const struct {
        int col, row;
        std::uint8_t ch, attr;
        bool repeat;
    } cases[] = {
        {0, 0, 0xC4, 0x1E, true},                                // horizontal line, yellow on blue
        {1, 0, 'W', 0x1E, false},    {79, 0, 0xB2, 0x70, false}, // dark shade, just below the range
        {0, 24, 0xC0, 0x4F, true},                               // first of the range
        {79, 24, 0xDF, 0x2C, true},                              // last of the range
        {40, 12, 0xEC, 0x3D, false},                             // infinity, just above the range
    };
    pc::Screen s;
    pc::EnterText(s);
    for (const auto& c : cases)
        s.Cell(c.col, c.row) = {c.ch, c.attr};
    const render::Picture p = render::RenderScreen(s, false);
    for (const auto& c : cases) {
        ASSERT_TRUE(ReachesEighthColumn(c.ch)) << "glyph " << int(c.ch);
        // The low nibble is the foreground and the rest the background: 1Eh gives 14 on 1. No
        // attribute in the table has bit 7 set, so the blink setting has no bearing here.
        const pc::Rgb fg = pc::kEgaColours[c.attr & 15], bg = pc::kEgaColours[c.attr >> 4];
        EXPECT_EQ(CellArt(p, c.col, c.row, fg, bg), ExpectedArt(c.ch, c.repeat))
            << "glyph " << int(c.ch) << " at " << c.col << "," << c.row;
    }
    // An untouched cell is blank: light grey on black.
    EXPECT_EQ(At(p, 9 * 41 + 4, 16 * 12 + 8), pc::kEgaColours[0]);
}

TEST(RenderText, BlinkBitIsBackgroundIntensityOnlyWhenBlinkIsOff) {
    pc::Screen s;
    pc::EnterText(s);
    // A space has no foreground dots, so any pixel of the cell shows the background. C0h >> 4 is
    // 12, and dropping the top bit leaves 4.
    s.Cell(0, 0) = {' ', 0xC0}; // background 12, or 4 with blink
    s.blinkAttribute = true;
    EXPECT_EQ(At(render::RenderScreen(s, false), 3, 3), pc::kEgaColours[4]);
    s.blinkAttribute = false;
    EXPECT_EQ(At(render::RenderScreen(s, false), 3, 3), pc::kEgaColours[12]);
}

TEST(RenderText, CursorIsAnUnderlineInTheCellForeground) {
    pc::Screen s;
    pc::EnterText(s);
    s.Cell(5, 3) = {' ', 0x2E}; // yellow on green, blank cell
    s.cursorCol = 5;
    s.cursorRow = 3;
    s.cursorShape = 0x0607;
    const pc::Rgb yellow = pc::kEgaColours[14], green = pc::kEgaColours[2];
    // One character for each of the sixteen lines: blank on 0 to 13, the cursor on 14 and 15.
    const std::string underline = std::string(14, ' ') + "##";
    // Reduces the cell to one character a line, demanding the same colour across all nine columns.
    // A cursor that stopped at the eighth column would give '?' and fail.
    auto rows = [&](const render::Picture& p) {
        std::string out;
        for (int y = 0; y < 16; ++y) {
            bool all = true, none = true;
            for (int x = 0; x < 9; ++x) {
                const pc::Rgb c = At(p, 5 * 9 + x, 3 * 16 + y);
                all = all && c == yellow;
                none = none && c == green;
            }
            out += all ? '#' : none ? ' ' : '?';
        }
        return out;
    };
    EXPECT_EQ(rows(render::RenderScreen(s, true)), underline);
    EXPECT_EQ(rows(render::RenderScreen(s, false)), std::string(16, ' ')) << "blink phase off";
    s.cursorShape = 0x2000;
    EXPECT_EQ(rows(render::RenderScreen(s, true)), std::string(16, ' ')) << "hidden";
    s.cursorShape = 0x0007;
    EXPECT_EQ(rows(render::RenderScreen(s, true)), std::string(16, '#')) << "full block";
    // Only the cursor's cell changes.
    s.cursorShape = 0x0607;
    const render::Picture on = render::RenderScreen(s, true), off = render::RenderScreen(s, false);
    int changed = 0;
    // Counts bytes, not pixels. Yellow and green differ in red, green and blue while alpha stays
    // the same, hence three for each pixel: 54 in all.
    for (std::size_t i = 0; i < on.rgba.size(); ++i)
        changed += on.rgba[i] != off.rgba[i];
    EXPECT_EQ(changed, 2 * 9 * 3) << "two rows of nine pixels, three channels each";
}

TEST(RenderText, CursorOutsideTheScreenIsNotDrawn) {
    pc::Screen s;
    pc::EnterText(s);
    // Columns end at 79 and rows at 24, so this is the first position past both edges.
    s.cursorCol = 80;
    s.cursorRow = 25;
    EXPECT_EQ(render::RenderScreen(s, true).rgba, render::RenderScreen(s, false).rgba);
}

// The monochrome monitor: 9 x 14 cells in its own font, and each attribute the viewer
// or anyone writes in one of its looks. The menu's highlight (70h) is reverse video.
TEST(RenderText, MonochromeMonitorShowsItsFourLooks) {
    const pc::Rgb black{0, 0, 0};
    const struct {
        int col, row;
        std::uint8_t ch, attr;
        pc::Rgb fg, bg;
        bool underline, repeat;
    } cases[] = {
        {0, 0, 'W', 0x0F, pc::kMonoIntense, black, false, false},  // the viewer's text
        {1, 3, 'M', 0x70, black, pc::kMonoNormal, false, false},   // the highlight
        {79, 24, 0xC4, 0x07, pc::kMonoNormal, black, false, true}, // a frame line
        {5, 5, 'g', 0x01, pc::kMonoNormal, black, true, false},    // blue: underlined
        {6, 5, 'H', 0x09, pc::kMonoIntense, black, true, false},
        {40, 12, 'W', 0x1E, pc::kMonoIntense, black, false, false}, // yellow on blue
        {41, 12, 'W', 0x00, black, black, false, false},            // nothing shows
    };
    pc::Screen s;
    pc::EnterText(s);
    s.monitor = pc::Monitor::Monochrome;
    for (const auto& c : cases)
        s.Cell(c.col, c.row) = {c.ch, c.attr};
    const render::Picture p = render::RenderScreen(s, false);
    ASSERT_EQ(p.width, 720);
    // 25 rows of 14 lines make 350.
    ASSERT_EQ(p.height, 350);
    const auto& font = fonts::TextFont8x14();
    for (const auto& c : cases) {
        SCOPED_TRACE("attribute " + std::to_string(c.attr) + " at " + std::to_string(c.col) + "," +
                     std::to_string(c.row));
        std::string want = ExpectedArt(c.ch, c.repeat, font);
        if (c.underline) want.replace(12 * 10, 9, std::string(9, '#')); // line 12 of 0 to 13
        if (c.fg == c.bg) { // every dot in the one shade (CellArt calls it '#')
            for (char& ch : want)
                if (ch == '.') ch = '#';
        }
        EXPECT_EQ(CellArt(p, c.col, c.row, c.fg, c.bg, 14), want);
    }
    // The cursor of shape 0607h underlines the last two of the fourteen lines.
    s.cursorCol = 0;
    s.cursorRow = 0;
    s.cursorShape = 0x0607;
    const render::Picture on = render::RenderScreen(s, true);
    // Column 8 is the ninth of the cell, which 'W' leaves dark because it is outside the repeating
    // range. Whatever lights up there is the cursor, in the cell's intense foreground.
    for (int y = 0; y < 14; ++y)
        EXPECT_EQ(At(on, 8, y), y >= 12 ? pc::kMonoIntense : black) << "line " << y;
}

TEST(Shape, TheTubeMakesEveryScreenFourByThree) {
    const struct {
        int w, h;
        double aspect;
    } cases[] = {
        {320, 200, 1.2}, {640, 200, 2.4},  {640, 350, 1.3714}, {720, 348, 1.5517},
        {640, 480, 1.0}, {720, 400, 1.35}, {720, 350, 1.5429},
    };
    for (const auto& c : cases) {
        const double aspect = pc::TubePixelAspect(c.w, c.h);
        // The aspect is 3w / 4h, as in 320 x 200: 960 / 800 = 1.2. The table is rounded to four
        // decimals, hence the loose tolerance, while the next check holds the unrounded value to
        // 4:3.
        EXPECT_NEAR(aspect, c.aspect, 5e-5) << c.w << " x " << c.h;
        EXPECT_NEAR(c.w / (c.h * aspect), 4.0 / 3.0, 1e-9);
    }
}

TEST(Shape, OfTheScreenFollowsItsModeAndMonitor) {
    pc::Screen s;
    pc::EnterText(s);
    const render::Shape text = render::ScreenShape(s);
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.height, 400);
    EXPECT_NEAR(text.pixelAspect, 1.35, 1e-9);
    // Only the monitor changes, without entering text mode again, so the shape must be worked out
    // from the screen's current state.
    s.monitor = pc::Monitor::Monochrome;
    const render::Shape mono = render::ScreenShape(s);
    EXPECT_EQ(mono.width, 720);
    EXPECT_EQ(mono.height, 350);
    EXPECT_NEAR(mono.pixelAspect, 1.5429, 5e-5);
    // A graphics mode shows at the shape the PC side gave it, whatever the monitor.
    pc::EnterGraphics(s, 640, 350, 1.25);
    const render::Shape ega = render::ScreenShape(s);
    EXPECT_EQ(ega.width, 640);
    EXPECT_EQ(ega.height, 350);
    // 1.25 differs from the 1.3714 that the tube would give 640 x 350, so a recomputed aspect
    // would fail. It is exact in binary, which allows the plain comparison.
    EXPECT_EQ(ega.pixelAspect, 1.25);
}

// Each pixel carries its own position, x in red and y in green, so a scaled picture tells which
// source pixel was taken. Both wrap at 256: row 349 reads as 93.
render::Picture Numbered(int w, int h) {
    render::Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (std::uint8_t v : {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                   std::uint8_t{7}, std::uint8_t{255}})
                p.rgba.push_back(v);
    return p;
}

TEST(Scale, NearestNeighbour) {
    const render::Picture src = Numbered(3, 2);
    const render::Picture up = render::Scale(src, 6, 6);
    ASSERT_EQ(up.rgba.size(), 6u * 6u * 4u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(At(up, x, y).r, x / 2) << x << "," << y;
            EXPECT_EQ(At(up, x, y).g, y / 3) << x << "," << y;
        }
    // Halving takes the source pixel under the centre of each target pixel: target 0 covers
    // sources 0 and 1, and its centre falls at the start of 1, hence 2x + 1.
    const render::Picture down = render::Scale(Numbered(8, 4), 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(down, x, y).r, 2 * x + 1);
            EXPECT_EQ(At(down, x, y).g, 2 * y + 1);
        }
    // At the same size every byte must survive, blue and alpha included.
    const render::Picture same = render::Scale(src, 3, 2);
    EXPECT_EQ(same.rgba, src.rgba);
}

TEST(Scale, InconsistentPictureIsRefused) {
    render::Picture p = Numbered(3, 3);
    // Leaves 35 bytes where 3 x 3 pixels need 36.
    p.rgba.pop_back();
    EXPECT_THROW(render::Scale(p, 6, 6), std::invalid_argument);
}

TEST(ToDisplayShape, KeepsTheWidthAndMakesFourByThree) {
    const struct {
        int w, h;
    } cases[] = {{640, 350}, {320, 200}, {720, 348}, {640, 480}, {10, 3}};
    for (const auto& c : cases) {
        const render::Picture d =
            render::ToDisplayShape(Numbered(c.w, c.h), pc::TubePixelAspect(c.w, c.h));
        EXPECT_EQ(d.width, c.w);
        // A width of 10 gives 7.5, which lround takes away from zero to 8. The 10 x 3 case thus
        // pins the rounding, as the other widths give whole heights.
        EXPECT_EQ(d.height, static_cast<int>(std::lround(c.w * 0.75))) << c.w << " x " << c.h;
        // Top and bottom rows come from the source's top and bottom rows.
        EXPECT_EQ(At(d, 0, 0).g, 0);
        // The cast wraps the expected row just as Numbered does, for sources taller than 256.
        EXPECT_EQ(At(d, 0, d.height - 1).g, static_cast<std::uint8_t>(c.h - 1));
    }
}

} // namespace
