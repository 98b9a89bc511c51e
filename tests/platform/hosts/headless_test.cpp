#include "platform/hosts/headless.h"
#include "platform/render/png.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(HeadlessHost, WritesTheScreenAsThePictureAtItsDisplayShape) {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 350, 9, 1);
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

TEST(HeadlessHost, RunningOutOfKeysNamesTheWait) {
    pc::Machine m;
    hosts::HeadlessHost h;
    h.Key('a');
    h.WaitForKey(m, std::source_location::current());
    ASSERT_EQ(m.keyboard.Pop(), 'a');
    try {
        h.WaitForKey(m, std::source_location::current());
        FAIL() << "no key was left";
    } catch (const hosts::OutOfKeys& e) {
        EXPECT_NE(std::string(e.what()).find("headless_test.cpp"), std::string::npos) << e.what();
    }
}
