// The conic listing of folders of 100,000 and 1,000,000 files, 1 % of them conics of various
// drivers, on the headless host, beside `ls -f` of the same folder writing to /dev/null.
// Fair: each listing is the first of a fresh start of the viewer (nothing kept from an
// earlier one), the kernel's caches are warm on both sides (one run of each before the
// measured ones), and the two sides take turns, so that the machine's load falls on both.
// The peak memory is that of a process of its own doing one fresh start and one listing.
#include "bench_common.h"
#include "drawing/names.h"
#include "platform/hosts/headless.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Made once for the whole run: conics of the drivers and modes the viewer shows, and
// the rest cubics, quartics, name lists and other files the conic patterns must pass by.
const std::string& BigFolder(int files) {
    static std::map<int, std::unique_ptr<bench::TempDir>> made;
    auto& dir = made[files];
    if (!dir) {
        dir = std::make_unique<bench::TempDir>("LI");
        bench::MakeListingFolder(dir->Path(), files);
    }
    return dir->Path();
}

// The conics the viewer finds in a folder, counted outside any timing.
std::size_t ConicsFound(const std::string& folder) {
    pc::Machine machine;
    hosts::HeadlessHost host;
    bench::StartViewer(machine, host, 9);
    std::size_t found = 0;
    for (const auto& pattern : drawing::ListingPatterns(1)) {
        dos::SearchEntry e;
        for (dos::SearchFirst(folder + "/" + pattern, 0x20, e); dos::SearchResult() == 0;
             dos::SearchNext(e))
            ++found;
    }
    return found;
}

// The viewer as a fresh start leaves it, its drawing folder `folder`, the cursor where the
// main loop puts it before a listing.
struct FreshViewer {
    pc::Machine machine;
    hosts::HeadlessHost host;
    explicit FreshViewer(const std::string& folder) {
        bench::StartViewer(machine, host, 9);
        app::Viewer().DrawingDir = folder + "/";
        dos::MoveCursor(1, 6);
    }
};

// A fresh start of the viewer and its first conic listing of `folder`; the listing's time.
double FirstListingMs(const std::string& folder) {
    FreshViewer viewer(folder);
    const auto start = Clock::now();
    app::ShowListing(1);
    benchmark::DoNotOptimize(viewer.machine.screen.cells.data());
    return MsSince(start);
}

// A program run with stdout on /dev/null: its wall time and peak memory (KB), or a time
// below zero when it failed.
struct Run {
    double ms = -1;
    long peakKb = 0;
};
Run Spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            run.ms = MsSince(start);
            run.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

Run LsF(const std::string& folder) {
    return Spawn({"ls", "-f", folder});
}

// The viewer's first listing and `ls -f`, in turns; the benchmark's time is the listing's
// alone (the fresh start and `ls -f` are left out of it).
void CompareWithLsF(benchmark::State& state, int files) {
    const std::string& folder = BigFolder(files);
    // Warm the kernel's caches for both sides.
    FirstListingMs(folder);
    if (LsF(folder).ms < 0) {
        state.SkipWithError("ls -f failed");
        return;
    }
    std::vector<double> viewer, ls;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshViewer>(folder);
        state.ResumeTiming();
        const auto start = Clock::now();
        app::ShowListing(1);
        benchmark::DoNotOptimize(fresh->machine.screen.cells.data());
        viewer.push_back(MsSince(start));
        state.PauseTiming();
        fresh.reset();
        ls.push_back(LsF(folder).ms);
        state.ResumeTiming();
    }
    if (ConicsFound(folder) != static_cast<std::size_t>(files / 100))
        state.SkipWithError("the listing did not find every conic");
    state.counters["viewer_median_ms"] = Median(viewer);
    state.counters["ls_f_median_ms"] = Median(ls);
    state.counters["ratio_to_ls_f"] = Median(viewer) / Median(ls);
    state.counters["aim_ratio"] = 0.8;
}

void BM_ConicListing(benchmark::State& state) {
    CompareWithLsF(state, 100000);
}
BENCHMARK(BM_ConicListing)->Name("Listing/conics_of_100000_files")->Unit(benchmark::kMillisecond);

void BM_ConicListingMillion(benchmark::State& state) {
    CompareWithLsF(state, 1000000);
}
BENCHMARK(BM_ConicListingMillion)
    ->Name("Listing/conics_of_1000000_files")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// `ls -f` alone, as the table of figures takes it: process start to end.
void BM_LsF(benchmark::State& state) {
    const std::string& folder = BigFolder(100000);
    LsF(folder);
    for (auto _ : state)
        if (LsF(folder).ms < 0) {
            state.SkipWithError("ls -f failed");
            break;
        }
}
BENCHMARK(BM_LsF)->Name("Listing/ls_f_of_the_same_folder")->Unit(benchmark::kMillisecond);

// --- Peak memory: a process of its own ---

constexpr const char* kChildFolder = "CURVEVIEW_BENCH_LISTING_FOLDER";
constexpr const char* kChildReport = "CURVEVIEW_BENCH_LISTING_REPORT";

// The process's peak resident memory so far, in KB.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// In the child: one fresh start and one listing; the peaks before and after it.
void BM_PeakMemoryChild(benchmark::State& state) {
    const std::string folder = std::getenv(kChildFolder);
    for (auto _ : state) {
        const long before = PeakKb();
        FirstListingMs(folder);
        const long after = PeakKb();
        std::ofstream(std::getenv(kChildReport)) << before << ' ' << after << '\n';
    }
}
[[maybe_unused]] const bool g_childRegistered = [] {
    if (std::getenv(kChildFolder) && std::getenv(kChildReport))
        benchmark::RegisterBenchmark("Listing/peak_memory_child", BM_PeakMemoryChild)
            ->Iterations(1);
    return true;
}();

// The peak memory (KB) of a program as GNU time reports it: a process spawned from this one
// would count this one's memory in its own maximum, time's fork is small. 0 on failure.
long PeakOf(const std::vector<std::string>& command, const std::vector<std::string>& env,
            const std::string& out) {
    std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", out};
    args.insert(args.end(), command.begin(), command.end());
    long kb = 0;
    std::ifstream in;
    if (Spawn(args, env).ms >= 0) {
        in.open(out);
        in >> kb;
    }
    std::remove(out.c_str());
    return kb;
}

void BM_PeakMemory(benchmark::State& state) {
    const std::string& folder = BigFolder(1000000);
    const std::string report = folder + ".peak", timed = folder + ".time";
    long before = 0, after = 0, viewer = 0, ls = 0;
    for (auto _ : state) {
        viewer = PeakOf({std::filesystem::read_symlink("/proc/self/exe").string(),
                         "--benchmark_filter=^Listing/peak_memory_child/"},
                        {std::string(kChildFolder) + "=" + folder,
                         std::string(kChildReport) + "=" + report},
                        timed);
        std::ifstream in(report);
        if (viewer == 0 || !(in >> before >> after)) {
            state.SkipWithError("the listing process failed");
            break;
        }
        ls = PeakOf({"ls", "-f", folder}, {}, timed);
    }
    std::remove(report.c_str());
    state.counters["viewer_peak_MB"] = static_cast<double>(viewer) / 1024;
    state.counters["viewer_own_peak_MB"] = static_cast<double>(after) / 1024;
    state.counters["viewer_before_listing_MB"] = static_cast<double>(before) / 1024;
    state.counters["ls_f_peak_MB"] = static_cast<double>(ls) / 1024;
    state.counters["aim_MB"] = 15;
}
BENCHMARK(BM_PeakMemory)
    ->Name("Listing/peak_memory_listing_1000000_files")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
