#include "graphics/adapter.h"

#include "platform/gfx/graph.h"

#include <cmath>

namespace graphics {

GraphicsState& Graphics() {
    static GraphicsState state;
    return state;
}

void ResetGraphicsState() {
    Graphics() = GraphicsState{};
}

void DetectAdapter() {
    auto& g = Graphics();
    g.DetectedDriver = 0; // asks the library to detect
    gfx::InitGraph(g.DetectedDriver, g.CurrentMode, "");
    g.CurrentDriver = g.DetectedDriver;
    std::int16_t low = 0, high = 0;
    gfx::GetModeRange(g.DetectedDriver, low, high);
    SetDrawingMode(high);
}

void OpenDriver(std::int16_t driver) {
    auto& g = Graphics();
    g.CurrentDriver = driver;
    gfx::InitGraph(g.CurrentDriver, g.CurrentMode, "");
}

void SetDrawingMode(std::int16_t mode) {
    auto& g = Graphics();
    g.CurrentMode = mode;
    // A closed library reports here and the program ends; a refused mode leaves the
    // screen, and so the factors, those of the mode before.
    gfx::SetGraphMode(g.CurrentMode);
    g.CharSizeX = CharSizeFactor(gfx::GetMaxX());
    g.CharSizeY = CharSizeFactor(gfx::GetMaxY());
}

void SelectPromptFont() {
    const auto& g = Graphics();
    if (UsesBitmapPromptFont(gfx::GetMaxY())) {
        gfx::SetTextStyle(0, 0, 1);
        return;
    }
    gfx::SetTextStyle(1, 0, 1);
    gfx::SetUserCharSize(g.CharSizeX, 96, g.CharSizeY, 60);
}

std::int16_t CharSizeFactor(std::int16_t maxCoordinate) {
    // The sum wraps as a 16-bit value; n / 10.0 is exact at every half, and
    // lround rounds halves away from zero. |result| <= 3277 fits 16 bits.
    const auto sum = static_cast<std::int16_t>(maxCoordinate + 1);
    return static_cast<std::int16_t>(std::lround(sum / 10.0));
}

bool UsesBitmapPromptFont(std::int16_t maxY) {
    return maxY <= 200;
}

} // namespace graphics
