// Where the screen's picture goes in the window: 4:3, centred, whole enlargement factors.
#include "platform/hosts/window/layout.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char* name;
    int outW, outH;
    int picW, picH;
    double aspect;
    hosts::Layout want;
};

const FitCase kFits[] = {
    // The text screen, 720 x 400 shown at 1:1.35.
    {"text in its own shown size", 720, 540, 720, 400, 1.35, {1, 1, {0, 0, 720, 540}}},
    {"text in 960 x 720", 960, 720, 720, 400, 1.35, {1, 1, {0, 0, 960, 720}}},
    {"text on a 1920 x 1080 desktop: pillarbox",
     1920,
     1080,
     720,
     400,
     1.35,
     {2, 2, {240, 0, 1440, 1080}}},
    {"text in a tall window: letterbox", 800, 1000, 720, 400, 1.35, {1, 1, {0, 200, 800, 600}}},
    // Graphics modes at their own resolution.
    {"320 x 200 at 1:1.2", 1280, 960, 320, 200, 1.2, {4, 4, {0, 0, 1280, 960}}},
    {"640 x 200 at 1:2.4", 1280, 960, 640, 200, 2.4, {2, 4, {0, 0, 1280, 960}}},
    {"640 x 350 at 1:1.3714", 1024, 768, 640, 350, 1.3714, {1, 2, {0, 0, 1024, 768}}},
    {"720 x 348 at 1:1.5517", 1440, 1080, 720, 348, 1.5517, {2, 3, {0, 0, 1440, 1080}}},
    {"640 x 480 square pixels, HiDPI output",
     2560,
     1600,
     640,
     480,
     1.0,
     {3, 3, {213, 0, 2133, 1600}}},
    // Odd spare pixels: the picture is centred, the extra one goes right or below.
    {"odd spare width", 961, 720, 640, 480, 1.0, {1, 1, {0, 0, 960, 720}}},
    // Smaller than the picture: no enlargement, the linear step shrinks it.
    {"window smaller than the picture", 400, 300, 640, 480, 1.0, {1, 1, {0, 0, 400, 300}}},
    // Degenerate inputs give an empty destination rather than a division by zero.
    {"minimised window", 0, 0, 720, 400, 1.35, {1, 1, {0, 0, 0, 0}}},
    {"no picture", 800, 600, 0, 0, 1.0, {1, 1, {0, 0, 0, 0}}},
    {"no aspect", 800, 600, 640, 480, 0.0, {1, 1, {0, 0, 0, 0}}},
};

TEST(WindowLayout, FitsThePictureAtItsShape) {
    for (const FitCase& c : kFits) {
        const hosts::Layout got = hosts::FitPicture(c.outW, c.outH, c.picW, c.picH, c.aspect);
        EXPECT_EQ(got.factorX, c.want.factorX) << c.name;
        EXPECT_EQ(got.factorY, c.want.factorY) << c.name;
        EXPECT_EQ(got.dest.x, c.want.dest.x) << c.name;
        EXPECT_EQ(got.dest.y, c.want.dest.y) << c.name;
        EXPECT_EQ(got.dest.w, c.want.dest.w) << c.name;
        EXPECT_EQ(got.dest.h, c.want.dest.h) << c.name;
    }
}

// Over a sweep of window sizes: the shown shape stays 4:3 within a pixel, the picture
// stays inside the output, and the enlarged picture never exceeds the destination (so
// the linear step never drops a PC pixel row or column).
TEST(WindowLayout, KeepsFourToThreeAndNeverOvershoots) {
    struct Mode {
        int w, h;
        double aspect;
    };
    const Mode modes[] = {{720, 400, 1.35},
                          {320, 200, 1.2},
                          {640, 200, 2.4},
                          {640, 350, 640 * 0.75 / 350},
                          {720, 348, 720 * 0.75 / 348},
                          {640, 480, 1.0}};
    for (const Mode& mode : modes) {
        for (int outW = 200; outW <= 3000; outW += 97) {
            for (int outH = 150; outH <= 2000; outH += 89) {
                const hosts::Layout got =
                    hosts::FitPicture(outW, outH, mode.w, mode.h, mode.aspect);
                const auto& d = got.dest;
                ASSERT_GE(d.x, 0);
                ASSERT_GE(d.y, 0);
                ASSERT_LE(d.x + d.w, outW);
                ASSERT_LE(d.y + d.h, outH);
                // Touches two opposite sides of the output.
                ASSERT_TRUE(d.w == outW || d.h == outH) << outW << "x" << outH;
                ASSERT_NEAR(d.w * 3.0, d.h * 4.0, 4.0 + 0.01 * d.w)
                    << mode.w << "x" << mode.h << " in " << outW << "x" << outH;
                ASSERT_GE(got.factorX, 1);
                ASSERT_GE(got.factorY, 1);
                if (got.factorX > 1) {
                    ASSERT_LE(mode.w * got.factorX, d.w);
                }
                if (got.factorY > 1) {
                    ASSERT_LE(mode.h * got.factorY, d.h);
                }
                // And the next factor up would overshoot: the sharpest that fits.
                ASSERT_GT(mode.w * (got.factorX + 1), d.w);
                ASSERT_GT(mode.h * (got.factorY + 1), d.h);
            }
        }
    }
}

} // namespace

// The start size leaves room for the window's frame, and under Wayland, where the
// usable area is the whole output, for the compositor's panels too.
TEST(WindowLayout, StartSizeLeavesRoomForTheFrameAndThePanels) {
    struct Case {
        int w, h;
        bool panelsUnknown;
        hosts::Size want;
    };
    const Case cases[] = {
        {1920, 1080, false, {960, 720}},
        {1920, 1080, true, {960, 720}},
        {1280, 1024, false, {960, 720}},
        {1024, 768, false, {960, 720}}, // a work area of 768 holds 720 and a title bar
        {1024, 768, true, {720, 540}},  // weston at 1024 x 768: its panel takes 32 px
        {1024, 767, false, {720, 540}},
        {800, 600, false, {720, 540}},
        {800, 600, true, {784, 488}}, // less than 720 x 540: what is left
        {300, 200, false, {320, 240}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts::StartSize(c.w, c.h, c.panelsUnknown), c.want)
            << c.w << " x " << c.h << (c.panelsUnknown ? " (Wayland)" : "");
}
