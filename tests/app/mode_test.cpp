// A drawing whose mode digit names no mode of its driver. (Its folder has a DOS
// name: only those are seen.)
#include "drawing/image.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include "app/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The first request asks for the mode: refused, so the drawing is drawn in the mode on
// the screen. The second request's mode set is refused too, the library stays in text
// mode, and the drawing is passed over as a missing file would be, where the image
// drawing would have ended the program with the library's report.
TEST(DrawingMode, AModeItsDriverLacksNeverEndsTheProgram) {
    const struct {
        const char* adapter;
        const char* name;
        drawing::RowFamily family;
        std::uint8_t colour;
    } cases[] = {
        {"vga", "X.C97", drawing::RowFamily::FourPlane, 12},
        {"hercules", "X.C71", drawing::RowFamily::OneBit, 1},
        {"cga", "X.C17", drawing::RowFamily::TwoBit, 3},
    };
    const fs::path dir = fs::path("/tmp") / "CVMODE";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::vector<std::uint8_t> pixels(16 * 4, c.colour);
        const auto image = drawing::EncodeImage(pixels, 16, 4, c.family);
        std::ofstream(dir / c.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));

        pc::Machine machine;
        gfx::InstallAdapter(machine, gfx::AdapterNamed(c.adapter)->driver);
        hosts::HeadlessHost host;
        int drawn = 0;
        host.onWait = [&](const pc::Machine& m, int) {
            if (m.screen.graphics && m.screen.Pixel(0, 0) != 0) ++drawn;
        };
        host.Type(dir.string() + "/").Enter();
        host.Enter().Type(c.name).Enter().Enter(); // shown, then Enter
        host.Enter().Type(c.name).Enter();         // passed over
        host.Esc();
        const int code = app::RunProgram(machine, host);
        EXPECT_EQ(code, 0) << host.report;
        EXPECT_EQ(drawn, 1) << "the first request drew it in the mode on the screen, the "
                               "second found the library in text mode and passed it over";
    }
    fs::remove_all(dir);
}

} // namespace
