#include "platform/hosts/headless/headless.h"
#include "platform/render/png.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(HeadlessHost, WritesTheScreenAsThePictureAtItsDisplayShape) {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 350, pc::TubePixelAspect(640, 350));
    s.Pixel(0, 0) = 14; // yellow
    const auto path =
        (std::filesystem::temp_directory_path() / "curveview-headless-shot.png").string();
    hosts::WriteScreenPng(s, path);
    const render::Picture p = render::ReadPng(path);
    std::filesystem::remove(path);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480) << "640 x 350 is shown at 4:3";
    EXPECT_EQ(p.rgba[0], 255);
    EXPECT_EQ(p.rgba[1], 255);
    EXPECT_EQ(p.rgba[2], 85);
}

TEST(HeadlessHost, RunningOutOfKeysShowsTheWait) {
    pc::Machine m;
    hosts::HeadlessHost h;
    h.Key('a');
    h.WaitForKey(m);
    ASSERT_EQ(m.keyboard.Pop(), 'a');
    m.screen.Cell(0, 1) = {'X', 0x0F};
    try {
        h.WaitForKey(m);
        FAIL() << "no key was left";
    } catch (const hosts::OutOfKeys& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("wait 2"), std::string::npos) << what;
        EXPECT_NE(what.find("\nX\n"), std::string::npos) << "the screen is shown: " << what;
    }
}
