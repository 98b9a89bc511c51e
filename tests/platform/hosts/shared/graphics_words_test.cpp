#include "platform/hosts/shared/graphics_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

pc::GraphicsText Text(int x, int y, int w, int h, const std::string& words, int colour = 15) {
    pc::GraphicsText t;
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    t.colour = static_cast<std::uint8_t>(colour);
    t.bytes.assign(words.begin(), words.end());
    return t;
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

pc::Screen Vga480() {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 480, 1.0);
    return s;
}

TEST(GraphicsWords, EachTextAtTheCellUnderItsBoxInItsColour) {
    pc::Screen s = Vga480();
    s.graphicsText = {Text(2, 2, 216, 8, "ELLISSE  x^2/16", 15), Text(320, 240, 40, 8, "\x8A", 12)};
    // 64 x 24 cells of 10 x 20 pixels.
    EXPECT_EQ(hosts::LayOutGraphicsText(s, 64, 24, 80),
              (std::vector<hosts::PlacedWords>{{0, 0, Bytes("ELLISSE  x^2/16"), 15, 0, 0, 21, 0},
                                               {32, 12, Bytes("\x8A"), 12, 32, 12, 35, 12}}));
}

// The viewer's stroked prompt on a 480-line screen: four lines 16 pixels apart, closer
// than the 19-pixel rows of 25. Each gets a row of its own, in order.
TEST(GraphicsWords, LinesCloserThanCellsTakeTheNextFreeRows) {
    pc::Screen s = Vga480();
    int y = 192;
    for (const char* w : {"PREMI", "<ENTER>", "PER", "CONTINUARE"}) {
        s.graphicsText.push_back(Text(0, y, 60, 16, w));
        y += 16;
    }
    std::vector<std::pair<int, std::string>> rows;
    for (const auto& p : hosts::LayOutGraphicsText(s, 66, 25, 80))
        rows.push_back({p.row, std::string(p.bytes.begin(), p.bytes.end())});
    const std::vector<std::pair<int, std::string>> want = {
        {10, "PREMI"}, {11, "<ENTER>"}, {12, "PER"}, {13, "CONTINUARE"}};
    EXPECT_EQ(rows, want);
}

TEST(GraphicsWords, LinesAreCutAtTheirEndAndLeftOutWithNoRoom) {
    pc::Screen s = Vga480();
    // A long line at the right edge runs past the grid up to the line's end.
    s.graphicsText = {Text(600, 0, 160, 8, "ABCDEFGHIJKLMNOPQRST")};
    auto placed = hosts::LayOutGraphicsText(s, 64, 3, 70);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].col, 60);
    EXPECT_EQ(placed[0].bytes, Bytes("ABCDEFGHIJ"));
    // Three lines in one place on a grid of two rows: the third finds none.
    s.graphicsText = {Text(0, 0, 24, 8, "UNO"), Text(0, 0, 24, 8, "DUE"), Text(0, 0, 24, 8, "TRE")};
    placed = hosts::LayOutGraphicsText(s, 64, 2, 64);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].row, 0);
    EXPECT_EQ(placed[1].row, 1);
    // A text screen has none.
    pc::EnterText(s);
    s.graphicsText = {Text(0, 0, 24, 8, "UNO")};
    EXPECT_TRUE(hosts::LayOutGraphicsText(s, 64, 25, 80).empty());
}

} // namespace
