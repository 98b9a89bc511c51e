// The viewer's command line: options from the table, one FOLDER, the usage errors,
// and the start in FOLDER.
#include "app/command_line.h"
#include "platform/gfx/adapters.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using hosts::HostWanted;

struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    std::string error; // "" when the line is good
    HostWanted host = HostWanted::Any;
    std::string folder = "";
    bool help = false, version = false;
};

const ParseCase kCases[] = {
    {"nothing", {}, ""},
    {"a folder", {"disegni"}, "", HostWanted::Any, "disegni"},
    {"the window", {"--window"}, "", HostWanted::Window},
    {"the terminal, and a folder after",
     {"--terminal", "/srv/d"},
     "",
     HostWanted::Terminal,
     "/srv/d"},
    {"the last host wins", {"--window", "--terminal"}, "", HostWanted::Terminal},
    {"help", {"--help"}, "", HostWanted::Any, "", true},
    {"help by its letter", {"-h"}, "", HostWanted::Any, "", true},
    {"version", {"--version"}, "", HostWanted::Any, "", false, true},
    {"-- ends the options", {"--", "--window"}, "", HostWanted::Any, "--window"},
    {"a lone - is a folder", {"-"}, "", HostWanted::Any, "-"},
    {"unknown option", {"--bogus"}, "unknown option '--bogus'"},
    {"unknown letter", {"-x"}, "unknown option '-x'"},
    {"letters are not run together", {"-hh"}, "unknown option '-hh'"},
    {"no abbreviations", {"--win"}, "unknown option '--win'"},
    {"a value where none is taken", {"--window=yes"}, "option '--window' takes no value"},
    {"two folders", {"a", "b"}, "one FOLDER only, not also 'b'"},
    {"a control code in an option is shown escaped", {"--\x1b[2J"}, "unknown option '--\\033[2J'"},
};

TEST(CommandLine, ParsesOptionsAndOneFolder) {
    for (const ParseCase& c : kCases) {
        app::CommandLine line;
        EXPECT_EQ(app::ParseCommandLine(c.args, line), c.error) << c.name;
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.host, c.host) << c.name;
        EXPECT_EQ(line.folder, c.folder) << c.name;
        EXPECT_EQ(line.help, c.help) << c.name;
        EXPECT_EQ(line.version, c.version) << c.name;
    }
}

// --adapter takes the table's names only; the PC has a VGA unless one is named.
TEST(CommandLine, TakesAnAdapterByItsName) {
    app::CommandLine line;
    EXPECT_EQ(line.adapter, gfx::AdapterNamed("vga")->driver);
    const std::vector<const char*> hercules = {"--adapter", "hercules"};
    EXPECT_EQ(app::ParseCommandLine(hercules, line), "");
    EXPECT_EQ(line.adapter, gfx::AdapterNamed("hercules")->driver);
    const std::vector<const char*> cga = {"--adapter=cga"};
    EXPECT_EQ(app::ParseCommandLine(cga, line), "");
    EXPECT_EQ(line.adapter, gfx::AdapterNamed("cga")->driver);
    for (const auto& bad : {std::vector<const char*>{"--adapter", "HERCULES"},
                            std::vector<const char*>{"--adapter=herc"}})
        EXPECT_EQ(app::ParseCommandLine(bad, line), "--adapter takes one of " + gfx::AdapterNames())
            << bad.back();
    const std::vector<const char*> none = {"--adapter"};
    EXPECT_EQ(app::ParseCommandLine(none, line), "option '--adapter' needs a NAME");
    EXPECT_NE(app::HelpText().find(gfx::AdapterNames()), std::string::npos);
}

// Each option of the table is in the help, with its letter and value name.
TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = app::HelpText();
    EXPECT_EQ(help.rfind("Usage: curveview [OPTION]... [FOLDER]\n", 0), 0u) << help;
    for (const app::Option& o : app::Options()) {
        std::string shown(o.name);
        if (!o.argument.empty()) shown += " " + std::string(o.argument);
        EXPECT_NE(help.find(shown), std::string::npos) << o.name << " in\n" << help;
        if (o.letter) {
            EXPECT_NE(help.find(std::string("-") + o.letter + ", " + std::string(o.name)),
                      std::string::npos)
                << o.name;
        }
    }
}

TEST(CommandLine, StartsInAFolderOnly) {
    namespace fs = std::filesystem;
    const fs::path start = fs::current_path();
    const fs::path dir =
        fs::temp_directory_path() / ("curveview-start-" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "file.c92") << "x";

    struct Case {
        const char* name;
        std::string folder;
        std::string error;
    };
    const Case cases[] = {
        {"a file", (dir / "file.c92").string(),
         "'" + (dir / "file.c92").string() + "' is not a folder"},
        {"nothing there", (dir / "none").string(),
         "cannot start in '" + (dir / "none").string() + "': No such file or directory"},
        {"through a file", (dir / "file.c92" / "x").string(),
         "cannot start in '" + (dir / "file.c92" / "x").string() + "': Not a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::StartIn(c.folder), c.error) << c.name;
        EXPECT_EQ(fs::current_path(), start) << c.name << ": a refused folder is not entered";
    }
    EXPECT_EQ(app::StartIn((dir / "sub").string()), "");
    EXPECT_EQ(app::CurrentFolder(), fs::canonical(dir / "sub").string());
    fs::current_path(start);
    fs::remove_all(dir);
}

// A desktop's launcher starts the viewer in "/" with no terminal: it starts in the home
// folder instead, and only then.
TEST(CommandLine, ALauncherStartInTheRootFolderMeansTheHomeFolder) {
    struct Case {
        const char* name;
        const char* current;
        const char* home;
        bool fromTerminal;
        const char* want;
    };
    const Case cases[] = {
        {"a launcher in /", "/", "/home/anna", false, "/home/anna"},
        {"typed in a terminal in /", "/", "/home/anna", true, ""},
        {"a launcher elsewhere", "/srv/disegni", "/home/anna", false, ""},
        {"no home", "/", nullptr, false, ""},
        {"home is / itself", "/", "//", false, ""},
        {"a relative home", "/", "anna", false, ""},
        {"an empty home", "/", "", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::LauncherFolder(c.current, c.home, c.fromTerminal), c.want) << c.name;
}

} // namespace
