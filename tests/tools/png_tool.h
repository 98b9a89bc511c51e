#pragma once
// The export tool run as its users run it, in a folder of its own per test.
#include "drawing/image.h"
#include "platform/render/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tooltest {

namespace fs = std::filesystem;

struct ToolRun {
    int code = -1;
    std::string out, err;
};

class PngTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("cvpng-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path WriteText(const std::string& name, std::string_view bytes) {
        return Write(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // `prefix`: shell words before the program ("timeout 5 ", "ulimit -f 2; ").
    ToolRun Tool(const std::string& args, const std::string& prefix = "") {
        const std::string cmd = "cd '" + dir_.string() + "' && " + prefix +
                                "'" CURVEVIEW_BIN_DIR "/curveview-png' " + args +
                                " >out.txt 2>err.txt";
        ToolRun r;
        const int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir_ / "out.txt");
        r.err = Slurp(dir_ / "err.txt");
        return r;
    }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

// A drawing of w x h pixels for the row family, colour(x, y) each.
inline std::vector<std::uint8_t> Image(int w, int h, drawing::RowFamily family,
                                       const std::function<std::uint8_t(int, int)>& colour) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(colour(x, y));
    return drawing::EncodeImage(px, w, h, family);
}

// A VGA mode 1 drawing: 16 x 2 pixels, colour = column.
inline std::vector<std::uint8_t> Stripes() {
    return Image(16, 2, drawing::RowFamily::FourPlane,
                 [](int x, int) { return static_cast<std::uint8_t>(x); });
}

} // namespace tooltest
