#pragma once
// Name-list files read as the viewer reads them, and the drawings they name found as
// the viewer finds them: in the list's own folder, as in the viewer's drawing folder.
#include <string>
#include <vector>

namespace tools {

// `path` opened for reading, once, when it is an ordinary file or a link to one (a FIFO
// or a device is never opened, so nothing waits on one): the descriptor. Throws
// std::runtime_error with the reason ("no such file", "not an ordinary file", ...).
int OpenOrdinaryFile(const std::string& path);

// The name the viewer sees a Linux file under: itself when DOS could hold it, else its
// alias; a dot-file, which the viewer never sees, as itself. Its last two characters
// are the driver and the mode.
std::string DosNameOf(const std::string& linuxName);

// The names of a name-list file: a line each, 12 characters kept, at most 100 lines, a
// Ctrl-Z ending the text. Throws std::runtime_error with the reason when it cannot
// be read. The DOS text file reader runs on the machine attached.
std::vector<std::string> ReadNameList(const std::string& path);

// The Linux path of the drawing `name` names, looked for in `folder` ("" for the
// current one) as the viewer looks for it in its drawing folder. Throws
// std::runtime_error with the reason when there is no such file.
std::string FindInFolder(const std::string& folder, const std::string& name);

} // namespace tools
