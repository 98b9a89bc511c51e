// The table of adapters and modes: what each row says, read back through the table's
// own look-ups, and the emulated PC it gives an adapter to.
#include "gfx_support.h"

#include "drawing/names.h"
#include "platform/gfx/adapters.h"

#include <optional>
#include <set>
#include <utility>

namespace {

using drawing::RowFamily;
using gfxtest::GfxTest;

// The pairs with no family probe modes just past a range (driver 1 with 5 and -1), a range that
// does not start at 0 (driver 5 has mode 3 but not 0), and drivers such as 6 and 8, which
// GetModeRange gives a range although the table has no row for them.
TEST(ModeTable, RowFamilyByDriverAndMode) {
    const struct {
        int driver;
        int mode;
        std::optional<RowFamily> family; // none: the driver lacks the mode
    } cases[] = {
        {1, 0, RowFamily::TwoBit},    {1, 3, RowFamily::TwoBit},    {1, 4, RowFamily::OneBit},
        {1, 5, std::nullopt},         {1, 7, std::nullopt},         {1, -1, std::nullopt},
        {2, 0, RowFamily::TwoBit},    {2, 3, RowFamily::TwoBit},    {2, 4, RowFamily::OneBit},
        {2, 5, RowFamily::OneBit},    {2, 6, std::nullopt},         {3, 0, RowFamily::FourPlane},
        {3, 1, RowFamily::FourPlane}, {4, 1, RowFamily::FourPlane}, {5, 3, RowFamily::FourPlane},
        {5, 0, std::nullopt},         {9, 2, RowFamily::FourPlane}, {9, 7, std::nullopt},
        {7, 0, RowFamily::OneBit},    {7, 1, std::nullopt},         {10, 0, RowFamily::OneBit},
        {0, 0, std::nullopt},         {6, 0, std::nullopt},         {8, 0, std::nullopt},
        {11, 0, std::nullopt},        {-1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const gfx::ModeInfo* m = gfx::ModeOf(c.driver, c.mode);
        // ModeOf gives null for a pair it does not list. As an empty optional, that null lets one
        // comparison catch a missing row, a surplus row and a wrong family.
        EXPECT_EQ(m ? std::optional(m->family) : std::nullopt, c.family)
            << "driver " << c.driver << " mode " << c.mode;
    }
    // The name says driver and mode: a quartic of EGA mode 1 is four planes.
    const char* name = "CURVA.Q31";
    const auto* quartic = gfx::ModeOf(drawing::DriverFromName(name), drawing::ModeFromName(name));
    ASSERT_NE(quartic, nullptr);
    EXPECT_EQ(quartic->family, RowFamily::FourPlane);
}

// The table and GetModeRange are checked against each other both ways: no row may repeat or lie
// outside its driver's range, and no number inside a listed driver's range may lack a row.
TEST(ModeTable, EveryModeInItsDriversRangeOnce) {
    std::set<std::pair<int, int>> seen;
    for (const gfx::ModeInfo& m : gfx::Modes()) {
        SCOPED_TRACE("driver " + std::to_string(m.driver) + " mode " + std::to_string(m.mode));
        EXPECT_TRUE(seen.insert({m.driver, m.mode}).second) << "listed twice";
        std::int16_t lo = 0, hi = 0;
        gfx::GetModeRange(static_cast<std::int16_t>(m.driver), lo, hi);
        EXPECT_GE(m.mode, lo);
        EXPECT_LE(m.mode, hi);
        ASSERT_NE(m.palette, nullptr);
    }
    // Each range is whole: every mode of a driver that is part of the library is listed.
    for (int driver : {1, 2, 3, 4, 5, 7, 9, 10}) {
        std::int16_t lo = 0, hi = 0;
        gfx::GetModeRange(static_cast<std::int16_t>(driver), lo, hi);
        // Drivers 6 and 8 are left out of the list because they have a range but no rows. For
        // driver 5 both ends are 3, so the body runs once.
        for (int mode = lo; mode <= hi; ++mode)
            EXPECT_NE(gfx::ModeOf(driver, mode), nullptr)
                << "driver " << driver << " mode " << mode;
    }
}

// Each screen filled the monitor's 4:3 tube; the drawing prompt takes the bitmap font up
// to 200 rows and triplex scaled by a tenth of the screen over 96 and 60 above.
TEST(ModeTable, PixelShapeAndPromptOfEveryScreenSize) {
    // The aspect is three quarters of the width over the height: 640 x 350 gives 480 / 350 =
    // 1.3714. The last four prompt numbers are two fractions, so 640 x 480 gives 64/96 across and
    // 48/60 down. A height of 348 is entered as 35, the whole number nearest to 34.8. An empty
    // prompt stands for the bitmap font.
    const struct {
        int driver, mode;
        double aspect;
        gfx::PromptStyle prompt;
    } cases[] = {
        {1, 0, 1.2, {}},
        {2, 3, 1.2, {}},
        {1, 4, 2.4, {}},
        {9, 0, 2.4, {}},
        {3, 1, 1.3714, {1, 64, 96, 35, 60}},
        {5, 3, 1.3714, {1, 64, 96, 35, 60}},
        {7, 0, 1.5517, {1, 72, 96, 35, 60}},
        {10, 0, 1.5429, {1, 72, 96, 35, 60}},
        {2, 5, 1.0, {1, 64, 96, 48, 60}},
        {9, 2, 1.0, {1, 64, 96, 48, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode));
        const gfx::ModeInfo* m = gfx::ModeOf(c.driver, c.mode);
        ASSERT_NE(m, nullptr);
        // The listed aspects have four decimals, so half a unit of the last one is allowed here;
        // the next check holds the stored value to the exact shape.
        EXPECT_NEAR(m->pixelAspect, c.aspect, 5e-5);
        EXPECT_NEAR(m->width / (m->height * m->pixelAspect), 4.0 / 3.0, 1e-9);
        EXPECT_EQ(m->prompt, c.prompt);
    }
}

TEST(AdapterTable, OptionNamesAndMonitors) {
    const struct {
        const char* option;
        int driver;
        pc::Monitor monitor;
    } cases[] = {
        {"cga", 1, pc::Monitor::Colour},         {"mcga", 2, pc::Monitor::Colour},
        {"ega", 3, pc::Monitor::Colour},         {"ega64", 4, pc::Monitor::Colour},
        {"egamono", 5, pc::Monitor::Monochrome}, {"hercules", 7, pc::Monitor::Monochrome},
        {"pc3270", 10, pc::Monitor::Colour},     {"vga", 9, pc::Monitor::Colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const gfx::AdapterInfo* a = gfx::AdapterNamed(c.option);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->driver, c.driver);
        EXPECT_EQ(a->monitor, c.monitor);
        EXPECT_TRUE(gfx::Detectable(c.driver));
    }
    for (const char* other : {"", "VGA", "Vga", "ibm8514", "att400", "ega 64", "egamon", "vga "})
        EXPECT_EQ(gfx::AdapterNamed(other), nullptr) << "'" << other << "'";
    // A mode range does not make a driver detectable: 6 and 8 have one and are still refused.
    for (int driver : {0, 6, 8, 11, -2})
        EXPECT_FALSE(gfx::Detectable(driver)) << "driver " << driver;
    EXPECT_EQ(gfx::AdapterNames(), "cga, mcga, ega, ega64, egamono, hercules, vga, pc3270");
}

TEST_F(GfxTest, AnInstalledAdapterIsDetectedAndKeepsItsMonitor) {
    // Installing sets both the adapter number and the monitor, before any mode set. Adapter 7
    // brings a monochrome monitor, so the switch to adapter 2 at the end shows that the monitor is
    // replaced too.
    gfx::InstallAdapter(machine, 7);
    EXPECT_EQ(machine.adapter, 7);
    EXPECT_EQ(screen().monitor, pc::Monitor::Monochrome);
    std::int16_t d = 0, m = 0;
    // A driver of 0 asks for detection; InitGraph writes the adapter it found back into d.
    gfx::InitGraph(d, m, "");
    EXPECT_EQ(d, 7);
    EXPECT_EQ(screen().width, 720);
    EXPECT_NEAR(screen().pixelAspect, 720 * 0.75 / 348, 1e-9);
    gfx::CloseGraph();
    dos::StartConsole(); // the text screen comes back on the same monitor
    EXPECT_EQ(screen().monitor, pc::Monitor::Monochrome);
    gfx::InstallAdapter(machine, 2);
    EXPECT_EQ(machine.adapter, 2);
    EXPECT_EQ(screen().monitor, pc::Monitor::Colour);
}

} // namespace
