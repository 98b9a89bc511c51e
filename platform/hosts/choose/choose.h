#pragma once
// The host the viewer runs on: the SDL window when a graphical display is there and
// SDL opens a real window on it, else the terminal. The window host is a module
// loaded only then, so a run in the terminal never loads SDL.
#include "platform/machine/host.h"

#include <memory>
#include <string>

namespace hosts {

enum class HostWanted {
    Any,      // the window where a display shows one, else the terminal, silently
    Window,   // the window or nothing
    Terminal, // the terminal or nothing
};

struct ChosenHost {
    std::unique_ptr<pc::Host> host; // null when none could be had
    const char* name = "";          // "window" or "terminal"
};

// `folder`: where the program started, named in the window's title. When no host can
// be had, `why` says so in one line.
ChosenHost ChooseHost(HostWanted wanted, const std::string& folder, std::string& why);

} // namespace hosts
