// The one parser of the three programs' command lines: GNU's habits, and each mistake
// named by what was typed where it was typed.
#include "platform/cli/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The expected strings in kCases spell these values as digits, so the order matters: "4=64;" is
// kSize with the value 64.
enum { kOutput, kForce, kRaw, kSheet, kSize, kHelp };

// In a row, a 0 letter means there is no short form and an empty value label means the option
// takes no value. --sheet and --size both begin with --s, which the ambiguity case needs, and the
// line break in the text of --sheet tests how help continues a line.
const cli::Option kTable[] = {
    {"--output", 'o', "DIR", "the folder", kOutput},
    {"--force", 'f', "", "overwrite", kForce},
    {"--raw", 0, "", "raw", kRaw},
    {"--sheet", 0, "OUT", "one sheet\nin a grid", kSheet},
    {"--size", 's', "N", "a thumbnail", kSize},
    {"--help", 'h', "", "help", kHelp},
};

struct Case {
    const char* name;
    std::vector<const char*> args;
    std::string error;
    // Also compared when an error is expected: it then holds the options accepted before the
    // mistake, as "1=;" for -fx.
    std::string options = ""; // "id=value;" each, in order
    std::vector<std::string> operands = {};
};

// In -fsd64, f takes no value, so the next letter is read as an option too; s takes one and gets
// all the rest, giving "1=;4=d64;".
const Case kCases[] = {
    {"operands and options in any order", {"A", "-f", "B"}, "", "1=;", {"A", "B"}},
    {"a value after =", {"--output=d"}, "", "0=d;"},
    {"a value as the next argument, even one like an option", {"--output", "-f"}, "", "0=-f;"},
    {"a letter's value joined", {"-od"}, "", "0=d;"},
    {"letters run together, the last taking the rest", {"-fsd64"}, "", "1=;4=d64;"},
    {"an empty value after =", {"--output="}, "", "0=;"},
    {"a cut name", {"--fo"}, "", "1=;"},
    {"an exact name that begins another is itself", {"--raw"}, "", "2=;"},
    {"-- ends the options", {"--", "-f", "--raw"}, "", "", {"-f", "--raw"}},
    {"a lone - is an operand", {"-"}, "", "", {"-"}},
    {"an unknown name", {"--bogus"}, "unknown option '--bogus'"},
    {"an unknown name with a value", {"--bogus=1"}, "unknown option '--bogus'"},
    {"an ambiguous cut", {"--s", "64"}, "option '--s' is ambiguous ('--sheet', '--size')"},
    {"a value where none is taken, named in full", {"--fo=yes"}, "option '--force' takes no value"},
    {"a long option's value missing", {"--sheet"}, "option '--sheet' needs a value"},
    {"a letter's value missing", {"-o"}, "option '-o' needs a value"},
    {"an unknown letter", {"-x"}, "unknown option '-x'"},
    // A letter is judged by itself, never by the argument before it.
    {"an unknown letter with a drawing's name joined", {"-x.C92"}, "unknown option '-x'"},
    {"an unknown letter before a known one", {"-xf"}, "unknown option '-x'"},
    {"an unknown letter after an option with a value",
     {"--size", "64", "-x.C92", "OUT"},
     "unknown option '-x'",
     "4=64;"},
    {"an unknown letter after a known one", {"-fx"}, "unknown option '-x'", "1=;"},
    {"a control code is shown escaped", {"--\x1b[2J"}, "unknown option '--\\033[2J'"},
};

TEST(CommandLineParser, TakesGnusHabitsAndNamesEachMistake) {
    for (const Case& c : kCases) {
        cli::Parsed parsed;
        // An empty string from Parse means success.
        EXPECT_EQ(cli::Parse(kTable, c.args, parsed), c.error) << c.name;
        std::string options;
        for (const cli::Given& g : parsed.options)
            options += std::to_string(g.id) + "=" + g.value + ";";
        EXPECT_EQ(options, c.options) << c.name;
        // Operands are compared only after a successful parse, so a failing case need not list
        // them.
        if (c.error.empty()) {
            EXPECT_EQ(parsed.operands, c.operands) << c.name;
        }
    }
}

TEST(CommandLineParser, GivesEachOptionAsTyped) {
    cli::Parsed parsed;
    // --si is the shortest cut that works here, as --s would also fit --sheet.
    const std::vector<const char*> args = {"-s", "1", "--si", "2"};
    ASSERT_EQ(cli::Parse(kTable, args, parsed), "");
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(parsed.options.size(), 2u);
    EXPECT_EQ(parsed.options[0].typed, "-s");
    // A cut name is given back completed, while a letter stays a letter.
    EXPECT_EQ(parsed.options[1].typed, "--size");
}

TEST(CommandLineParser, HelpShowsEveryOptionWithItsLetterAndValueAligned) {
    // The texts all start at column 23: "  -o, --output DIR" is 18 characters and gets 5 spaces, "
    // --sheet OUT" is 17 and gets 6. Options without a letter keep its place blank, and a
    // continued text is indented to the same column.
    EXPECT_EQ(cli::OptionsHelp(kTable), "  -o, --output DIR     the folder\n"
                                        "  -f, --force          overwrite\n"
                                        "      --raw            raw\n"
                                        "      --sheet OUT      one sheet\n"
                                        "                       in a grid\n"
                                        "  -s, --size N         a thumbnail\n"
                                        "  -h, --help           help\n");
}

TEST(CommandLineParser, VersionIsInGnusForm) {
    const std::string text = cli::VersionText("prog", "1.2.3");
    EXPECT_EQ(text.substr(0, text.find('\n')), "prog 1.2.3");
    for (const char* line :
         {"\nCopyright (C) ", "\nLicense MIT: <https://opensource.org/licenses/MIT>.\n",
          "\nThis is free software: you are free to change and redistribute it.\n",
          "\nThere is NO WARRANTY, to the extent permitted by law.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

} // namespace
