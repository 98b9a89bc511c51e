// The viewer and both tools share one option parser: the same mistake gets the same
// words from each, under the program's name and above the line that points at --help,
// with each program's usage status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Holds what one run left behind. `code` starts at -1, which equals neither of the usage statuses
// nor the 0 that the tests below expect, so a run that never ended normally cannot pass for a good
// one.
struct Result {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Pastes `args` into the shell command unquoted, so a test may pass several words, quotes or a
// $(...) and the shell takes them apart. The output goes to files named after the test's own
// process id, which are read back and then removed. The display variables are unset, so a viewer
// started here has no display named to it, and a read from standard input meets its end at once.
Result RunProgram(const std::string& program, const std::string& args) {
    const std::string base = ::testing::TempDir() + "/option-words-" + std::to_string(::getpid());
    const std::string cmd = "cd " + ::testing::TempDir() +
                            " && env -u DISPLAY -u WAYLAND_DISPLAY '" + CURVEVIEW_BIN_DIR "/" +
                            program + "' " + args + " >" + base + ".out 2>" + base +
                            ".err </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    // std::system gives a wait status, not an exit code: 2 must be unpacked with WEXITSTATUS
    // before it can be compared.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base + ".out");
    r.err = Slurp(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return r;
}

struct ProgramInfo {
    const char* name;
    int usage; // its status for a usage error
};
const ProgramInfo kPrograms[] = {{"curveview", 64}, {"curveview-png", 2}, {"curveview-samples", 2}};

TEST(OptionWords, TheSameMistakeGetsTheSameWordsFromEveryProgram) {
    // The rows with --vers expect the full name --version in the message, so an abbreviation is
    // resolved before its value is refused. In the last row the shell's printf puts a real escape
    // byte after the two hyphens, and the message must show it as a backslash and three octal
    // digits.
    const struct {
        const char* args;
        const char* says;
    } mistakes[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--bogus=1 X", "unknown option '--bogus'"},
        {"-x", "unknown option '-x'"},
        {"X -x", "unknown option '-x'"},
        {"--version=1", "option '--version' takes no value"},
        {"--vers=1", "option '--version' takes no value"},
        {"--help=x", "option '--help' takes no value"},
        {"--\"$(printf '\\033')\"", "unknown option '--\\033'"},
    };
    for (const ProgramInfo& p : kPrograms) {
        for (const auto& m : mistakes) {
            const Result r = RunProgram(p.name, m.args);
            EXPECT_EQ(r.code, p.usage) << p.name << " " << m.args;
            // Compares the whole of stderr, so an extra line fails as surely as a wrong word.
            EXPECT_EQ(r.err, std::string(p.name) + ": " + m.says + "\nTry '" + p.name +
                                 " --help' for more information.\n")
                << p.name << " " << m.args;
        }
    }
}

TEST(OptionWords, AMissingValueIsWordedAlikeByTheProgramsWithValues) {
    const struct {
        const char* program;
        const char* args;
        const char* says;
    } rows[] = {
        {"curveview", "--adapter", "curveview: option '--adapter' needs a value"},
        {"curveview-png", "X.C92 --output", "curveview-png: option '--output' needs a value"},
        {"curveview-png", "X.C92 -o", "curveview-png: option '-o' needs a value"},
    };
    for (const auto& row : rows) {
        const Result r = RunProgram(row.program, row.args);
        // Looks at the first line only. If there is no newline, find gives npos and substr returns
        // the whole text, so the comparison still works.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), row.says) << row.program << " " << row.args;
    }
}

// A letter in a cluster is named by itself, whatever came before it.
TEST(OptionWords, AnUnknownLetterIsNamedInAnyCluster) {
    // In "-fx" the f is accepted and x is named. In "-x.C92" only x is named, not the rest of the
    // word. In "-ox -y" the x is the value of -o, which makes y the first unknown letter.
    for (const char* args : {"-x.C92", "-xf", "--size 64 -x.C92 OUT", "-fx A.C92", "-ox -y"}) {
        const Result r = RunProgram("curveview-png", args);
        EXPECT_EQ(r.code, 2) << args;
        const std::string letter = std::string(args) == "-ox -y" ? "-y" : "-x";
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "curveview-png: unknown option '" + letter + "'")
            << args;
    }
}

TEST(OptionWords, VersionIsInGnusFormForEveryProgram) {
    for (const ProgramInfo& p : kPrograms) {
        for (const char* args : {"--version", "--vers"}) {
            const Result r = RunProgram(p.name, args);
            EXPECT_EQ(r.code, 0) << p.name;
            EXPECT_EQ(r.err, "") << p.name;
            EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                      std::string(p.name) + " " CURVEVIEW_VERSION);
            // The newline at each end of the text makes it a line of its own, not part of a longer
            // one.
            EXPECT_NE(r.out.find("\nCopyright (C) 2026 The curveview developers\n"),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("\nLicense MIT: <https://opensource.org/licenses/MIT>.\n"),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"),
                      std::string::npos)
                << r.out;
        }
    }
}

} // namespace
