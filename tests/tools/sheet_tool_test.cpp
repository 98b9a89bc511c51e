// curveview-png's contact sheet and thumbnails as their users make them: the tiles in
// order with their names read back from the picture in the PC's font, the tiles of
// files that could not be drawn, name-list files, and the sizes and shapes of
// thumbnails.
#include "drawing/image.h"
#include "platform/fonts/fonts.h"
#include "platform/machine/screen.h"
#include "platform/render/png.h"
#include "png_tool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace tooltest {
namespace {

// The sheet's layout at the default tile width: tiles 8 pixels apart and from the
// edges, the screen's area 320 x 240, the two lines beneath 4 and 20 pixels below it.
constexpr int kGap = 8;
constexpr int kTile = 320;
constexpr int kArea = 240;
constexpr int kCell = kArea + 4 + 32;
constexpr int kNameY = kArea + 4;
constexpr int kModeY = kArea + 20;

const pc::Rgb kWhite = pc::kEgaColours[15];
const pc::Rgb kLightGrey = pc::kEgaColours[7];
const pc::Rgb kLightRed = pc::kEgaColours[12];
const pc::Rgb kDarkGrey = pc::kEgaColours[8];
const pc::Rgb kBlack = pc::kEgaColours[0];

int TileX(int column) {
    return kGap + column * (kTile + kGap);
}
int TileY(int row) {
    return kGap + row * (kCell + kGap);
}

pc::Rgb At(const render::Picture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

// The text of `chars` 8 x 16 cells at (x, y), read back by matching the dots of
// `colour` in each cell against the text font's printable glyphs; "?" for a cell that
// matches none. Trailing blanks are dropped.
std::string TextAt(const render::Picture& p, int x, int y, int chars, pc::Rgb colour) {
    const fonts::BitmapFont& font = fonts::TextFont8x16();
    std::string out;
    for (int i = 0; i < chars && x + 8 * (i + 1) <= p.width; ++i) {
        std::array<std::uint8_t, 16> dots{};
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col)
                if (At(p, x + 8 * i + col, y + row) == colour)
                    dots[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> col);
        char found = '?';
        for (int c = 0x20; c < 0x7F; ++c)
            if (std::equal(dots.begin(), dots.end(), font.Glyph(static_cast<std::uint8_t>(c)))) {
                found = static_cast<char>(c);
                break;
            }
        out += found;
    }
    return out.substr(0, out.find_last_not_of(' ') + 1);
}

// A reason line as a failed tile centres it in the screen's area.
std::string CentredLine(const render::Picture& p, int column, int row, int y, std::size_t length) {
    const int x = TileX(column) + (kTile - static_cast<int>(length) * 8) / 2;
    return TextAt(p, x, TileY(row) + y, static_cast<int>(length), kLightRed);
}

// A whole Hercules screen, 720 x 348, black but for a line one pixel thin down column 3
// and one along row 5: a shrunk picture must keep both whole.
std::vector<std::uint8_t> ThinLines() {
    return Image(720, 348, drawing::RowFamily::OneBit,
                 [](int x, int y) { return static_cast<std::uint8_t>(x == 3 || y == 5); });
}

TEST_F(PngTool, SheetTilesComeInOrderWithNameAdapterAndModeInThePcsFont) {
    Write("A.C91", Stripes());
    Write("B.C10", Image(4, 4, drawing::RowFamily::TwoBit, [](int, int) { return 1; }));
    Write("C.C70", ThinLines());
    const ToolRun r = Tool("--sheet s.png --columns 2 A.C91 B.C10 C.C70");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const render::Picture p = render::ReadPng((dir_ / "s.png").string());
    ASSERT_EQ(p.width, kGap + 2 * (kTile + kGap));
    ASSERT_EQ(p.height, kGap + 2 * (kCell + kGap)) << "three tiles in rows of two";

    const struct {
        int column, row;
        const char* name;
        const char* mode;
    } tiles[] = {
        {0, 0, "A.C91", "VGA mode 1, 640 x 350"},
        {1, 0, "B.C10", "CGA mode 0, 320 x 200"},
        {0, 1, "C.C70", "Hercules mode 0, 720 x 348"},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(TextAt(p, TileX(t.column), TileY(t.row) + kNameY, 40, kWhite), t.name);
        EXPECT_EQ(TextAt(p, TileX(t.column), TileY(t.row) + kModeY, 40, kLightGrey), t.mode);
    }

    // VGA's 640 columns in 320: each tile pixel shows the higher of two stripes.
    EXPECT_EQ(At(p, TileX(0), TileY(0)), pc::kEgaColours[1]);
    EXPECT_EQ(At(p, TileX(0) + 7, TileY(0)), pc::kEgaColours[15]);
    EXPECT_EQ(At(p, TileX(0) + 8, TileY(0)), kBlack) << "the screen beyond the drawing";
    // CGA's 320 columns at one step: colour 1 of palette C0 is light green.
    EXPECT_EQ(At(p, TileX(1), TileY(0)), pc::kEgaColours[10]);
    EXPECT_EQ(At(p, TileX(1) + 4, TileY(0)), kBlack);
    // Hercules' 720 columns in 320: the thin vertical line stays whole, top to bottom.
    for (int y = 0; y < kArea; ++y)
        ASSERT_EQ(At(p, TileX(0) + 1, TileY(1) + y), kWhite) << "row " << y;
    EXPECT_EQ(At(p, TileX(0) + 2, TileY(1) + 100), kBlack);
    // The fourth place of the grid is empty.
    EXPECT_EQ(At(p, TileX(1) + 100, TileY(1) + 100), kDarkGrey);
}

TEST_F(PngTool, ADrawingThatCannotBeDrawnGetsATileSayingWhyAndTheSheetIsWrittenAnyway) {
    Write("A.C91", Stripes());
    Write("TINY.C91", std::vector<std::uint8_t>{1, 0, 0});
    Write("NODRIVER.C01", Stripes());
    const ToolRun r = Tool("--sheet s.png A.C91 MISSING.C91 TINY.C91 NODRIVER.C01");
    EXPECT_EQ(r.code, 1);
    const render::Picture p = render::ReadPng((dir_ / "s.png").string());
    ASSERT_EQ(p.height, kGap + kCell + kGap) << "one row of four";
    EXPECT_EQ(At(p, TileX(0), TileY(0)), pc::kEgaColours[1]) << "the good drawing is drawn";

    // One text line in the middle of the area, or two when it does not fit 40 characters.
    EXPECT_EQ(CentredLine(p, 1, 0, (kArea - 16) / 2, 12), "no such file");
    EXPECT_EQ(CentredLine(p, 2, 0, (kArea - 16) / 2, 30), "shorter than its 4-byte header");
    EXPECT_EQ(CentredLine(p, 3, 0, (kArea - 32) / 2, 37), "driver 0 from its name has no adapter");
    EXPECT_EQ(CentredLine(p, 3, 0, (kArea - 32) / 2 + 16, 16), "the viewer shows");
    // Beneath, the name, and the adapter and mode when the name gives a real one.
    EXPECT_EQ(TextAt(p, TileX(1), TileY(0) + kNameY, 40, kWhite), "MISSING.C91");
    EXPECT_EQ(TextAt(p, TileX(1), TileY(0) + kModeY, 40, kLightGrey), "VGA mode 1, 640 x 350");
    EXPECT_EQ(TextAt(p, TileX(3), TileY(0) + kModeY, 40, kLightGrey), "");

    // The same words on standard error, a line for each.
    for (const char* line : {"curveview-png: MISSING.C91: no such file\n",
                             "curveview-png: TINY.C91: shorter than its 4-byte header\n",
                             "curveview-png: NODRIVER.C01: driver 0 from its name has no adapter "
                             "the viewer shows\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "in:\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
}

TEST_F(PngTool, ANameListStandsForTheDrawingsItNamesFoundBesideIt) {
    fs::create_directories(dir_ / "sub");
    Write("A.C91", Stripes());
    Write("sub/B.C91", Stripes());
    Write("sub/LONGNAME.C91", Stripes());
    Write("MISSING.C91", Stripes()); // in the current folder, not beside the list
    // A name in another case, a missing one, an empty line, a line cut to 12 characters,
    // and, after the Ctrl-Z that ends the text, a name never read.
    WriteText("sub/LIST.FIL", "b.c91\r\nMISSING.C91\r\n\r\nLONGNAME.C91XYZ\r\n\x1a"
                              "B.C91\r\n");
    const ToolRun r = Tool("--sheet s.png A.C91 sub/LIST.FIL sub/NONE.FIL");
    EXPECT_EQ(r.code, 1);
    const render::Picture p = render::ReadPng((dir_ / "s.png").string());
    ASSERT_EQ(p.height, kGap + 2 * (kCell + kGap)) << "six tiles, four a row";

    const struct {
        int column, row;
        const char* name;
        bool drawn;
    } tiles[] = {
        {0, 0, "A.C91", true},        {1, 0, "b.c91", true},
        {2, 0, "MISSING.C91", false}, {3, 0, "(an empty line)", false},
        {0, 1, "LONGNAME.C91", true}, {1, 1, "NONE.FIL", false},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(TextAt(p, TileX(t.column), TileY(t.row) + kNameY, 40, kWhite), t.name);
        EXPECT_EQ(At(p, TileX(t.column), TileY(t.row)) == pc::kEgaColours[1], t.drawn);
    }
    EXPECT_EQ(CentredLine(p, 2, 0, (kArea - 16) / 2, 12), "no such file");
    EXPECT_EQ(CentredLine(p, 1, 1, (kArea - 16) / 2, 12), "no such file");
    EXPECT_EQ(At(p, TileX(2) + 100, TileY(1) + 100), kDarkGrey) << "nothing after the Ctrl-Z";
    EXPECT_NE(r.err.find("curveview-png: sub/LIST.FIL: MISSING.C91: no such file\n"),
              std::string::npos)
        << r.err;

    // As in the viewer, a list names at most 100 drawings: the 101st line is not read.
    std::string hundredAndOne;
    for (int i = 0; i < 101; ++i)
        hundredAndOne += "B.C91\r\n";
    WriteText("sub/MANY.FIL", hundredAndOne);
    const ToolRun many = Tool("--force --sheet s.png sub/MANY.FIL");
    EXPECT_EQ(many.code, 0) << many.err;
    EXPECT_EQ(render::ReadPng((dir_ / "s.png").string()).height, kGap + 25 * (kCell + kGap));
}

TEST_F(PngTool, AnExistingSheetIsOverwrittenOnlyWhenForced) {
    Write("A.C91", Stripes());
    WriteText("s.png", "keep");
    ToolRun r = Tool("--sheet s.png A.C91");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("s.png exists (use --force to overwrite it)"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(dir_ / "s.png"), "keep");
    r = Tool("--force --sheet s.png -o out A.C91");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(render::ReadPng((dir_ / "out" / "s.png").string()).width, kGap + kTile + kGap)
        << "-o names the sheet's folder";
    EXPECT_EQ(Tool("--force --sheet s.png A.C91").code, 0);
    EXPECT_EQ(render::ReadPng((dir_ / "s.png").string()).width, kGap + kTile + kGap);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind("s.png.", 0), std::string::npos)
            << "a file left beside the sheet: " << entry.path();

    // Forced or not, a pipe (or a device) named as the sheet is never replaced.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
    r = Tool("--force --sheet pipe.png A.C91");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("pipe.png is not an ordinary file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.png"));
}

TEST_F(PngTool, ThumbnailsHaveTheLongerSideAskedForAtTheDisplayShape) {
    Write("STRIPES.C91", Stripes()); // 16 x 2 on 640 x 350: 16 x 2.74 shown
    Write("TALL.C14", Image(2, 16, drawing::RowFamily::OneBit, [](int, int) { return 1; }));
    Write("FULL.C10", Image(320, 200, drawing::RowFamily::TwoBit, [](int, int) { return 2; }));
    Write("LINES.C70", ThinLines());
    const struct {
        const char* file;
        int size, width, height;
    } cases[] = {
        {"STRIPES.C91", 64, 64, 11}, // wide: the width is the size
        {"TALL.C14", 96, 5, 96},     // 2 x 16 on 640 x 200 shows 2 x 38.4: the height is
        {"FULL.C10", 256, 256, 192}, // a whole screen, 4:3
        {"LINES.C70", 100, 100, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = std::string(c.file) + ".thumb.png";
        const ToolRun r = Tool("--size " + std::to_string(c.size) + " " + c.file + " " + out);
        ASSERT_EQ(r.code, 0) << r.err;
        const render::Picture p = render::ReadPng((dir_ / out).string());
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }
    const render::Picture stripes = render::ReadPng((dir_ / "STRIPES.C91.thumb.png").string());
    EXPECT_EQ(At(stripes, 4 * 14 + 1, 5), pc::kEgaColours[14]) << "each stripe 4 pixels wide";
    // Shrunk 7.2 times across and 4.6 down, the thin lines stay whole.
    const render::Picture lines = render::ReadPng((dir_ / "LINES.C70.thumb.png").string());
    for (int y = 0; y < lines.height; ++y)
        ASSERT_EQ(At(lines, 0, y), kWhite) << "row " << y;
    for (int x = 0; x < lines.width; ++x)
        ASSERT_EQ(At(lines, x, 1), kWhite) << "column " << x;
    EXPECT_EQ(At(lines, 50, 40), kBlack);
}

TEST_F(PngTool, AThumbnailFillsAnEmptyFileInPlaceAndReplacesAnyOther) {
    Write("STRIPES.C91", Stripes());
    // A file manager may make the file and read the picture through its own descriptor
    // (tumbler does): the very file is filled.
    WriteText("empty.png", "");
    struct stat before{};
    ASSERT_EQ(::stat((dir_ / "empty.png").c_str(), &before), 0);
    ToolRun r = Tool("--size 32 STRIPES.C91 empty.png");
    EXPECT_EQ(r.code, 0) << r.err;
    struct stat after{};
    ASSERT_EQ(::stat((dir_ / "empty.png").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(render::ReadPng((dir_ / "empty.png").string()).width, 32);

    // A file there already (a retry, an old thumbnail) is replaced whole, as thumbnailers
    // do, with the mode it had; nothing is left beside it.
    WriteText("kept.png", "keep");
    ASSERT_EQ(::chmod((dir_ / "kept.png").c_str(), 0600), 0);
    r = Tool("--size 32 STRIPES.C91 kept.png");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(render::ReadPng((dir_ / "kept.png").string()).width, 32);
    ASSERT_EQ(::stat((dir_ / "kept.png").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind("kept.png.", 0), std::string::npos)
            << "a file left beside the thumbnail: " << entry.path();

    // A folder, forced or not, is never replaced; a drawing that cannot be read makes
    // no file.
    r = Tool("--force --size 32 STRIPES.C91 out");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("out is not an ordinary file"), std::string::npos) << r.err;
    r = Tool("--size 32 MISSING.C91 none.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("curveview-png: MISSING.C91: no such file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

} // namespace
} // namespace tooltest
