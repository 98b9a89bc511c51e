// Drawings and name-lists given at the start (the command line's FILEs): shown at once
// as the drawing prompt would show them, then the menu of their folder.
#include "scenario.h"

namespace {

using namespace scenario;

// Drawings of one 4 x 1 strip each in a colour of their own: the colour at the top-left
// corner tells which one a wait for Enter shows (1 is A, 2 is B, 3 is C).
void WriteLetters(const TempFolder& dir) {
    dir.Write("A.C92", Plain(4, 1, 1));
    dir.Write("B.C92", Plain(4, 1, 2));
    dir.Write("C.C92", Plain(4, 1, 3));
    dir.Write("HERC.C70", Plain(4, 1, 5)); // never shown on VGA
    dir.Write("L.FIL", std::string("B.C92\r\nA.C92\r\n"));
}

std::string ShownLetters(const Scenario& r) {
    std::string out;
    for (const pc::Screen* s : r.At("ShowDrawing"))
        out += s->graphics ? static_cast<char>('A' + s->Pixel(0, 0) - 1) : '?';
    return out;
}

// The waits in order, each once however many times it came in a row.
std::vector<std::string> Waits(const Scenario& r) {
    std::vector<std::string> out;
    for (const auto& s : r.host.snapshots)
        if (out.empty() || out.back() != s.where) out.push_back(s.where);
    return out;
}

struct GivenCase {
    const char* name;
    std::vector<std::string> given;
    std::string shown;     // the drawings, in the order their waits came
    bool message = false;  // the incompatibility message of a single request
    std::size_t modes = 1; // graphics entered this many times
};

const GivenCase kCases[] = {
    {"one drawing", {"A.C92"}, "A"},
    {"several, in the order given", {"C.C92", "A.C92", "B.C92"}, "CAB"},
    {"a name twice is shown twice", {"A.C92", "A.C92"}, "AA"},
    {"in a series an incompatible one is passed over", {"C.C92", "HERC.C70", "A.C92"}, "CA"},
    {"one incompatible drawing is said so", {"HERC.C70"}, "", true},
    {"a name-list shows the drawings it names", {"L.FIL"}, "BA"},
    {"a name-list among drawings stands for its names", {"C.C92", "L.FIL", "A.C92"}, "CBAA"},
};

TEST(GivenFiles, AreShownAtOnceThenTheMenuComes) {
    for (const GivenCase& c : kCases) {
        TempFolder dir;
        WriteLetters(dir);
        InFolder in(dir.Path());
        Scenario r;
        r.shown = c.given;
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            r.host.Enter();
        if (c.message) r.host.Enter();
        r.host.Extended(kUp).Extended(kLeft).Enter(); // the conics of the folder, listed
        r.host.Esc();
        r.Go();
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(ShownLetters(r), c.shown) << c.name;
        std::vector<std::string> want;
        if (!c.shown.empty()) want.push_back("ShowDrawing");
        if (c.message) want.push_back("ViewDrawings");
        want.push_back("ChooseMenuItem");
        // No directory prompt: the drawings come first, then the menu and its listing.
        const auto waits = Waits(r);
        ASSERT_GE(waits.size(), want.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(waits.begin(), waits.begin() + want.size()), want)
            << c.name;
        // Graphics entered once for all the drawings: between the text screen that
        // follows detection and the first menu.
        std::size_t modes = 0;
        bool detected = false;
        for (const auto& e : r.host.log) {
            if (e == "key ChooseMenuItem") break;
            if (detected) modes += e.starts_with("SetGraphMode");
            detected |= e == "RestoreCrtMode";
        }
        EXPECT_EQ(modes, c.modes) << c.name;
        if (c.message) {
            const std::string text = Rows(*r.At("ViewDrawings").front(), 1, 25);
            EXPECT_NE(text.find("non compatibile con la VGA"), std::string::npos) << text;
        }
        // The menu lists the conics of the files' folder: it is the current folder.
        const std::string menu = Rows(r.LastMenu(), 6, 25);
        EXPECT_NE(menu.find("A.C92"), std::string::npos) << c.name << "\n" << menu;
        EXPECT_NE(menu.find("HERC.C70"), std::string::npos) << c.name << "\n" << menu;
    }
}

} // namespace
