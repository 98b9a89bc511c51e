#include "tools/common/render_drawing.h"

#include "drawing/image.h"
#include "platform/dos/console.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

namespace tools {

std::optional<Rendered> RenderDrawing(std::span<const std::uint8_t> image, int driver, int mode,
                                      std::string& why) {
    const gfx::ModeInfo* screen = gfx::ModeOf(driver, mode);
    if (!screen) {
        why = "no such mode on this adapter (driver " + std::to_string(driver) + ", mode " +
              std::to_string(mode) + ")";
        return std::nullopt;
    }
    const auto header = drawing::ReadHeader(image, screen->family);
    if (!header) {
        why = "shorter than its 4-byte header";
        return std::nullopt;
    }
    if (image.size() < header->bytesNeeded) {
        why = "shorter than its header needs (" + std::to_string(image.size()) + " of " +
              std::to_string(header->bytesNeeded) + " bytes)";
        return std::nullopt;
    }
    if (header->width > screen->width) {
        why = std::to_string(header->width) + " pixels wide, wider than its mode's screen (" +
              std::to_string(screen->width) + "): the viewer would draw nothing";
        return std::nullopt;
    }

    // The viewer's own library draws it, on a machine of our own.
    pc::Machine machine;
    gfx::InstallAdapter(machine, driver);
    hosts::HeadlessHost host;
    pc::Attach(machine, host);
    try {
        dos::StartConsole();
        gfx::ResetGraph();
        auto d = static_cast<std::int16_t>(driver);
        auto m = static_cast<std::int16_t>(mode);
        gfx::InitGraph(d, m, "");
        gfx::SetGraphMode(static_cast<std::int16_t>(mode));
        gfx::PutImage(0, 0, image, gfx::CopyPut);
    } catch (const pc::ProgramEnd& end) {
        why = "the graphics library failed: " + end.report;
        return std::nullopt;
    }
    const pc::Screen& s = machine.screen;
    Rendered out;
    out.screenWidth = s.width;
    out.screenHeight = s.height;
    out.width = header->width;
    out.height = std::min(header->height, s.height);
    out.palette = s.palette;
    out.indices.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                        static_cast<std::size_t>(x)] = s.Pixel(x, y);
    gfx::CloseGraph();
    return out;
}

} // namespace tools
