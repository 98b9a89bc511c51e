#pragma once
// The viewer's command line, `curveview [OPTION]... [FOLDER | FILE...]`: its few
// options act outside the emulated PC. One table of options drives the parsing (the
// parser the companion tools share) and the help.
#include "platform/cli/options.h"
#include "platform/hosts/choose/choose.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
    CommandLine();
    hosts::HostWanted host = hosts::HostWanted::Any;
    std::vector<std::string> operands; // one FOLDER, or drawing and name-list FILEs
    int adapter; // the emulated PC's graphics adapter, a driver number
    bool help = false;
    bool version = false;
};

// The table of the viewer's options.
std::span<const cli::Option> Options();

// The arguments after the program's name. Returns "" or the usage error, one line
// without the program's name. GNU's habits: options and operands in any order, "--"
// ends the options, a long name may be cut while it stays unambiguous, a value follows
// its option as the next argument or after "=", letters run together (-hh).
std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line);

// What --help prints.
std::string HelpText();

// The user's text in a message, quoted (cli::Quoted).
using cli::Quoted;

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
