#include "gfx_support.h"
#include "golden.h"

#include "drawing/image.h"

namespace {

using gfxtest::GfxTest;

// A small image with a distinct colour per column band and row, put on a screen filled
// with another colour, so that the golden shows placement, bit order and palette at once.
struct FamilyCase {
    const char* name;
    int driver, mode;
    drawing::RowFamily family;
    int colours;
};

TEST_F(GfxTest, GoldenImagePerRowFamily) {
    const FamilyCase cases[] = {
        {"two-bit-cga-c1", 1, 1, drawing::RowFamily::TwoBit, 4},
        {"one-bit-hercules", 7, 0, drawing::RowFamily::OneBit, 2},
        {"four-plane-vga", 9, 2, drawing::RowFamily::FourPlane, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.driver, c.mode);
        const int w = 19, h = 9; // partial last bytes in every family
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col)
                px[static_cast<std::size_t>(r) * w + col] = static_cast<std::uint8_t>(
                    c.colours == 2 ? ((col + r) % 3 == 0) : (col + r) % c.colours);
        const auto image = drawing::EncodeImage(px, w, h, c.family);
        // The frame around it: colour 1, left as it is outside the image.
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 25; ++x)
                screen().Pixel(x, y) = 1;
        gfx::PutImage(3, 2, image, gfx::CopyPut);
        const auto pic = render::RenderScreen(screen());
        gfxtest::ExpectGolden(render::Scale(gfxtest::Crop(pic, 0, 0, 25, 13), 200, 104), c.name);
        gfx::CloseGraph();
    }
}

TEST_F(GfxTest, GoldenPromptPerScreen) {
    struct Case {
        const char* name;
        int driver, mode;
        bool triplex;
        int multX, multY;
    };
    const Case cases[] = {
        {"prompt-cga-640x200", 1, 4, false, 0, 0},
        {"prompt-ega-640x350", 3, 1, true, 64, 35},
        {"prompt-vga-640x480", 9, 2, true, 64, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.driver, c.mode);
        if (c.triplex) {
            gfx::SetTextStyle(1, 0, 1);
            gfx::SetUserCharSize(static_cast<std::int16_t>(c.multX), 96,
                                 static_cast<std::int16_t>(c.multY), 60);
        }
        const int h = gfx::TextHeight("A");
        const char* lines[] = {"PREMI", "<ENTER>", "PER", "CONTINUARE"};
        for (int i = 0; i < 4; ++i)
            gfx::OutTextXY(0, static_cast<std::int16_t>((12 + i) * h), lines[i]);
        gfxtest::ExpectGolden(render::RenderScreen(screen()), c.name);
        gfx::CloseGraph();
    }
}

} // namespace
