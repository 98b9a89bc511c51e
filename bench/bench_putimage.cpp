// PutImage of a full-screen buffer per row family, beside a memcpy of the frame it
// fills (width x height colour bytes, as the screen model holds them).
#include "bench_common.h"
#include "platform/hosts/headless/headless.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void BM_PutImage(benchmark::State& state, const bench::FamilyCase& f) {
    pc::Machine machine;
    hosts::HeadlessHost host;
    machine.adapter = f.driver;
    pc::Attach(machine, host);
    gfx::ResetGraph();
    std::int16_t driver = static_cast<std::int16_t>(f.driver);
    std::int16_t mode = static_cast<std::int16_t>(f.mode);
    gfx::InitGraph(driver, mode, "");
    if (driver != f.driver || mode != f.mode) {
        state.SkipWithError("the library did not open the asked driver and mode");
        return;
    }
    const auto buffer = bench::FullScreenBuffer(f);
    for (auto _ : state) {
        gfx::PutImage(0, 0, buffer, gfx::CopyPut);
        benchmark::DoNotOptimize(machine.screen.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.width * f.height);
    gfx::CloseGraph();
}

void BM_Memcpy(benchmark::State& state, const bench::FamilyCase& f) {
    const auto frame = bench::RandomPixels(f.width, f.height);
    std::vector<std::uint8_t> screen(frame.size());
    for (auto _ : state) {
        std::memcpy(screen.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.width * f.height);
}

// The decoder alone, by each path this processor runs, into a frame of the screen's size.
void BM_Decode(benchmark::State& state, const bench::FamilyCase& f, drawing::DecodePath path) {
    const auto buffer = bench::FullScreenBuffer(f);
    const auto header = drawing::ReadHeader(buffer, f.family);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(f.width) * f.height);
    for (auto _ : state) {
        drawing::DecodeRowsWith(path, buffer, *header, f.family, 0, f.height, frame,
                                static_cast<std::size_t>(f.width));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.width * f.height);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const auto& f : bench::kFamilies) {
        benchmark::RegisterBenchmark((std::string("PutImage/") + f.label).c_str(), BM_PutImage, f);
        benchmark::RegisterBenchmark((std::string("Memcpy/") + f.label).c_str(), BM_Memcpy, f);
        for (const drawing::DecodePath p : drawing::DecodePaths()) {
            std::string name = std::string("Decode/") + f.label + "/" + drawing::DecodePathName(p);
            for (char& c : name)
                if (c == ' ') c = '_';
            benchmark::RegisterBenchmark(name.c_str(), BM_Decode, f, p);
        }
    }
    return true;
}();

} // namespace
