#include "platform/machine/screen.h"

#include <gtest/gtest.h>

TEST(Screen, GraphicsAndTextModesSwitchTheModel) {
    pc::Screen s;
    pc::EnterGraphics(s, 640, 350, pc::TubePixelAspect(640, 350));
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

// How a monochrome monitor shows the attributes of the colour screen: the colour
// attribute that looks the same, and the underline.
TEST(Screen, MonochromeLooksOfTheColourAttributes) {
    const struct {
        std::uint8_t attr;
        pc::MonochromeLook look;
    } cases[] = {
        {0x07, {0x07, false}}, // normal
        {0x0F, {0x0F, false}}, // the viewer's text: intense
        {0x70, {0x70, false}}, // the menu's highlight: reverse
        {0x78, {0x70, false}}, // reverse has no intense form
        {0x01, {0x07, true}},  // blue on black: underlined
        {0x09, {0x0F, true}},  // light blue: intense and underlined
        {0x00, {0x00, false}}, // nothing shows
        {0x08, {0x00, false}}, // nor in its intense form
        {0x1F, {0x0F, false}}, // another background is black
        {0x11, {0x07, false}}, // blue on blue is no underline
        {0x4E, {0x0F, false}}, // yellow on red: intense
        {0x77, {0x07, false}}, // grey on grey: normal
        {0x87, {0x87, false}}, // bit 7 is kept for blinking
        {0xF0, {0xF0, false}}, // with reverse
        {0x81, {0x87, true}},  // with the underline
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::ShownOnMonochrome(c.attr), c.look) << "attribute " << int(c.attr);
}
