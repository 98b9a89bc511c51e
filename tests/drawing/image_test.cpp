#include "drawing/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using drawing::RowFamily;
using Bytes = std::vector<std::uint8_t>;

// A buffer with the given header fields followed by the pixel bytes.
Bytes Buffer(int widthField, int heightField, const Bytes& pixelBytes) {
    Bytes b = {
        static_cast<std::uint8_t>(widthField & 0xFF), static_cast<std::uint8_t>(widthField >> 8),
        static_cast<std::uint8_t>(heightField & 0xFF), static_cast<std::uint8_t>(heightField >> 8)};
    b.insert(b.end(), pixelBytes.begin(), pixelBytes.end());
    return b;
}

drawing::ImageHeader Header(const Bytes& b, RowFamily f) {
    const auto h = drawing::ReadHeader(b, f);
    EXPECT_TRUE(h.has_value());
    return h.value_or(drawing::ImageHeader{});
}

// The decoded colours of row r, for a readable failure message.
std::vector<int> Row(const Bytes& b, RowFamily f, int r) {
    const auto h = Header(b, f);
    std::vector<int> row;
    for (int c = 0; c < h.width; ++c)
        row.push_back(drawing::PixelAt(b, h, f, c, r));
    return row;
}

TEST(RowFamily, NamesForTheInfoOutput) {
    EXPECT_STREQ(drawing::FamilyName(RowFamily::TwoBit), "two bits per pixel");
    EXPECT_STREQ(drawing::FamilyName(RowFamily::OneBit), "one bit per pixel");
    EXPECT_STREQ(drawing::FamilyName(RowFamily::FourPlane), "four planes");
}

TEST(ImageHeader, BytesPerRowAtTheByteBoundaries) {
    const struct {
        RowFamily f;
        int width;
        std::size_t bytes;
    } cases[] = {
        {RowFamily::TwoBit, 1, 1},        {RowFamily::TwoBit, 4, 1},
        {RowFamily::TwoBit, 5, 2},        {RowFamily::TwoBit, 320, 80},
        {RowFamily::OneBit, 1, 1},        {RowFamily::OneBit, 8, 1},
        {RowFamily::OneBit, 9, 2},        {RowFamily::OneBit, 720, 90},
        {RowFamily::FourPlane, 1, 4},     {RowFamily::FourPlane, 9, 8},
        {RowFamily::FourPlane, 640, 320}, {RowFamily::TwoBit, 0, 0},
        {RowFamily::OneBit, 65536, 8192}, {RowFamily::FourPlane, 65536, 32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawing::BytesPerRow(c.f, c.width), c.bytes)
            << drawing::FamilyName(c.f) << " width " << c.width;
}

TEST(ImageHeader, LittleEndianFieldsPlusOne) {
    const Bytes b = Buffer(639, 479, {});
    const auto h = Header(b, RowFamily::OneBit);
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.height, 480);
    EXPECT_EQ(h.bytesPerRow, 80u);
    EXPECT_EQ(h.bytesNeeded, 38404u);

    const auto plane = Header(Buffer(639, 203, {}), RowFamily::FourPlane);
    EXPECT_EQ(plane.bytesPerRow, 320u); // S = 80
    EXPECT_EQ(plane.bytesNeeded, 4u + 204u * 320u);
}

TEST(ImageHeader, LargestFieldsDoNotOverflow) {
    const auto h = Header(Buffer(0xFFFF, 0xFFFF, {}), RowFamily::FourPlane);
    EXPECT_EQ(h.width, 65536);
    EXPECT_EQ(h.height, 65536);
    EXPECT_EQ(h.bytesNeeded, 2147483652u); // 4 + 65,536 x 32,768
}

TEST(ImageHeader, ShorterThanFourBytesHasNone) {
    for (std::size_t n = 0; n < 4; ++n) {
        const Bytes b(n, 0);
        EXPECT_FALSE(drawing::ReadHeader(b, RowFamily::TwoBit).has_value()) << n << " bytes";
    }
}

TEST(ImageDecode, OnePixelImages) {
    const struct {
        RowFamily f;
        Bytes pixelBytes;
        std::size_t fileSize;
        int colour;
    } cases[] = {
        {RowFamily::TwoBit, {0x80}, 5, 2},
        {RowFamily::OneBit, {0x80}, 5, 1},
        {RowFamily::FourPlane, {0x80, 0x00, 0x80, 0x80}, 8, 11}, // planes 3, 2, 1, 0
    };
    for (const auto& c : cases) {
        const Bytes b = Buffer(0, 0, c.pixelBytes);
        const auto h = Header(b, c.f);
        EXPECT_EQ(h.bytesNeeded, c.fileSize) << drawing::FamilyName(c.f);
        EXPECT_EQ(drawing::CompleteRows(b, h), 1) << drawing::FamilyName(c.f);
        EXPECT_EQ(drawing::PixelAt(b, h, c.f, 0, 0), c.colour) << drawing::FamilyName(c.f);
    }
}

TEST(ImageDecode, DistinctColourPerPixel) {
    // Each fixture gives every pixel of the row its own colour, so a wrong shift or plane order
    // shows up as a swapped value.
    const struct {
        RowFamily f;
        int width;
        Bytes pixelBytes;
        std::vector<int> colours;
    } cases[] = {
        {RowFamily::TwoBit, 8, {0x1B, 0xE4}, {0, 1, 2, 3, 3, 2, 1, 0}},
        {RowFamily::OneBit, 8, {0xB2}, {1, 0, 1, 1, 0, 0, 1, 0}},
        {RowFamily::FourPlane,
         16,
         {0x00, 0xFF, 0x0F, 0x0F, 0x33, 0x33, 0x55, 0x55},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Row(Buffer(c.width - 1, 0, c.pixelBytes), c.f, 0), c.colours)
            << drawing::FamilyName(c.f);
}

TEST(ImageDecode, PoisonBitsAfterTheLastPixelChangeNothing) {
    const struct {
        RowFamily f;
        int width;
        Bytes clean;
        Bytes poisoned;
        std::vector<int> colours;
    } cases[] = {
        // W = 9: the ninth pixel in bit 7 of the second byte, bits 6 to 0 unused.
        {RowFamily::OneBit, 9, {0x00, 0x80}, {0x00, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // W = 5: the fifth pixel in bits 7-6 of the second byte.
        {RowFamily::TwoBit, 5, {0x1B, 0x80}, {0x1B, 0xBF}, {0, 1, 2, 3, 2}},
        // W = 9, S = 2: each slice's second byte holds only the ninth pixel.
        {RowFamily::FourPlane,
         9,
         {0x00, 0x80, 0x0F, 0x00, 0x33, 0x80, 0x55, 0x00},
         {0x00, 0xFF, 0x0F, 0x7F, 0x33, 0xFF, 0x55, 0x7F},
         {0, 1, 2, 3, 4, 5, 6, 7, 10}},
    };
    for (const auto& c : cases) {
        // Two rows, so that a stray read across the row end would pick up the second row.
        Bytes clean = c.clean, poisoned = c.poisoned;
        clean.insert(clean.end(), c.clean.begin(), c.clean.end());
        poisoned.insert(poisoned.end(), c.poisoned.begin(), c.poisoned.end());
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(Row(Buffer(c.width - 1, 1, clean), c.f, r), c.colours)
                << drawing::FamilyName(c.f) << " row " << r;
            EXPECT_EQ(Row(Buffer(c.width - 1, 1, poisoned), c.f, r), c.colours)
                << drawing::FamilyName(c.f) << " row " << r << ", poisoned";
        }
    }
}

TEST(ImageDecode, FourPlaneFullWidthRow) {
    // W = 640: S = 80, B = 320; the last pixel is bit 0 of byte 79 of each slice.
    Bytes rows(2 * 320, 0);
    rows[320 + 0 * 80 + 79] = 0x01; // row 1, plane 3
    rows[320 + 3 * 80 + 79] = 0x01; // row 1, plane 0
    rows[320 + 2 * 80 + 0] = 0x80;  // row 1, plane 1, first pixel
    const Bytes b = Buffer(639, 1, rows);
    const auto h = Header(b, RowFamily::FourPlane);
    EXPECT_EQ(h.bytesPerRow, 320u);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 639, 1), 9);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 638, 1), 0);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 0, 1), 2);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 639, 0), 0);
}

// Each decoding path, forced, against the pixel reader on random rows of every family, at
// widths around each path's steps (8, 16, 32, 64, 128 and 256 pixels) and whole screens;
// rows decoded together land at their stride, and nothing is written between them or past
// the last. A path this processor lacks is skipped, by name.
class EveryPath : public ::testing::TestWithParam<drawing::DecodePath> {};

TEST_P(EveryPath, GivesThePixelReadersColours) {
    const drawing::DecodePath p = GetParam();
    const auto paths = drawing::DecodePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), drawing::DecodePath::Tables);
    if (std::find(paths.begin(), paths.end(), p) == paths.end())
        GTEST_SKIP() << "this processor lacks the " << drawing::DecodePathName(p) << " path";
    const int widths[] = {1,   2,   3,   4,   5,   7,   8,   9,   15,  16,  17,   31,  32,
                          33,  63,  64,  65,  127, 128, 129, 135, 136, 255, 256,  257, 263,
                          320, 511, 512, 513, 639, 640, 641, 720, 767, 768, 1000, 2056};
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    constexpr int kRows = 3;
    for (const RowFamily f : {RowFamily::TwoBit, RowFamily::OneBit, RowFamily::FourPlane}) {
        for (const int w : widths) {
            const std::size_t b = drawing::BytesPerRow(f, w);
            Bytes pixelBytes(kRows * b);
            for (auto& byte : pixelBytes)
                byte = static_cast<std::uint8_t>(next() >> 24);
            const Bytes buffer = Buffer(w - 1, kRows - 1, pixelBytes);
            const auto h = Header(buffer, f);
            // Guards of 40 bytes, and of one (each row's start at another alignment).
            for (const std::size_t guard : {std::size_t{40}, std::size_t{1}}) {
                const std::size_t stride = static_cast<std::size_t>(w) + guard;
                Bytes out(kRows * stride, 0xAB);
                drawing::DecodeRowsWith(p, buffer, h, f, 0, kRows, out, stride);
                for (int r = 0; r < kRows; ++r) {
                    std::vector<int> want;
                    for (int c = 0; c < w; ++c)
                        want.push_back(drawing::PixelAt(buffer, h, f, c, r));
                    const auto row = out.begin() + static_cast<std::ptrdiff_t>(r * stride);
                    ASSERT_EQ(std::vector<int>(row, row + w), want)
                        << drawing::DecodePathName(p) << ", " << drawing::FamilyName(f)
                        << ", W = " << w << ", row " << r;
                    ASSERT_EQ(Bytes(row + w, row + static_cast<std::ptrdiff_t>(stride)),
                              Bytes(guard, 0xAB))
                        << drawing::DecodePathName(p) << " wrote past the row, "
                        << drawing::FamilyName(f) << ", W = " << w;
                    // DecodeRow, one row alone, takes the widest path.
                    if (p == paths.back()) {
                        Bytes one(static_cast<std::size_t>(w));
                        drawing::DecodeRow(buffer, h, f, r, one);
                        EXPECT_EQ(std::vector<int>(one.begin(), one.end()), want);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImageDecode, EveryPath, ::testing::ValuesIn(drawing::kDecodePaths),
                         [](const ::testing::TestParamInfo<drawing::DecodePath>& param) {
                             std::string name = drawing::DecodePathName(param.param);
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

// Rows asked for outside the image or beyond a short buffer come out as colour 0, the rows
// between them decoded; an output too small for the rows is refused.
TEST(ImageDecode, RowsOutsideTheBufferAreColourZero) {
    // Two-bit, W = 4: rows of one byte; the buffer holds rows 0 and 1 of a 4-row header.
    const Bytes buffer = Buffer(3, 3, {0x1B, 0xE4});
    const auto h = Header(buffer, RowFamily::TwoBit);
    Bytes out(6 * 5, 0xAB);
    drawing::DecodeRows(buffer, h, RowFamily::TwoBit, -2, 6, out, 5);
    const Bytes want = {0, 0, 0, 0, 0xAB, 0, 0, 0, 0, 0xAB, 0, 1, 2, 3, 0xAB,
                        3, 2, 1, 0, 0xAB, 0, 0, 0, 0, 0xAB, 0, 0, 0, 0, 0xAB};
    EXPECT_EQ(out, want);
    Bytes small(8), enough(20);
    EXPECT_THROW(drawing::DecodeRows(buffer, h, RowFamily::TwoBit, 0, 2, small, 5),
                 std::invalid_argument);
    EXPECT_THROW(drawing::DecodeRows(buffer, h, RowFamily::TwoBit, 0, 2, enough, 3),
                 std::invalid_argument)
        << "stride below the width";
}

TEST(ImageDecode, TrailingBytesAreIgnored) {
    Bytes b = Buffer(7, 1, {0xB2, 0x4D});
    const Bytes exact = b;
    b.insert(b.end(), {0xFF, 0xFF, 0xFF});
    const auto h = Header(b, RowFamily::OneBit);
    EXPECT_EQ(h.bytesNeeded, exact.size());
    EXPECT_EQ(drawing::CompleteRows(b, h), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(Row(b, RowFamily::OneBit, r), Row(exact, RowFamily::OneBit, r)) << "row " << r;
}

TEST(ImageDecode, ShortBufferYieldsOnlyCompleteRows) {
    const struct {
        RowFamily f;
        int width;
        int height;
    } cases[] = {
        {RowFamily::TwoBit, 5, 3}, {RowFamily::OneBit, 9, 3}, {RowFamily::FourPlane, 9, 3}};
    for (const auto& c : cases) {
        const std::size_t bytes = drawing::BytesPerRow(c.f, c.width);
        const Bytes full = Buffer(c.width - 1, c.height - 1, Bytes(c.height * bytes, 0xFF));
        const auto h = Header(full, c.f);
        const auto name = drawing::FamilyName(c.f);
        EXPECT_EQ(drawing::CompleteRows(full, h), c.height) << name;
        const Bytes oneShort(full.begin(), full.end() - 1);
        EXPECT_EQ(drawing::CompleteRows(oneShort, h), c.height - 1) << name;
        const Bytes headerOnly(full.begin(), full.begin() + 4);
        EXPECT_EQ(drawing::CompleteRows(headerOnly, h), 0) << name;
        // Asking for the cut row must not read past the buffer.
        EXPECT_EQ(drawing::PixelAt(oneShort, h, c.f, c.width - 1, c.height - 1), 0) << name;
        EXPECT_NE(drawing::PixelAt(oneShort, h, c.f, c.width - 1, c.height - 2), 0) << name;
    }
}

TEST(ImageDecode, HugeHeaderOverAFewBytes) {
    const Bytes b = Buffer(0xFFFF, 0xFFFF, {0xFF, 0xFF});
    const auto h = Header(b, RowFamily::FourPlane);
    EXPECT_EQ(drawing::CompleteRows(b, h), 0);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 65535, 65535), 0);
    EXPECT_EQ(drawing::PixelAt(b, h, RowFamily::FourPlane, 0, 0), 0);
}

TEST(ImageEncode, RoundTripForEachFamily) {
    const struct {
        RowFamily f;
        int colours;
    } cases[] = {{RowFamily::TwoBit, 4}, {RowFamily::OneBit, 2}, {RowFamily::FourPlane, 16}};
    const int w = 13, ht = 3; // not a multiple of 4 or 8, so every row ends in a part byte
    for (const auto& c : cases) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < w * ht; ++i)
            pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / w) % c.colours));
        const Bytes b = drawing::EncodeImage(pixels, w, ht, c.f);
        const auto h = Header(b, c.f);
        const auto name = drawing::FamilyName(c.f);
        EXPECT_EQ(h.width, w) << name;
        EXPECT_EQ(h.height, ht) << name;
        EXPECT_EQ(b.size(), h.bytesNeeded) << name;
        for (int r = 0; r < ht; ++r)
            for (int col = 0; col < w; ++col)
                EXPECT_EQ(drawing::PixelAt(b, h, c.f, col, r), pixels[r * w + col])
                    << name << " at (" << col << ", " << r << ")";
    }
}

TEST(ImageEncode, BitsAfterTheLastPixelAreZero) {
    // Every pixel at the highest colour sets every bit a pixel owns; the rest must stay 0.
    const struct {
        RowFamily f;
        int width;
        std::uint8_t colour;
        Bytes row;
    } cases[] = {
        {RowFamily::OneBit, 9, 1, {0xFF, 0x80}},
        {RowFamily::TwoBit, 5, 3, {0xFF, 0xC0}},
        {RowFamily::FourPlane, 9, 15, {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> pixels(c.width, c.colour);
        EXPECT_EQ(drawing::EncodeImage(pixels, c.width, 1, c.f), Buffer(c.width - 1, 0, c.row))
            << drawing::FamilyName(c.f);
    }
}

TEST(ImageEncode, KeepsOnlyTheBitsOfTheFamily) {
    const std::vector<std::uint8_t> pixels = {7, 0xFE};
    EXPECT_EQ(drawing::EncodeImage(pixels, 2, 1, RowFamily::TwoBit), Buffer(1, 0, {0xE0}));
    EXPECT_EQ(drawing::EncodeImage(pixels, 2, 1, RowFamily::OneBit), Buffer(1, 0, {0x80}));
}

TEST(ImageEncode, RejectsSizesTheHeaderCannotHold) {
    const std::vector<std::uint8_t> four(4, 0);
    EXPECT_THROW(drawing::EncodeImage(four, 0, 1, RowFamily::OneBit), std::invalid_argument);
    EXPECT_THROW(drawing::EncodeImage(four, 1, 0, RowFamily::OneBit), std::invalid_argument);
    EXPECT_THROW(drawing::EncodeImage(four, 65537, 1, RowFamily::OneBit), std::invalid_argument);
    EXPECT_THROW(drawing::EncodeImage(four, 5, 1, RowFamily::OneBit), std::invalid_argument);
    EXPECT_NO_THROW(drawing::EncodeImage(four, 2, 2, RowFamily::OneBit));
}

} // namespace
