// The four listings through the whole viewer, run inside a temporary folder: the
// lower window as it stands when the menu asks for the next choice.
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using namespace scenario;

// The search yields a folder's names in the order Linux keeps them, which no test
// can fix. The names one pattern found are put in alphabetical order over the
// cells they fill; each header starts a new listing.
// The pattern group of a listed name: "C1" for A.C12, "FIL" for A.FIL; "" for any
// other text.
std::string GroupOf(const std::string& name) {
    const auto dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8) return "";
    for (std::size_t i = 0; i < dot; ++i)
        if (!std::isupper(static_cast<unsigned char>(name[i])) &&
            !std::isdigit(static_cast<unsigned char>(name[i])) && name[i] != '_')
            return "";
    const std::string ext = name.substr(dot + 1);
    if (ext == "FIL") return ext;
    if ((ext.size() == 2 || ext.size() == 3) &&
        std::string_view("CBQ").find(ext[0]) != std::string_view::npos &&
        std::isdigit(static_cast<unsigned char>(ext[1])))
        return ext.substr(0, 2);
    return "";
}

std::string Canonical(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end - pos));
        lines.back().resize(std::max<std::size_t>(lines.back().size(), 80), ' ');
        pos = end + 1;
    }
    struct Cell {
        std::size_t line, column;
    };
    std::map<std::string, std::vector<Cell>> cells;
    std::map<std::string, std::vector<std::string>> names;
    const auto settle = [&] {
        for (auto& [group, at] : cells) {
            auto& n = names[group];
            std::sort(n.begin(), n.end());
            for (std::size_t i = 0; i < at.size(); ++i)
                lines[at[i].line].replace(at[i].column, 20,
                                          n[i] + std::string(20 - n[i].size(), ' '));
        }
        cells.clear();
        names.clear();
    };
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].starts_with("Ecco ")) settle();
        for (std::size_t column = 0; column < lines[l].size(); column += 20) {
            const std::string cell = lines[l].substr(column, 20);
            const std::string name = cell.substr(0, cell.find(' '));
            if (cell.find_first_not_of(' ', name.size()) != std::string::npos) continue;
            const std::string group = GroupOf(name);
            if (group.empty()) continue;
            cells[group].push_back({l, column});
            names[group].push_back(name);
        }
    }
    settle();
    std::string out;
    for (auto& line : lines) {
        while (line.ends_with(' '))
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

struct Step {
    int menuCode;
    std::string answer = ""; // to the prompt of " CAMBIARE DRIVE " (menu code 6)
};

struct ListingCase {
    const char* name;
    std::vector<std::string> files; // names under the folder, "/" between folders
    std::string startAnswer;        // the drawing directory asked for at start-up
    std::vector<Step> steps;
    const char* lower; // rows 6 to 25, trailing blank rows left out
    int outputLine;
};

// The menu keys from the highlighted item to the one of `code`, and Enter.
void Choose(hosts::HeadlessHost& host, int& row, int& column, int code) {
    const int toRow = 3 + (code - 1) / 3, toColumn = (code - 1) % 3;
    if (toRow != row) host.Extended(kDown);
    for (int c = column; c != toColumn; c = (c + 1) % 3)
        host.Extended(kRight);
    host.Enter();
    row = toRow;
    column = toColumn;
}

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, LaysOutTheNamesInFourColumns) {
    const auto& c = GetParam();
    TempFolder dir;
    for (const auto& f : c.files) {
        if (f.ends_with("/")) {
            dir.Folder(f);
            continue;
        }
        const auto slash = f.rfind('/');
        if (slash != std::string::npos) dir.Folder(f.substr(0, slash));
        dir.Write(f, "");
    }
    InFolder inside(dir.Path());
    Scenario r;
    r.host.Type(c.startAnswer + "\r");
    int row = 4, column = 1;
    for (const auto& step : c.steps) {
        Choose(r.host, row, column, step.menuCode);
        if (step.menuCode == 6) r.host.Type(step.answer + "\r");
    }
    r.host.Esc();
    r.Go();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(Canonical(Rows(r.LastMenu(), 6, 25)), c.lower);
    EXPECT_EQ(Rows(r.LastMenu(), 1, 5), kMenuRows) << "the menu stays on rows 1 to 5";
    EXPECT_EQ(app::Viewer().OutputLine, c.outputLine);
}

// Nested folders under the temporary one, making a relative drawing directory of
// `length` characters that ends with "\".
std::string LongDir(std::size_t length) {
    std::string dir;
    while (dir.size() + 9 < length)
        dir += "AAAAAAAA\\";
    return dir + std::string(length - dir.size() - 1, 'B') + "\\";
}
std::string AsFolder(std::string dos) {
    std::replace(dos.begin(), dos.end(), '\\', '/');
    return dos;
}

// 20 rows of names: twelve for d = 0 (three rows), eight for each d from 1 to 8, four
// for d = 9. The rows that scroll away are those of d = 0 exactly, so which names
// stay in sight does not hang on the folder's order.
std::vector<std::string> TwentyRowsOfConics() {
    std::vector<std::string> names;
    for (char k = 'A'; k < 'A' + 12; ++k)
        names.push_back(std::string("M") + k + ".C00");
    for (char d = '1'; d <= '9'; ++d)
        for (char k = '0'; k < (d == '9' ? '4' : '8'); ++k)
            names.push_back(std::string("N") + d + k + ".C" + d + k);
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, Listing,
    ::testing::Values(
        // The column carries over from the pattern for d = 1 to the one for d = 2.
        ListingCase{"ThreeAndTwoFillARowAndOneMore",
                    {"A.C11", "B.C12", "C.C10", "D.C21", "E.C29", "F.B11", "NOTE.TXT"},
                    "",
                    {{1}},
                    R"(
Ecco le coniche presenti sulla directory corrente:

A.C11               B.C12               C.C10               D.C21
E.C29
)",
                    7},
        // A full row has had its line end: two blank rows follow it.
        ListingCase{"ExactlyFourThenTwoBlankRows",
                    {"A.C10", "B.C20", "C.C30", "D.C40"},
                    "",
                    {{1}, {1}},
                    R"(
Ecco le coniche presenti sulla directory corrente:

A.C10               B.C20               C.C30               D.C40


Ecco le coniche presenti sulla directory corrente:

A.C10               B.C20               C.C30               D.C40
)",
                    12},
        // Once for the listing, not once per pattern; a folder is no drawing file.
        ListingCase{"NothingFound",
                    {"A.B10", "X.C92/", "NOTE.TXT"},
                    "",
                    {{1}, {1}},
                    R"(
Ecco le coniche presenti sulla directory corrente:

Nessun file trovato!

Ecco le coniche presenti sulla directory corrente:

Nessun file trovato!
)",
                    10},
        ListingCase{"TheCubicsAndTheQuartics",
                    {"A.C10", "B.B10", "C.Q10", "D.B92"},
                    "",
                    {{2}, {3}},
                    R"(
Ecco le cubiche presenti sulla directory corrente:

B.B10               D.B92

Ecco le quartiche presenti sulla directory corrente:

C.Q10
)",
                    10},
        // Stored in capitals, small letters or both, all found by "*.fil".
        ListingCase{"NameListFilesWhateverTheirCase",
                    {"NOMI.FIL", "serie.fil", "Mix.Fil", "A.C92", "LISTA.FI"},
                    "",
                    {{4}},
                    R"(
Ecco i file di nomi presenti sulla directory corrente:

MIX.FIL             NOMI.FIL            SERIE.FIL
)",
                    6},
        // A lone letter is a drive; the drive is dropped, so A: is the current folder.
        ListingCase{"DriveA",
                    {"A.C92"},
                    "A",
                    {{1}},
                    R"(
Ecco le coniche presenti in A:

A.C92
)",
                    6},
        ListingCase{"AMissingFolder",
                    {"A.C92"},
                    "NOPE",
                    {{1}},
                    R"(
Ecco le coniche presenti in NOPE\

Nessun file trovato!
)",
                    6},
        // The listing starts where the prompt left OutputLine: two rows down after an
        // answer, on the prompt's own row after an empty one.
        ListingCase{"AfterCambiareDriveWithAnAnswer",
                    {"A.C92"},
                    "",
                    {{6, "A:"}, {1}},
                    R"(
Specifica in quale drive e/o path sono i disegni : A:

Ecco le coniche presenti in A:

A.C92
)",
                    8},
        ListingCase{"AfterCambiareDriveWithAnEmptyAnswer",
                    {"A.C92"},
                    "NOPE",
                    {{6, ""}, {1}},
                    R"(
Ecco le coniche presenti sulla directory corrente:

A.C92
)",
                    6},
        // 75 characters and "*.C1?" make 80: cut to "...*.C1", which finds X.C1 but not
        // X.C12, and likewise "...*.C2" finds Y.C2.
        ListingCase{"ADirectoryOf75CutsThePatterns",
                    {AsFolder(LongDir(75)) + "X.C1", AsFolder(LongDir(75)) + "X.C12",
                     AsFolder(LongDir(75)) + "Y.C2"},
                    LongDir(75),
                    {{1}},
                    R"(
Ecco le coniche presenti in AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAA
A\AAAAAAAA\AAAAAAAA\BB\

X.C1                Y.C2
)",
                    7},
        // At 76 every pattern is cut to "...*.C": the one name with extension C is
        // found ten times.
        ListingCase{"ADirectoryOf76CutsEveryPatternAlike",
                    {AsFolder(LongDir(76)) + "Z.C", AsFolder(LongDir(76)) + "X.C12"},
                    LongDir(76),
                    {{1}},
                    R"(
Ecco le coniche presenti in AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAAA\AAAAAAA
A\AAAAAAAA\AAAAAAAA\BBB\

Z.C                 Z.C                 Z.C                 Z.C
Z.C                 Z.C                 Z.C                 Z.C
Z.C                 Z.C
)",
                    9},
        // The lower window scrolls by six rows: the header, its blank row and the three
        // rows of d = 0 go; the menu stays.
        ListingCase{"ALongListingScrolls",
                    TwentyRowsOfConics(),
                    "",
                    {{1}},
                    R"(N10.C10             N11.C11             N12.C12             N13.C13
N14.C14             N15.C15             N16.C16             N17.C17
N20.C20             N21.C21             N22.C22             N23.C23
N24.C24             N25.C25             N26.C26             N27.C27
N30.C30             N31.C31             N32.C32             N33.C33
N34.C34             N35.C35             N36.C36             N37.C37
N40.C40             N41.C41             N42.C42             N43.C43
N44.C44             N45.C45             N46.C46             N47.C47
N50.C50             N51.C51             N52.C52             N53.C53
N54.C54             N55.C55             N56.C56             N57.C57
N60.C60             N61.C61             N62.C62             N63.C63
N64.C64             N65.C65             N66.C66             N67.C67
N70.C70             N71.C71             N72.C72             N73.C73
N74.C74             N75.C75             N76.C76             N77.C77
N80.C80             N81.C81             N82.C82             N83.C83
N84.C84             N85.C85             N86.C86             N87.C87
N90.C90             N91.C91             N92.C92             N93.C93
)",
                    20}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
