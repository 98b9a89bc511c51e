#pragma once
// The host the viewer runs on: the SDL window when a graphical display is there
// and SDL opens it, else the terminal.
#include "platform/machine/host.h"

#include <memory>
#include <string>

namespace hosts {

// Null when neither can be had; `why` then says so in one line.
std::unique_ptr<pc::Host> ChooseHost(std::string& why);

} // namespace hosts
