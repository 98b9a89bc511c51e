// The screen as the web page reads it aloud: the JSON the page's script parses.
#include "platform/hosts/web/reading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hosts::JsonString;
using hosts::ScreenReading;

TEST(JsonString, EscapesWhatWouldEndOrBreakTheString) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\DISEGNI\\", R"("C:\\DISEGNI\\")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {std::string("a\nb\tc\x01\x7f", 7), R"("a\u000ab\u0009c\u0001\u007f")"},
        {"àè ╔", "\"àè ╔\""}, // UTF-8 passes as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

void Write(pc::Screen& s, int col, int row, const std::string& cp437) {
    for (std::size_t i = 0; i < cp437.size(); ++i)
        s.Cell(col + static_cast<int>(i), row).ch = static_cast<std::uint8_t>(cp437[i]);
}

TEST(ScreenReading, TextScreenGivesRowsCursorAndTheHighlightedItem) {
    pc::Screen s;
    Write(s, 0, 0, "Specifica: \x8a\"");
    Write(s, 6, 2, "VEDERE I DISEGNI");
    pc::SetFocus(s, 6, 2, 16);
    s.cursorCol = 12;
    s.cursorRow = 0;
    const std::string got = ScreenReading(s, "never shown on a text screen");
    EXPECT_EQ(got.rfind(R"({"graphics":false,"rows":["Specifica: è\"","",)", 0), 0) << got;
    EXPECT_NE(got.find(R"("      VEDERE I DISEGNI",)"), std::string::npos) << got;
    EXPECT_NE(got.find(R"("cursor":[12,0],)"), std::string::npos) << got;
    EXPECT_NE(got.find(R"("focus":{"col":6,"row":2,"length":16,"text":"VEDERE I DISEGNI"})"),
              std::string::npos)
        << got;
    EXPECT_NE(got.find(R"("words":[],"drawing":""})"), std::string::npos) << got;

    s.cursorShape |= 0x2000; // hidden
    pc::ClearFocus(s);
    const std::string hidden = ScreenReading(s, "");
    EXPECT_NE(hidden.find(R"("cursor":null,"focus":null,)"), std::string::npos) << hidden;
}

TEST(ScreenReading, GraphicsScreenGivesItsWordsInReadingOrderAndTheCaption) {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 480, 1.0);
    const auto text = [](int x, int y, const std::string& cp437) {
        pc::GraphicsText t;
        t.x = x;
        t.y = y;
        t.width = 8 * static_cast<int>(cp437.size());
        t.height = 8;
        t.bytes.assign(cp437.begin(), cp437.end());
        return t;
    };
    // Written out of reading order: the lower line first, then two on one line.
    pc::RecordGraphicsText(s, text(0, 40, "CONTINUARE"));
    pc::RecordGraphicsText(s, text(100, 10, "<ENTER>"));
    pc::RecordGraphicsText(s, text(0, 10, "PREMI"));
    pc::RecordGraphicsText(s, text(0, 60, "caff\x8a"));
    const std::string got = ScreenReading(s, "The drawing X.C92");
    EXPECT_NE(got.find(R"("size":[640,480],"words":["PREMI","<ENTER>","CONTINUARE","caffè"],)"
                       R"("drawing":"The drawing X.C92"})"),
              std::string::npos)
        << got;
    EXPECT_EQ(got.rfind(R"({"graphics":true,)", 0), 0) << got;
    EXPECT_NE(got.find(R"("cursor":null,"focus":null,)"), std::string::npos) << got;
}

} // namespace
