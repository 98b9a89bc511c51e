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

// (n + 1) / 10 as a real division, rounded half away from zero, as a 16-bit value.
std::int16_t CharSizeFactor(std::int16_t maxCoordinate);

// True when a screen whose largest y is maxY takes the bitmap prompt font (signed compare).
bool UsesBitmapPromptFont(std::int16_t maxY);

} // namespace graphics
