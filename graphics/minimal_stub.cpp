// TEMPORARY minimal adapter state, only so that this branch links and the viewer's
// start-up runs. Deleted when the real graphics mode management lands.
#include "graphics/adapter.h"

#include "platform/bgi/graph.h"
#include "platform/dos/console.h"

#include <cmath>

namespace graphics {
namespace {
GraphicsState g;

std::int16_t Factor(std::int16_t maxCoordinate) {
    return static_cast<std::int16_t>(std::lround((maxCoordinate + 1) / 10.0));
}
} // namespace

GraphicsState& Graphics() {
    return g;
}

void ResetGraphicsState() {
    g = GraphicsState{};
}

void DetectAdapter() {
    g.DetectedDriver = 0;
    bgi::InitGraph(g.DetectedDriver, g.CurrentMode, "");
    g.CurrentDriver = g.DetectedDriver;
    std::int16_t low = 0, high = 0;
    bgi::GetModeRange(g.DetectedDriver, low, high);
    // The highest mode, with its character-size factors.
    g.CurrentMode = high;
    if (bgi::CurrentState() == bgi::State::Closed)
        dos::EndWithReport(1, "BGI Error: Graphics not initialized (use InitGraph)", false);
    bgi::SetGraphMode(high);
    g.CharSizeX = Factor(bgi::GetMaxX());
    g.CharSizeY = Factor(bgi::GetMaxY());
}

void OpenDriver(std::int16_t driver) {
    g.CurrentDriver = driver;
    bgi::InitGraph(g.CurrentDriver, g.CurrentMode, "");
}

void SetDrawingMode(std::int16_t mode) {
    g.CurrentMode = mode;
    bgi::SetGraphMode(mode);
    g.CharSizeX = Factor(bgi::GetMaxX());
    g.CharSizeY = Factor(bgi::GetMaxY());
}

void SelectPromptFont() {}

} // namespace graphics
