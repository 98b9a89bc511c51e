#pragma once
// The library's settings, shared by its parts (modes and drawing, text).
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"

#include <string>
#include <vector>

namespace gfx::detail {

struct GraphState {
    State state = State::Closed;
    // The driver open, or while closed the one last asked for: its mode range decides
    // which SetGraphMode calls count as accepted (and so report a closed library).
    int driver = 0;
    int mode = 0;
    ModeInfo info; // of the mode last set; kept while closed for GetMaxX and GetMaxY
    std::uint8_t colour = 0;
    int font = 0;
    int direction = 0;
    int charSize = 1;
    // Stroked-font scaling from SetUserCharSize; 1/1 until then and after SetTextStyle.
    int multX = 1, divX = 1, multY = 1, divY = 1;
    // While text is drawn its own pixels do not forget the text recorded on the screen:
    // the new text's box does that once.
    bool drawingText = false;
    std::vector<std::string> fonts;
    std::vector<std::string> drivers;
};

GraphState& G();

// Ends the program with the library's report unless it is open in a graphics mode.
void RequireGraphics();

// Plots one pixel in the current colour, ignoring positions off the screen.
void Plot(int x, int y);

// Records the lines of the bitmap font that an image brought onto the pixels
// x..x+w-1, y..y+h-1: a drawing's caption, written when the drawing was made.
void ReadBitmapText(int x, int y, int w, int h);

// A Bresenham line in the current colour; points off the screen are skipped.
void DrawLine(int x1, int y1, int x2, int y2);

} // namespace gfx::detail
