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
    int adapter;                       // the emulated PC's graphics adapter, a driver number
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

} // namespace app
