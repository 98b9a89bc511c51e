// The window's software drawing: the picture enlarged by whole factors, fitted with
// linear filtering, and any part of the window redrawn alone exactly as a full draw
// would draw it.
#include "platform/hosts/window/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using hosts::Fitter;
using hosts::Layout;
using hosts::Rect;
using hosts::Tap;

std::vector<std::uint32_t> RandomPicture(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    for (auto& px : p)
        px = static_cast<std::uint32_t>(random()) | 0xFF000000u;
    return p;
}

// The picture as a graphics card would show it: enlarged by the factors with nearest
// sampling, then sampled linearly at each output pixel's centre, edges clamped; each
// byte rounded down, as the window's arithmetic in 1/256 steps does.
std::uint32_t Reference(const std::vector<std::uint32_t>& pic, int picW, int picH, const Layout& l,
                        int x, int y) {
    auto axis = [](int i, int out, int size, int factor, int& a, int& b, double& share) {
        const int enlarged = size * factor;
        const double u = std::clamp((i + 0.5) * enlarged / out - 0.5, 0.0, enlarged - 1.0);
        const int i0 = static_cast<int>(std::floor(u));
        share = u - i0;
        a = i0 / factor;
        b = std::min(i0 + 1, enlarged - 1) / factor;
    };
    int ax = 0, bx = 0, ay = 0, by = 0;
    double sx = 0, sy = 0;
    axis(x, l.dest.w, picW, l.factorX, ax, bx, sx);
    axis(y, l.dest.h, picH, l.factorY, ay, by, sy);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](int px, int py) {
            return static_cast<double>((pic[static_cast<std::size_t>(py) * picW + px] >> shift) &
                                       0xFF);
        };
        const double top = c(ax, ay) * (1 - sx) + c(bx, ay) * sx;
        const double bottom = c(ax, by) * (1 - sx) + c(bx, by) * sx;
        out |= static_cast<std::uint32_t>(top * (1 - sy) + bottom * sy) << shift;
    }
    return out;
}

std::string Hex(std::uint32_t v) {
    char s[12];
    std::snprintf(s, sizeof s, "%08X", v);
    return s;
}

struct FitCase {
    const char* name;
    int picW, picH;
    int outW, outH;
    double aspect;
};

const FitCase kFits[] = {
    {"text in 960 x 720", 720, 400, 960, 720, 1.35},
    {"VGA in 960 x 720", 640, 480, 960, 720, 1.0},
    {"CGA 320 x 200, factors 4 and 4", 320, 200, 1280, 960, 1.2},
    {"640 x 200, factors 1 and 3, pillarbox", 640, 200, 1100, 700, 2.4},
    {"smaller than the picture", 640, 480, 400, 300, 1.0},
    {"a tiny picture far enlarged", 5, 3, 97, 61, 1.35},
};

// Every output pixel against the reference, within one step of 1/256 a byte.
TEST(WindowScale, FitsAsLinearSamplingOfTheEnlargedPicture) {
    for (const FitCase& c : kFits) {
        const auto pic = RandomPicture(c.picW, c.picH, 7);
        const Layout layout = hosts::FitPicture(c.outW, c.outH, c.picW, c.picH, c.aspect);
        Fitter f;
        f.Setup(c.picW, c.picH, layout);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.outW) * c.outH, 0x12345678u);
        f.Draw(pic, layout.dest, out.data(), static_cast<std::size_t>(c.outW));
        int worst = 0;
        std::string where;
        for (int y = 0; y < c.outH; ++y)
            for (int x = 0; x < c.outW; ++x) {
                const std::uint32_t got = out[static_cast<std::size_t>(y) * c.outW + x];
                const bool inside = x >= layout.dest.x && x < layout.dest.x + layout.dest.w &&
                                    y >= layout.dest.y && y < layout.dest.y + layout.dest.h;
                if (!inside) {
                    ASSERT_EQ(got, 0x12345678u) << c.name << ": drew outside at " << x << "," << y;
                    continue;
                }
                const std::uint32_t want =
                    Reference(pic, c.picW, c.picH, layout, x - layout.dest.x, y - layout.dest.y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int d = std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                           static_cast<int>((want >> shift) & 0xFF));
                    if (d > worst) {
                        worst = d;
                        where = std::to_string(x) + "," + std::to_string(y) + ": " + Hex(got) +
                                ", want " + Hex(want);
                    }
                }
            }
        EXPECT_LE(worst, 2) << c.name << ": first worst pixel at " << where;
    }
}

// A picture of one colour in blocks: every output pixel is a colour of the picture or a
// blend of two neighbours, and whole enlarged blocks stay sharp (no blur inside them).
TEST(WindowScale, WholeFactorsKeepPixelsSharp) {
    const int picW = 4, picH = 2;
    const std::vector<std::uint32_t> pic = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                                            0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
    const Layout exact{3, 3, {0, 0, 12, 6}}; // exactly three times: nearest only
    Fitter f;
    f.Setup(picW, picH, exact);
    std::vector<std::uint32_t> out(12 * 6);
    f.Draw(pic, exact.dest, out.data(), 12);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Hex(out[static_cast<std::size_t>(y) * 12 + x]),
                      Hex(pic[(y / 3) * picW + x / 3]))
                << x << "," << y;
}

TEST(WindowScale, TapsOfEachAxis) {
    struct TapCase {
        const char* name;
        int out, pic, factor;
        std::vector<Tap> want;
    };
    const TapCase cases[] = {
        {"same size: each its own pixel", 3, 3, 1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
        {"twice by a whole factor", 4, 2, 2, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}},
        // 2 picture pixels over 3: centres at -1/6 (clamped), 1/2 and 7/6.
        {"one and a half", 3, 2, 1, {{0, 0, 0}, {0, 1, 128}, {1, 1, 0}}},
        // Enlarged by 2 to 4, shown over 5: only the step between the blocks blends.
        {"a factor, then a fifth more",
         5,
         2,
         2,
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 128}, {1, 1, 0}, {1, 1, 0}}},
        {"nothing to show", 0, 2, 1, {}},
    };
    for (const TapCase& c : cases)
        EXPECT_EQ(hosts::MakeTaps(c.out, c.pic, c.factor), c.want) << c.name;
}

TEST(WindowScale, ChangedBoxesCoverEachRunOfChangedRows) {
    const int w = 10, h = 8;
    std::vector<std::uint32_t> before(w * h, 1), after = before;
    EXPECT_TRUE(hosts::ChangedBoxes(before, after, w, h).empty()) << "no change, no box";
    after[1 * w + 3] = 2; // rows 1 and 2: columns 3 to 6
    after[2 * w + 6] = 2;
    after[5 * w + 0] = 2; // row 5: column 0, and 9
    after[5 * w + 9] = 2;
    const std::vector<Rect> want = {{3, 1, 4, 2}, {0, 5, 10, 1}};
    EXPECT_EQ(hosts::ChangedBoxes(before, after, w, h), want);
    const std::vector<Rect> whole = {{0, 0, 5, 4}};
    EXPECT_EQ(hosts::ChangedBoxes(before, std::vector<std::uint32_t>(20, 1), 5, 4), whole)
        << "pictures of different sizes differ everywhere";
}

// The partial redraw the window does after a change: the area Touched names, drawn
// from the new picture over the old frame, gives the frame a full draw would give.
TEST(WindowScale, RedrawingTheTouchedAreaEqualsAFullDraw) {
    std::mt19937 random(3);
    for (const FitCase& c : kFits) {
        const Layout layout = hosts::FitPicture(c.outW, c.outH, c.picW, c.picH, c.aspect);
        Fitter f;
        f.Setup(c.picW, c.picH, layout);
        const auto oldPic = RandomPicture(c.picW, c.picH, 11);
        const auto pitch = static_cast<std::size_t>(c.outW);
        for (int round = 0; round < 10; ++round) {
            auto newPic = oldPic;
            // A box of changes: from one pixel to a band, at the edges too.
            const int bx = static_cast<int>(random() % c.picW),
                      by = static_cast<int>(random() % c.picH);
            const int bw = 1 + static_cast<int>(random() % std::min(c.picW - bx, 40));
            const int bh = 1 + static_cast<int>(random() % std::min(c.picH - by, 20));
            for (int y = by; y < by + bh; ++y)
                for (int x = bx; x < bx + bw; ++x)
                    newPic[static_cast<std::size_t>(y) * c.picW + x] ^= 0x00808080u;
            std::vector<std::uint32_t> partial(pitch * c.outH), full(pitch * c.outH);
            f.Draw(oldPic, layout.dest, partial.data(), pitch);
            for (const Rect& box : hosts::ChangedBoxes(oldPic, newPic, c.picW, c.picH))
                f.Draw(newPic, f.Touched(box), partial.data(), pitch);
            f.Draw(newPic, layout.dest, full.data(), pitch);
            const auto diff = std::mismatch(partial.begin(), partial.end(), full.begin());
            if (diff.first != partial.end()) {
                const auto i = static_cast<std::size_t>(diff.first - partial.begin());
                FAIL() << c.name << ", box " << bx << "," << by << " " << bw << "x" << bh
                       << ": first difference at " << i % pitch << "," << i / pitch << ": "
                       << Hex(partial[i]) << ", a full draw gives " << Hex(full[i]);
            }
        }
    }
}

TEST(WindowScale, PacksRgbaIntoTheWindowsLayout) {
    const std::vector<std::uint8_t> rgba = {0x11, 0x22, 0x33, 0xFF, 0xA0, 0xB0, 0xC0, 0x00, 1,  2,
                                            3,    4,    5,    6,    7,    8,    9,    10,   11, 12};
    struct PackCase {
        const char* name;
        hosts::PixelLayout layout;
        std::vector<std::uint32_t> want;
    };
    const PackCase cases[] = {
        {"XRGB", {16, 8, 0, 0}, {0x112233, 0xA0B0C0, 0x010203, 0x050607, 0x090A0B}},
        {"ABGR, alpha opaque",
         {0, 8, 16, 0xFF000000u},
         {0xFF332211, 0xFFC0B0A0, 0xFF030201, 0xFF070605, 0xFF0B0A09}},
    };
    for (const PackCase& c : cases) {
        std::vector<std::uint32_t> out = {42}; // whatever was there goes
        hosts::PackPicture(rgba, c.layout, out);
        EXPECT_EQ(out, c.want) << c.name;
    }
}

} // namespace
