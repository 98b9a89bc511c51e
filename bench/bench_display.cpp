// Drawing display on the headless host: from the Enter that names a drawing at
// " VEDERE I DISEGNI " to the screen ready with its prompt, waiting for Enter.
#include "bench_common.h"
#include "platform/machine/program_end.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The name and its Enter go in at the name's wait; the next wait is the prompt's.
class TimingHost : public pc::Host {
  public:
    std::string name;
    Clock::time_point enterAt{}, readyAt{};
    int waits = 0;

    void WaitForKey(pc::Machine& m) override {
        if (waits++ == 0) {
            for (char c : name)
                m.keyboard.PushChar(static_cast<std::uint8_t>(c));
            m.keyboard.PushChar(0x0D);
            enterAt = Clock::now();
            return;
        }
        readyAt = Clock::now();
        m.keyboard.PushChar(0x0D);
    }
    void Finish(pc::Machine&, int, const char*) override {}
};

// `other`, when given, is shown between two timed views, so that every timed view
// switches the driver (the CGA step included when the drawing's driver needs it).
void Run(benchmark::State& state, const bench::FamilyCase& f, const bench::FamilyCase* other) {
    bench::TempDir dir("DI");
    bench::WriteFile(dir.Path() + "/" + f.fileName, bench::FullScreenBuffer(f));
    if (other)
        bench::WriteFile(dir.Path() + "/" + other->fileName, bench::FullScreenBuffer(*other));

    pc::Machine machine;
    TimingHost host;
    bench::StartViewer(machine, host, 9);
    app::Viewer().DrawingDir = dir.Path() + "/";
    const auto view = [&](const char* name) {
        host.name = name;
        host.waits = 0;
        app::ViewDrawings();
        return host.waits == 2;
    };
    try {
        for (auto _ : state) {
            if (other) {
                state.PauseTiming();
                view(other->fileName);
                state.ResumeTiming();
            }
            if (!view(f.fileName)) {
                state.SkipWithError("the drawing was not shown with its prompt");
                return;
            }
            state.SetIterationTime(
                std::chrono::duration<double>(host.readyAt - host.enterAt).count());
        }
    } catch (const pc::ProgramEnd& e) {
        state.SkipWithError(("the program ended: " + e.report).c_str());
    }
}

void BM_Display(benchmark::State& state, const bench::FamilyCase& f) {
    Run(state, f, nullptr);
}

void BM_DisplaySwitching(benchmark::State& state, const bench::FamilyCase& f,
                         const bench::FamilyCase& other) {
    Run(state, f, &other);
}

[[maybe_unused]] const bool kRegistered = [] {
    const auto n = std::size(bench::kFamilies);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& f = bench::kFamilies[i];
        const auto& other = bench::kFamilies[(i + 1) % n];
        benchmark::RegisterBenchmark((std::string("Display/") + f.label).c_str(), BM_Display, f)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("DisplayAfterOtherDriver/") + f.label).c_str(),
                                     BM_DisplaySwitching, f, other)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
