#include "scan_codes.h"
#include "viewer_fixture.h"

#include "platform/machine/program_end.h"

namespace {

using namespace viewer_test;

using namespace scan_codes;

const std::string kPrompt = "Specifica in quale drive e/o path sono i disegni : ";

struct ProgramRun {
    pc::Machine machine;
    hosts::HeadlessHost host;
    int code = -1;
    void Go() { code = app::RunProgram(machine, host); }
    Pos Cursor() const { return {machine.screen.cursorCol + 1, machine.screen.cursorRow + 1}; }
    std::string Text() const { return hosts::ScreenText(machine.screen); }
};

void ExpectTheEndScreen(const ProgramRun& r) {
    EXPECT_EQ(r.Text(), kMenuRows + std::string(20, '\n'));
    EXPECT_EQ(FirstAttrOtherThan(r.machine.screen, 0x0F), "")
        << "no item highlighted, lower window blanked white on black";
    EXPECT_TRUE(r.machine.screen.CursorVisible());
    EXPECT_EQ(r.Cursor(), (Pos{1, 6}));
    EXPECT_FALSE(r.machine.screen.graphics);
}

TEST(Program, EscInTheFirstPassEndsWithExitCodeZero) {
    ProgramRun r;
    r.host.Type("C:\\DIS").Enter().Esc();
    r.Go();
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.host.finished);
    EXPECT_EQ(r.host.exitCode, 0);
    EXPECT_EQ(r.host.report, "");
    ExpectTheEndScreen(r);
    EXPECT_EQ(app::Viewer().DrawingDir, "C:\\DIS\\");
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed) << "the library is closed at the end";
}

TEST(Program, StartUpAsksForTheDirectoryOnRowTwoOfABlankTextScreen) {
    ProgramRun r;
    std::string atPrompt;
    bool textMode = false, libraryOpen = false, visible = false;
    std::uint8_t promptAttr = 0;
    r.host.onWait = [&](const pc::Machine& m, int wait) {
        if (wait != 0) return;
        atPrompt = hosts::ScreenText(m.screen);
        textMode = !m.screen.graphics;
        libraryOpen = gfx::CurrentState() == gfx::State::Text;
        visible = m.screen.CursorVisible();
        promptAttr = m.screen.Cell(0, 1).attr;
    };
    // The console starts from graphics.
    pc::EnterGraphics(r.machine.screen, 320, 200, pc::TubePixelAspect(320, 200));
    r.host.Enter().Esc();
    r.Go();
    EXPECT_EQ(atPrompt, "\n" + kPrompt.substr(0, 50) + "\n" + std::string(23, '\n'));
    EXPECT_TRUE(textMode);
    EXPECT_TRUE(libraryOpen) << "open from detection to shut-down, in text mode";
    EXPECT_TRUE(visible);
    EXPECT_EQ(promptAttr, 0x0F) << "the console colours are set before the prompt";
    EXPECT_EQ(graphics::Graphics().DetectedDriver, 9);
    EXPECT_EQ(graphics::Graphics().CurrentDriver, 9);
    EXPECT_EQ(graphics::Graphics().CurrentMode, 2);
    EXPECT_EQ(r.code, 0);
}

TEST(Program, TheMenuOpensOnVedereIDisegni) {
    ProgramRun r;
    std::uint8_t attr = 0;
    r.host.onWait = [&](const pc::Machine& m, int wait) {
        if (wait == 1) attr = m.screen.Cell(30, 3).attr;
    };
    r.host.Enter().Esc();
    r.Go();
    EXPECT_EQ(attr, 0x70);
}

TEST(Program, CtrlBreakDuringThePromptEndsWith255) {
    ProgramRun r;
    r.host.Type("C:").CtrlBreak();
    r.Go();
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.host.exitCode, 255);
    EXPECT_EQ(r.host.report, "^C");
    EXPECT_EQ(RowText(r.machine.screen, 2, 1, 56), kPrompt + "C:^C ");
    EXPECT_EQ(r.Cursor(), (Pos{1, 3})) << "the line end after ^C";
    EXPECT_TRUE(r.machine.keyboard.Empty());
}

TEST(Program, CtrlBreakInTheMenuSkipsTheShutDown) {
    ProgramRun r;
    r.host.Enter().Extended(kLeft).CtrlBreak();
    r.Go();
    EXPECT_EQ(r.code, 255);
    // The menu reads its keys with the whole screen as the window, the cursor right
    // after the highlighted " ELENCO FILE DI NOMI ".
    EXPECT_EQ(RowText(r.machine.screen, 4, 7, 30), " ELENCO FILE DI NOMI ^C ");
    EXPECT_EQ(r.Cursor(), (Pos{1, 5}));
    EXPECT_FALSE(r.machine.screen.CursorVisible()) << "the cursor is not shown again";
    EXPECT_EQ(r.machine.screen.Cell(7, 3).attr, 0x70) << "the highlight stays on screen";
    EXPECT_NE(gfx::CurrentState(), gfx::State::Closed) << "no CloseGraph after Ctrl-Break";
}

TEST(Program, NoAdapterEndsWithTheLibrarysReportBeforeThePrompt) {
    ProgramRun r;
    r.machine.adapter = gfx::grNotDetected;
    r.Go();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.host.report, "Graphics Error: Graphics not initialized (use InitGraph)");
    EXPECT_EQ(r.host.waits, 0) << "neither the prompt nor the menu was shown";
    EXPECT_EQ(RowText(r.machine.screen, 1, 1, 56),
              "Graphics Error: Graphics not initialized (use InitGraph)");
    EXPECT_EQ(graphics::Graphics().CurrentDriver, -2);
}

TEST(Program, CambiareDriveAsksAgainInTheLowerWindow) {
    ProgramRun r;
    std::string lowerAtMenu;
    r.host.onWait = [&](const pc::Machine& m, int wait) {
        if (wait == 6) lowerAtMenu = Lines(hosts::ScreenText(m.screen), 6, 10);
    };
    // Waits: 0 and 1 the prompt, 2 and 3 the menu, 4 and 5 the prompt, 6 the menu.
    r.host.Type("A").Enter().Extended(kRight).Enter().Type("..\\DIS").Enter().Esc();
    r.Go();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lowerAtMenu, "\n" + kPrompt + "..\\DIS\n\n\n\n");
    EXPECT_EQ(app::Viewer().DrawingDir, "..\\DIS\\");
    EXPECT_EQ(app::Viewer().OutputLine, 4);
    ExpectTheEndScreen(r);
}

TEST(Program, AnEmptyAnswerAfterCambiareDriveKeepsOutputLine) {
    ProgramRun r;
    r.host.Type("A").Enter().Extended(kRight).Enter().Enter().Esc();
    r.Go();
    EXPECT_EQ(app::Viewer().DrawingDir, "");
    EXPECT_EQ(app::Viewer().OutputLine, 2);
}

TEST(Program, RunsAgainFromTheStartInOneProcess) {
    {
        ProgramRun first;
        first.host.Type("X")
            .Enter()
            .Extended(kUp)
            .Extended(kLeft)
            .Extended(kRight)
            .Enter()
            .Type("Y:")
            .Enter()
            .Esc();
        first.Go();
        ASSERT_EQ(first.code, 0);
        ASSERT_EQ(app::Viewer().MenuRow, 3);
        ASSERT_TRUE(app::Viewer().QuitRequested);
    }
    ProgramRun second;
    std::uint8_t attr = 0;
    std::string prompt;
    second.host.onWait = [&](const pc::Machine& m, int wait) {
        if (wait == 0) prompt = RowText(m.screen, 2, 1, 51);
        if (wait == 1) attr = m.screen.Cell(30, 3).attr;
    };
    second.host.Enter().Esc();
    second.Go();
    EXPECT_EQ(prompt, kPrompt) << "the prompt stands on row 2 again";
    EXPECT_EQ(attr, 0x70) << "the selection starts again at VEDERE I DISEGNI";
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(app::Viewer().DrawingDir, "");
    ExpectTheEndScreen(second);
    EXPECT_EQ(second.host.waits, 2) << "the prompt, then one menu pass ended by Esc";
}

TEST(Program, RunningOutOfKeysIsReportedNotSwallowed) {
    ProgramRun r;
    r.host.Enter();
    EXPECT_THROW(r.Go(), hosts::OutOfKeys);
    EXPECT_FALSE(r.host.finished);
}

} // namespace
