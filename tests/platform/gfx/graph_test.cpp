/*
 * Drives the library through opening, mode changes, text mode and closing, and checks what each
 * step leaves on the emulated screen. Expected sizes, colours and palettes stand in tables that
 * the tests loop over, reading results from the gfx getters and from the screen's pixels, palette,
 * text cells and version. The library keeps its state between calls, so loops that open repeatedly
 * reset or close it on each pass. The last tests call functions in the closed or text state, where
 * the call ends the program; ExpectReport catches that end and checks the exit code, the message
 * and the cursor.
 */
#include "gfx_support.h"

#include <array>
#include <vector>

namespace {

using gfxtest::EndOf;
using gfxtest::GfxTest;
using gfxtest::kClosedReport;
using gfxtest::kTextReport;
using gfxtest::RowText;

// ---- Mode ranges and the mode table ----

TEST(GfxModeRange, EveryDriverNumber) {
    struct Case {
        int driver, lo, hi;
    };
    // A range of -1 to -1 stands for a number without modes. A range does not mean the driver can
    // be opened: 6 and 8 have one here, yet InitGraph fails for both. Nor does a range have to
    // start at 0, as driver 5 shows.
    const Case cases[] = {{0, -1, -1}, {1, 0, 4},    {2, 0, 5},    {3, 0, 1},    {4, 0, 1},
                          {5, 3, 3},   {6, 0, 1},    {7, 0, 0},    {8, 0, 5},    {9, 0, 2},
                          {10, 0, 0},  {11, -1, -1}, {-2, -1, -1}, {-4, -1, -1}, {32767, -1, -1}};
    for (const auto& c : cases) {
        // No row expects 99, so an output that the call leaves unwritten fails the test.
        std::int16_t lo = 99, hi = 99;
        gfx::GetModeRange(static_cast<std::int16_t>(c.driver), lo, hi);
        EXPECT_EQ(lo, c.lo) << "driver " << c.driver;
        EXPECT_EQ(hi, c.hi) << "driver " << c.driver;
    }
}

struct ModeCase {
    int driver, mode, width, height, maxColour;
};
// maxColour is the highest colour number, not a count: 3 means four colours. Driver 2's modes 1
// and 2 are within its range but have no row here.
const ModeCase kModes[] = {
    {1, 0, 320, 200, 3},  {1, 1, 320, 200, 3},  {1, 2, 320, 200, 3},  {1, 3, 320, 200, 3},
    {1, 4, 640, 200, 1},  {2, 0, 320, 200, 3},  {2, 3, 320, 200, 3},  {2, 4, 640, 200, 1},
    {2, 5, 640, 480, 1},  {3, 0, 640, 200, 15}, {3, 1, 640, 350, 15}, {4, 0, 640, 200, 15},
    {4, 1, 640, 350, 15}, {5, 3, 640, 350, 15}, {7, 0, 720, 348, 1},  {9, 0, 640, 200, 15},
    {9, 1, 640, 350, 15}, {9, 2, 640, 480, 15}, {10, 0, 720, 350, 1},
};

TEST_F(GfxTest, EveryModeHasItsSizeColoursAndAClearedScreen) {
    for (const auto& c : kModes) {
        SCOPED_TRACE("driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode));
        Open(c.driver, c.mode);
        EXPECT_EQ(gfx::GetMaxX(), c.width - 1);
        EXPECT_EQ(gfx::GetMaxY(), c.height - 1);
        EXPECT_EQ(gfx::GetMaxColor(), c.maxColour);
        EXPECT_EQ(gfx::CurrentColor(), c.maxColour); // the drawing colour is the highest
        EXPECT_TRUE(screen().graphics);
        EXPECT_EQ(screen().width, c.width);
        // The aspect check below fixes how tall a pixel is for its width: 320 x 200 needs 1.2,
        // since 320 / (200 * 1.2) is 4/3, while 640 x 480 needs exactly 1.
        EXPECT_EQ(screen().height, c.height);
        // Shown at the 4:3 of the monitor's tube.
        EXPECT_NEAR(c.width / (c.height * screen().pixelAspect), 4.0 / 3.0, 1e-9);
        // ASSERT stops at the first wrong pixel; with EXPECT an uncleared 640 x 480 screen could
        // log up to 307200 failures.
        ASSERT_EQ(screen().pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        for (auto p : screen().pixels)
            ASSERT_EQ(p, 0);
        // Leave something for the next mode set to clear.
        gfx::PutPixel(5, 5, 1);
        gfx::CloseGraph();
    }
}

// ---- Palettes ----

TEST_F(GfxTest, DefaultPalettesPerMode) {
    const pc::Rgb black{0, 0, 0}, white{255, 255, 255}, grey{170, 170, 170};
    struct Case {
        int driver, mode;
        std::array<pc::Rgb, 4> first; // colours 0 to 3
    };
    // In the two-colour modes, entries 2 and 3 are expected to repeat black and white, although
    // the highest colour there is 1.
    const Case cases[] = {
        {1, 0, {black, {85, 255, 85}, {255, 85, 85}, {255, 255, 85}}},
        {1, 1, {black, {85, 255, 255}, {255, 85, 255}, white}},
        {1, 2, {black, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}}},
        {1, 3, {black, {0, 170, 170}, {170, 0, 170}, grey}},
        {2, 0, {black, {85, 255, 85}, {255, 85, 85}, {255, 255, 85}}},
        {2, 3, {black, {0, 170, 170}, {170, 0, 170}, grey}},
        {1, 4, {black, white, black, white}},
        {2, 4, {black, white, black, white}},
        {2, 5, {black, white, black, white}},
        {7, 0, {black, white, black, white}},
        {10, 0, {black, white, black, white}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode));
        Open(c.driver, c.mode);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(screen().palette[i], c.first[i]) << "colour " << i;
        gfx::CloseGraph();
    }
    for (const auto& [d, m] :
         std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {4, 1}, {9, 0}, {9, 2}}) {
        Open(d, m);
        EXPECT_EQ(screen().palette, pc::kEgaColours) << "driver " << d << " mode " << m;
        gfx::CloseGraph();
    }
    // EGA monochrome: only the video (1) and intensity (4) bits reach the monitor.
    Open(5, 3);
    for (int c = 0; c < 16; ++c) {
        // The mask 5 keeps bits 1 and 4. Colour 2 has neither and is black, 3 has only the video
        // bit and is grey, and 6 and 7 have the intensity bit and are white, whatever their video
        // bit.
        const pc::Rgb want = (c & 5) == 0 ? black : (c & 5) == 1 ? grey : white;
        EXPECT_EQ(screen().palette[static_cast<std::size_t>(c)], want) << "colour " << c;
    }
}

TEST_F(GfxTest, ModeSetRestoresTheDefaultPaletteAndSettings) {
    Open(1, 0);
    screen().palette[1] = {1, 2, 3};
    gfx::SetColor(1);
    gfx::SetTextStyle(1, 1, 4);
    // The user size has to follow SetTextStyle, because a new text style drops it. With both set,
    // the height of 8 checked at the end shows that font, size and user scaling have all gone back
    // to their defaults.
    gfx::SetUserCharSize(3, 1, 3, 1);
    gfx::PutPixel(10, 10, 2);
    gfx::SetGraphMode(0); // the mode already on the screen switches again
    EXPECT_EQ(screen().palette[1], (pc::Rgb{85, 255, 85}));
    EXPECT_EQ(screen().Pixel(10, 10), 0);
    EXPECT_EQ(gfx::CurrentColor(), 3);
    EXPECT_EQ(gfx::CurrentFont(), 0);
    EXPECT_EQ(gfx::CurrentDirection(), 0);
    EXPECT_EQ(gfx::CurrentCharSize(), 1);
    EXPECT_EQ(gfx::TextHeight("A"), 8);
}

// ---- Opening ----

TEST_F(GfxTest, DetectionOpensEveryAdapterInItsHighestMode) {
    struct Case {
        int adapter, mode, width, height;
    };
    const Case cases[] = {{1, 4, 640, 200}, {2, 5, 640, 480}, {3, 1, 640, 350}, {4, 1, 640, 350},
                          {5, 3, 640, 350}, {7, 0, 720, 348}, {9, 2, 640, 480}, {10, 0, 720, 350}};
    for (const auto& c : cases) {
        SCOPED_TRACE("adapter " + std::to_string(c.adapter));
        gfx::ResetGraph();
        machine.adapter = c.adapter;
        // Driver 0 asks for detection. The mode starts at 77, which no adapter has, so the result
        // must come from the library and not from the value passed in.
        std::int16_t d = 0, m = 77;
        gfx::InitGraph(d, m, "");
        EXPECT_EQ(d, c.adapter);
        EXPECT_EQ(m, c.mode);
        EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
        EXPECT_EQ(gfx::OpenedDriver(), c.adapter);
        EXPECT_EQ(screen().width, c.width);
        EXPECT_EQ(screen().height, c.height);
        gfx::CloseGraph();
    }
}

TEST_F(GfxTest, NoAdapterLeavesTheLibraryClosed) {
    for (int adapter : {-2, 6, 8, 0}) {
        gfx::ResetGraph();
        machine.adapter = adapter;
        // The version serves as a witness for screen changes: if it is equal before and after, the
        // failed open did not switch or redraw anything.
        const auto version = screen().version;
        std::int16_t d = 0, m = 0;
        gfx::InitGraph(d, m, "");
        EXPECT_EQ(d, gfx::grNotDetected) << "adapter " << adapter;
        EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed);
        EXPECT_FALSE(screen().graphics);
        EXPECT_EQ(screen().version, version) << "the screen was touched";
    }
}

TEST_F(GfxTest, AnyKnownDriverOpensWhateverTheAdapter) {
    machine.adapter = 7; // the emulated machine shows every adapter's modes
    std::int16_t d = 9, m = 1;
    gfx::InitGraph(d, m, "");
    EXPECT_EQ(d, 9);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(screen().height, 350);
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
}

TEST_F(GfxTest, AModeTheDriverLacksOpensItsHighest) {
    for (int asked : {9, -1, 3}) {
        gfx::ResetGraph();
        std::int16_t d = 1, m = static_cast<std::int16_t>(asked);
        gfx::InitGraph(d, m, "");
        EXPECT_EQ(d, 1);
        // Driver 1 has modes 0 to 4. Both 9 and -1 fall outside and give 4, while 3 is kept, which
        // shows that the fallback does not replace a valid request.
        EXPECT_EQ(gfx::OpenedMode(), asked == 3 ? 3 : 4) << "asked " << asked;
        EXPECT_EQ(m, gfx::OpenedMode());
    }
}

TEST_F(GfxTest, DriversWithoutADriverFailAndStayClosed) {
    for (int driver : {6, 8, 11, -1, -2, 100}) {
        gfx::ResetGraph();
        std::int16_t d = static_cast<std::int16_t>(driver), m = 0;
        gfx::InitGraph(d, m, "");
        EXPECT_LT(d, 0) << "driver " << driver;
        // The two errors keep apart numbers that have a mode range but cannot be opened (6 and 8)
        // and numbers that have no range at all.
        EXPECT_EQ(d, driver == 6 || driver == 8 ? gfx::grFileNotFound : gfx::grInvalidDriver)
            << "driver " << driver;
        EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed) << "driver " << driver;
        EXPECT_FALSE(screen().graphics);
    }
}

TEST_F(GfxTest, RegistrationsAreRecordedInOrder) {
    gfx::RegisterFont("TRIPLEX");
    for (const char* name : {"CGA", "HERC", "EGA+VGA", "PC3270"})
        gfx::RegisterDriver(name);
    EXPECT_EQ(gfx::RegisteredFonts(), (std::vector<std::string>{"TRIPLEX"}));
    EXPECT_EQ(gfx::RegisteredDrivers(),
              (std::vector<std::string>{"CGA", "HERC", "EGA+VGA", "PC3270"}));
    Open(9, 2); // a mode set keeps them
    EXPECT_EQ(gfx::RegisteredDrivers().size(), 4u);
    gfx::ResetGraph();
    EXPECT_TRUE(gfx::RegisteredDrivers().empty());
}

// ---- States ----

TEST_F(GfxTest, RefusedModeChangesNothing) {
    Open(1, 1);
    gfx::PutPixel(3, 4, 2);
    const auto version = screen().version;
    // Driver 1 ends at mode 4, so 5 is the first value refused. Unlike InitGraph, SetGraphMode
    // does not fall back to the highest mode. The pixel matters as much as the mode number,
    // because even a switch to the current mode would clear it.
    for (int mode : {5, 9, -1, 32767}) {
        gfx::SetGraphMode(static_cast<std::int16_t>(mode));
        EXPECT_EQ(gfx::OpenedMode(), 1);
        EXPECT_EQ(gfx::GetMaxX(), 319);
        EXPECT_EQ(screen().Pixel(3, 4), 2);
        EXPECT_EQ(screen().version, version);
    }
}

TEST_F(GfxTest, TextModeAndBack) {
    Open(9, 2);
    dos::SetTextWindow(10, 5, 40, 20);
    dos::SetTextColour(14);
    gfx::RestoreCrtMode();
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Text);
    EXPECT_FALSE(screen().graphics);
    EXPECT_EQ(screen().palette, pc::kEgaColours);
    // The console keeps its window and colour across the mode change.
    dos::MoveCursor(1, 1);
    dos::WriteText("ciao");
    // Window positions count from 1 and screen cells from 0: position (1, 1) of a window whose
    // corner is column 10, row 5 is Cell(9, 4).
    EXPECT_EQ(screen().Cell(9, 4).ch, 'c');
    // The low four bits of a text attribute hold the foreground colour; the mask leaves the
    // background out of the comparison.
    EXPECT_EQ(screen().Cell(9, 4).attr & 0x0F, 14);
    // Back to graphics straight from text mode.
    gfx::SetGraphMode(1);
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
    // Mode 1 has 350 lines and the mode open before had 480, so this tells the requested mode from
    // a mere return to the old one.
    EXPECT_EQ(screen().height, 350);
    // Closing from text mode leaves the text screen as it is.
    gfx::RestoreCrtMode();
    dos::MoveCursor(1, 1);
    dos::WriteText("menu");
    // Taken after "menu" is written, so that any later change to the screen shows as a different
    // version.
    const auto version = screen().version;
    gfx::CloseGraph();
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed);
    EXPECT_EQ(RowText(screen(), 4, 9), "menu");
    EXPECT_EQ(screen().version, version);
    // Closing again, or restoring while closed, does nothing.
    gfx::CloseGraph();
    gfx::RestoreCrtMode();
    EXPECT_EQ(screen().version, version);
}

TEST_F(GfxTest, CloseFromGraphicsBringsTextBack) {
    Open(2, 5);
    gfx::CloseGraph();
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed);
    EXPECT_FALSE(screen().graphics);
    EXPECT_TRUE(screen().pixels.empty());
}

// ---- Failure reports ----

struct Call {
    const char* name;
    std::function<void()> run;
};
std::vector<Call> ReportingCalls() {
    // Static because the lambda uses it without a capture and runs after this function has
    // returned. Sizes are stored less one, so the four zero bytes describe a 1 x 1 image, and the
    // rest is pixel data.
    static const std::vector<std::uint8_t> image = {0, 0, 0, 0, 0xFF, 0, 0, 0};
    return {
        {"PutImage", [] { gfx::PutImage(0, 0, image, gfx::CopyPut); }},
        {"SetTextStyle", [] { gfx::SetTextStyle(1, 0, 1); }},
        {"SetUserCharSize", [] { gfx::SetUserCharSize(64, 96, 48, 60); }},
        {"TextHeight", [] { gfx::TextHeight("A"); }},
        {"OutTextXY", [] { gfx::OutTextXY(0, 0, "PREMI"); }},
    };
}

// The report stands on the console at the cursor, the cursor goes to the next line and
// the program ends with exit code 1.
void ExpectReport(pc::Screen& s, const std::function<void()>& f, const std::string& text,
                  const std::string& what) {
    // Column 7, row 3 counted from 1 is row 2, column 6 counted from 0. The message is looked for
    // there, and the cursor must then stand at the start of row 3.
    dos::MoveCursor(7, 3);
    const auto end = EndOf(f);
    // The ASSERT guards the dereferences below. It leaves only this helper, so the caller's loop
    // still goes on to the next call.
    ASSERT_TRUE(end.has_value()) << what << " did not end the program";
    EXPECT_EQ(end->exitCode, 1) << what;
    EXPECT_EQ(end->report, text) << what;
    EXPECT_EQ(RowText(s, 2, 6), text) << what;
    EXPECT_EQ(s.cursorRow, 3) << what;
    EXPECT_EQ(s.cursorCol, 0) << what;
}

TEST_F(GfxTest, ClosedLibraryReports) {
    Open(9, 2);
    gfx::CloseGraph();
    auto calls = ReportingCalls();
    // SetGraphMode is added only for this loop, because its report depends on the driver
    // remembered after closing: 2 is a mode of driver 9. After ResetGraph, the second loop uses
    // the plain list.
    calls.push_back({"SetGraphMode(2)", [] { gfx::SetGraphMode(2); }});
    for (const auto& c : calls) {
        dos::StartConsole();
        ExpectReport(screen(), c.run, kClosedReport, c.name);
    }
    // Never opened at all.
    gfx::ResetGraph();
    for (const auto& c : ReportingCalls()) {
        dos::StartConsole();
        ExpectReport(screen(), c.run, kClosedReport, c.name);
    }
}

TEST_F(GfxTest, TextModeReportsAllButSetGraphMode) {
    Open(1, 4);
    gfx::RestoreCrtMode();
    for (const auto& c : ReportingCalls()) {
        dos::StartConsole();
        ExpectReport(screen(), c.run, kTextReport, c.name);
        EXPECT_EQ(gfx::CurrentState(), gfx::State::Text);
    }
    // An empty result means that the call returned normally instead of ending the program.
    EXPECT_FALSE(EndOf([] { gfx::SetGraphMode(4); }).has_value());
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
}

TEST_F(GfxTest, ClosedSetGraphModeReportsOnlyForAModeItWouldAccept) {
    // After a failed detection there is no driver: only -1 is in its range.
    machine.adapter = -2;
    std::int16_t d = 0, m = 0;
    gfx::InitGraph(d, m, "");
    ASSERT_EQ(d, gfx::grNotDetected);
    std::int16_t lo = 0, hi = 0;
    // d now holds the error code, and looking that up as a driver gives -1 for both ends. Mode 0
    // is therefore out of range and ignored without a report, while hi, which is -1, passes the
    // range check and meets the closed library.
    gfx::GetModeRange(d, lo, hi);
    EXPECT_FALSE(EndOf([] { gfx::SetGraphMode(0); }).has_value());
    ExpectReport(screen(), [hi] { gfx::SetGraphMode(hi); }, kClosedReport, "SetGraphMode(-1)");

    // A driver without a driver (6) is remembered: its modes report.
    gfx::ResetGraph();
    dos::StartConsole();
    d = 6;
    gfx::InitGraph(d, m, "");
    ASSERT_LT(d, 0);
    // Driver 6 has modes 0 and 1, so 2 is refused silently and 1 reports. The range check thus
    // comes before the check for a closed library.
    EXPECT_FALSE(EndOf([] { gfx::SetGraphMode(2); }).has_value());
    ExpectReport(screen(), [] { gfx::SetGraphMode(1); }, kClosedReport, "SetGraphMode(1)");
}

} // namespace
