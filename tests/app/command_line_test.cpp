// The viewer's command line: options from the table, one FOLDER or FILEs, the usage
// errors, and the start in FOLDER or with FILEs.
#include "app/command_line.h"
#include "app/operands.h"
#include "platform/gfx/adapters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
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
    std::vector<std::string> operands = {};
    bool help = false, version = false;
};

const ParseCase kCases[] = {
    {"nothing", {}, ""},
    {"a folder", {"disegni"}, "", HostWanted::Any, {"disegni"}},
    {"the window", {"--window"}, "", HostWanted::Window},
    {"the terminal, and a folder after",
     {"--terminal", "/srv/d"},
     "",
     HostWanted::Terminal,
     {"/srv/d"}},
    {"options after the operands",
     {"A.C92", "--terminal", "B.C92"},
     "",
     HostWanted::Terminal,
     {"A.C92", "B.C92"}},
    {"the last host wins", {"--window", "--terminal"}, "", HostWanted::Terminal},
    {"help", {"--help"}, "", HostWanted::Any, {}, true},
    {"help by its letter", {"-h"}, "", HostWanted::Any, {}, true},
    {"letters run together", {"-hh"}, "", HostWanted::Any, {}, true},
    {"version", {"--version"}, "", HostWanted::Any, {}, false, true},
    {"an unambiguous abbreviation", {"--vers"}, "", HostWanted::Any, {}, false, true},
    {"the shortest abbreviation", {"--w"}, "", HostWanted::Window},
    {"-- ends the options", {"--", "--window"}, "", HostWanted::Any, {"--window"}},
    {"a lone - is an operand", {"-"}, "", HostWanted::Any, {"-"}},
    {"several files",
     {"a.c92", "b.q31", "S.FIL"},
     "",
     HostWanted::Any,
     {"a.c92", "b.q31", "S.FIL"}},
    {"unknown option", {"--bogus"}, "unknown option '--bogus'"},
    {"unknown option with a value", {"--bogus=1"}, "unknown option '--bogus'"},
    {"unknown letter", {"-x"}, "unknown option '-x'"},
    {"unknown letter before a good one", {"-xh"}, "unknown option '-x'"},
    {"help before a mistake is obeyed, as GNU's tools obey it",
     {"-hx"},
     "",
     HostWanted::Any,
     {},
     true},
    {"a value where none is taken", {"--window=yes"}, "option '--window' takes no value"},
    {"a value where none is taken, abbreviated", {"--win=yes"}, "option '--window' takes no value"},
    {"a control code in an option is shown escaped", {"--\x1b[2J"}, "unknown option '--\\033[2J'"},
};

TEST(CommandLine, ParsesOptionsAndOperands) {
    for (const ParseCase& c : kCases) {
        app::CommandLine line;
        EXPECT_EQ(app::ParseCommandLine(c.args, line), c.error) << c.name;
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.host, c.host) << c.name;
        EXPECT_EQ(line.operands, c.operands) << c.name;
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
    EXPECT_EQ(app::ParseCommandLine(none, line), "option '--adapter' needs a value");
    const std::vector<const char*> cut = {"--ad", "ega"};
    EXPECT_EQ(app::ParseCommandLine(cut, line), "");
    EXPECT_EQ(line.adapter, gfx::AdapterNamed("ega")->driver);
    EXPECT_NE(app::HelpText().find(gfx::AdapterNames()), std::string::npos);
}

// Each option of the table is in the help, with its letter and value name.
TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = app::HelpText();
    EXPECT_EQ(help.rfind("Usage: curveview [OPTION]... [FOLDER | FILE...]\n", 0), 0u) << help;
    for (const cli::Option& o : app::Options()) {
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

namespace {

namespace fs = std::filesystem;

// A fresh folder of files for the FILE operands, removed at the end; the test's own
// current folder comes back.
struct FilesFolder {
    fs::path start = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("curveview-files-" + std::to_string(getpid()));
    FilesFolder() {
        fs::create_directories(dir / "other");
        fs::create_directories(dir / "sub.c92");
        for (const char* name : {"A.C92", "ellisse grande.C92", "Ellisse media.c92", "B.q31",
                                 "serie.fil", "notes.txt", ".hidden.C92", "other/X.C92"})
            std::ofstream(dir / name) << "x";
        fs::create_symlink(dir / "A.C92", dir / "LINK.C92");
        mkfifo((dir / "PIPE.C92").c_str(), 0600);
    }
    ~FilesFolder() {
        fs::current_path(start);
        fs::remove_all(dir);
    }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

TEST(CommandLine, StartsWithFilesOfOneFolder) {
    FilesFolder f;
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> dosNames;
    };
    const Case cases[] = {
        {"a drawing", {f / "A.C92"}, {"A.C92"}},
        {"names with blanks, seen through their aliases",
         {f / "ellisse grande.C92", f / "Ellisse media.c92"},
         {"ELLISS~2.C92", "ELLISS~1.C92"}}, // the aliases go by the names' byte order
        {"a quartic, a name-list and a link to a drawing, in their order",
         {f / "B.q31", f / "serie.fil", f / "LINK.C92"},
         {"B.Q31", "SERIE.FIL", "LINK.C92"}},
        {"another spelling of the same folder",
         {f / "A.C92", f / "other/../B.q31"},
         {"A.C92", "B.Q31"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dosNames;
        EXPECT_EQ(app::StartWithFiles(c.files, dosNames), "") << c.name;
        EXPECT_EQ(dosNames, c.dosNames) << c.name;
        EXPECT_EQ(fs::current_path(), fs::canonical(f.dir)) << c.name;
        fs::current_path(f.start);
    }
}

TEST(CommandLine, RefusesAFileWithOneLineThatNamesIt) {
    FilesFolder f;
    const std::string q = "'" + f.dir.string();
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string error;
    };
    const Case cases[] = {
        {"missing", {f / "none.c92"}, "cannot open " + q + "/none.c92': No such file or directory"},
        {"in a missing folder",
         {f / "nodir/A.C92"},
         "cannot open " + q + "/nodir/A.C92': No such file or directory"},
        {"a folder among files",
         {f / "A.C92", f / "sub.c92"},
         q + "/sub.c92' is not an ordinary file"},
        {"a FIFO, never opened", {f / "PIPE.C92"}, q + "/PIPE.C92' is not an ordinary file"},
        {"a device", {"/dev/null"}, "'/dev/null' is not an ordinary file"},
        {"no drawing's name",
         {f / "A.C92", f / "notes.txt"},
         q + "/notes.txt' is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode "
             "digit) nor name-list (NAME.FIL)"},
        {"a dot-file, never seen",
         {f / ".hidden.C92"},
         q + "/.hidden.C92' is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode "
             "digit) nor name-list (NAME.FIL)"},
        {"another folder",
         {f / "A.C92", f / "other/X.C92"},
         q + "/other/X.C92' is not in the folder of " + q +
             "/A.C92': the files shown at once are of one folder"},
        {"control codes are escaped",
         {f / "\x1b]2;x\a.C92"},
         "cannot open " + q + "/\\033]2;x\\007.C92': No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dosNames;
        EXPECT_EQ(app::StartWithFiles(c.files, dosNames), c.error) << c.name;
        EXPECT_TRUE(dosNames.empty()) << c.name;
        EXPECT_EQ(fs::current_path(), f.start) << c.name << ": nothing is entered";
    }
    if (geteuid() != 0) {
        fs::permissions(f.dir / "A.C92", fs::perms::none);
        std::vector<std::string> dosNames;
        EXPECT_EQ(app::StartWithFiles({f / "A.C92"}, dosNames),
                  "cannot open " + q + "/A.C92': Permission denied");
    }
}

// Paths longer than the kernel takes at once: a folder 40 levels of 120 characters down.
TEST(CommandLine, TakesPathsOfAnyLength) {
    FilesFolder f;
    std::string deep = f.dir.string();
    // Made from the current folder, level by level: the kernel takes no path this long.
    ASSERT_EQ(chdir(f.dir.c_str()), 0);
    for (int i = 0; i < 40; ++i) {
        const std::string level(120, static_cast<char>('a' + i % 26));
        ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
        deep += "/" + level;
    }
    ASSERT_GT(deep.size(), 4096u);
    std::ofstream("Lungo disegno.c92") << "x";
    fs::current_path(f.start);
    std::vector<std::string> dosNames;
    EXPECT_EQ(app::StartWithFiles({deep + "/Lungo disegno.c92"}, dosNames), "");
    EXPECT_EQ(dosNames, std::vector<std::string>{"LUNGOD~1.C92"});
    EXPECT_TRUE(std::ifstream("Lungo disegno.c92").good()) << "the run is in the drawing's folder";
    fs::current_path(f.start);
    EXPECT_EQ(app::StartIn(deep), "") << "a FOLDER of any length too";
    EXPECT_TRUE(std::ifstream("Lungo disegno.c92").good());
    fs::current_path(f.start);
}

// One operand is a FOLDER when it is a folder, or when it is missing and not named as
// a drawing or name-list; FILEs otherwise.
TEST(CommandLine, TellsAFolderFromFiles) {
    FilesFolder f;
    struct Case {
        std::vector<std::string> operands;
        bool files;
    };
    const Case cases[] = {
        {{}, false},
        {{f.dir.string()}, false},
        {{f / "sub.c92"}, false},
        {{f / "nothing"}, false},
        {{f / "A.C92"}, true},
        {{f / "none.c92"}, true},
        {{f / "notes.txt"}, true},
        {{f / "A.C92", f / "B.q31"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::NamesFiles(c.operands), c.files)
            << (c.operands.empty() ? "" : c.operands[0]);
}

} // namespace
