#pragma once
// The screen the terminal host leaves behind: the program's last text screen on the
// terminal's normal screen, in the PC's colours, with the shell's prompt after it.
#include "platform/hosts/terminal/cells.h"
#include "platform/machine/screen.h"

#include <string>

namespace hosts {

// Each row in the colours it had, up to its last cell that shows (a blank on black
// does not), the attributes reset at each row's end; blank rows at the bottom left
// out. Made with the terminal's strings, so while its description is loaded.
std::string LeftScreen(const pc::Screen& s, TextColours colours);

} // namespace hosts
