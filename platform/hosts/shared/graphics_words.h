#pragma once
// The words the graphics library wrote on a graphics screen, laid out on a grid of
// cells over it: where a host that shows the screen in cells (symbol art) puts them
// as text, so that they can be read.
#include "platform/machine/screen.h"

#include <cstdint>
#include <vector>

namespace hosts {

struct PlacedWords {
    int col = 0, row = 0;            // 0-based, in the grid
    std::vector<std::uint8_t> bytes; // code page 437, cut to what fits the line
    std::uint8_t colour = 0;         // colour number, of the screen's palette
    // The cells the text's pixels stand in (first and last column and row): blanked
    // under the words, the glyphs' own art would crowd them.
    int boxCol0 = 0, boxRow0 = 0, boxCol1 = 0, boxRow1 = 0;
    friend bool operator==(const PlacedWords&, const PlacedWords&) = default;
};

// The screen's graphics text on `cols` x `rows` cells covering it, lines `lineCols`
// cells long (a line may run past the grid's right edge, up to there). Each text goes
// to the cell under its box's left edge and middle; where an earlier one already holds
// that row there, to the nearest row free (the stroked prompt's lines stand closer
// than cells). A text with no room is left out.
std::vector<PlacedWords> LayOutGraphicsText(const pc::Screen& s, int cols, int rows, int lineCols);

} // namespace hosts
