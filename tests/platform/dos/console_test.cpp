/*
 * Drives the dos:: text console against an emulated machine with a headless host, then compares
 * screen cells, attributes, cursor and return values with expected ones. The fixture attaches a
 * fresh machine and starts the console before each test, because the dos:: functions take no
 * machine argument. Positions passed to the console are relative to the current text window, while
 * the fixture's helpers read absolute screen positions, so expected values are shifted by the
 * window's corner. Input is queued on the host before the blocking read that consumes it. Tests
 * that end the program catch pc::ProgramEnd and then inspect what was left on screen.
 */
#include "platform/dos/console.h"

#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        // Attaching comes first, since StartConsole works on whatever machine is attached. The
        // previous test's machine is gone by now, so this has to be repeated for each test.
        pc::Attach(machine, host);
        dos::StartConsole();
        // StartConsole leaves attribute 0x07, so choosing 15 on 0 gives 0x0F and lets the tests
        // tell the chosen colours from the default ones.
        dos::SetTextColour(15);
        dos::SetBackgroundColour(0);
    }

    // The characters of one screen row (1-based), columns from..to (1-based, inclusive).
    std::string Row(int row, int from = 1, int to = 80) const {
        std::string out;
        for (int col = from; col <= to; ++col)
            out.push_back(static_cast<char>(machine.screen.Cell(col - 1, row - 1).ch));
        return out;
    }
    // Strips trailing spaces only, so an empty result means that all 80 cells hold a space; a cell
    // holding character 0 would still show up.
    std::string Trimmed(int row) const {
        std::string r = Row(row);
        while (!r.empty() && r.back() == ' ')
            r.pop_back();
        return r;
    }
    std::uint8_t Attr(int col, int row) const { return machine.screen.Cell(col - 1, row - 1).attr; }
    // Hardware cursor, 1-based screen position.
    std::pair<int, int> Cursor() const {
        return {machine.screen.cursorCol + 1, machine.screen.cursorRow + 1};
    }
    // Gives each row its own letter, 'A' on screen row 1 to 'Y' on row 25, so a moved row can be
    // recognised by its content. Attribute 0x1E differs from the 0x0F of the current colours,
    // which makes freshly blanked cells distinguishable.
    void FillScreen() {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col)
                machine.screen.Cell(col, row) = {static_cast<std::uint8_t>('A' + row), 0x1E};
    }

    // Both are members so that they outlive the test body, during which the console functions keep
    // using them.
    pc::Machine machine;
    hosts::HeadlessHost host;
};

using Pos = std::pair<int, int>;

// The window is 10 columns wide and its column 8 is screen column 18. 'A' to 'C' fill columns 18
// to 20, 'D' to 'F' land on columns 11 to 13 of the next row, and the cursor ends on window column
// 4.
TEST_F(Console, WritingPastTheRightEdgeGoesOnAtTheLeftEdgeOfTheNextRow) {
    dos::SetTextWindow(11, 3, 20, 10);
    dos::MoveCursor(8, 1);
    dos::WriteText("ABCDEF");
    EXPECT_EQ(Row(3, 18, 20), "ABC");
    EXPECT_EQ(Row(4, 11, 13), "DEF");
    EXPECT_EQ(Row(3, 21, 23), "   ") << "nothing may be written past the window's right edge";
    EXPECT_EQ(dos::CursorColumn(), 4);
    EXPECT_EQ(dos::CursorRow(), 2);
}

// The wrap happens as soon as the last column is written, not when the next character arrives.
// Several later tests depend on this, since a full row already puts the cursor on the next one.
TEST_F(Console, ExactlyFillingARowMovesTheCursorToTheNextRow) {
    dos::WriteText(std::string(80, 'x'));
    EXPECT_EQ(Cursor(), (Pos{1, 2}));
    EXPECT_EQ(Trimmed(2), "");
}

TEST_F(Console, CarriageReturnAndLineFeedMoveApart) {
    dos::SetTextWindow(5, 5, 40, 20);
    dos::MoveCursor(10, 3);
    // Window position (10, 3) is screen (14, 7). After "ab" the column is 16, and the line feed
    // only changes the row, so "cd" starts at (16, 8).
    dos::WriteText("ab\ncd");
    EXPECT_EQ(Row(7, 14, 15), "ab");
    EXPECT_EQ(Row(8, 16, 17), "cd") << "line feed keeps the column";
    dos::WriteText("\rZ");
    EXPECT_EQ(Row(8, 5, 5), "Z") << "carriage return goes to the window's left edge";
    dos::WriteLineEnd();
    EXPECT_EQ(dos::CursorColumn(), 1);
    EXPECT_EQ(dos::CursorRow(), 5);
}

TEST_F(Console, ScrollingMovesOnlyTheCurrentWindow) {
    FillScreen();
    dos::SetTextWindow(1, 6, 80, 25);
    // Window row 20 is screen row 25, the bottom row, so the line end after "last" has to scroll.
    dos::MoveCursor(1, 20);
    dos::WriteText("last");
    dos::WriteLineEnd();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(Row(row), std::string(80, static_cast<char>('A' + row - 1)))
            << "row " << row << " is above the window and must not move";
    EXPECT_EQ(Row(6), std::string(80, 'G')) << "window row 2 moved up to row 1";
    EXPECT_EQ(Row(24, 1, 4), "last");
    EXPECT_EQ(Trimmed(25), "") << "the new bottom row is blank";
    EXPECT_EQ(Attr(1, 25), 0x0F) << "blanked in the current colours";
    EXPECT_EQ(Cursor(), (Pos{1, 25}));
}

TEST_F(Console, ScrollingANarrowWindowLeavesTheColumnsBesideIt) {
    FillScreen();
    // The window is 11 columns by 3 rows. After the scroll, row 2 shows the 'C' cells of row 3,
    // row 3 shows the 'z' cells, and row 4 is blank.
    dos::SetTextWindow(10, 2, 20, 4);
    dos::MoveCursor(1, 3);
    dos::WriteText(std::string(11, 'z')); // fills the bottom row exactly: one scroll
    EXPECT_EQ(Row(2, 10, 20), std::string(11, 'C'));
    EXPECT_EQ(Row(3, 10, 20), std::string(11, 'z'));
    EXPECT_EQ(Row(4, 10, 20), std::string(11, ' '));
    EXPECT_EQ(Row(2, 1, 9), std::string(9, 'B'));
    EXPECT_EQ(Row(4, 21, 80), std::string(60, 'D'));
    EXPECT_EQ(Row(1), std::string(80, 'A'));
    EXPECT_EQ(Row(5), std::string(80, 'E'));
}

TEST_F(Console, ImpossibleWindowsAreIgnored) {
    dos::SetTextWindow(1, 6, 80, 25);
    dos::MoveCursor(3, 4);
    struct Rect {
        std::uint8_t l, t, r, b;
    };
    // The cases are a zero left or top edge, a right edge past 80, a bottom edge past 25, and
    // edges in reversed order. Window position (3, 4) is screen (3, 9), and a rejected call must
    // leave the cursor there.
    for (Rect bad : {Rect{0, 1, 80, 25}, Rect{1, 0, 80, 25}, Rect{1, 1, 81, 25}, Rect{1, 1, 80, 26},
                     Rect{41, 1, 40, 25}, Rect{1, 13, 80, 12}}) {
        dos::SetTextWindow(bad.l, bad.t, bad.r, bad.b);
        EXPECT_EQ(Cursor(), (Pos{3, 9}))
            << int(bad.l) << ',' << int(bad.t) << ',' << int(bad.r) << ',' << int(bad.b);
    }
    // Clearing homes the cursor to the window's top left corner, which reveals which window is in
    // force.
    dos::ClearWindow();
    EXPECT_EQ(Cursor(), (Pos{1, 6})) << "the lower window is still the current one";
    dos::SetTextWindow(80, 25, 80, 25); // a single cell is a possible window
    EXPECT_EQ(Cursor(), (Pos{80, 25}));
}

TEST_F(Console, MoveCursorOutsideTheWindowIsIgnored) {
    dos::SetTextWindow(1, 6, 80, 15); // 80 x 10
    dos::MoveCursor(5, 7);
    // The limits are the window's size, not the screen's: row 15 exists on the screen and is even
    // the window's last screen row, but as a window row it is past 10.
    for (auto [col, row] : {Pos{0, 1}, Pos{1, 0}, Pos{81, 1}, Pos{1, 11}, Pos{1, 15}}) {
        dos::MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
        EXPECT_EQ(dos::CursorColumn(), 5) << col << ',' << row;
        EXPECT_EQ(dos::CursorRow(), 7) << col << ',' << row;
    }
    dos::MoveCursor(80, 10);
    EXPECT_EQ(Cursor(), (Pos{80, 15}));
}

TEST_F(Console, ClearToLineEndBlanksFromTheCursorToTheWindowEdge) {
    FillScreen();
    dos::SetTextWindow(11, 2, 30, 10);
    // This is screen column 15 on row 3, so 16 cells up to column 30 are blanked and the cursor
    // stays put.
    dos::MoveCursor(5, 2);
    dos::ClearToLineEnd();
    EXPECT_EQ(Row(3, 11, 14), "CCCC");
    EXPECT_EQ(Row(3, 15, 30), std::string(16, ' '));
    EXPECT_EQ(Attr(15, 3), 0x0F);
    EXPECT_EQ(Row(3, 31, 80), std::string(50, 'C'));
    EXPECT_EQ(Row(4, 11, 30), std::string(20, 'D'));
    EXPECT_EQ(dos::CursorColumn(), 5);
    EXPECT_EQ(dos::CursorRow(), 2);
}

TEST_F(Console, ClearWindowBlanksOnlyTheWindow) {
    FillScreen();
    dos::SetTextWindow(1, 6, 80, 25);
    dos::MoveCursor(9, 9);
    dos::ClearWindow();
    EXPECT_EQ(Row(5), std::string(80, 'E'));
    for (int row = 6; row <= 25; ++row)
        EXPECT_EQ(Trimmed(row), "") << row;
    EXPECT_EQ(Attr(80, 25), 0x0F);
    EXPECT_EQ(Cursor(), (Pos{1, 6}));
}

TEST_F(Console, ColoursMakeTheAttribute) {
    struct Case {
        std::uint8_t text, back, attr;
    };
    // The text colour fills the low four bits, while the background keeps only three: 15 becomes
    // 7, so 0 on 15 gives 0x70, the same as 0 on 7, and the top bit stays clear.
    for (Case c : {Case{15, 0, 0x0F}, Case{0, 15, 0x70}, Case{0, 7, 0x70}, Case{15, 15, 0x7F},
                   Case{0, 0, 0x00}}) {
        dos::SetTextColour(c.text);
        dos::SetBackgroundColour(c.back);
        dos::MoveCursor(1, 1);
        dos::WriteText("x");
        EXPECT_EQ(Attr(1, 1), c.attr) << int(c.text) << " on " << int(c.back);
    }
}

TEST_F(Console, ReadLineEchoesAndEndsAtTheNextRowsStart) {
    dos::MoveCursor(52, 2);
    host.Type("C:\\DIS").Enter();
    EXPECT_EQ(dos::ReadLine(79), "C:\\DIS");
    EXPECT_EQ(Row(2, 52, 57), "C:\\DIS");
    EXPECT_EQ(Attr(52, 2), 0x0F);
    EXPECT_EQ(Cursor(), (Pos{1, 3}));
}

TEST_F(Console, ReadLineBackspaceRemovesTheLastCharacter) {
    dos::MoveCursor(10, 5);
    host.Type("ABC").Key(0x08).Key(0x08).Type("xy").Enter();
    EXPECT_EQ(dos::ReadLine(79), "Axy");
    EXPECT_EQ(Row(5, 10, 14), "Axy  ");
}

TEST_F(Console, ReadLineBackspaceOnAnEmptyLineDoesNothing) {
    dos::MoveCursor(10, 5);
    host.Key(0x08).Key(0x08).Type("Q").Enter();
    EXPECT_EQ(dos::ReadLine(79), "Q");
    EXPECT_EQ(Row(5, 9, 11), " Q ") << "the echo starts where the cursor stood";
}

TEST_F(Console, ReadLineBackspaceGoesBackAcrossAWrappedEcho) {
    dos::MoveCursor(78, 3);
    host.Type("12345");
    std::string onScreen;
    // The expected "5@3" needs wait 1 to fall after all five digits are echoed and before the
    // first backspace acts. Cell(1, 3) is zero-based, meaning column 2 of row 4.
    host.onWait = [&](const pc::Machine& m, int wait) {
        if (wait == 1)
            onScreen = std::string(1, static_cast<char>(m.screen.Cell(1, 3).ch)) + "@" +
                       std::to_string(m.screen.cursorCol + 1);
    };
    host.Key(0x08).Key(0x08).Key(0x08);
    // After three rubs the cursor stands on column 80 of row 3 again: typing goes there.
    host.Type("Z").Enter();
    EXPECT_EQ(dos::ReadLine(79), "12Z");
    EXPECT_EQ(onScreen, "5@3") << "the wrapped echo: '4' and '5' on row 4";
    EXPECT_EQ(Row(3, 78, 80), "12Z");
    EXPECT_EQ(Row(4, 1, 3), "   ");
    EXPECT_EQ(Cursor(), (Pos{1, 5})) << "'Z' filled row 3, so Enter starts from row 4";
}

// 'a' and 'b' fill the end of row 25, the wrap scrolls them to row 24, and 'c' lands on row 25.
// The two backspaces must then reach column 80 of row 24; a start position remembered from before
// the scroll would be one row off.
TEST_F(Console, ReadLineBackspaceAfterTheEchoScrolledTheWindow) {
    dos::SetTextWindow(1, 6, 80, 25);
    dos::MoveCursor(79, 20);
    host.Type("abc").Key(0x08).Key(0x08).Type("Y").Enter();
    EXPECT_EQ(dos::ReadLine(79), "aY");
    // The wrap after 'b' scrolled once; 'Y' filled row 24 again and Enter scrolled once more.
    EXPECT_EQ(Row(23, 79, 80), "aY") << "the echo moves up with the scroll";
    EXPECT_EQ(Trimmed(24), "") << "'c' was rubbed out after the scroll";
    EXPECT_EQ(Trimmed(25), "");
}

// "ABCDEF" reaches column 80 and "GH" wraps to row 2. Esc has to wipe both rows and return to
// column 75, where "ok" is then echoed.
TEST_F(Console, ReadLineEscClearsAllTyped) {
    dos::MoveCursor(75, 1);
    host.Type("ABCDEFGH").Key(0x1B).Type("ok").Enter();
    EXPECT_EQ(dos::ReadLine(79), "ok");
    EXPECT_EQ(Row(1, 75, 80), "ok    ");
    EXPECT_EQ(Trimmed(2), "") << "the wrapped part of the echo is wiped too";
}

TEST_F(Console, ReadLineIgnoresExtendedKeysWhole) {
    host.Type("A").Extended(0x48).Extended(0x3B).Type("B").Enter();
    // 0x48 and 0x3B are 'H' and ';': the scan codes must not turn into text.
    EXPECT_EQ(dos::ReadLine(79), "AB");
    EXPECT_EQ(Trimmed(1), "AB");
}

// Two limits apply separately: typing stops being accepted at 126 characters, whatever the
// argument, and the result is then cut to the argument. The last four of the 130 characters are
// neither kept nor echoed.
TEST_F(Console, ReadLineKeepsAtMost126TypedAndReturnsTheFirstN) {
    std::string typed;
    for (int i = 0; i < 130; ++i)
        typed.push_back(static_cast<char>('a' + i % 26));
    host.Type(typed).Enter();
    const std::string got = dos::ReadLine(79);
    EXPECT_EQ(got, typed.substr(0, 79));
    // 126 characters echoed from row 1: 80 on row 1, 46 on row 2.
    EXPECT_EQ(Row(2, 1, 46), typed.substr(80, 46));
    EXPECT_EQ(Row(2, 47, 50), "    ");
    EXPECT_EQ(Cursor(), (Pos{1, 3}));
}

TEST_F(Console, ReadLineTheLimitCountsWhatIsLeftAfterBackspace) {
    // 'y' is refused because the line is full, so the backspace removes an 'x' and makes room for
    // 'z'. Had 'y' been stored, the result would be 126 times 'x'.
    host.Type(std::string(126, 'x')).Type("y").Key(0x08).Type("z").Enter();
    const std::string got = dos::ReadLine(126);
    EXPECT_EQ(got, std::string(125, 'x') + "z");
}

TEST_F(Console, ReadLineShortAnswerIsCutToTheMaximum) {
    host.Type("ELLISSE.C92XYZ").Enter();
    EXPECT_EQ(dos::ReadLine(12), "ELLISSE.C92X");
}

TEST_F(Console, ReadKeyByteGivesExtendedKeysAsZeroThenScan) {
    // An extended key is delivered as two bytes by two calls, so three calls need just two waits:
    // one for the extended key and one for 'q'.
    host.Extended(0x50).Key('q');
    EXPECT_EQ(dos::ReadKeyByte(), 0);
    EXPECT_EQ(dos::ReadKeyByte(), 0x50);
    EXPECT_EQ(dos::ReadKeyByte(), 'q');
    EXPECT_EQ(host.waits, 2) << "the scan code is pending: no wait for it";
    EXPECT_EQ(Trimmed(1), "") << "no echo";
}

// One console call to be tried with a break pending; the name becomes the test's suffix, so it
// must be unique and valid in a test name. The lambdas capture nothing, which lets them convert to
// the plain function pointer.
struct BreakCase {
    const char* name;
    void (*act)();
};

class CtrlBreak : public Console, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CtrlBreak, EndsTheProgramAtTheNextConsoleReadOrWrite) {
    dos::SetTextWindow(1, 6, 80, 25);
    dos::MoveCursor(1, 3);
    machine.keyboard.ctrlBreak = true;
    // These keys are pushed straight into the machine's buffer, so they are already pending when
    // the call starts and must be thrown away, not returned.
    machine.keyboard.PushChar('k');
    machine.keyboard.PushExtended(0x48);
    try {
        GetParam().act();
        FAIL() << "expected the program to end";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 255);
        EXPECT_EQ(end.report, "^C");
    }
    EXPECT_TRUE(machine.keyboard.Empty()) << "the keyboard buffer is emptied";
    EXPECT_EQ(Row(8, 1, 3), "^C ");
    EXPECT_EQ(Cursor(), (Pos{1, 9})) << "followed by a line end";
}

INSTANTIATE_TEST_SUITE_P(Console, CtrlBreak,
                         ::testing::Values(BreakCase{"WriteText", [] { dos::WriteText("never"); }},
                                           BreakCase{"WriteLineEnd", [] { dos::WriteLineEnd(); }},
                                           BreakCase{"ReadLine", [] { dos::ReadLine(79); }},
                                           BreakCase{"ReadKeyByte", [] { dos::ReadKeyByte(); }}),
                         [](const ::testing::TestParamInfo<BreakCase>& p) {
                             return std::string(p.param.name);
                         });

// Here the break arrives in the middle of input: "abc" has already been echoed, and "^C" follows
// it on the same row.
TEST_F(Console, CtrlBreakWhileWaitingInReadLineEndsIt) {
    dos::MoveCursor(1, 10);
    host.Type("abc").CtrlBreak();
    try {
        dos::ReadLine(79);
        FAIL() << "expected the program to end";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(Row(10, 1, 6), "abc^C ");
    EXPECT_EQ(Cursor(), (Pos{1, 11}));
}

TEST_F(Console, OperationsThatNeitherReadNorWriteDoNotCheckBreak) {
    machine.keyboard.ctrlBreak = true;
    dos::MoveCursor(5, 5);
    dos::ClearToLineEnd();
    dos::SetTextWindow(1, 1, 80, 25);
    dos::ClearWindow();
    EXPECT_TRUE(machine.keyboard.ctrlBreak) << "still pending for the next read or write";
    // The flag survived the four calls above, so the first write ends the program.
    EXPECT_THROW(dos::WriteText("x"), pc::ProgramEnd);
}

TEST_F(Console, StartConsoleLeavesGraphicsAndResetsTheWindow) {
    // Window, cursor shape, video mode and, through SetUp, colours are all changed first, so that
    // each check below proves a reset. With the 20-row window still in force, MoveCursor(1, 25)
    // would be ignored.
    dos::SetTextWindow(1, 6, 80, 25);
    dos::SetCursorShape(0x2000);
    pc::EnterGraphics(machine.screen, 640, 480, pc::TubePixelAspect(640, 480));
    dos::StartConsole();
    EXPECT_FALSE(machine.screen.graphics);
    EXPECT_TRUE(machine.screen.CursorVisible());
    dos::MoveCursor(1, 25);
    EXPECT_EQ(Cursor(), (Pos{1, 25})) << "the whole screen is the window again";
    dos::WriteText("x");
    EXPECT_EQ(Attr(1, 25), 0x07);
}

TEST_F(Console, EndWithReportOutsideTheWindowWritesAtTheCursor) {
    // The window ends at column 40, but the 31-character report starts at column 30 and runs to
    // column 60. It is written on row 25 and found on row 24 after the scroll.
    dos::SetTextWindow(1, 6, 40, 25);
    dos::MoveCursor(30, 20);
    try {
        dos::EndWithReport(2, "Runtime error 002 at 0000:0010.", true);
        FAIL();
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 2);
        EXPECT_EQ(end.report, "Runtime error 002 at 0000:0010.");
    }
    // Its line end on the bottom row scrolls the whole screen, not the window.
    EXPECT_EQ(Row(24, 30, 60), "Runtime error 002 at 0000:0010.")
        << "DOS output does not wrap at the window's edge";
}

} // namespace
