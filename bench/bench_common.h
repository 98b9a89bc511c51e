#pragma once
// What the benchmarks share: the viewer on a headless machine, full-screen drawings of
// each row family, and temporary folders that go away with the run.
#include "app/viewer.h"
#include "console/keys.h"
#include "drawing/image.h"
#include "graphics/adapter.h"
#include "platform/dos/console.h"
#include "platform/dos/files.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A full-screen drawing of one row family: the driver and mode it is drawn in, its size.
// A four-plane capture 640 wide fits 65,535 bytes with at most 204 rows.
struct FamilyCase {
    const char* label;
    drawing::RowFamily family;
    int driver;
    int mode;
    int width;
    int height;
    const char* fileName; // named by the rule: the last two characters give driver and mode
};
inline const FamilyCase kFamilies[] = {
    {"640x480_1bit_mcga5", drawing::RowFamily::OneBit, 2, 5, 640, 480, "FULL1BIT.C25"},
    {"320x200_2bit_cga0", drawing::RowFamily::TwoBit, 1, 0, 320, 200, "FULL2BIT.C10"},
    {"640x204_4plane_vga2", drawing::RowFamily::FourPlane, 9, 2, 640, 204, "FULL4PL.C92"},
};

// Random colour numbers, so that no decoder path is favoured by runs of one value.
inline std::vector<std::uint8_t> RandomPixels(int w, int h, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (auto& p : px)
        p = static_cast<std::uint8_t>(gen() & 0x0F);
    return px;
}

inline std::vector<std::uint8_t> FullScreenBuffer(const FamilyCase& f) {
    return drawing::EncodeImage(RandomPixels(f.width, f.height), f.width, f.height, f.family);
}

// A folder under $CURVEVIEW_BENCH_TMP (or /tmp), removed with everything in it when this
// goes. Its name and its parents' names must be names DOS could hold, or the viewer's
// paths would not reach it.
class TempDir {
  public:
    explicit TempDir(const char* tag) {
        const char* base = std::getenv("CURVEVIEW_BENCH_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" +
                              std::string(tag).substr(0, 2) + "XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Fills `dir` with `files` empty files for the listing benchmarks: one in 100 a conic of
// the drivers and modes the viewer shows, the rest cubics, quartics, name lists and other
// files the conic patterns must pass by.
inline void MakeListingFolder(const std::string& dir, long files) {
    static constexpr const char* kConicExts[] = {"C10", "C11", "C12", "C13", "C14", "C20",
                                                 "C25", "C30", "C31", "C40", "C41", "C53",
                                                 "C70", "C90", "C91", "C92"};
    static constexpr const char* kOtherExts[] = {"B12", "Q92", "FIL", "TXT",
                                                 "DAT", "C",   "CX1", "EXE"};
    char name[48];
    for (long i = 0; i < files; ++i) {
        if (i % 100 == 0)
            std::snprintf(name, sizeof name, "/K%07ld.%s", i,
                          kConicExts[static_cast<std::size_t>(i / 100) % std::size(kConicExts)]);
        else
            std::snprintf(name, sizeof name, "/F%07ld.%s", i,
                          kOtherExts[static_cast<std::size_t>(i) % std::size(kOtherExts)]);
        std::ofstream touch(dir + name);
        if (!touch) throw std::runtime_error("cannot create " + dir + name);
    }
}

// The console and the graphics state as the program has them after start-up, with the
// menu on the screen.
inline void StartViewer(pc::Machine& m, pc::Host& h, int adapter = 9) {
    gfx::InstallAdapter(m, adapter);
    app::BeginRun(m, h);
    app::StartUp();
    app::DrawMenuScreen();
}

} // namespace bench
