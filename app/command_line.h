#pragma once
// The viewer's command line, `curveview [OPTION]... [FOLDER | FILE...]`: its few
// options act outside the emulated PC. One table of options drives the parsing (glibc's
// getopt_long) and the help.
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
// without the program's name. GNU's habits: options and operands in any order, "--"
// ends the options, a long name may be cut while it stays unambiguous, a value follows
// its option as the next argument or after "=" (a letter's also joined: -hh).
std::string ParseCommandLine(std::span<const char* const> args, CommandLine& line);

// What --help prints.
std::string HelpText();

// The user's text in a message, quoted: bytes that are not printable ASCII as \ooo,
// so that no argument can write control codes to the terminal.
std::string Quoted(std::string_view text);

} // namespace app
