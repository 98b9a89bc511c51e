// curveview-png as its users run it: pictures of good files, one clear line for each
// bad one, the other files still done, and its exit codes.
#include "drawing/image.h"
#include "platform/render/png.h"
#include "png_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace tooltest {
namespace {

// With --raw the two rows stay two, where the next test's plain export makes three of them. A
// pixel takes four bytes in `rgba`, so column 14 of the first row starts at byte 56 and column 1
// at byte 4.
TEST_F(PngTool, RawPicturesHoldTheColourNumbersAndTheModesPalette) {
    Write("STRIPES.C91", Stripes());
    const ToolRun r = Tool("--raw -o out STRIPES.C91");
    ASSERT_EQ(r.code, 0) << r.err;
    const render::Picture p = render::ReadPng((dir_ / "out" / "STRIPES.C91.png").string());
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 2);
    // Column 14 is yellow in the EGA/VGA palette, column 1 blue.
    EXPECT_EQ((std::vector<int>{p.rgba[14 * 4], p.rgba[14 * 4 + 1], p.rgba[14 * 4 + 2]}),
              (std::vector<int>{255, 255, 85}));
    EXPECT_EQ((std::vector<int>{p.rgba[4], p.rgba[5], p.rgba[6]}), (std::vector<int>{0, 0, 170}));
}

TEST_F(PngTool, PicturesComeAtTheirModesDisplayShape) {
    Write("STRIPES.C91", Stripes()); // 640 x 350: each row 1.3714 times as tall
    const ToolRun r = Tool("STRIPES.C91");
    ASSERT_EQ(r.code, 0) << r.err;
    const render::Picture p = render::ReadPng((dir_ / "STRIPES.C91.png").string());
    EXPECT_EQ(p.width, 16);
    // The width is kept and only the rows are stretched: 2 x 1.3714 = 2.74, which comes out as 3
    // whole rows.
    EXPECT_EQ(p.height, 3) << "2 rows shown 1.3714 times as tall";
}

// Each bad file is wrong in one way. TINY has 3 bytes, fewer than the header alone; SHORT has 19
// of the 20 it needs; WIDE is 641 pixels across on a screen of 640. The last three hold good
// bytes, and only the digits in their names are at fault: C97, for example, asks for driver 9 and
// mode 7.
TEST_F(PngTool, BadFilesGetOneLineEachAndTheOthersAreStillDone) {
    Write("GOOD.C91", Stripes());
    Write("TINY.C91", {1, 0, 0});
    auto shortOne = Stripes();
    shortOne.pop_back();
    Write("SHORT.C91", shortOne);
    std::vector<std::uint8_t> wide = drawing::EncodeImage(std::vector<std::uint8_t>(641, 1), 641, 1,
                                                          drawing::RowFamily::FourPlane);
    Write("WIDE.C91", wide);
    Write("NODRIVER.C01", Stripes());
    Write("IBM.C61", Stripes());
    Write("NOMODE.C97", Stripes());
    const ToolRun r = Tool("GOOD.C91 MISSING.C91 TINY.C91 SHORT.C91 WIDE.C91 NODRIVER.C01 "
                           "IBM.C61 NOMODE.C97");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fs::exists(dir_ / "GOOD.C91.png"));
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"MISSING.C91", "no such file"},
        {"TINY.C91", "4-byte header"},
        {"SHORT.C91", "shorter than its header needs"},
        {"WIDE.C91", "wider than its mode's screen"},
        {"NODRIVER.C01", "driver 0"},
        {"IBM.C61", "driver 6"},
        {"NOMODE.C97", "no such mode"},
    };
    for (const auto& c : cases) {
        const std::string line = std::string("curveview-png: ") + c.file + ": ";
        const auto at = r.err.find(line);
        ASSERT_NE(at, std::string::npos) << c.file << " not named in:\n" << r.err;
        // Cuts out the text from the file's name to the end of that line, so a reason printed for
        // another file cannot satisfy this one.
        const std::string rest = r.err.substr(at, r.err.find('\n', at) - at);
        EXPECT_NE(rest.find(c.reason), std::string::npos) << rest;
        EXPECT_FALSE(fs::exists(dir_ / (std::string(c.file) + ".png")));
    }
    // Seven bad files give seven newlines, so the good file adds no line and there is no summary
    // at the end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 7) << r.err;
}

TEST_F(PngTool, NamesAreNeverEchoedRawToTheTerminal) {
    // The shell's printf turns \033 into a real escape byte, so the tool is given a name that
    // contains one. No such file exists, which forces the name into an error message.
    const ToolRun r = Tool("\"$(printf 'E\\033[2J.C92')\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find('\033'), std::string::npos) << "no escape byte reaches the terminal";
    EXPECT_NE(r.err.find("E\\x1B[2J.C92: no such file"), std::string::npos) << r.err;
}

TEST_F(PngTool, AnExistingPictureIsOverwrittenOnlyWhenForced) {
    Write("STRIPES.C91", Stripes());
    // These four bytes are not a PNG. Finding them unchanged proves the refusal left the file
    // alone, and reading a picture 16 wide afterwards proves that -f replaced it.
    Write("STRIPES.C91.png", {'k', 'e', 'e', 'p'});
    ToolRun r = Tool("STRIPES.C91");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(dir_ / "STRIPES.C91.png"), "keep");
    r = Tool("-f STRIPES.C91");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(render::ReadPng((dir_ / "STRIPES.C91.png").string()).width, 16);
}

// The ending .bin has no digits to read a driver and mode from, so both must come from the
// options. Giving --driver without --mode is a usage error, as the list further down checks.
TEST_F(PngTool, DriverAndModeGivenForANameThatDoesNotSayThem) {
    Write("stripes.bin", Stripes());
    const ToolRun r = Tool("--raw --driver 9 --mode 1 stripes.bin");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "stripes.bin.png"));
}

TEST_F(PngTool, InfoPrintsTheLayoutAndWritesNothing) {
    Write("STRIPES.C91", Stripes());
    const ToolRun r = Tool("--info STRIPES.C91");
    EXPECT_EQ(r.code, 0) << r.err;
    // The 20 bytes are a 4-byte header and 2 rows of 4 planes, where 16 pixels at 8 to a byte take
    // 2 bytes a plane: 4 + 2 x 4 x 2 = 20.
    EXPECT_EQ(r.out, "STRIPES.C91: 16 x 2, four planes, needs 20 bytes, has 20\n");
    EXPECT_FALSE(fs::exists(dir_ / "STRIPES.C91.png"));
}

// The drawings named here are never written. A missing file alone ends with status 1, so the 2
// also shows that the options are judged before any drawing is opened.
TEST_F(PngTool, UsageErrorsExitWithTwo) {
    for (const char* args : {"",
                             "--bogus X.C91",
                             "--driver 9 X.C91",
                             "--mode x --driver 9 X",
                             "--sheet s.png --raw X.C91",
                             "--jobs 0 X.C91",
                             "-j x X.C91",
                             "--format csv X.C91",
                             "--info --format xml X.C91",
                             "-0 X.C91",
                             "--size 64 -r X.C91 o.png",
                             "--columns 2 X.C91",
                             "--tile 100 X.C91",
                             "--sheet s.png --tile 16 X.C91",
                             "--sheet s.png --columns 0 X.C91",
                             "--sheet s.png --columns 200 X.C91",
                             "--sheet s.png --size 64 X.C91 o.png",
                             "--size 64 X.C91",
                             "--size 0 X.C91 o.png",
                             "--size 64 --raw X.C91 o.png"}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 2) << "args: " << args << "\n" << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(Tool("--help").code, 0);
    const ToolRun v = Tool("--version");
    EXPECT_EQ(v.code, 0);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the version number open.
    EXPECT_EQ(v.out.rfind("curveview-png ", 0), 0u) << v.out;
    // An output folder that is a file cannot be made: a usage error too.
    WriteText("afile", "x");
    EXPECT_EQ(Tool("-o afile X.C91").code, 2);
}

} // namespace
} // namespace tooltest
