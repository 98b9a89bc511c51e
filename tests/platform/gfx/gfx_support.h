#pragma once
// A fresh emulated PC for each test: machine, headless host, console and a closed library.
#include "platform/dos/console.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace gfxtest {

inline const char* const kClosedReport = "Graphics Error: Graphics not initialized (use InitGraph)";
inline const char* const kTextReport = "Graphics Error:  Not in graphics mode";

struct GfxTest : ::testing::Test {
    pc::Machine machine;
    hosts::HeadlessHost host;
    void SetUp() override {
        pc::Attach(machine, host);
        dos::StartConsole();
        gfx::ResetGraph();
    }
    pc::Screen& screen() { return machine.screen; }

    // Opens the library with the driver and sets the mode.
    void Open(int driver, int mode) {
        std::int16_t d = static_cast<std::int16_t>(driver), m = static_cast<std::int16_t>(mode);
        gfx::InitGraph(d, m, "");
        ASSERT_EQ(d, driver) << "InitGraph failed";
        gfx::SetGraphMode(static_cast<std::int16_t>(mode));
        ASSERT_EQ(gfx::OpenedMode(), mode);
        ASSERT_EQ(gfx::CurrentState(), gfx::State::Graphics);
    }
};

// Runs f and returns how the program ended, or none when it did not.
inline std::optional<pc::ProgramEnd> EndOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const pc::ProgramEnd& end) {
        return end;
    }
    return std::nullopt;
}

// The text of one screen row (0-based) from a column on, trailing blanks removed.
inline std::string RowText(const pc::Screen& s, int row, int fromCol = 0) {
    std::string out;
    for (int c = fromCol; c < pc::Screen::kTextCols; ++c)
        out += static_cast<char>(s.Cell(c, row).ch);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace gfxtest
