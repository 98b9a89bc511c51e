#include "graphics/adapter.h"

#include "app/viewer.h"
#include "platform/dos/console.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

struct AdapterTest : ::testing::Test {
    pc::Machine machine;
    hosts::HeadlessHost host;
    void SetUp() override {
        app::BeginRun(machine, host);
        dos::StartConsole();
    }
    graphics::GraphicsState& g() { return graphics::Graphics(); }
};

std::optional<pc::ProgramEnd> EndOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const pc::ProgramEnd& end) {
        return end;
    }
    return std::nullopt;
}

TEST(CharSizeFactor, RealDivisionRoundedHalfAwayFromZero) {
    struct Case {
        int maxCoordinate, factor;
    };
    const Case cases[] = {
        {639, 64}, {347, 35}, {1023, 102}, {24, 3},       {719, 72},      {199, 20}, {349, 35},
        {479, 48}, {14, 2},   {13, 1},     {0, 0},        {3, 0},         {4, 1},    {-26, -3},
        {-25, -2}, {-1, 0},   {-6, -1},    {32766, 3277}, {32767, -3277}, // the 16-bit sum wraps to
                                                                          // -32768
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfx::CharSizeFactor(static_cast<std::int16_t>(c.maxCoordinate)), c.factor)
            << "largest coordinate " << c.maxCoordinate;
}

TEST(PromptFont, BitmapUpTo200SignedTriplexAbove) {
    EXPECT_TRUE(gfx::UsesBitmapPromptFont(199));
    EXPECT_TRUE(gfx::UsesBitmapPromptFont(200));
    EXPECT_FALSE(gfx::UsesBitmapPromptFont(201));
    EXPECT_FALSE(gfx::UsesBitmapPromptFont(349));
    EXPECT_TRUE(gfx::UsesBitmapPromptFont(-1));
    EXPECT_TRUE(gfx::UsesBitmapPromptFont(-32768));
}

TEST_F(AdapterTest, DetectionOfEveryAdapter) {
    struct Case {
        int adapter, mode, charX, charY, width, height;
    };
    const Case cases[] = {
        {1, 4, 64, 20, 640, 200}, {2, 5, 64, 48, 640, 480},  {3, 1, 64, 35, 640, 350},
        {4, 1, 64, 35, 640, 350}, {5, 3, 64, 35, 640, 350},  {7, 0, 72, 35, 720, 348},
        {9, 2, 64, 48, 640, 480}, {10, 0, 72, 35, 720, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("adapter " + std::to_string(c.adapter));
        gfx::InstallAdapter(machine, c.adapter);
        app::BeginRun(machine, host);
        graphics::DetectAdapter();
        EXPECT_EQ(g().DetectedDriver, c.adapter);
        EXPECT_EQ(g().CurrentDriver, c.adapter);
        EXPECT_EQ(g().CurrentMode, c.mode);
        EXPECT_EQ(g().CharSizeX, c.charX);
        EXPECT_EQ(g().CharSizeY, c.charY);
        EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
        EXPECT_EQ(gfx::OpenedMode(), c.mode);
        EXPECT_EQ(machine.screen.width, c.width);
        EXPECT_EQ(machine.screen.height, c.height);
    }
}

TEST_F(AdapterTest, NoAdapterEndsWithTheClosedReportBeforeAnyGraphics) {
    machine.adapter = -2;
    dos::MoveCursor(1, 4);
    const auto end = EndOf([] { graphics::DetectAdapter(); });
    ASSERT_TRUE(end.has_value()) << "the program went on without an adapter";
    EXPECT_EQ(end->exitCode, 1);
    const std::string report = "Graphics Error: Graphics not initialized (use InitGraph)";
    EXPECT_EQ(end->report, report);
    const auto row = pc::RowBytes(machine.screen, 3);
    EXPECT_EQ(std::string(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(report.size())),
              report);
    EXPECT_EQ(machine.screen.cursorRow, 4);
    EXPECT_EQ(machine.screen.cursorCol, 0);
    EXPECT_EQ(g().DetectedDriver, -2);
    EXPECT_EQ(g().CurrentDriver, -2);
    EXPECT_EQ(g().CurrentMode, -1);
    EXPECT_FALSE(machine.screen.graphics);
}

TEST_F(AdapterTest, RefusedModeKeepsTheScreenAndTheFactors) {
    graphics::OpenDriver(1);
    graphics::SetDrawingMode(1);
    ASSERT_EQ(g().CharSizeX, 32);
    ASSERT_EQ(g().CharSizeY, 20);
    gfx::PutPixel(7, 7, 3);
    graphics::SetDrawingMode(9);
    EXPECT_EQ(g().CurrentMode, 9);
    EXPECT_EQ(gfx::OpenedMode(), 1);
    EXPECT_EQ(machine.screen.Pixel(7, 7), 3);
    EXPECT_EQ(machine.screen.width, 320);
    EXPECT_EQ(g().CharSizeX, 32);
    EXPECT_EQ(g().CharSizeY, 20);
    // A mode the driver has: switched, and the factors follow.
    graphics::SetDrawingMode(4);
    EXPECT_EQ(g().CharSizeX, 64);
    EXPECT_EQ(g().CharSizeY, 20);
}

TEST_F(AdapterTest, TheModeOnScreenSwitchesAgainAndClears) {
    graphics::OpenDriver(9);
    graphics::SetDrawingMode(2);
    gfx::PutPixel(1, 1, 12);
    graphics::SetDrawingMode(2);
    EXPECT_EQ(machine.screen.Pixel(1, 1), 0);
    EXPECT_EQ(g().CurrentMode, 2);
}

TEST_F(AdapterTest, OpenDriverWithADriverOtherThanTheAdapter) {
    machine.adapter = 9;
    graphics::DetectAdapter();
    gfx::CloseGraph();
    graphics::OpenDriver(7);
    EXPECT_EQ(g().CurrentDriver, 7);
    EXPECT_EQ(g().DetectedDriver, 9);
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Graphics);
    graphics::SetDrawingMode(0);
    EXPECT_EQ(g().CharSizeX, 72);
    EXPECT_EQ(g().CharSizeY, 35);
}

TEST_F(AdapterTest, FailedOpenEndsAtTheModeSetThatFollows) {
    machine.adapter = 9;
    graphics::DetectAdapter();
    gfx::CloseGraph();
    graphics::OpenDriver(6);
    EXPECT_LT(g().CurrentDriver, 0);
    EXPECT_EQ(gfx::CurrentState(), gfx::State::Closed);
    const auto end = EndOf([] { graphics::SetDrawingMode(0); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 1);
    EXPECT_EQ(end->report, "Graphics Error: Graphics not initialized (use InitGraph)");
}

TEST_F(AdapterTest, PromptFontByScreenHeight) {
    // 199: the bitmap font, whatever style was set before.
    graphics::OpenDriver(9);
    graphics::SetDrawingMode(0);
    gfx::SetTextStyle(1, 0, 3);
    graphics::SelectPromptFont();
    EXPECT_EQ(gfx::CurrentFont(), 0);
    EXPECT_EQ(gfx::CurrentCharSize(), 1);
    EXPECT_EQ(gfx::TextHeight("A"), 8);

    // 349: triplex, scaled by CharSizeX / 96 across and CharSizeY / 60 down.
    graphics::SetDrawingMode(1);
    gfx::SetTextStyle(1, 0, 1);
    const int h1 = gfx::TextHeight("A"), w1 = gfx::TextWidth("CONTINUARE");
    graphics::SelectPromptFont();
    EXPECT_EQ(gfx::CurrentFont(), 1);
    EXPECT_EQ(gfx::CurrentDirection(), 0);
    EXPECT_NEAR(gfx::TextHeight("A"), h1 * 35.0 / 60.0, 0.5);
    EXPECT_NEAR(gfx::TextWidth("CONTINUARE"), w1 * 64.0 / 96.0, 0.5);
}

} // namespace
