#include "gfx_support.h"

#include "drawing/image.h"

#include <vector>

namespace {

using gfxtest::GfxTest;

constexpr std::uint8_t kPoison = 7; // a screen colour no test image uses where it is checked

struct Family {
    const char* name;
    int driver, mode;
    drawing::RowFamily family;
    int colours;
};
const Family kFamilies[] = {
    {"two bits", 1, 0, drawing::RowFamily::TwoBit, 4},
    {"one bit", 1, 4, drawing::RowFamily::OneBit, 2},
    {"four planes", 9, 0, drawing::RowFamily::FourPlane, 16},
};

// A distinct-looking colour per pixel, never 0 where that is possible, so that an
// undrawn pixel shows.
std::vector<std::uint8_t> Pattern(int w, int h, int colours) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            px[static_cast<std::size_t>(r) * w + c] =
                static_cast<std::uint8_t>(1 + (c + 3 * r) % (colours - 1));
    return px;
}

struct PutImageTest : GfxTest {
    void Fill(std::uint8_t colour) {
        std::fill(screen().pixels.begin(), screen().pixels.end(), colour);
    }
    // Every screen pixel: inside [x, x + w) x [y, y + rows) it is the pattern's, else the fill.
    void ExpectPlaced(const std::vector<std::uint8_t>& pattern, int w, int x, int y, int rows,
                      std::uint8_t fill, const std::string& what) {
        int faults = 0;
        for (int sy = 0; sy < screen().height && faults < 5; ++sy)
            for (int sx = 0; sx < screen().width && faults < 5; ++sx) {
                const bool inside = sx >= x && sx < x + w && sy >= y && sy < y + rows;
                const std::uint8_t want =
                    inside ? pattern[static_cast<std::size_t>(sy - y) * w + (sx - x)] : fill;
                if (screen().Pixel(sx, sy) != want) {
                    ADD_FAILURE() << what << ": pixel (" << sx << ", " << sy << ") is "
                                  << int(screen().Pixel(sx, sy)) << ", want " << int(want);
                    ++faults;
                }
            }
    }
};

TEST_F(PutImageTest, PlacementInEveryRowFamily) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Open(f.driver, f.mode);
        const int maxX = gfx::GetMaxX(), maxY = gfx::GetMaxY();
        const std::uint8_t fill =
            static_cast<std::uint8_t>(f.colours == 2 ? 0 : kPoison % f.colours);
        struct Place {
            const char* what;
            int w, h, x, y;
            bool drawn;
        };
        const Place places[] = {
            {"inside", 13, 5, 3, 2, true},
            {"one pixel", 1, 1, 0, 0, true},
            {"right edge exactly", 9, 4, maxX + 1 - 9, 0, true},
            {"one column too wide", 10, 4, maxX + 1 - 9, 0, false},
            {"whole width", maxX + 1, 3, 0, 7, true},
            {"wider than the screen", maxX + 2, 3, 0, 0, false},
            {"bottom rows cut", 11, 10, 5, maxY - 3, true},
            {"negative x", 4, 4, -1, 0, false},
            {"negative y", 4, 4, 0, -1, false},
            {"below the screen", 4, 4, 0, maxY + 1, true}, // placed, but no row falls on it
        };
        for (const auto& p : places) {
            Fill(fill);
            const auto pattern = Pattern(p.w, p.h, f.colours);
            const auto image = drawing::EncodeImage(pattern, p.w, p.h, f.family);
            gfx::PutImage(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), image,
                          gfx::CopyPut);
            const int rows = p.drawn ? std::max(0, std::min(p.h, maxY + 1 - p.y)) : 0;
            ExpectPlaced(pattern, p.w, p.x, p.y, rows, fill, p.what);
        }
        gfx::CloseGraph();
    }
}

TEST_F(PutImageTest, ShortBufferDrawsOnlyItsCompleteRowsAndReadsNothingBeyond) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Open(f.driver, f.mode);
        const int w = 21, h = 6;
        // Colour 0 in every row and a fill of the highest colour: a row decoded past the
        // buffer's end (as colour 0) shows against the untouched fill.
        std::vector<std::uint8_t> pattern(static_cast<std::size_t>(w) * h);
        for (int i = 0; i < w * h; ++i)
            pattern[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % f.colours);
        const auto fill = static_cast<std::uint8_t>(f.colours - 1);
        const auto full = drawing::EncodeImage(pattern, w, h, f.family);
        const std::size_t b = drawing::BytesPerRow(f.family, w);
        for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{4}, 4 + b - 1,
                                 4 + 2 * b, 4 + 3 * b + 1, full.size() - 1}) {
            Fill(fill);
            // Exactly `size` bytes on the heap, so that a read past them trips the sanitizer.
            const std::vector<std::uint8_t> cut(full.begin(),
                                                full.begin() + static_cast<std::ptrdiff_t>(size));
            gfx::PutImage(2, 1, cut, gfx::CopyPut);
            const int rows = size < 4 ? 0 : static_cast<int>((size - 4) / b);
            ExpectPlaced(pattern, w, 2, 1, rows, fill, "size " + std::to_string(size));
        }
        gfx::CloseGraph();
    }
}

TEST_F(PutImageTest, BitsAfterARowsLastPixelAreNeverDrawn) {
    Open(1, 4); // one bit per pixel
    // W = 9: the second byte holds the ninth pixel in bit 7; bits 6-0 are poison.
    const std::vector<std::uint8_t> image = {8, 0, 0, 0, 0xFF, 0xFF};
    Fill(0);
    gfx::PutImage(0, 0, image, gfx::CopyPut);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(screen().Pixel(x, 0), 1) << "x " << x;
    for (int x = 9; x < 16; ++x)
        EXPECT_EQ(screen().Pixel(x, 0), 0) << "poison drawn at x " << x;
    // A longer buffer: what follows the pixel data is ignored.
    const std::vector<std::uint8_t> longer = {0, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF};
    gfx::PutImage(20, 3, longer, gfx::CopyPut);
    EXPECT_EQ(screen().Pixel(20, 3), 1);
    EXPECT_EQ(screen().Pixel(20, 4), 0);
    EXPECT_EQ(screen().Pixel(21, 3), 0);
}

TEST_F(PutImageTest, CombiningOperations) {
    Open(9, 0);
    const std::vector<std::uint8_t> image = drawing::EncodeImage(
        std::vector<std::uint8_t>{0b1100}, 1, 1, drawing::RowFamily::FourPlane);
    struct Case {
        std::int16_t op;
        std::uint8_t want; // screen 0b1010 combined with image 0b1100
    };
    for (const auto& c :
         {Case{gfx::CopyPut, 0b1100}, Case{gfx::XorPut, 0b0110}, Case{gfx::OrPut, 0b1110},
          Case{gfx::AndPut, 0b1000}, Case{gfx::NotPut, 0b0011}}) {
        screen().Pixel(4, 4) = 0b1010;
        gfx::PutImage(4, 4, image, c.op);
        EXPECT_EQ(screen().Pixel(4, 4), c.want) << "op " << c.op;
    }
}

TEST_F(PutImageTest, ImageDecodedByTheModeOnScreen) {
    // The same bytes mean other pixels in another row family.
    const std::vector<std::uint8_t> image = {7, 0, 0, 0, 0b10011100, 0b01000000};
    Open(1, 1); // two bits: 8 pixels, two bytes
    gfx::PutImage(0, 0, image, gfx::CopyPut);
    const std::uint8_t twoBit[] = {2, 1, 3, 0, 1, 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(screen().Pixel(x, 0), twoBit[x]) << "x " << x;
    Open(7, 0); // one bit: 8 pixels, one byte
    gfx::PutImage(0, 0, image, gfx::CopyPut);
    const std::uint8_t oneBit[] = {1, 0, 0, 1, 1, 1, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(screen().Pixel(x, 0), oneBit[x]) << "x " << x;
}

// ---- Capture ----

TEST_F(GfxTest, CaptureLayoutAndRoundTrip) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Open(f.driver, f.mode);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                gfx::PutPixel(static_cast<std::int16_t>(10 + x), static_cast<std::int16_t>(20 + y),
                              static_cast<std::uint8_t>((x * 5 + y) % f.colours));
        const auto image = gfx::GetImage(10, 20, 21, 27);
        ASSERT_GE(image.size(), 4u);
        EXPECT_EQ(image[0] | image[1] << 8, 11); // |x2 - x1|
        EXPECT_EQ(image[2] | image[3] << 8, 7);  // |y2 - y1|
        EXPECT_EQ(image.size(), 4 + 8 * drawing::BytesPerRow(f.family, 12));
        // Corners given the other way round capture the same rectangle.
        EXPECT_EQ(gfx::GetImage(21, 27, 10, 20), image);
        gfx::PutImage(100, 50, image, gfx::CopyPut);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(screen().Pixel(100 + x, 50 + y), screen().Pixel(10 + x, 20 + y))
                    << "x " << x << " y " << y;
        gfx::CloseGraph();
    }
}

TEST_F(GfxTest, CaptureOffTheScreenReadsColourZero) {
    Open(9, 0);
    gfx::PutPixel(0, 0, 9);
    const auto image = gfx::GetImage(-1, -1, 0, 0);
    const auto h = drawing::ReadHeader(image, drawing::RowFamily::FourPlane);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(drawing::PixelAt(image, *h, drawing::RowFamily::FourPlane, 0, 0), 0);
    EXPECT_EQ(drawing::PixelAt(image, *h, drawing::RowFamily::FourPlane, 1, 1), 9);
}

// ---- Pixels and lines ----

TEST_F(GfxTest, PixelsAreMaskedToTheModesColoursAndClipped) {
    Open(1, 0);
    gfx::PutPixel(1, 1, 6); // four colours: 6 is 2
    EXPECT_EQ(gfx::GetPixel(1, 1), 2);
    gfx::PutPixel(-1, 0, 3);
    gfx::PutPixel(320, 0, 3);
    gfx::PutPixel(0, 200, 3);
    EXPECT_EQ(gfx::GetPixel(-1, 0), 0);
    EXPECT_EQ(gfx::GetPixel(320, 0), 0);
    for (auto p : screen().pixels)
        if (p != 0 && p != 2) FAIL() << "stray pixel";
}

// Lines as '#'/'.' art on a 12 x 6 corner of the screen.
std::string Art(const pc::Screen& s, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out += s.Pixel(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST_F(GfxTest, LinesAreBresenhamAndClipped) {
    Open(9, 0);
    gfx::SetColor(4);
    gfx::Line(0, 0, 11, 3);
    gfx::Line(2, 5, 2, 5);   // one point
    gfx::Line(-4, 9, 6, -1); // runs off the top and the left
    EXPECT_EQ(Art(screen(), 12, 6), "##...#......\n"
                                    "..####......\n"
                                    "...#..####..\n"
                                    "..#.......##\n"
                                    ".#..........\n"
                                    "#.#.........\n");
    EXPECT_EQ(screen().Pixel(0, 0), 4);
    // A horizontal line far longer than the screen covers exactly its row.
    gfx::Line(-1000, 100, 2000, 100);
    for (int x = 0; x < 640; ++x)
        ASSERT_EQ(screen().Pixel(x, 100), 4) << "x " << x;
    EXPECT_EQ(screen().Pixel(0, 99), 0);
    EXPECT_EQ(screen().Pixel(0, 101), 0);
}

} // namespace
