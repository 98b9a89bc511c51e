#pragma once
// The screen the terminal host leaves behind: the program's last text screen on the
// terminal's normal screen, in the PC's colours, with the shell's prompt after it.
#include "platform/hosts/terminal/cells.h"
#include "platform/machine/screen.h"

#include <string>
#include <string_view>

namespace hosts {

// Each row whole, all 80 cells in the colours they had (the PC's grey on black too,
// never the terminal's own colours, which a light theme makes black on white, and
// which left rows ragged inside tmux), the attributes reset at each row's end; blank
// rows at the bottom left out. Made with the terminal's strings, so while its
// description is loaded.
std::string LeftScreen(const pc::Screen& s, TextColours colours);

// The line said at the end when TERM had no description and `used`'s was taken.
std::string UnknownTypeNote(std::string_view program, std::string_view term, std::string_view used);

} // namespace hosts
