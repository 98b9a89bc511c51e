#include "viewer_fixture.h"

namespace {

using namespace viewer_test;

const std::string kPrompt = "Specifica in quale drive e/o path sono i disegni : ";

class DirPrompt : public ViewerFixture {};

struct DirCase {
    std::string typed;
    std::string stored;
    std::uint8_t outputLine; // after the prompt on screen row 2 of the whole screen
};

std::string Chars(std::size_t n, char last = 'x') {
    std::string s(n - 1, 'd');
    return s + last;
}

TEST_F(DirPrompt, AnswersBecomeADirectoryPrefix) {
    const std::vector<DirCase> cases = {
        {"A", "A:", 4},
        {"a", "a:", 4},
        {"7", "7:", 4},
        {"\\", "\\:", 4},
        {" ", " :", 4},
        {"A:", "A:", 4},
        {"ab", "ab", 4},
        {"\\\\", "\\\\", 4},
        {"C:\\", "C:\\", 4},
        {"C:\\DIS", "C:\\DIS\\", 4},
        {"DIS", "DIS\\", 4},
        {"A:DIS", "A:DIS\\", 4},
        {"..\\DIS\\", "..\\DIS\\", 4},
        {"c:\\Dis Egni", "c:\\Dis Egni\\", 4}, // case and blanks stay as typed
        {Chars(28), Chars(28) + "\\", 4},      // the echo ends on column 79
        {Chars(29), Chars(29) + "\\", 5},      // the echo reaches column 80: one row more
        {Chars(78), Chars(78) + "\\", 5},
        {Chars(79), Chars(79), 5}, // a 79th character that is not "\" stays
        {Chars(79, '\\'), Chars(79, '\\'), 5},
        {Chars(100), Chars(79, 'd'), 5}, // cut to 79, no "\" added
        {Chars(109), Chars(79, 'd'), 6}, // the echo fills row 3 too
    };
    for (const DirCase& c : cases) {
        dos::SetTextWindow(1, 1, 80, 25);
        dos::ClearWindow();
        app::Viewer().OutputLine = 2;
        host.Type(c.typed).Enter();
        app::AskDrawingDir();
        EXPECT_EQ(app::Viewer().DrawingDir, c.stored) << "typed " << c.typed;
        EXPECT_EQ(app::Viewer().OutputLine, c.outputLine) << "typed " << c.typed;
        EXPECT_EQ(Cursor(), (Pos{1, c.outputLine})) << "typed " << c.typed;
        EXPECT_EQ(Row(2, 1, 51), kPrompt) << "typed " << c.typed;
        EXPECT_EQ(Row(2, 52, 52), c.typed.substr(0, 1)) << "the echo follows the prompt";
    }
}

TEST_F(DirPrompt, AnEmptyAnswerClearsThePromptRowAndKeepsOutputLine) {
    app::Viewer().DrawingDir = "OLD\\";
    app::Viewer().OutputLine = 2;
    host.Enter();
    app::AskDrawingDir();
    EXPECT_EQ(app::Viewer().DrawingDir, "");
    EXPECT_EQ(app::Viewer().OutputLine, 2);
    EXPECT_EQ(Cursor(), (Pos{1, 2}));
    EXPECT_EQ(hosts::ScreenText(machine.screen), std::string(25, '\n'));
}

TEST_F(DirPrompt, AnswerRubbedOutIsEmpty) {
    app::Viewer().OutputLine = 2;
    host.Type("C:\\DIS").Key(0x1B).Enter();
    app::AskDrawingDir();
    EXPECT_EQ(app::Viewer().DrawingDir, "");
    EXPECT_EQ(Row(2), std::string(80, ' '));
}

TEST_F(DirPrompt, InTheLowerWindowItStandsAtOutputLine) {
    app::DrawMenuScreen();
    app::Viewer().OutputLine = 5;
    dos::MoveCursor(1, 5);
    host.Type("B:").Enter();
    app::AskDrawingDir();
    EXPECT_EQ(Row(10, 1, 53), kPrompt + "B:") << "row 5 of the lower window is screen row 10";
    EXPECT_EQ(app::Viewer().OutputLine, 7) << "one blank row below the answer";
    EXPECT_EQ(Cursor(), (Pos{1, 12}));
    EXPECT_EQ(Row(11), std::string(80, ' '));
}

TEST_F(DirPrompt, EmptyAnswerInTheLowerWindowLeavesTheMenuAlone) {
    app::DrawMenuScreen();
    const std::string menu = Lines(hosts::ScreenText(machine.screen), 1, 5);
    app::Viewer().OutputLine = 3;
    host.Enter();
    app::AskDrawingDir();
    EXPECT_EQ(hosts::ScreenText(machine.screen), menu + std::string(20, '\n'));
    EXPECT_EQ(app::Viewer().OutputLine, 3);
    EXPECT_EQ(Cursor(), (Pos{1, 8}));
}

TEST_F(DirPrompt, AtTheBottomOfTheLowerWindowTheAnswerScrollsIt) {
    app::DrawMenuScreen();
    const std::string menu = Lines(hosts::ScreenText(machine.screen), 1, 5);
    app::Viewer().OutputLine = 20;
    host.Type("Q").Enter();
    app::AskDrawingDir();
    const std::string text = hosts::ScreenText(machine.screen);
    EXPECT_EQ(Lines(text, 1, 5), menu) << "the menu never scrolls";
    EXPECT_EQ(Row(23, 1, 52), kPrompt + "Q") << "scrolled up by the two line ends";
    EXPECT_EQ(app::Viewer().OutputLine, 20);
}

} // namespace
