#include "graphics/adapter.h"

#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"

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
    g.CharSizeX = gfx::CharSizeFactor(gfx::GetMaxX());
    g.CharSizeY = gfx::CharSizeFactor(gfx::GetMaxY());
}

void SelectPromptFont() {
    const auto& g = Graphics();
    const gfx::PromptStyle p = gfx::PromptStyleFor(gfx::GetMaxY(), g.CharSizeX, g.CharSizeY);
    gfx::SetTextStyle(p.font, 0, 1);
    if (p.font == 1) gfx::SetUserCharSize(p.multX, p.divX, p.multY, p.divY);
}

} // namespace graphics
