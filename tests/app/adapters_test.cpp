// The viewer on each adapter the emulated PC can have, asked for a drawing of every
// driver: the ones its adapter shows come out as the library draws them, in their own
// mode; the others are reported with the adapter present named.
#include "scenario.h"

#include "platform/gfx/adapters.h"

namespace {

using namespace scenario;

// One drawing of each driver a name can carry, in one of its modes.
struct Drawing {
    const char* name;
    std::int16_t driver, mode;
    drawing::RowFamily family;
    int width, height; // the mode's screen
};
const Drawing kDrawings[] = {
    {"CGA.C11", 1, 1, drawing::RowFamily::TwoBit, 320, 200},
    {"MCGA.C25", 2, 5, drawing::RowFamily::OneBit, 640, 480},
    {"EGA.C31", 3, 1, drawing::RowFamily::FourPlane, 640, 350},
    {"EGA64.C40", 4, 0, drawing::RowFamily::FourPlane, 640, 200},
    {"EGAMONO.C53", 5, 3, drawing::RowFamily::FourPlane, 640, 350},
    {"HERC.C70", 7, 0, drawing::RowFamily::OneBit, 720, 348},
    {"VGA.C92", 9, 2, drawing::RowFamily::FourPlane, 640, 480},
};

// By adapter, which of the drawings above it shows ('#') in their order, and the name
// its message gives it.
struct AdapterCase {
    const char* option;
    const char* shows; // CGA MCGA EGA EGA64 EGAMONO HERC VGA
    const char* name;
    pc::Monitor monitor;
};
void PrintTo(const AdapterCase& c, std::ostream* os) {
    *os << c.option;
}
const AdapterCase kAdapterCases[] = {
    {"cga", "#......", "CGA", pc::Monitor::Colour},
    {"mcga", "##.....", "MCGA", pc::Monitor::Colour},
    {"ega", "#####..", "EGA", pc::Monitor::Colour},
    {"ega64", "#####..", "EGA 64", pc::Monitor::Colour},
    {"egamono", "#####..", "EGA Monocromatica", pc::Monitor::Monochrome},
    {"hercules", ".....#.", "Hercules", pc::Monitor::Monochrome},
    {"pc3270", "#......", "PC 3270", pc::Monitor::Colour},
    {"vga", "#####.#", "VGA", pc::Monitor::Colour},
};

// 24 x 6 pixels, a colour of its own in each, so that a wrong layout or place shows.
std::vector<std::uint8_t> ImageOf(const Drawing& d) {
    return Image(24, 6, d.family,
                 [](int x, int y) { return static_cast<std::uint8_t>(x * 5 + y * 3 + 1); });
}

class OnEachAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(OnEachAdapter, ShowsWhatItCanAndNamesItselfForTheRest) {
    const AdapterCase& c = GetParam();
    const gfx::AdapterInfo* adapter = gfx::AdapterNamed(c.option);
    ASSERT_NE(adapter, nullptr);
    TempFolder dir;
    for (const Drawing& d : kDrawings)
        dir.Write(d.name, ImageOf(d));

    Scenario r;
    gfx::InstallAdapter(r.machine, adapter->driver);
    r.host.Type(dir.Dos() + "\r");
    for (const Drawing& d : kDrawings)
        r.host.Enter().Type(std::string(d.name) + "\r").Enter(); // Enter goes on after either
    r.host.Esc();
    r.Go();
    ASSERT_EQ(r.code, 0) << r.host.report;

    // The waits after each request, in order: a drawing's or the message's.
    std::vector<const Snapshot*> answers;
    for (std::size_t i = 1; i < r.host.snapshots.size(); ++i)
        if (r.host.snapshots[i - 1].where == "ViewDrawings" &&
            r.host.snapshots[i].where != "ChooseMenuItem")
            answers.push_back(&r.host.snapshots[i]);
    ASSERT_EQ(answers.size(), std::size(kDrawings));
    for (std::size_t i = 0; i < std::size(kDrawings); ++i) {
        const Drawing& d = kDrawings[i];
        const pc::Screen& s = answers[i]->screen;
        SCOPED_TRACE(std::string(c.option) + " asked for " + d.name);
        if (c.shows[i] == '#') {
            ASSERT_TRUE(s.graphics) << Rows(s, 1, 25);
            EXPECT_EQ(s.width, d.width);
            EXPECT_EQ(s.height, d.height);
            EXPECT_EQ(GraphicsDifference(s, Reference(d.driver, d.mode, {ImageOf(d)})), "");
        } else {
            ASSERT_FALSE(s.graphics);
            // Rows 10 and 11 of the lower window, each line centred.
            const std::string second = std::string("non compatibile con la ") + c.name;
            EXPECT_EQ(Rows(s, 15, 16),
                      std::string(15, ' ') + "Il disegno \u00e8 stato prodotto con una scheda " +
                          "grafica\n" + std::string((80 - second.size()) / 2, ' ') + second + "\n");
        }
    }
    // The text screens are those of the adapter's monitor throughout.
    for (const auto& snap : r.host.snapshots)
        ASSERT_EQ(snap.screen.monitor, c.monitor) << snap.where;
}

INSTANTIATE_TEST_SUITE_P(Adapters, OnEachAdapter, ::testing::ValuesIn(kAdapterCases),
                         [](const auto& p) { return std::string(p.param.option); });

} // namespace
