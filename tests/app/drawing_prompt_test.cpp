// Drawing requests through the whole viewer: single names, typed series, name-list
// files, the incompatibility message and the failures that end the program.
#include "scenario.h"

#include "graphics/adapter.h"

#include <sys/wait.h>

namespace {

using namespace scenario;
using Log = std::vector<std::string>;

// Drawings of one 4 x 1 strip each, in a colour of their own: the colour at the
// top-left corner tells which one a wait for Enter shows (1 is A, 2 is B, ...).
void WriteLetters(const TempFolder& dir) {
    dir.Write("A.C92", Plain(4, 1, 1));
    dir.Write("B.C92", Plain(4, 1, 2));
    dir.Write("C.C92", Plain(4, 1, 3));
    dir.Write("LONGNAME.C92", Plain(4, 1, 4)); // D
    dir.Write("HERC.C70", Plain(4, 1, 5));     // never shown on VGA
}

std::string ShownLetters(const Scenario& r) {
    std::string out;
    for (const pc::Screen* s : r.At("ShowDrawing"))
        out += s->graphics ? static_cast<char>('A' + s->Pixel(0, 0) - 1) : '?';
    return out;
}

// The library calls of a choice, without its waits.
Log Calls(const Log& choice) {
    Log out;
    for (const auto& e : choice)
        if (!e.starts_with("key ")) out.push_back(e);
    return out;
}

void ToTheRequest(Scenario& r, const TempFolder& dir) {
    r.host.Type(dir.Dos() + "\r").Enter();
}

void EnterForEach(Scenario& r, std::size_t shown) {
    for (std::size_t i = 0; i < shown; ++i)
        r.host.Enter();
}

struct SeriesCase {
    const char* name;
    std::vector<std::string> lines; // typed before the closing "#"
    std::string shown;
};

std::vector<std::string> Repeat(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), line);
}
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TypedSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(TypedSeries, ShowsItsNamesInOrder) {
    const auto& c = GetParam();
    TempFolder dir;
    WriteLetters(dir);
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("#\r");
    for (const auto& line : c.lines)
        r.host.Type(line + "\r");
    r.host.Type("#\r");
    EnterForEach(r, c.shown.size());
    r.host.Esc();
    r.Go();
    EXPECT_EQ(ShownLetters(r), c.shown);
    // Graphics once for the whole series, even an empty one, and back.
    EXPECT_EQ(Calls(r.Choice()), (Log{"SetGraphMode 2", "RestoreCrtMode"}));
    EXPECT_EQ(r.code, 0) << "every typed line up to the \"#\" was read by the series";
    EXPECT_EQ(Rows(r.LastMenu(), 1, 25), kMenuRows);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, TypedSeries,
    ::testing::Values(
        SeriesCase{"EndedAtOnce", {}, ""},
        SeriesCase{"InOrderAndTwice", {"A.C92", "C.C92", "A.C92"}, "ACA"},
        // Only "#" alone ends the series; the others are drawing names.
        SeriesCase{"HashWithMoreIsAName", {"# ", "#x", "##", "B.C92"}, "B"},
        SeriesCase{"MissingAndIncompatibleArePassedOver", {"NONE.C92", "HERC.C70", "c.c92"}, "C"},
        SeriesCase{"ALineLongerThanTwelve", {"LONGNAME.C92XYZ"}, "D"},
        // The table keeps 99 names and the series reads on to the "#".
        SeriesCase{"OneHundredAndFiftyKeepsNinetyNine",
                   Join(Repeat("A.C92", 99), Repeat("B.C92", 51)), std::string(99, 'A')}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Requests, TheSeriesPromptTakesThePlaceOfTheRequestLines) {
    TempFolder dir;
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("#\r").Type("#\r").Esc();
    r.Go();
    const auto at = r.At("ViewTypedSeries");
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(Rows(*at[0], 6, 25),
              R"(
Inserisci i nomi dei disegni (completi di estensione), premendo <ENTER> dopo
ciascuno; per finire, inserici # e premi <ENTER>.
)");
    EXPECT_EQ(at[0]->cursorCol, 0);
    EXPECT_EQ(at[0]->cursorRow, 8) << "the typed names start on the row of the blanked \"#\"";
}

struct ListCase {
    const char* name;
    std::string content;
    std::string shown;
};

class NameList : public ::testing::TestWithParam<ListCase> {};

TEST_P(NameList, ShowsTheDrawingsOfItsLines) {
    const auto& c = GetParam();
    TempFolder dir;
    WriteLetters(dir);
    dir.Write("SERIE.FIL", c.content);
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("serie.Fil\r");
    EnterForEach(r, c.shown.size());
    r.host.Esc();
    r.Go();
    EXPECT_EQ(ShownLetters(r), c.shown);
    EXPECT_EQ(Calls(r.Choice()), (Log{"SetGraphMode 2", "RestoreCrtMode"}));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Rows(r.LastMenu(), 1, 25), kMenuRows);
}

std::string Lines(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += n + "\r\n";
    return out;
}

// Empty names are never compatible (driver 0), so the empty line at the end and the
// empty file leave nothing to see but the switch to graphics and back.
INSTANTIATE_TEST_SUITE_P(
    Viewer, NameList,
    ::testing::Values(
        ListCase{"ThreeLines", "A.C92\r\nB.C92\r\nC.C92\r\n", "ABC"},
        ListCase{"ThreeLinesWithoutTheLastLineEnd", "A.C92\r\nB.C92\r\nC.C92", "ABC"},
        ListCase{"AnEmptyLineAtTheEnd", "A.C92\r\nB.C92\r\nC.C92\r\n\r\n", "ABC"},
        ListCase{"AnEmptyFile", "", ""},
        ListCase{"CtrlZEndsTheList",
                 "A.C92\r\nB.C92\r\n\x1A"
                 "C.C92\r\n",
                 "AB"},
        ListCase{"ALineLongerThanTwelve", "LONGNAME.C92XYZ\r\nB.C92\r\n", "DB"},
        // A line feed alone ends no line: "A.C92\nB.C92" is one name, and no file.
        ListCase{"ALineFeedAloneIsPartOfTheName", "A.C92\nB.C92\r\nC.C92\r\n", "C"},
        ListCase{"ACarriageReturnAloneEndsALine", "A.C92\rB.C92\r", "AB"},
        ListCase{"MissingAndIncompatibleArePassedOver", "NONE.C92\r\nHERC.C70\r\nb.c92\r\n", "B"},
        // Lines past the table's 100 are not shown.
        ListCase{"OneHundredAndFiftyLinesShowTheFirstHundred",
                 Lines(Join(Repeat("A.C92", 100), Repeat("B.C92", 50))), std::string(100, 'A')}),
    [](const auto& p) { return std::string(p.param.name); });

struct IncompatibleCase {
    const char* name;
    int adapter;
    std::string answer;
    const char* screen; // rows 6 to 25 at the wait for a key
};

class Incompatible : public ::testing::TestWithParam<IncompatibleCase> {};

TEST_P(Incompatible, IsReportedInThreeCentredLinesUntilAKey) {
    const auto& c = GetParam();
    TempFolder dir;
    WriteLetters(dir);
    dir.Write("A.FI", Plain(4, 1, 1));
    Scenario r;
    r.machine.adapter = c.adapter;
    ToTheRequest(r, dir);
    r.host.Type(c.answer + "\r").Key('x').Esc();
    r.Go();
    graphics::GraphicsState before = graphics::Graphics();
    const std::string mode = "SetGraphMode " + std::to_string(before.CurrentMode);
    // Nothing between entering graphics and leaving it: no switch, no key read.
    EXPECT_EQ(r.Choice(), (Log{"key ViewDrawings", mode, "RestoreCrtMode", "key ViewDrawings"}));
    const auto at = r.At("ViewDrawings");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(Rows(*at[1], 6, 25), c.screen);
    EXPECT_FALSE(at[1]->graphics);
    EXPECT_FALSE(at[1]->CursorVisible());
    EXPECT_EQ(before.CurrentDriver, before.DetectedDriver) << "the driver stays";
    EXPECT_EQ(r.code, 0) << "the key was consumed whole and the menu took the Esc";
    EXPECT_EQ(Rows(r.LastMenu(), 1, 25), kMenuRows);
}

const char* const kOnVga = R"(








               Il disegno è stato prodotto con una scheda grafica
                           non compatibile con la VGA



                         Premi un tasto per continuare!
)";

INSTANTIATE_TEST_SUITE_P(
    Viewer, Incompatible,
    ::testing::Values(IncompatibleCase{"HerculesOnVga", 9, "HERC.C70", kOnVga},
                      IncompatibleCase{"HashAndBlank", 9, "# ", kOnVga},
                      IncompatibleCase{"TwoHashes", 9, "##", kOnVga},
                      IncompatibleCase{"ExtensionFI", 9, "A.FI", kOnVga},
                      IncompatibleCase{"EmptyAnswer", 9, "", kOnVga},
                      // The adapter named is the one present, not the drawing's.
                      IncompatibleCase{"VgaOnHercules", 7, "A.C92", R"(








               Il disegno è stato prodotto con una scheda grafica
                        non compatibile con la Hercules



                         Premi un tasto per continuare!
)"}),
    [](const auto& p) { return std::string(p.param.name); });

struct FailureCase {
    const char* name;
    std::string answer;
    int code;
};

class FailedNameList : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedNameList, EndsWithTheRunTimeError) {
    const auto& c = GetParam();
    TempFolder dir;
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type(c.answer + "\r");
    r.Go();
    char line[40];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", c.code);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.host.finished);
    EXPECT_EQ(r.host.exitCode, c.code);
    EXPECT_TRUE(r.host.report.starts_with(line)) << r.host.report;
    EXPECT_NE(hosts::ScreenText(r.machine.screen).find(line), std::string::npos)
        << hosts::ScreenText(r.machine.screen);
    EXPECT_EQ(Calls(r.Choice()), Log{}) << "ended before any graphics";
}

INSTANTIATE_TEST_SUITE_P(Viewer, FailedNameList,
                         ::testing::Values(FailureCase{"MissingFile", "NONE.FIL", 2},
                                           FailureCase{"MissingFolder", "NOPE\\A.FIL", 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// Root reads any file: the run goes to a child that drops to an unprivileged user.
// The exit code of the run, or -2 when the user could not be changed.
int ExitCodeAsNobody(const TempFolder& dir, const std::string& answer, std::size_t enters) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(254);
        Scenario r;
        ToTheRequest(r, dir);
        r.host.Type(answer + "\r");
        EnterForEach(r, enters);
        r.host.Esc();
        try {
            r.code = app::RunProgram(r.machine, r.host);
        } catch (...) {
            _exit(253);
        }
        _exit(r.code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
    const int code = WEXITSTATUS(status);
    return code == 254 ? -2 : code == 253 ? -1 : code;
}

TEST(Requests, AnUnreadableFileEndsWithAccessDenied) {
    TempFolder dir;
    WriteLetters(dir);
    dir.Write("LOCKED.C92", Plain(4, 1, 1));
    dir.Write("LOCKED.FIL", "A.C92\r\n");
    dir.Write("SERIE.FIL", "B.C92\r\nLOCKED.C92\r\n");
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    for (const char* f : {"LOCKED.C92", "LOCKED.FIL"})
        fs::permissions(dir.Path() / f, fs::perms::none);
    const int single = ExitCodeAsNobody(dir, "LOCKED.C92", 0);
    if (single == -2) GTEST_SKIP() << "cannot drop to an unprivileged user to meet a refusal";
    EXPECT_EQ(single, 5);
    EXPECT_EQ(ExitCodeAsNobody(dir, "LOCKED.FIL", 0), 5);
    EXPECT_EQ(ExitCodeAsNobody(dir, "SERIE.FIL", 1), 5) << "B shown, then the locked one";
    EXPECT_EQ(ExitCodeAsNobody(dir, "A.C92", 1), 0) << "the others can be read";
}

} // namespace
