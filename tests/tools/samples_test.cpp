// The sample drawings: one for every driver and mode the viewer shows, each a real
// capture that the viewer's own image drawing puts back exactly as it was drawn.
#include "drawing/image.h"
#include "drawing/names.h"
#include "platform/gfx/adapters.h"
#include "tools/common/render_drawing.h"
#include "tools/common/samples.h"
#include "tools/common/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the samples on the first call and hands the same const list to each later one, so the
// tests share one set and cannot change it for each other, whatever order they run in.
const std::vector<tools::SampleDrawing>& Samples() {
    static const auto samples = tools::MakeSamples();
    return samples;
}

TEST(Samples, CoverEveryDriverAndModeTheViewerShows) {
    std::set<std::pair<int, int>> covered;
    for (const auto& s : Samples())
        covered.insert({s.driver, s.mode});
    // Pairs of driver and mode. Both sides are sets, so several samples may share a mode, but a
    // pair too many fails just like a missing one. A new mode in the samples needs its pair added
    // here.
    const std::set<std::pair<int, int>> wanted = {
        {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
        {2, 5}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 3}, {7, 0}, {9, 0}, {9, 1}, {9, 2}};
    EXPECT_EQ(covered, wanted);
}

TEST(Samples, AreNamedByTheRuleAndFitADrawingFile) {
    std::set<std::string> names;
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        // insert reports false in `second` when the name is already there, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(s.name).second) << "names are unique";
        // Twelve characters are the most a DOS name can take: eight, a dot and three.
        EXPECT_LE(s.name.size(), 12u);
        EXPECT_EQ(drawing::DriverFromName(s.name), s.driver);
        EXPECT_EQ(drawing::ModeFromName(s.name), s.mode);
        // The third character from the end is the letter that opens the extension, as the B in
        // FOLIUM.B12; the two digits after it are driver 1 and mode 2.
        const char family = s.name[s.name.size() - 3];
        EXPECT_TRUE(family == 'C' || family == 'B' || family == 'Q');
        // 65535 is the largest size that a 16-bit count can hold.
        EXPECT_LE(s.image.size(), 65535u);
        const gfx::ModeInfo* mode = gfx::ModeOf(s.driver, s.mode);
        ASSERT_NE(mode, nullptr);
        const auto header = drawing::ReadHeader(s.image, mode->family);
        ASSERT_TRUE(header);
        // Equality catches both a capture cut short and one with stray bytes after its last row.
        EXPECT_EQ(header->bytesNeeded, s.image.size()) << "a capture holds its rows, no more";
        EXPECT_EQ(header->width, s.width);
        EXPECT_EQ(header->height, s.height);
    }
}

TEST(Samples, DecodeBackToThePixelsTheyWereCapturedFrom) {
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        std::string why;
        const auto shown = tools::RenderDrawing(s.image, s.driver, s.mode, why);
        ASSERT_TRUE(shown) << why;
        ASSERT_EQ(shown->width, s.width);
        ASSERT_EQ(shown->height, s.height);
        // mismatch stops at the first pair that differs, so arriving at the end of the shown
        // indices means that each of them equals the pixel drawn there. The sizes are asserted
        // first, so that an index stands for the same place in both.
        const auto first = std::mismatch(shown->indices.begin(), shown->indices.end(),
                                         s.screen.begin(), s.screen.end());
        ASSERT_TRUE(first.first == shown->indices.end())
            << "first differing pixel at index " << (first.first - shown->indices.begin())
            << ": shown " << int(*first.first) << ", drawn " << int(*first.second);
        // A real curve: more than axes and caption.
        const auto lit =
            std::count_if(s.screen.begin(), s.screen.end(), [](std::uint8_t c) { return c != 0; });
        EXPECT_GT(lit, 500);
        std::set<std::uint8_t> colours(s.screen.begin(), s.screen.end());
        // The background colour 0 counts too, so one drawing colour on a dark screen is enough.
        EXPECT_GE(colours.size(), 2u);
    }
}

// Pieces of 8-connected pixels of colour `colour` in a sample's screen.
int PiecesOf(const tools::SampleDrawing& s, std::uint8_t colour) {
    // One flag per pixel, kept for the whole scan. A pixel flagged once is neither counted nor
    // visited again, which bounds the work by the size of the screen.
    std::vector<bool> seen(s.screen.size());
    int pieces = 0;
    for (std::size_t start = 0; start < s.screen.size(); ++start) {
        if (s.screen[start] != colour || seen[start]) continue;
        // Each earlier piece was followed to its last pixel before the scan moved on. A pixel of
        // this colour still unseen therefore touches none of them and must begin a new piece.
        ++pieces;
        std::vector<std::size_t> todo = {start};
        // Pixels are flagged when they are put on the list, not when they are taken off. Otherwise
        // a pixel with several neighbours in the piece would be listed once for each.
        seen[start] = true;
        // The list stands in for recursion, so a curve of many thousand pixels does not deepen the
        // call stack.
        while (!todo.empty()) {
            const std::size_t at = todo.back();
            todo.pop_back();
            // Undoes index = y * width + x. On a screen 320 wide, index 645 is x = 5, y = 2.
            const int x = static_cast<int>(at % s.width), y = static_cast<int>(at / s.width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The test on nx matters as much as the one on ny: with x = -1 the index would
                    // land on the last pixel of the row above and join pieces at opposite edges.
                    // The centre, dx = dy = 0, needs no test of its own, as it is flagged already.
                    if (nx < 0 || ny < 0 || nx >= s.width || ny >= s.height) continue;
                    const std::size_t n = static_cast<std::size_t>(ny * s.width + nx);
                    if (s.screen[n] == colour && !seen[n]) {
                        seen[n] = true;
                        todo.push_back(n);
                    }
                }
        }
    }
    return pieces;
}

// Each curve drawn without a break: as many pieces as it has branches on screen (the
// folium's arms and loop all meet at the origin). Checked where the curve has a colour
// of its own, apart from the axes (the bottom of the vertical one) and the caption.
// Shown again, a drawing's caption is known as text at its place, and nothing of the
// curves and axes is taken for text.
TEST(Samples, TheCaptionIsReadBackAsTextAndNothingElseIs) {
    // One renderer shows all the samples in turn. The check below for exactly one text therefore
    // also fails if the caption of an earlier drawing is still listed with a later one.
    tools::DrawingRenderer renderer(tools::DrawingRenderer::Text::Read);
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        std::string why;
        const pc::Screen* shown = renderer.Show(s.image, s.driver, s.mode, why);
        ASSERT_TRUE(shown) << why;
        ASSERT_EQ(shown->graphicsText.size(), 1u);
        const pc::GraphicsText& t = shown->graphicsText[0];
        EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), s.caption);
        // The caption's box starts 2 pixels in from the left and the top and gives each character
        // 8 x 8 pixels, so a caption of 10 characters is 80 wide and 8 high.
        EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height}),
                  (std::vector<int>{2, 2, 8 * static_cast<int>(s.caption.size()), 8}));
        std::set<int> lit; // the colours in the caption's box, its dark background aside
        for (int y = t.y; y < t.y + t.height; ++y)
            for (int x = t.x; x < t.x + t.width; ++x)
                if (const int c = s.screen[static_cast<std::size_t>(y * s.width + x)])
                    lit.insert(c);
        // The loop leaves out colour 0, so the set holds just what the letters were drawn in. It
        // must be one colour, and the one reported for the text.
        EXPECT_EQ(lit, std::set<int>{t.colour});
    }
}

TEST(Samples, EveryCurveIsDrawnWithoutABreak) {
    // The key is the sample's name up to the dot, and the number is how many separate pieces its
    // curve must form. The hyperbola alone has two branches. A new curve needs a row here, or the
    // test stops at the lookup below.
    const std::map<std::string, int> branches = {{"ELLISSE", 1},  {"IPERBOLE", 2}, {"PARABOLA", 1},
                                                 {"FOLIUM", 1},   {"CISSOIDE", 1}, {"CUBICA", 1},
                                                 {"LEMNISCA", 1}, {"CASSINI", 1},  {"CARDIOID", 1}};
    std::set<std::string> checked;
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        // Reads the axes' colour from the middle of the bottom row, where the vertical axis ends.
        // At 320 x 200 that is index 199 * 320 + 160 = 63840.
        const std::uint8_t axes =
            s.screen[static_cast<std::size_t>((s.height - 1) * s.width + s.width / 2)];
        // Splits the screen at row 12. The caption's box covers rows 2 to 9, so it lies wholly in
        // the upper part, and colours found only below the split belong to the curve or the axes.
        std::set<std::uint8_t> others(s.screen.begin() + 12 * s.width, s.screen.end());
        std::set<std::uint8_t> caption(s.screen.begin(), s.screen.begin() + 12 * s.width);
        others.erase(0);
        others.erase(axes);
        for (const auto c : caption)
            others.erase(c);
        // After the background, the axes and the colours of the top rows are taken out, one colour
        // left over must be the curve's. None left means that the curve cannot be told apart in
        // this mode, and its pieces would be counted together with other lines.
        if (others.size() != 1) continue; // the curve shares a colour
        const std::string curve = s.name.substr(0, s.name.find('.'));
        ASSERT_TRUE(branches.count(curve));
        EXPECT_EQ(PiecesOf(s, *others.begin()), branches.at(curve));
        checked.insert(curve);
    }
    // Guards the skip above: each of the nine curves must have had a colour to itself in at least
    // one mode, or a break in it could go unnoticed.
    EXPECT_EQ(checked.size(), branches.size()) << "every curve checked somewhere";
}

TEST(Samples, TheNameListHoldsTheDrawingsAVgaShows) {
    const std::string list = tools::SampleNameList(Samples());
    ASSERT_FALSE(list.empty());
    // `at` is the start of the current line, and it moves past the name and the two bytes CR LF.
    // The last line needs its ending too.
    std::size_t at = 0, lines = 0;
    while (at < list.size()) {
        const auto end = list.find("\r\n", at);
        // Must stop the test, not just note the failure: npos + 2 wraps round to 1, and the loop
        // would go over the list again without end.
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        const std::string name = list.substr(at, end - at);
        const int driver = drawing::DriverFromName(name);
        EXPECT_TRUE(driver == 1 || driver == 3 || driver == 9) << name;
        at = end + 2;
        ++lines;
    }
    EXPECT_GE(lines, 5u);
}

} // namespace

namespace {

namespace fs = std::filesystem;

TEST(Sha256, GivesTheStandardDigests) {
    // The inputs meet the padding in different ways. The empty one is padding alone and "abc"
    // shares one block with it, while a million bytes fill exactly 15625 blocks of 64, so the
    // padding takes a further block to itself.
    const struct {
        std::string input;
        const char* digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first last block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& r : rows) {
        const std::vector<std::uint8_t> bytes(r.input.begin(), r.input.end());
        EXPECT_EQ(tools::Sha256Hex(bytes), r.digest) << r.input.size() << " bytes";
    }
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Opened as binary, because drawings are read back with this and compared by size and digest.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real curveview-samples with the arguments `args` (shell words), after `prefix`
// (shell commands run first in the same shell).
ToolRun RunSamples(const std::string& args, const std::string& prefix = "") {
    // Lies beside the fixture's folder and not in it, since one test lists everything found in
    // that folder and would count these files as made by the tool.
    const fs::path out =
        fs::temp_directory_path() / ("cvsamples-out-" + std::to_string(::getpid()));
    // `prefix` stands directly before the command, so it must end with its own joining word, such
    // as &&. timeout ends a run that lasts over 20 seconds and gives status 124, so a hang shows
    // up as a wrong status and does not stall the tests.
    const std::string cmd = prefix + " timeout 20 '" CURVEVIEW_BIN_DIR "/curveview-samples' " +
                            args + " >'" + out.string() + ".1' 2>'" + out.string() + ".2'";
    const int status = std::system(cmd.c_str());
    ToolRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out.string() + ".1");
    r.err = Slurp(out.string() + ".2");
    fs::remove(out.string() + ".1");
    fs::remove(out.string() + ".2");
    return r;
}

// Lets a path with spaces pass through the shell as one word. The path itself must hold no single
// quote.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Gives each test an empty folder named after the process id. It is also cleared before use, in
// case a run that was cut off left one behind under the same id.
class SamplesTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cvsamples-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Runs the tool against a file it never made, then a file it made that was changed, one that was
// deleted, and one put back. The later steps depend on the record the earlier ones leave in `own`,
// so their order matters.
TEST_F(SamplesTool, OverwritesOnlyTheFilesItWroteWhileTheyHoldWhatItWrote) {
    fs::create_directories(dir / "deeper");
    std::ofstream(dir / "deeper" / "ELLISSE.C92") << "somebody's own drawing";
    ToolRun r = RunSamples(Quoted(dir / "deeper"));
    EXPECT_EQ(r.status, 1) << "one file was left alone";
    EXPECT_NE(r.err.find("ELLISSE.C92 exists and was not made here: left alone"), std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(dir / "deeper" / "ELLISSE.C92"), "somebody's own drawing");
    // The refusal of one file must not end the run: the other drawings and the name list are still
    // written.
    EXPECT_TRUE(fs::exists(dir / "deeper" / "FOLIUM.B12"));
    EXPECT_TRUE(fs::exists(dir / "deeper" / "SERIE.FIL"));

    const fs::path own = dir / "new" / "folder";
    r = RunSamples(Quoted(own));
    EXPECT_EQ(r.status, 0) << "makes the folder and its parents: " << r.err;
    const std::string folium = Slurp(own / "FOLIUM.B12");
    // 4 bytes of header and 16000 of pixels.
    EXPECT_EQ(folium.size(), 16004u);
    // The record holds each file's size and the digest sha256sum gives.
    const std::string record = Slurp(own / ".curveview-samples");
    const std::vector<std::uint8_t> bytes(folium.begin(), folium.end());
    // A line of the record is the size, the digest and the name with single spaces between. The
    // digest is worked out afresh here from the bytes on disk.
    EXPECT_NE(record.find("16004 " + tools::Sha256Hex(bytes) + " FOLIUM.B12\n"), std::string::npos)
        << record;

    std::ofstream(own / "FOLIUM.B12") << "changed by its user";
    // Sets up the opposite case in the same run: a file that is gone has nothing of the user's to
    // lose, so it is made again while the changed one is kept.
    fs::remove(own / "CUBICA.B92");
    r = RunSamples(Quoted(own));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("FOLIUM.B12 has changed since it was made here: left alone"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(Slurp(own / "FOLIUM.B12") == "changed by its user") << "the user's file kept";
    EXPECT_TRUE(fs::exists(own / "CUBICA.B92")) << "a file of its own it makes again";
    EXPECT_EQ(r.out.find("FOLIUM.B12"), std::string::npos) << "lists only what it wrote";
    EXPECT_NE(r.out.find("CUBICA.B92"), std::string::npos) << r.out;

    // Put back as it was written, the file is its own again.
    std::ofstream(own / "FOLIUM.B12", std::ios::binary) << folium;
    // Status 0 here shows that the file's contents decide, not when it was last written. It also
    // needs the run before, which left the file alone, to have kept its old entry in the record.
    r = RunSamples(Quoted(own));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(SamplesTool, TakesOptionsAsOptions) {
    // After "--" the word -F is a folder's name and no longer an option. In the last row --version
    // acts before --bogus is reached, so the run succeeds; help and version make no folder, even
    // when one is named.
    const struct {
        std::string args;
        int status;
        const char* madeFolder; // made below dir, or nullptr: nothing made
        const char* says;       // on stdout for status 0, on stderr otherwise
    } rows[] = {
        {"--bogus F", 2, nullptr, "unknown option '--bogus'"},
        {"F -x", 2, nullptr, "unknown option '-x'"},
        {"", 2, nullptr, "Try 'curveview-samples --help'"},
        {"F G", 2, nullptr, "one folder only"},
        {"-- -F", 0, "-F", "-F/SERIE.FIL"},
        {"--help F", 0, nullptr, "Usage: curveview-samples [OPTION]... DIR"},
        {"-h", 0, nullptr, "--version"},
        {"--version --bogus", 0, nullptr, "curveview-samples " CURVEVIEW_VERSION "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        // The folders in the rows are relative, so the shell first moves into the test's own
        // folder, where the listing below will find whatever was made.
        const std::string cd = "cd " + Quoted(dir) + " &&";
        const ToolRun r = RunSamples(row.args, cd);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_NE((row.status == 0 ? r.out : r.err).find(row.says), std::string::npos)
            << r.out << r.err;
        if (row.status != 0) {
            EXPECT_EQ(r.out, "");
        }
        std::vector<std::string> made;
        for (const auto& e : fs::directory_iterator(dir))
            made.push_back(e.path().filename().string());
        // Compares the full listing, so a stray file fails a row as much as a missing folder does.
        EXPECT_EQ(made, row.madeFolder ? std::vector<std::string>{row.madeFolder}
                                       : std::vector<std::string>{});
        // Empties the folder, or what the "-- -F" row made would be counted against the rows after
        // it.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

TEST_F(SamplesTool, RefusesARecordThatIsNotAnOrdinaryFile) {
    const fs::path record = dir / ".curveview-samples";
    // Each kind would trouble a plain read in its own way: opening a FIFO waits for a writer that
    // never comes, a folder has no bytes to read, and /dev/zero never ends. The tool has to look
    // at what the record is before reading it.
    const struct {
        const char* what;
        std::function<void()> make;
    } rows[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directory(record); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", record); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        const ToolRun r = RunSamples(Quoted(dir));
        EXPECT_EQ(r.status, 1) << "ends at once (status 124 would be a hang): " << r.err;
        EXPECT_NE(r.err.find(".curveview-samples is not an ordinary file: nothing made"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(dir / "SERIE.FIL"));
        // Clears the name for the next row. For the link, remove_all takes away the link itself
        // and does not follow it to the device.
        fs::remove_all(record);
    }
}

// A disk that fills up halfway: the files made before it did are still known, so a
// later run with room makes the rest and leaves none alone.
TEST_F(SamplesTool, AFullDiskLeavesNoFileItMadeUnknown) {
    // Tries out a private mount namespace with a command that does nothing, so that a machine
    // without the rights skips the test and does not fail it.
    if (std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a small disk here (unshare -m needs root and, in a "
                        "chroot, a root that is a mount point)";
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::string tool = "'" CURVEVIEW_BIN_DIR "/curveview-samples' " + Quoted(disk / "s");
    // Fills a disk of 200 KB, enlarges it to 4 MB and runs the tool again on the same folder. The
    // script sits in double quotes for the outer shell, so $? is escaped and left for the inner
    // one to expand. Statuses and messages are written outside the mounted disk, because its
    // contents vanish with the namespace when the script ends.
    const std::string script =
        "mount -t tmpfs -o size=200k none " + Quoted(disk) + " && " + tool + " >/dev/null 2>" +
        Quoted(dir / "full.err") + "; echo \\$? >" + Quoted(dir / "full.status") +
        "; mount -o remount,size=4m " + Quoted(disk) + " && " + tool + " >/dev/null 2>" +
        Quoted(dir / "room.err") + "; echo \\$? >" + Quoted(dir / "room.status");
    // This is the status of the script's last echo, so it is 0 even when the tool fails. The
    // tool's own two results are read from the files.
    ASSERT_EQ(std::system(("unshare -m sh -c \"" + script + "\"").c_str()), 0);
    EXPECT_EQ(Slurp(dir / "full.status"), "1\n");
    EXPECT_NE(Slurp(dir / "full.err").find("No space left on device"), std::string::npos)
        << Slurp(dir / "full.err");
    EXPECT_EQ(Slurp(dir / "room.status"), "0\n") << Slurp(dir / "room.err");
    EXPECT_EQ(Slurp(dir / "room.err"), "");
}

} // namespace
