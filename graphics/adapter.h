#pragma once
// The viewer's graphics state and the operations that change it.
#include <cstdint>

namespace graphics {

struct GraphicsState {
    std::int16_t DetectedDriver = 0;
    std::int16_t CurrentDriver = 0;
    std::int16_t CurrentMode = 0;
    std::int16_t CharSizeX = 0;
    std::int16_t CharSizeY = 0;
};
GraphicsState& Graphics();
void ResetGraphicsState();

void DetectAdapter();
void OpenDriver(std::int16_t driver);
void SetDrawingMode(std::int16_t mode);
void SelectPromptFont();

} // namespace graphics
