#include "app/viewer.h"
#include "console/text.h"
#include "graphics/adapter.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/gfx/graph.h"
#include "platform/machine/program_end.h"

#include <new>

namespace app {
namespace {

constexpr int kHeapOverflow = 203;

void ShutDown() {
    gfx::CloseGraph();
    dos::ClearWindow();
    console::SetCursorVisible(true);
    dos::Halt(0);
}

} // namespace

void BeginRun(pc::Machine& machine, pc::Host& host) {
    pc::Attach(machine, host);
    // The console's own start, the first step of start-up, resets it.
    dos::ResetFiles();
    gfx::ResetGraph();
    graphics::ResetGraphicsState();
    Viewer() = ViewerState{};
}

void StartUp() {
    dos::StartConsole();
    gfx::RegisterFont("TRIPLEX");
    gfx::RegisterDriver("CGA");
    gfx::RegisterDriver("HERC");
    gfx::RegisterDriver("EGA+VGA");
    gfx::RegisterDriver("PC3270");
    console::InitConsoleColours();
    InitMenu();
}

void InitMenu() {
    auto& v = Viewer();
    v.MenuItems = {{
        {" ELENCO CONICHE ", " ELENCO CUBICHE ", " ELENCO QUARTICHE "},
        {" ELENCO FILE DI NOMI ", " VEDERE I DISEGNI ", " CAMBIARE DRIVE "},
    }};
    v.MenuColumn = 1;
    v.MenuRow = 4;
    v.OutputLine = 2;
    v.QuitRequested = false;
    graphics::DetectAdapter();
    gfx::RestoreCrtMode();
}

void RunMainLoop() {
    auto& v = Viewer();
    do {
        const std::uint8_t code = ChooseMenuItem();
        dos::MoveCursor(1, v.OutputLine);
        switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
            ShowListing(code);
            break;
        case 5:
            ViewDrawings();
            break;
        case 6:
            AskDrawingDir();
            break;
        default: // 0: Esc
            break;
        }
    } while (!v.QuitRequested);
}

int RunProgram(pc::Machine& machine, pc::Host& host, const std::vector<std::string>& shown) {
    pc::ProgramEnd end;
    try {
        try {
            BeginRun(machine, host);
            StartUp();
            if (shown.empty()) {
                AskDrawingDir();
                DrawMenuScreen();
            } else {
                AskDrawingDir(std::string());
                DrawMenuScreen();
                ShowGiven(shown);
            }
            RunMainLoop();
            ShutDown();
        } catch (const std::bad_alloc&) {
            // Memory run out anywhere (a listing of millions of names, say) ends as the
            // PC's heap overflow: the run-time error report and 203. What the failed
            // step held is given back by now.
            dos::RunTimeError(kHeapOverflow, dos::ErrorPlace::AllocateBlock);
        }
    } catch (pc::ProgramEnd& e) {
        end = std::move(e);
    }
    host.Finish(machine, end.exitCode, end.report.c_str());
    return end.exitCode;
}

} // namespace app
