/*
 * Checks PNG encoding and decoding by round trips, by reading files back with libpng itself, and
 * by looking at header bytes. Small generators make the pictures: colour numbers from Scattered go
 * through a palette in ToRgba, and the decoded result must match that expansion exactly. Comparing
 * against libpng and the raw header keeps an encoder and decoder that share a mistake from
 * agreeing with each other. The later tests feed in damaged or inconsistent data, which must raise
 * std::runtime_error, and then use a folder of their own for real files.
 */
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <sys/stat.h>

namespace {

// Each channel follows its own formula, so swapped channels or swapped axes change the result:
// pixel (1,2) is 40, 100, 40, 246. Only pixel (0,0) has alpha 255, so any larger picture also
// exercises transparency. Values beyond 255 would wrap in the cast.
render::Picture Distinct(int w, int h) {
    render::Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v : {x * 40, y * 50, (x + y) * 13 + 1, 255 - x * 7 - y})
                p.rgba.push_back(static_cast<std::uint8_t>(v));
    return p;
}

TEST(Png, RgbaRoundTrip) {
    const render::Picture p = Distinct(5, 4);
    const std::vector<std::uint8_t> file = render::EncodePng(p);
    // png_sig_cmp reads eight bytes and returns 0 on a match, so the length has to be established
    // first.
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(png_sig_cmp(file.data(), 0, 8), 0);
    const render::Picture back = render::DecodePng(file);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 4);
    EXPECT_EQ(back.rgba, p.rgba);
}

// Reads an indexed PNG with libpng as it stands: its indices and palette entries.
void ReadIndexed(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& indices,
                 std::vector<pc::Rgb>& palette, int& w, int& h) {
    // The ASSERT macros return from this helper only, which is why it is void and hands back its
    // results through references. After a failure the caller carries on, and its own comparisons
    // fail on the incomplete results.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // Tested before format is overwritten below. Once a colour-map format is requested, libpng
    // would reduce a true-colour file to a palette too, and the check would prove nothing.
    ASSERT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    // The requested format determines both buffer sizes, so it is set before the size macros are
    // used: one byte a pixel for the indices and three bytes an entry for the map.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    indices.resize(PNG_IMAGE_SIZE(image));
    std::vector<std::uint8_t> map(PNG_IMAGE_COLORMAP_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, indices.data(), 0, map.data()));
    palette.clear();
    for (unsigned i = 0; i < image.colormap_entries; ++i)
        palette.push_back({map[i * 3], map[i * 3 + 1], map[i * 3 + 2]});
}

TEST(Png, PaletteIndicesAndEntriesArePreserved) {
    std::vector<pc::Rgb> palette(pc::kEgaColours.begin(), pc::kEgaColours.end());
    std::vector<std::uint8_t> indices;
    // 5 and 16 share no factor, so the first 16 of the 21 pixels use every index once: 0, 5, 10,
    // 15, 4 and so on.
    for (int i = 0; i < 7 * 3; ++i)
        indices.push_back(static_cast<std::uint8_t>((i * 5) % 16));
    const auto file = render::EncodePalettePng(indices, 7, 3, palette);

    // Decoded to RGBA, each pixel is its palette entry.
    const render::Picture rgba = render::DecodePng(file);
    // The size must be right before the loop below indexes four bytes for each pixel.
    ASSERT_EQ(rgba.width, 7);
    ASSERT_EQ(rgba.height, 3);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const pc::Rgb want = palette[indices[i]];
        EXPECT_EQ((pc::Rgb{rgba.rgba[i * 4], rgba.rgba[i * 4 + 1], rgba.rgba[i * 4 + 2]}), want)
            << i;
        EXPECT_EQ(rgba.rgba[i * 4 + 3], 255);
    }
    // Read as indexed, the indices and the palette come back unchanged.
    std::vector<std::uint8_t> gotIndices;
    std::vector<pc::Rgb> gotPalette;
    int w = 0, h = 0;
    ReadIndexed(file, gotIndices, gotPalette, w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(gotIndices, indices);
    EXPECT_EQ(gotPalette, palette);
}

// Colour numbers of a screen-like picture: long runs of colour 0 broken by the other
// `colours` - 1 colours at scattered places (not only at multiples of eight), each at least
// once, so that both runs of equal indices and their breaks occur.
std::vector<std::uint8_t> Scattered(int w, int h, int colours, unsigned seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Unsigned arithmetic wraps, so the same seed gives the same picture on every run and a
    // failure can be repeated.
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < px.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte decides whether a pixel is touched, about 40 times in 256. Other bits
        // choose the colour, which may be 0 again.
        if ((x >> 24) < 40) px[i] = static_cast<std::uint8_t>((x >> 8) % colours);
    }
    // Makes sure that rare colours occur. In a 3 x 7 picture colours 1, 2 and 3 go to places 16,
    // 11 and 6, the remainders of 37, 74 and 111 by 21. As 37 is prime, the places differ unless
    // the pixel count is a multiple of 37, so keep new sizes clear of that.
    for (int c = 1; c < colours && c < static_cast<int>(px.size()); ++c)
        px[(static_cast<std::size_t>(c) * 37) % px.size()] = static_cast<std::uint8_t>(c);
    return px;
}

// Red equals the entry number, which keeps up to 256 entries distinct even though blue wraps:
// entry 40 is 40, 215, 24.
std::vector<pc::Rgb> DistinctColours(int n) {
    std::vector<pc::Rgb> colours;
    for (int i = 0; i < n; ++i)
        colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)});
    return colours;
}

// Builds the expected picture independently of the encoder. Indices are not checked, so each must
// lie within the palette.
render::Picture ToRgba(const std::vector<std::uint8_t>& indices, int w, int h,
                       const std::vector<pc::Rgb>& palette) {
    render::Picture p;
    p.width = w;
    p.height = h;
    for (const std::uint8_t i : indices)
        p.rgba.insert(p.rgba.end(), {palette[i].r, palette[i].g, palette[i].b, 255});
    return p;
}

// The bit depth and colour type in a PNG file's header.
std::pair<int, int> DepthAndType(const std::vector<std::uint8_t>& file) {
    // The signature takes 8 bytes, the chunk's length and type 8 more, and width and height
    // another 8, which puts the depth at byte 24 and the type at 25. A file that is too short
    // makes at() throw.
    return {file.at(24), file.at(25)};
}

// The colour counts sit on both sides of each limit: 2 and 3, 4 and 5, 16 and 17, and the full
// 256. Many widths leave the last byte of a row partly filled: 9 pixels at one bit take two bytes,
// and 641 at four bits take 321.
TEST(Png, FewOpaqueColoursMakePaletteFilesOfTheFewestBits) {
    struct Case {
        int colours, w, h, depth, type; // type 3: palette, 6: RGBA
    } const cases[] = {
        {1, 1, 1, 1, 3},    {2, 9, 3, 1, 3},  {2, 640, 4, 1, 3},
        {3, 13, 5, 2, 3},   {4, 3, 7, 2, 3},  {5, 17, 4, 4, 3},
        {16, 641, 3, 4, 3}, {17, 7, 9, 8, 3}, {256, 33, 16, 8, 3},
    };
    for (const Case& c : cases) {
        const auto indices = Scattered(c.w, c.h, c.colours, static_cast<unsigned>(c.w));
        const render::Picture p = ToRgba(indices, c.w, c.h, DistinctColours(c.colours));
        const auto file = render::EncodePng(p);
        EXPECT_EQ(DepthAndType(file), std::make_pair(c.depth, c.type))
            << c.colours << " colours, " << c.w << " x " << c.h;
        const render::Picture back = render::DecodePng(file);
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(back.height, c.h);
        EXPECT_EQ(back.rgba, p.rgba) << c.colours << " colours, " << c.w << " x " << c.h;
    }
    // 257 opaque colours, or one pixel not quite opaque: RGBA, every value kept.
    render::Picture many;
    many.width = 257;
    many.height = 1;
    // Red wraps to 0 at the last pixel, but green is then 128 where the first pixel has 0, so all
    // 257 colours really differ.
    for (int i = 0; i < 257; ++i)
        many.rgba.insert(many.rgba.end(),
                         {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 9, 255});
    EXPECT_EQ(DepthAndType(render::EncodePng(many)), std::make_pair(8, 6));
    EXPECT_EQ(render::DecodePng(render::EncodePng(many)).rgba, many.rgba);
    render::Picture see = ToRgba(Scattered(6, 2, 2, 1), 6, 2, DistinctColours(2));
    // Byte 23 is the alpha of pixel 5. Without this change the two-colour picture would fit a
    // one-bit palette.
    see.rgba[4 * 5 + 3] = 254;
    EXPECT_EQ(DepthAndType(render::EncodePng(see)), std::make_pair(8, 6));
    EXPECT_EQ(render::DecodePng(render::EncodePng(see)).rgba, see.rgba);
}

TEST(Png, ScreenPngShowsTheScaledPictureInTheColoursUsed) {
    std::vector<pc::Rgb> ega(pc::kEgaColours.begin(), pc::kEgaColours.end());
    // A palette whose entries 1 and 9 are one colour, as a mode's palette may have them.
    std::vector<pc::Rgb> twice = ega;
    twice[9] = twice[1];
    // The palette is held by pointer, so rows can share the two vectors above, which outlive the
    // table. The expected depth follows from the distinct colours used, not from the palette's
    // size: colours 0, 1 and 9 through the second palette are two colours and need one bit.
    struct Case {
        int w, h, shown;
        std::vector<std::uint8_t> colours; // the colour numbers the picture uses
        const std::vector<pc::Rgb>* palette;
        int depth;
    } const cases[] = {
        {640, 200, 480, {0, 15}, &ega, 1},        // CGA's two colours, 2.4 rows a row
        {640, 350, 480, {0, 3, 14, 15}, &ega, 2}, // EGA, 1.37 rows a row
        {320, 200, 240, {0, 1, 2, 3}, &ega, 2},
        {640, 480, 480, {0, 1, 4, 9, 12, 15}, &ega, 4},
        {17, 5, 12, {0, 1, 9}, &twice, 1},                   // 1 and 9 count once
        {9, 7, 3, {0, 2, 5, 7, 8, 10, 11, 13, 15}, &ega, 4}, // fewer rows than the screen
        {1, 1, 1, {6}, &ega, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> indices =
            Scattered(c.w, c.h, static_cast<int>(c.colours.size()), static_cast<unsigned>(c.h));
        // Scattered yields positions in the colours list, and this turns them into real colour
        // numbers: with {0, 3, 14, 15}, position 2 becomes 14.
        for (auto& i : indices)
            i = c.colours[i];
        const auto file = render::EncodeScreenPng(indices, c.w, c.h, *c.palette, c.shown);
        EXPECT_EQ(DepthAndType(file), std::make_pair(c.depth, 3)) << c.w << " x " << c.h;
        // Only the number of rows changes; the width stays. The expected picture takes the other
        // route, first expanded to RGBA and then scaled. Since the file must match it within a
        // palette of the colours used, scaling may repeat or drop rows but not blend them.
        const render::Picture want =
            render::Scale(ToRgba(indices, c.w, c.h, *c.palette), c.w, c.shown);
        const render::Picture got = render::DecodePng(file);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.rgba, want.rgba) << c.w << " x " << c.h << " shown " << c.shown;
    }
}

TEST(Png, BadPaletteInputsAreRefused) {
    const std::vector<pc::Rgb> two = {{1, 2, 3}, {4, 5, 6}};
    // Valid as a 2 x 2 picture with two colours, so a call that uses it fails only for the
    // argument it gets wrong, such as a height of 3 that asks for six pixels.
    const std::vector<std::uint8_t> fourPixels = {0, 1, 1, 0};
    EXPECT_THROW(render::EncodePalettePng(fourPixels, 2, 3, two), std::runtime_error) << "size";
    EXPECT_THROW(render::EncodePalettePng(std::vector<std::uint8_t>{0, 1, 2, 0}, 2, 2, two),
                 std::runtime_error)
        << "index beyond the palette";
    EXPECT_THROW(render::EncodePalettePng(fourPixels, 2, 2, std::vector<pc::Rgb>{}),
                 std::runtime_error);
    // An index of at most eight bits can reach 256 entries, so 257 is the first size to refuse.
    EXPECT_THROW(render::EncodePalettePng(fourPixels, 2, 2, std::vector<pc::Rgb>(257)),
                 std::runtime_error);
    const std::vector<pc::Rgb> ega(pc::kEgaColours.begin(), pc::kEgaColours.end());
    EXPECT_THROW(render::EncodeScreenPng(fourPixels, 2, 3, ega, 4), std::runtime_error) << "size";
    EXPECT_THROW(render::EncodeScreenPng(std::vector<std::uint8_t>{0, 1, 16, 0}, 2, 2, ega, 4),
                 std::runtime_error)
        << "index beyond the palette";
    EXPECT_THROW(render::EncodeScreenPng(fourPixels, 2, 2, ega, 0), std::runtime_error)
        << "no rows shown";
    EXPECT_THROW(render::EncodeScreenPng({}, 0, 0, ega, 4), std::runtime_error) << "empty";
    render::Picture broken = Distinct(2, 2);
    // Leaves 15 bytes where 2 x 2 pixels need 16.
    broken.rgba.pop_back();
    EXPECT_THROW(render::EncodePng(broken), std::runtime_error);
    EXPECT_THROW(render::EncodePng(render::Picture{}), std::runtime_error) << "empty picture";
}

// Other colour types, written through libpng's simplified writer.
std::vector<std::uint8_t> WriteAs(png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                                  int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    png_alloc_size_t size = 0;
    // With no buffer libpng only reports the size needed, and the second call writes into a buffer
    // of that size. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(Png, DecodesGreyAndRgbToOpaqueRgba) {
    const auto grey = render::DecodePng(WriteAs(PNG_FORMAT_GRAY, {0, 100, 200, 255}, 2, 2));
    ASSERT_EQ(grey.rgba.size(), 16u);
    EXPECT_EQ(grey.rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200,
                                                    255, 255, 255, 255, 255}));
    const auto rgb = render::DecodePng(WriteAs(PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, 2, 1));
    EXPECT_EQ(rgb.rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // Grey with alpha keeps its alpha of 128, and the grey value is copied to the three channels
    // without being multiplied by it.
    const auto ga = render::DecodePng(WriteAs(PNG_FORMAT_GA, {9, 128}, 1, 1));
    EXPECT_EQ(ga.rgba, (std::vector<std::uint8_t>{9, 9, 9, 128}));
}

TEST(Png, MalformedDataIsRefused) {
    const auto good = render::EncodePng(Distinct(4, 4));
    // Copies the first n bytes. Cutting at 20 ends the file after the width and before the height.
    // The closing chunk is 12 bytes long, so taking 20 off the end also removes the 8 bytes before
    // it.
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(),
                                         good.begin() + static_cast<std::ptrdiff_t>(n));
    };
    std::vector<std::uint8_t> badCrc = good;
    // The header's 13 data bytes end at byte 28 and its checksum fills 29 to 32, so this damages
    // the stored checksum while the header's values stay intact.
    badCrc[30] ^= 0xFF; // inside the header chunk
    std::vector<std::uint8_t> huge = good;
    // Byte 16 is the highest of the four width bytes, which turns a width of 4 into 2130706436.
    huge[16] = 0x7F; // width far past any screen
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},
        {"signature only", cut(8)},
        {"header cut", cut(20)},
        {"data cut", cut(good.size() - 20)},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"corrupt header", badCrc},
        {"huge width", huge},
    };
    for (const auto& [name, data] : cases)
        EXPECT_THROW(render::DecodePng(data), std::runtime_error) << name;
}

class PngFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test's name make the folder unique, so tests running at the
        // same time do not see each other's files. The count of files in the replace test depends
        // on this.
        dir = std::filesystem::temp_directory_path() /
              ("png_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // Runs even when an ASSERT has ended the test early, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PngFiles, WriteThenReadAndReplace) {
    const std::string path = (dir / "pic.png").string();
    render::WriteFile(path, render::EncodePng(Distinct(3, 3)));
    EXPECT_EQ(render::ReadPng(path).rgba, Distinct(3, 3).rgba);
    // The second picture has another size and other bytes, so a write that left the old file in
    // place would be noticed.
    render::WriteFile(path, render::EncodePng(Distinct(2, 5)));
    const render::Picture second = render::ReadPng(path);
    EXPECT_EQ(second.width, 2);
    EXPECT_EQ(second.rgba, Distinct(2, 5).rgba);
    // Only the picture is left: no temporary file beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRUSR, 0u);
    // A file made by mkstemp has mode 0600, readable by its owner alone. Moved into place with
    // that mode, it would fail here.
    EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "not left private like a temporary file";
}

TEST_F(PngFiles, WriteIntoMissingFolderThrows) {
    const std::string path = (dir / "no" / "such" / "pic.png").string();
    EXPECT_THROW(render::WriteFile(path, std::vector<std::uint8_t>{1, 2, 3}), std::runtime_error);
}

TEST_F(PngFiles, ReadErrorsNameTheFile) {
    const std::string missing = (dir / "missing.png").string();
    try {
        render::ReadPng(missing);
        // Reached only when the read returns normally. An exception of another type is not caught
        // below, and the test framework reports it as a failure.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    const std::string junk = (dir / "junk.png").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // read. This file can be opened, so the error comes from its contents. DecodePng is given
    // bytes and no path, so the name has to be added by ReadPng.
    std::ofstream(junk) << "not a picture";
    try {
        render::ReadPng(junk);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(junk), std::string::npos) << e.what();
    }
}

} // namespace
