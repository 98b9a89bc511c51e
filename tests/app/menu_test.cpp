#include "scan_codes.h"
#include "viewer_fixture.h"

#include <vector>

namespace {

using namespace viewer_test;

using namespace scan_codes;

std::string BlankRows(int n) {
    return std::string(static_cast<std::size_t>(n), '\n');
}

class Menu : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        app::DrawMenuScreen();
    }
    // Columns of the highlighted cells (attribute 70h) on a screen row.
    static std::vector<int> Highlighted(const pc::Screen& s, int row) {
        std::vector<int> cols;
        for (int col = 1; col <= 80; ++col)
            if (s.Cell(col - 1, row - 1).attr == 0x70) cols.push_back(col);
        return cols;
    }
};

std::vector<int> Span(int from, int length) {
    std::vector<int> v;
    for (int i = 0; i < length; ++i)
        v.push_back(from + i);
    return v;
}

TEST_F(Menu, TheMenuScreenIsTheHelpLineTheFrameAndTheSixItems) {
    EXPECT_EQ(hosts::ScreenText(machine.screen), kMenuRows + BlankRows(20));
    EXPECT_EQ(FirstAttrOtherThan(machine.screen, 0x0F), "") << "no item is highlighted";
    // The exact code page 437 bytes of the arrows and of the frame's corners and lines.
    EXPECT_EQ(Row(1, 8, 14), "\x1A,\x18,\x19,\x1B");
    EXPECT_EQ(Row(2, 5, 6), "\xC9\xCD");
    EXPECT_EQ(Row(2, 73, 74), "\xCD\xBB");
    EXPECT_EQ(Row(3, 5, 5) + Row(3, 74, 74) + Row(4, 5, 5) + Row(4, 74, 74), "\xBA\xBA\xBA\xBA");
    EXPECT_EQ(Row(5, 5, 6), "\xC8\xCD");
    EXPECT_EQ(Row(5, 73, 74), "\xCD\xBC");
    EXPECT_EQ(Cursor(), (Pos{1, 6})) << "the lower window is current, cursor at its top";
    EXPECT_EQ(app::Viewer().OutputLine, 2);
    dos::MoveCursor(1, 20);
    EXPECT_EQ(Cursor(), (Pos{1, 25})) << "the lower window spans screen rows 6 to 25";
}

TEST_F(Menu, DrawMenuScreenClearsWhatWasThereAndResetsOutputLine) {
    dos::MoveCursor(1, 10);
    dos::WriteText("old listing");
    app::Viewer().OutputLine = 14;
    app::DrawMenuScreen();
    EXPECT_EQ(hosts::ScreenText(machine.screen), kMenuRows + BlankRows(20));
    EXPECT_EQ(app::Viewer().OutputLine, 2);
}

TEST_F(Menu, DrawMenuScreenLeavesAHiddenCursorHidden) {
    console::SetCursorVisible(false);
    app::DrawMenuScreen();
    EXPECT_FALSE(machine.screen.CursorVisible());
}

struct NavCase {
    const char* name;
    std::vector<std::uint8_t> scans; // arrow keys before Enter
    std::uint8_t row, column, code;
};

TEST_F(Menu, ArrowsMoveTheSelectionAndEnterGivesItsCode) {
    const std::vector<NavCase> cases = {
        {"nothing: the start item", {}, 4, 1, 5},
        {"Up", {kUp}, 3, 1, 2},
        {"Down", {kDown}, 3, 1, 2},
        {"Up Up", {kUp, kUp}, 4, 1, 5},
        {"Down Down", {kDown, kDown}, 4, 1, 5},
        {"Up Down", {kUp, kDown}, 4, 1, 5},
        {"Left", {kLeft}, 4, 0, 4},
        {"Left Left wraps", {kLeft, kLeft}, 4, 2, 6},
        {"Right", {kRight}, 4, 2, 6},
        {"Right Right wraps", {kRight, kRight}, 4, 0, 4},
        {"Left x3 comes back", {kLeft, kLeft, kLeft}, 4, 1, 5},
        {"Up Left", {kUp, kLeft}, 3, 0, 1},
        {"Down Right", {kDown, kRight}, 3, 2, 3},
        {"Up Right Right", {kUp, kRight, kRight}, 3, 0, 1},
        {"Up Left Left", {kUp, kLeft, kLeft}, 3, 2, 3},
    };
    for (const NavCase& c : cases) {
        app::Viewer().MenuRow = 4;
        app::Viewer().MenuColumn = 1;
        for (auto scan : c.scans)
            host.Extended(scan);
        host.Enter();
        EXPECT_EQ(app::ChooseMenuItem(), c.code) << c.name;
        EXPECT_EQ(app::Viewer().MenuRow, c.row) << c.name;
        EXPECT_EQ(app::Viewer().MenuColumn, c.column) << c.name;
        EXPECT_FALSE(app::Viewer().QuitRequested) << c.name;
    }
}

TEST_F(Menu, TheHighlightFollowsTheSelection) {
    std::vector<std::pair<int, std::vector<int>>> seen;    // per wait: highlighted row, cols
    std::vector<std::pair<int, std::vector<int>>> focused; // the same as the focus says
    host.onWait = [&](const pc::Machine& m, int) {
        for (int row = 1; row <= 25; ++row)
            if (!Highlighted(m.screen, row).empty())
                seen.push_back({row, Highlighted(m.screen, row)});
        EXPECT_FALSE(m.screen.CursorVisible()) << "hidden while the user chooses";
        // The screen names the highlighted cells for a screen reader.
        ASSERT_TRUE(m.screen.focus.has_value());
        focused.push_back(
            {m.screen.focus->row + 1, Span(m.screen.focus->col + 1, m.screen.focus->length)});
    };
    host.Extended(kRight).Extended(kUp).Extended(kRight).Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 1);
    const std::vector<std::pair<int, std::vector<int>>> want = {
        {4, Span(31, 18)}, // " VEDERE I DISEGNI "
        {4, Span(55, 16)}, // " CAMBIARE DRIVE "
        {3, Span(55, 18)}, // " ELENCO QUARTICHE "
        {3, Span(7, 16)},  // " ELENCO CONICHE "
    };
    EXPECT_EQ(seen, want) << "exactly one item highlighted at each wait, blanks included";
    EXPECT_EQ(focused, want);
    EXPECT_FALSE(machine.screen.focus) << "no highlight once the menu is left";
    EXPECT_EQ(hosts::ScreenText(machine.screen), kMenuRows + BlankRows(20));
    EXPECT_EQ(FirstAttrOtherThan(machine.screen, 0x0F), "") << "written back in normal colours";
}

TEST_F(Menu, OtherKeysChangeNothingOnTheScreen) {
    std::vector<pc::Screen> screens;
    host.onWait = [&](const pc::Machine& m, int) { screens.push_back(m.screen); };
    host.Key(0x08).Type("a").Type("Z").Type("7").Key(' ').Key('+').Key(0x09);
    for (int scan : {0x3B, 0x44, 0x47, 0x49, 0x4F, 0x51, 0x52, 0x68, 0x1E})
        host.Extended(static_cast<std::uint8_t>(scan));
    host.Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 5);
    ASSERT_GT(screens.size(), 1u);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        EXPECT_EQ(screens[i].cells, screens[0].cells) << "after ignored key " << i;
        EXPECT_EQ(screens[i].cursorCol, screens[0].cursorCol);
        EXPECT_EQ(screens[i].cursorRow, screens[0].cursorRow);
    }
    EXPECT_EQ(Highlighted(screens.back(), 4), Span(31, 18));
}

TEST_F(Menu, EscGivesZeroWhateverIsSelectedAndKeepsTheSelection) {
    for (std::uint8_t column = 0; column < 3; ++column) {
        app::Viewer().QuitRequested = false;
        app::Viewer().MenuRow = 3;
        app::Viewer().MenuColumn = column;
        host.Esc();
        EXPECT_EQ(app::ChooseMenuItem(), 0) << int(column);
        EXPECT_TRUE(app::Viewer().QuitRequested);
        EXPECT_EQ(app::Viewer().MenuRow, 3);
        EXPECT_EQ(app::Viewer().MenuColumn, column);
    }
    EXPECT_EQ(FirstAttrOtherThan(machine.screen, 0x0F), "");
}

TEST_F(Menu, EnterOnCambiareDriveGivesSix) {
    host.Extended(kRight).Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 6);
}

TEST_F(Menu, ReturnsWithTheLowerWindowTheCursorVisibleAndNormalColours) {
    host.Extended(kLeft).Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 4);
    EXPECT_EQ(Cursor(), (Pos{1, 6}));
    EXPECT_TRUE(machine.screen.CursorVisible());
    EXPECT_EQ(machine.screen.cursorShape, 0x0607);
    dos::WriteText("x");
    EXPECT_EQ(machine.screen.Cell(0, 5).attr, 0x0F);
    dos::MoveCursor(1, 21);
    EXPECT_EQ(Cursor(), (Pos{2, 6})) << "row 21 is outside the lower window";
}

TEST_F(Menu, TheSelectionStaysForTheNextCall) {
    host.Extended(kUp).Extended(kRight).Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 3);
    std::vector<int> firstHighlight;
    host.onWait = [&](const pc::Machine& m, int) {
        if (firstHighlight.empty()) firstHighlight = Highlighted(m.screen, 3);
    };
    host.Enter();
    EXPECT_EQ(app::ChooseMenuItem(), 3);
    EXPECT_EQ(firstHighlight, Span(55, 18));
}

} // namespace
