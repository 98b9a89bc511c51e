#include "console/text.h"

#include "platform/dos/console.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CentreColumn, CentresOnTheEightyColumnRow) {
    struct Case {
        std::size_t length;
        std::uint8_t column;
    };
    for (Case c : {Case{0, 41}, Case{1, 40}, Case{2, 40}, Case{20, 31}, Case{21, 30}, Case{79, 1},
                   Case{80, 1}, Case{81, 1}, Case{300, 1}})
        EXPECT_EQ(console::CentreColumn(std::string(c.length, 'x')), c.column)
            << "length " << c.length;
}

class Centred : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Attach(machine, host);
        dos::StartConsole();
        console::InitConsoleColours();
    }
    std::string Row(int row, int from = 1, int to = 80) const {
        std::string out;
        for (int col = from; col <= to; ++col)
            out.push_back(static_cast<char>(machine.screen.Cell(col - 1, row - 1).ch));
        return out;
    }
    std::pair<int, int> Cursor() const {
        return {machine.screen.cursorCol + 1, machine.screen.cursorRow + 1};
    }
    pc::Machine machine;
    hosts::HeadlessHost host;
};
using Pos = std::pair<int, int>;

TEST_F(Centred, BelowRow25TheLineEndFollows) {
    console::WriteCentred(3, "Il disegno");
    EXPECT_EQ(Row(3, 35, 46), " Il disegno ");
    EXPECT_EQ(Cursor(), (Pos{1, 4}));
}

TEST_F(Centred, OnRow25TheCursorStaysRightAfterTheText) {
    const std::string text(21, 'q');
    console::WriteCentred(25, text);
    EXPECT_EQ(Row(25, 29, 51), " " + text + " ");
    EXPECT_EQ(Cursor(), (Pos{51, 25}));
    EXPECT_EQ(Row(1, 1, 1), " ") << "no scroll";
}

TEST_F(Centred, ARowOutsideTheWindowWritesWhereTheCursorStands) {
    dos::SetTextWindow(1, 6, 80, 15); // ten rows
    dos::MoveCursor(3, 4);
    console::WriteCentred(15, "ABCD");
    EXPECT_EQ(Row(9, 3, 6), "ABCD");
    EXPECT_EQ(Cursor(), (Pos{1, 10})) << "the line end still follows below row 25";
}

TEST_F(Centred, InTheLowerWindowRowsCountFromItsTop) {
    dos::SetTextWindow(1, 6, 80, 25);
    console::WriteCentred(2, "ab");
    EXPECT_EQ(Row(7, 40, 41), "ab");
}

TEST_F(Centred, AnEmptyTextWritesOnlyTheLineEnd) {
    console::WriteCentred(10, "");
    EXPECT_EQ(hosts::ScreenText(machine.screen), std::string(25, '\n'));
    EXPECT_EQ(Cursor(), (Pos{1, 11}));
}

TEST_F(Centred, ALongTextIsCutTo80AndLeavesTheNextRowEmpty) {
    std::string text(80, 'L');
    text += "TAIL";
    console::WriteCentred(5, text);
    EXPECT_EQ(Row(5), std::string(80, 'L'));
    EXPECT_EQ(Row(6, 1, 4), "    ") << "the part past 80 characters is dropped";
    EXPECT_EQ(Cursor(), (Pos{1, 7}));
}

TEST_F(Centred, TextIsWrittenInTheCurrentColours) {
    console::WriteCentred(1, "x");
    EXPECT_EQ(machine.screen.Cell(39, 0).attr, 0x0F);
}

TEST_F(Centred, CursorVisibilityIsTheBiosCursorShape) {
    console::SetCursorVisible(false);
    EXPECT_EQ(machine.screen.cursorShape, 0x2000);
    EXPECT_FALSE(machine.screen.CursorVisible());
    console::SetCursorVisible(true);
    EXPECT_EQ(machine.screen.cursorShape, 0x0607);
}

} // namespace
