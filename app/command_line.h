#pragma once
// The viewer's command line, `curveview [OPTION]... [FOLDER]`: its few options act
// outside the emulated PC. One table of options drives the parsing and the help.
#include "platform/hosts/choose/choose.h"

#include <span>
#include <string>
#include <string_view>

namespace app {

struct CommandLine {
    CommandLine();
    hosts::HostWanted host = hosts::HostWanted::Any;
    std::string folder; // where the program starts; empty: where it was started
    int adapter; // the emulated PC's graphics adapter, a driver number
    bool help = false;
    bool version = false;
};

// One option of the table: its long name, its one-letter name (0 for none), the name
// of its value in the help ("" for an option without one), and `apply`, which takes
// the value and returns a usage error, or "".
struct Option {
    std::string_view name;
    char letter;
    std::string_view argument;
    std::string_view help;
    std::string (*apply)(CommandLine& line, std::string_view value);
};
std::span<const Option> Options();

// The arguments after the program's name. Returns "" or the usage error, one line
// without the program's name. "--" ends the options; a value follows its option as
// the next argument or after "=".
std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line);

// What --help prints.
std::string HelpText();

// Makes FOLDER the current folder, as if the program had been started there. Returns
// "" or the usage error.
std::string StartIn(const std::string& folder);

// The current folder, for the window's title ("" when it cannot be had).
std::string CurrentFolder();

} // namespace app
