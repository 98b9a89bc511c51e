#pragma once
// The window host is a module of its own (curveview-window.so, linked with SDL), which
// the host chooser loads only when a display is there: a run in the terminal never
// loads SDL and the many libraries it brings. This is all the two sides share.
#include "platform/machine/host.h"

#include <string>

namespace hosts {

struct WindowRequest {
    std::string folder; // where the program started, named in the title
};

// The module's one entry: a new window host, or null with `why` set when there is no
// display to show it on (SDL's invisible drivers count as none) or the window cannot
// be had. The host stays valid while the module is loaded.
using OpenWindowFunction = pc::Host* (*)(const WindowRequest& request, std::string& why);
inline constexpr char kOpenWindowSymbol[] = "curveview_open_window";

} // namespace hosts
