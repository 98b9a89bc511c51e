#pragma once
// Shared by the companion tools: a drawing put on the emulated screen of its mode
// by the viewer's own graphics library, on a headless machine.
#include "platform/machine/screen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct Rendered {
    int width = 0; // the drawing's own rectangle, cut to the screen as the viewer cuts it
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height colour numbers
    std::array<pc::Rgb, 16> palette{};
    int screenWidth = 0;
    int screenHeight = 0;
};

// Shows `image` at (0, 0) in driver/mode as the viewer does. On a problem, returns
// none and sets `why` to the reason.
std::optional<Rendered> RenderDrawing(std::span<const std::uint8_t> image, int driver, int mode,
                                      std::string& why);

} // namespace tools
