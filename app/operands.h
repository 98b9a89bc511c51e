#pragma once
// The command line's operands as files: the FOLDER to start in, or the drawing and
// name-list FILEs to show at once, each checked before the PC starts.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Makes FOLDER the current folder, as if the program had been started there. Returns
// "" or the usage error.
std::string StartIn(const std::string& folder);

// True when the operands are drawing or name-list FILEs rather than one FOLDER: more
// than one, or one that is no folder but is named as a drawing or a name-list.
bool NamesFiles(const std::vector<std::string>& operands);

// The drawing and name-list files of the command line: each must be an ordinary file
// that can be read, named as a drawing (C, B or Q, a driver digit and a mode digit) or
// a name-list (FIL), all in one folder. That folder becomes the current one, and
// `dosNames` gets their DOS names there (themselves or their aliases), in the order
// given. Returns "" or one line that names the file at fault; nothing is changed then.
// Paths of any length are taken.
std::string StartWithFiles(const std::vector<std::string>& files,
                           std::vector<std::string>& dosNames);

// The current folder, for the window's title ("" when it cannot be had).
std::string CurrentFolder();

// Where a run given no FOLDER starts instead of the current folder, or "" for there: a
// desktop's launcher starts programs in "/" without a terminal, where a person means
// the home folder. `fromTerminal`: standard input is a terminal (a person chose "/").
std::string LauncherFolder(std::string_view current, const char* home, bool fromTerminal);

} // namespace app
