// A graphics frame scaled in its own colour numbers: not shrunk, exactly the renderer's
// picture; shrunk, one-pixel lines kept whole.
#include "platform/render/picture_fixture.h"
#include "platform/render/render.h"
#include "platform/render/scale.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using picture_fixture::Compare;
using picture_fixture::Drawing;
using picture_fixture::Rgba;

struct Size {
    int screenW, screenH, w, h;
};

// Not shrunk, the picture is the renderer's own at that size.
TEST(ScaleFrame, ScaledUpPictureIsTheRenderersPicture) {
    const Size sizes[] = {{640, 480, 640, 480}, {640, 350, 640, 480}, {640, 200, 1280, 960}};
    for (const Size& z : sizes) {
        pc::Screen s = Drawing(z.screenW, z.screenH);
        s.palette[5] = pc::Rgb{201, 31, 93};
        EXPECT_EQ(Compare(render::Scale(render::RenderScreen(s), z.w, z.h),
                          Rgba(render::ScaleFrame(s, z.w, z.h)), 0),
                  "")
            << z.screenW << "x" << z.screenH << " at " << z.w << "x" << z.h;
    }
}

// Shrunk, one-pixel lines on the background stay whole lines, and nothing else shows.
TEST(ScaleFrame, ShrunkPictureKeepsOnePixelLines) {
    const Size sizes[] = {{640, 480, 589, 442}, {640, 480, 101, 77}, {640, 350, 512, 300}};
    for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(z.screenH) + " at " + std::to_string(z.w) + "x" +
                     std::to_string(z.h));
        pc::Screen s;
        pc::EnterGraphics(s, z.screenW, z.screenH, pc::TubePixelAspect(z.screenW, z.screenH));
        std::vector<int> rows(16), cols(16);
        for (int c = 1; c < 16; ++c) {
            rows[c] = c * (z.screenH / 2 - 2) / 16; // the top half: no crossings
            cols[c] = c * (z.screenW - 1) / 16;
            for (int x = 0; x < z.screenW / 2; ++x)
                s.Pixel(x, rows[c]) = static_cast<std::uint8_t>(c);
            for (int y = z.screenH / 2; y < z.screenH; ++y)
                s.Pixel(cols[c], y) = static_cast<std::uint8_t>(c);
        }
        const render::IndexedPicture p = render::ScaleFrame(s, z.w, z.h);
        auto at = [&](int x, int y) { return int(p.indices[std::size_t(y) * p.width + x]); };
        for (int c = 1; c < 16; ++c) {
            // The target row and column that cover the line's.
            int ty = 0, tx = 0;
            while ((ty + 1) * z.screenH / z.h <= rows[c])
                ++ty;
            while ((tx + 1) * z.screenW / z.w <= cols[c])
                ++tx;
            for (int x = 0; x < (z.w / 2) - 1; ++x)
                ASSERT_EQ(at(x, ty), c) << "row line " << c << " at x " << x;
            for (int y = (z.h / 2) + 1; y < z.h; ++y)
                ASSERT_EQ(at(tx, y), c) << "column line " << c << " at y " << y;
        }
        // The top-right quarter is empty on the screen, and so in the picture.
        for (int y = 0; y < z.h / 2 - 1; ++y)
            for (int x = z.w / 2 + 1; x < z.w; ++x)
                ASSERT_EQ(at(x, y), 0) << x << "," << y;
    }
}

TEST(ScaleFrame, ScaleRefusesAScreenWithoutAFrame) {
    pc::Screen text;
    EXPECT_THROW(render::ScaleFrame(text, 10, 10), std::invalid_argument);
    pc::Screen shortBuffer = Drawing(64, 48);
    shortBuffer.pixels.pop_back();
    EXPECT_THROW(render::ScaleFrame(shortBuffer, 10, 10), std::invalid_argument);
    EXPECT_THROW(render::ScaleFrame(Drawing(64, 48), 0, 10), std::invalid_argument);
}
} // namespace
