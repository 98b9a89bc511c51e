// The display of drawings through the whole viewer: what reaches the screen at the
// wait for Enter, and which library calls switch driver and mode between drawings.
#include "scenario.h"

#include "graphics/adapter.h"

namespace {

using namespace scenario;
using drawing::RowFamily;
using Log = std::vector<std::string>;

// Answers the directory prompt with the folder and picks " VEDERE I DISEGNI ".
void ToTheRequest(Scenario& r, const TempFolder& dir) {
    r.host.Type(dir.Dos() + "\r").Enter();
}

TEST(Display, ASingleDrawingOnVgaStandsTopLeftUnderThePromptUntilEnter) {
    TempFolder dir;
    // 13 x 3 pixels, each colour its own; the three padding bits at the end of every
    // plane's row are set and must not reach the screen.
    const auto colour = [](int x, int y) { return static_cast<std::uint8_t>((x + 5 * y) % 16); };
    const auto clean = Image(13, 3, RowFamily::FourPlane, colour);
    auto poisoned = clean;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t plane = 0; plane < 4; ++plane)
            poisoned[4 + row * 8 + plane * 2 + 1] |= 0x07;
    dir.Write("PIXELS.C92", poisoned);

    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("PIXELS.C92\r").Enter().Esc();
    r.Go();

    EXPECT_EQ(r.Choice(),
              (Log{"key ViewDrawings", "SetGraphMode 2", "key ShowDrawing", "RestoreCrtMode"}));
    const auto shown = r.At("ShowDrawing");
    ASSERT_EQ(shown.size(), 1u);
    const pc::Screen& s = *shown[0];
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(s.Pixel(x, y), colour(x, y)) << x << "," << y;
        for (int x = 13; x < 16; ++x)
            EXPECT_EQ(s.Pixel(x, y), 0) << "padding bit drawn at " << x << "," << y;
    }
    EXPECT_EQ(GraphicsDifference(s, Reference(9, 2, {clean})), "")
        << "the image, then PREMI <ENTER> PER CONTINUARE in triplex at 12 to 15 times the "
           "height of A";
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Rows(r.LastMenu(), 1, 25), kMenuRows) << "the menu drawn afresh, nothing below";
    EXPECT_FALSE(r.LastMenu().graphics);
}

// A typed series of drawings, each waiting for one Enter: the library calls between
// the "#" and the return to the menu, and each drawing's screen at its wait.
struct Shown {
    std::int16_t driver, mode;
    std::vector<std::string> layers; // the files drawn since the screen was last cleared
};
struct SwitchCase {
    const char* name;
    std::vector<std::string> files;
    Log calls;
    std::vector<Shown> screens;
};

std::vector<std::uint8_t> FileImage(const std::string& name) {
    const int driver = name[name.size() - 2] - '0', mode = name.back() - '0';
    const gfx::ModeInfo* m = gfx::ModeOf(driver, mode);
    if (!m) throw std::logic_error("no image layout for " + name);
    // Big ones 40 x 20, small ones 8 x 4, every pixel of its own colour.
    const bool big = name.starts_with("BIG");
    return Image(big ? 40 : 8, big ? 20 : 4, m->family,
                 [](int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 3 + 1); });
}

class DriverSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DriverSwitch, BetweenTwoDrawings) {
    const auto& c = GetParam();
    TempFolder dir;
    for (const auto& f : c.files)
        dir.Write(f, FileImage(f));
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("#\r");
    for (const auto& f : c.files)
        r.host.Type(f + "\r");
    r.host.Type("#\r").Enter().Enter().Esc();
    r.Go();

    Log want{"key ViewDrawings", "key ViewTypedSeries", "key ViewTypedSeries",
             "key ViewTypedSeries"};
    want.insert(want.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(r.Choice(), want);
    const auto shown = r.At("ShowDrawing");
    ASSERT_EQ(shown.size(), c.screens.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::vector<std::vector<std::uint8_t>> layers;
        for (const auto& f : c.screens[i].layers)
            layers.push_back(FileImage(f));
        EXPECT_EQ(GraphicsDifference(*shown[i],
                                     Reference(c.screens[i].driver, c.screens[i].mode, layers)),
                  "")
            << "drawing " << i + 1;
    }
    EXPECT_EQ(r.code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, DriverSwitch,
    ::testing::Values(
        // Nothing is switched, so the screen is not cleared: the smaller drawing
        // covers a corner of the bigger, whose rest stays, and the prompt is drawn again.
        SwitchCase{"SameDriverAndMode",
                   {"BIG.C92", "SMALL.C92"},
                   {"SetGraphMode 2", "key ShowDrawing", "key ShowDrawing", "RestoreCrtMode"},
                   {{9, 2, {"BIG.C92"}}, {9, 2, {"BIG.C92", "SMALL.C92"}}}},
        SwitchCase{"OtherModeOfTheSameDriver",
                   {"BIG.C92", "SMALL.C91"},
                   {"SetGraphMode 2", "key ShowDrawing", "SetGraphMode 1", "key ShowDrawing",
                    "RestoreCrtMode"},
                   {{9, 2, {"BIG.C92"}}, {9, 1, {"SMALL.C91"}}}},
        // CGA after VGA opens CGA at once; VGA after CGA goes through CGA mode 1 first.
        SwitchCase{"VgaAfterCga",
                   {"BIG.C11", "SMALL.C92"},
                   {"SetGraphMode 2", "CloseGraph", "InitGraph 1", "SetGraphMode 1",
                    "key ShowDrawing", "CloseGraph", "InitGraph 1", "SetGraphMode 1", "CloseGraph",
                    "InitGraph 9", "SetGraphMode 2", "key ShowDrawing", "RestoreCrtMode"},
                   {{1, 1, {"BIG.C11"}}, {9, 2, {"SMALL.C92"}}}},
        SwitchCase{"EgaAfterMcga",
                   {"BIG.C20", "SMALL.C30"},
                   {"SetGraphMode 2", "CloseGraph", "InitGraph 2", "SetGraphMode 0",
                    "key ShowDrawing", "CloseGraph", "InitGraph 1", "SetGraphMode 1", "CloseGraph",
                    "InitGraph 3", "SetGraphMode 0", "key ShowDrawing", "RestoreCrtMode"},
                   {{2, 0, {"BIG.C20"}}, {3, 0, {"SMALL.C30"}}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Requests whose file cannot be shown: the switch to the name's driver and mode is
// made, then nothing is drawn and no key is read.
struct MissingCase {
    const char* label;
    const char* name;
    Log calls;
    std::int16_t driverAfter, modeAfter;
};

class NoFileToShow : public ::testing::TestWithParam<MissingCase> {};

TEST_P(NoFileToShow, GoesToGraphicsAndBackWithoutAPrompt) {
    const auto& c = GetParam();
    TempFolder dir;
    dir.Write("A.C92", Plain(8, 8, 3));
    dir.Write("A.C91", Plain(8, 8, 3));
    dir.Folder("DIR.C92");
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type(std::string(c.name) + "\r").Esc();
    r.Go();
    Log want{"key ViewDrawings"};
    want.insert(want.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(r.Choice(), want);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Rows(r.LastMenu(), 1, 25), kMenuRows);
    EXPECT_EQ(graphics::Graphics().CurrentDriver, c.driverAfter) << "the switch stays in force";
    EXPECT_EQ(graphics::Graphics().CurrentMode, c.modeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, NoFileToShow,
    ::testing::Values(
        MissingCase{"Missing", "NONE.C92", {"SetGraphMode 2", "RestoreCrtMode"}, 9, 2},
        MissingCase{"MissingInAnotherMode",
                    "NONE.C90",
                    {"SetGraphMode 2", "SetGraphMode 0", "RestoreCrtMode"},
                    9,
                    0},
        MissingCase{
            "MissingForCga",
            "NONE.C11",
            {"SetGraphMode 2", "CloseGraph", "InitGraph 1", "SetGraphMode 1", "RestoreCrtMode"},
            1,
            1},
        MissingCase{"MissingForEga64",
                    "NONE.C41",
                    {"SetGraphMode 2", "CloseGraph", "InitGraph 1", "SetGraphMode 1", "CloseGraph",
                     "InitGraph 4", "SetGraphMode 1", "RestoreCrtMode"},
                    4,
                    1},
        // A folder is no drawing file.
        MissingCase{"AFolder", "DIR.C92", {"SetGraphMode 2", "RestoreCrtMode"}, 9, 2},
        // A wildcard would match A.C92 and then fail to open: treated as missing.
        MissingCase{"QuestionMark", "?.C92", {"SetGraphMode 2", "RestoreCrtMode"}, 9, 2},
        MissingCase{"Star", "*.C92", {"SetGraphMode 2", "RestoreCrtMode"}, 9, 2},
        MissingCase{"QuestionMarkMatchingNothingMore",
                    "A?.C92",
                    {"SetGraphMode 2", "RestoreCrtMode"},
                    9,
                    2},
        MissingCase{"QuestionMarkForTheMode",
                    "A.C9?",
                    {"SetGraphMode 2", "SetGraphMode 0", "RestoreCrtMode"},
                    9,
                    0}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Display, TheFileIsFoundWhateverTheCaseOfTheName) {
    TempFolder dir;
    dir.Write("A.C92", Plain(8, 8, 3));
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("a.c92\r").Enter().Esc();
    r.Go();
    EXPECT_EQ(r.Choice(),
              (Log{"key ViewDrawings", "SetGraphMode 2", "key ShowDrawing", "RestoreCrtMode"}));
}

TEST(Display, OnlyEnterEndsTheWait) {
    TempFolder dir;
    dir.Write("A.C92", Plain(8, 8, 3));
    Scenario r;
    ToTheRequest(r, dir);
    r.host.Type("A.C92\r").Esc().Key(' ').Key('a').Key('Z').Key('#').Key(0x08);
    for (const std::uint8_t scan : {kUp, kLeft, kRight, kDown})
        r.host.Extended(scan);
    r.host.Enter().Esc();
    r.Go();
    Log want{"key ViewDrawings", "SetGraphMode 2"};
    want.insert(want.end(), 11, "key ShowDrawing");
    want.push_back("RestoreCrtMode");
    EXPECT_EQ(r.Choice(), want);
    const auto shown = r.At("ShowDrawing");
    ASSERT_EQ(shown.size(), 11u);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(GraphicsDifference(*shown[i], *shown[0]), "") << "after ignored key " << i;
    EXPECT_EQ(r.code, 0) << "the Esc after Enter reached the menu";
}

TEST(Display, ANameLongerThanTwelveIsItsFirstTwelve) {
    TempFolder dir;
    dir.Write("LONGNAME.C92", FileImage("SMALL.C92"));
    Scenario r;
    ToTheRequest(r, dir);
    // With all 14 characters, the driver and mode would be 1 and 1.
    r.host.Type("LONGNAME.C9211\r").Enter().Esc();
    r.Go();
    EXPECT_EQ(r.Choice(),
              (Log{"key ViewDrawings", "SetGraphMode 2", "key ShowDrawing", "RestoreCrtMode"}));
    const auto shown = r.At("ShowDrawing");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(GraphicsDifference(*shown[0], Reference(9, 2, {FileImage("SMALL.C92")})), "");
    EXPECT_EQ(app::Viewer().EnteredName, "LONGNAME.C92");
}

} // namespace
