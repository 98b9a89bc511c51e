#pragma once
// The command lines of the viewer and its companion tools: one table of options per
// program, parsed by one parser, so that every program words the same mistake the same
// way, and whose --help and --version are printed from the same place. Pure text: no
// I/O, so the web build takes it too.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One option: its long name ("--size"), its one-letter name (0 for none), the name of
// its value in the help ("" for an option that takes none), its help (lines after the
// first are indented under it), and the number the program knows it by.
struct Option {
    std::string_view name;
    char letter;
    std::string_view argument;
    std::string_view help;
    int id;
};

// An option found on the command line, with its value ("" for one that takes none).
struct Given {
    int id;
    std::string value;
    std::string typed; // as messages name it: "--size" or "-s"
};

struct Parsed {
    std::vector<Given> options; // in the order given
    std::vector<std::string> operands;
};

// The arguments after the program's name, GNU's way: options and operands in any
// order, "--" ends the options, "-" is an operand, a long name may be cut while it stays
// unambiguous, a value follows its option as the next argument or after "=" (a
// letter's also joined: -oDIR), letters without values run together (-hf). Returns ""
// or the usage error, one line without the program's name; `parsed` then holds the
// options before the mistake, so that a --help or --version before it is still
// obeyed, as getopt's users obey it.
std::string Parse(std::span<const Option> table, std::span<const char* const> args, Parsed& parsed);

// The user's text in a message, quoted: bytes that are not printable ASCII as \ooo,
// so that no argument can write control codes to the terminal.
std::string Quoted(std::string_view text);

// The table as --help shows it, a line or more an option.
std::string OptionsHelp(std::span<const Option> table);

// What --version prints: the program and its version, then the copyright and the
// licence in GNU's words.
std::string VersionText(std::string_view program, std::string_view version);

// The line under a usage error.
std::string TryHelp(std::string_view program);

} // namespace cli
