// Start-up on the headless host: from the program's start to its first menu, waiting
// for a key (the directory prompt answered at once with Enter).
#include "bench_common.h"
#include "platform/machine/program_end.h"

#include <benchmark/benchmark.h>

namespace {

struct AtTheMenu {};

// Answers the directory prompt and stops the run at the next wait: the menu's.
class StopAtMenu : public pc::Host {
  public:
    void WaitForKey(pc::Machine& m) override {
        if (waits_++ == 0) {
            m.keyboard.PushChar(0x0D);
            return;
        }
        throw AtTheMenu{};
    }
    void Finish(pc::Machine&, int, const char*) override {}

  private:
    int waits_ = 0;
};

void BM_StartupToMenu(benchmark::State& state) {
    for (auto _ : state) {
        pc::Machine machine;
        StopAtMenu host;
        bool reached = false;
        try {
            app::RunProgram(machine, host);
        } catch (const AtTheMenu&) {
            reached = true;
        }
        if (!reached) {
            state.SkipWithError("the program ended before its menu");
            return;
        }
        benchmark::DoNotOptimize(machine.screen.cells.data());
    }
}
BENCHMARK(BM_StartupToMenu)->Name("Startup/headless_to_first_menu")->Unit(benchmark::kMicrosecond);

} // namespace
