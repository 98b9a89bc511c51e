// The conic listing of a folder of 100,000 files, 1,000 of them conics of various
// drivers, on the headless host, beside `ls -f` of the same folder in the same run.
#include "bench_common.h"
#include "drawing/names.h"
#include "platform/hosts/headless.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>

extern char** environ;

namespace {

constexpr int kFiles = 100000;
constexpr int kConics = 1000;

void Touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    ::close(fd);
}

// Made once for the whole run: conics of the drivers and modes the viewer shows, and
// the rest cubics, quartics, name lists and other files the conic patterns must pass by.
const std::string& BigFolder() {
    static const auto dir = [] {
        auto d = std::make_unique<bench::TempDir>("LI");
        static constexpr std::array<const char*, 16> kConicExts = {
            "C10", "C11", "C12", "C13", "C14", "C20", "C25", "C30",
            "C31", "C40", "C41", "C53", "C70", "C90", "C91", "C92"};
        static constexpr std::array<const char*, 8> kOtherExts = {"B12", "Q92", "FIL", "TXT",
                                                                  "DAT", "C",   "CX1", "EXE"};
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            if (i % (kFiles / kConics) == 0)
                std::snprintf(name, sizeof name, "K%07d.%s", i,
                              kConicExts[static_cast<std::size_t>(i / (kFiles / kConics)) %
                                         kConicExts.size()]);
            else
                std::snprintf(name, sizeof name, "F%07d.%s", i,
                              kOtherExts[static_cast<std::size_t>(i) % kOtherExts.size()]);
            Touch(d->Path() + "/" + name);
        }
        return d;
    }();
    return dir->Path();
}

void BM_ConicListing(benchmark::State& state) {
    const std::string& folder = BigFolder();
    pc::Machine machine;
    hosts::HeadlessHost host;
    bench::StartViewer(machine, host, 9);
    app::Viewer().DrawingDir = folder + "/";
    std::size_t listed = 0;
    for (auto _ : state) {
        dos::MoveCursor(1, 6);
        app::ShowListing(1);
        benchmark::DoNotOptimize(machine.screen.cells.data());
    }
    // Count once, outside the timing, that the listing found the conics.
    for (const auto& pattern : drawing::ListingPatterns(1)) {
        dos::SearchEntry e;
        dos::SearchFirst(folder + "/" + pattern, 0x20, e);
        while (dos::SearchResult() == 0) {
            ++listed;
            dos::SearchNext(e);
        }
    }
    if (listed != kConics) state.SkipWithError("the listing did not find every conic");
}
BENCHMARK(BM_ConicListing)->Name("Listing/conics_of_100000_files")->Unit(benchmark::kMillisecond);

void BM_LsF(benchmark::State& state) {
    const std::string& folder = BigFolder();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string ls = "ls", f = "-f";
    std::vector<char*> argv = {ls.data(), f.data(), const_cast<char*>(folder.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ls", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot run ls");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ls -f failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_LsF)->Name("Listing/ls_f_of_the_same_folder")->Unit(benchmark::kMillisecond);

} // namespace
