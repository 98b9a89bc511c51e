#include "platform/machine/screen.h"

#include <gtest/gtest.h>

TEST(Screen, GraphicsAndTextModesSwitchTheModel) {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 350, 9, 1);
    EXPECT_TRUE(s.graphics);
    ASSERT_EQ(s.pixels.size(), 640u * 350u);
    s.Pixel(639, 349) = 15;
    EXPECT_EQ(s.Pixel(639, 349), 15);
    s.Cell(3, 4) = {'X', 0x0F};
    const auto before = s.version;
    pc::EnterText(s);
    EXPECT_FALSE(s.graphics);
    EXPECT_TRUE(s.pixels.empty());
    EXPECT_EQ(s.Cell(3, 4), (pc::TextCell{' ', 0x07}));
    EXPECT_GT(s.version, before);
}

TEST(Screen, CursorShapeBitFiveOfStartLineHides) {
    pc::Screen s;
    s.cursorShape = 0x0607;
    EXPECT_TRUE(s.CursorVisible());
    s.cursorShape = 0x2000;
    EXPECT_FALSE(s.CursorVisible());
    s.cursorShape = 0x2607;
    EXPECT_FALSE(s.CursorVisible());
}
