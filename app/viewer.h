#pragma once
// The viewer: its state and its operations.
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ViewerState {
    // rows 3 and 4, columns 0 to 2 (no "{}": clang 14 crashes on it in a static object)
    std::array<std::array<std::string, 3>, 2> MenuItems;
    std::uint8_t MenuColumn = 1;
    std::uint8_t MenuRow = 4;
    std::uint8_t OutputLine = 2;
    bool QuitRequested = false;
    std::string DrawingDir;  // at most 79 characters
    std::string EnteredName; // at most 12 characters
    // The DOS name of the drawing on screen, while it is there: what a host says the
    // graphics screen shows (the web page's text alternative).
    std::string ShownDrawing;
};
ViewerState& Viewer();

// Runs the whole program on the machine and host, from start-up to its end, and
// returns the exit code. Every piece of state starts afresh, so it can run many times.
// `shown`: DOS names of the current folder shown at once, as if the directory prompt
// had been answered with Enter and the drawing prompt with them (ShowGiven).
int RunProgram(pc::Machine& machine, pc::Host& host, const std::vector<std::string>& shown = {});

// The start of every run, whoever runs it (the program, its tests, benchmarks and
// fuzzers): the program's state on the machine and host, every piece of it at its start
// value. The machine's adapter and keyboard are the caller's.
void BeginRun(pc::Machine& machine, pc::Host& host);
// Start-up in its fixed order: the console, the library's font and drivers, the
// console colours and InitMenu, which detects the adapter.
void StartUp();

void InitMenu();
void RunMainLoop();
void DrawMenuScreen();
std::uint8_t ChooseMenuItem();
// `answer`: the line taken for the user's, without reading the keyboard.
void AskDrawingDir(const std::optional<std::string>& answer = std::nullopt);
void ShowListing(std::uint8_t menuCode);
void ListMatchingFiles(const std::string& pattern, std::uint8_t& matchCount);
bool ShowDrawing(const std::string& name);
void ViewDrawings();
// The request of the name in EnteredName, as the drawing prompt serves it.
void ViewEnteredName();
// Drawings and name-lists named at the start: one is a request of its own, several a
// series in their order, a name-list among them standing for the names it holds; then
// the menu screen.
void ShowGiven(const std::vector<std::string>& names);
void ViewTypedSeries();
void ViewNameList();

} // namespace app
