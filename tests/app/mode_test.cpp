// A drawing whose mode digit names no mode of its driver. (Its folder has a DOS
// name: only those are seen.)
#include "drawing/image.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless.h"
#include "platform/machine/machine.h"

#include "app/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(DrawingMode, AModeItsDriverLacksNeverEndsTheProgram) {
    const fs::path dir = fs::path("/tmp") / "CVMODE";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::uint8_t> pixels(16 * 4, 12);
    const auto image = drawing::EncodeImage(pixels, 16, 4, drawing::RowFamily::FourPlane);
    std::ofstream(dir / "X.C97", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));

    pc::Machine machine;
    hosts::HeadlessHost host;
    int drawn = 0;
    host.onWait = [&](const pc::Machine& m, int) {
        if (m.screen.graphics && m.screen.Pixel(0, 0) == 12) ++drawn;
    };
    host.Type(dir.string() + "/").Enter();
    host.Enter().Type("X.C97").Enter().Enter(); // shown, then Enter
    host.Enter().Type("X.C97").Enter();         // passed over
    host.Esc();
    const int code = app::RunProgram(machine, host);
    fs::remove_all(dir);
    EXPECT_EQ(code, 0) << host.report;
    EXPECT_EQ(drawn, 1) << "the first request drew it in the mode on the screen, the second "
                           "found the library in text mode and passed it over";
}

} // namespace
