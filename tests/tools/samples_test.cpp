// The sample drawings: one for every driver and mode the viewer shows, each a real
// capture that the viewer's own image drawing puts back exactly as it was drawn.
#include "drawing/image.h"
#include "drawing/names.h"
#include "platform/gfx/adapters.h"
#include "tools/common/render_drawing.h"
#include "tools/common/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::vector<tools::SampleDrawing>& Samples() {
    static const auto samples = tools::MakeSamples();
    return samples;
}

TEST(Samples, CoverEveryDriverAndModeTheViewerShows) {
    std::set<std::pair<int, int>> covered;
    for (const auto& s : Samples())
        covered.insert({s.driver, s.mode});
    const std::set<std::pair<int, int>> wanted = {
        {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
        {2, 5}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 3}, {7, 0}, {9, 0}, {9, 1}, {9, 2}};
    EXPECT_EQ(covered, wanted);
}

TEST(Samples, AreNamedByTheRuleAndFitADrawingFile) {
    std::set<std::string> names;
    for (const auto& s : Samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(names.insert(s.name).second) << "names are unique";
        EXPECT_LE(s.name.size(), 12u);
        EXPECT_EQ(drawing::DriverFromName(s.name), s.driver);
        EXPECT_EQ(drawing::ModeFromName(s.name), s.mode);
        const char family = s.name[s.name.size() - 3];
        EXPECT_TRUE(family == 'C' || family == 'B' || family == 'Q');
        EXPECT_LE(s.image.size(), 65535u);
        const gfx::ModeInfo* mode = gfx::ModeOf(s.driver, s.mode);
        ASSERT_NE(mode, nullptr);
        const auto header = drawing::ReadHeader(s.image, mode->family);
        ASSERT_TRUE(header);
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
        EXPECT_GE(colours.size(), 2u);
    }
}

TEST(Samples, TheNameListHoldsTheDrawingsAVgaShows) {
    const std::string list = tools::SampleNameList(Samples());
    ASSERT_FALSE(list.empty());
    std::size_t at = 0, lines = 0;
    while (at < list.size()) {
        const auto end = list.find("\r\n", at);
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

int RunSamples(const fs::path& dir) {
    const std::string cmd =
        "'" CURVEVIEW_BIN_DIR "/curveview-samples' '" + dir.string() + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SamplesTool, OverwritesOnlyTheFilesItMadeItself) {
    const fs::path dir = fs::temp_directory_path() / ("cvsamples-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "deeper");
    std::ofstream(dir / "deeper" / "ELLISSE.C92") << "somebody's own drawing";
    EXPECT_EQ(RunSamples(dir / "deeper"), 1) << "one file was left alone";
    EXPECT_EQ(Slurp(dir / "deeper" / "ELLISSE.C92"), "somebody's own drawing");
    EXPECT_TRUE(fs::exists(dir / "deeper" / "FOLIUM.B12"));
    EXPECT_TRUE(fs::exists(dir / "deeper" / "SERIE.FIL"));

    EXPECT_EQ(RunSamples(dir / "new" / "folder"), 0) << "makes the folder and its parents";
    std::ofstream(dir / "new" / "folder" / "FOLIUM.B12") << "spoilt";
    EXPECT_EQ(RunSamples(dir / "new" / "folder"), 0) << "its own files it makes again";
    EXPECT_EQ(Slurp(dir / "new" / "folder" / "FOLIUM.B12").size(), 16004u);
    fs::remove_all(dir);
}

} // namespace
