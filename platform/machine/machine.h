#pragma once
// The one emulated PC: its screen, keyboard and graphics adapter.
#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/screen.h"

namespace pc {

struct Machine {
    Screen screen;
    Keyboard keyboard;
    // Driver number of the graphics adapter present, as detection reports it:
    // 1, 2, 3, 4, 5, 7, 9 or 10, or -2 when there is none. The entry gives the PC the
    // one --adapter names with gfx::InstallAdapter, which also fits its monitor.
    int adapter = 9;
    // Whether a line of the 8 x 8 font that an image brings onto the screen is read as
    // text (graphicsText): the hosts that show words want it; a tool that keeps only the
    // pixels does not, and the search costs more than the rest of a drawing's showing.
    bool readsImageText = true;
};

// The machine and host the program runs on, set up once at start by the entry.
Machine& TheMachine();
Host& TheHost();
void Attach(Machine& m, Host& h);

} // namespace pc
