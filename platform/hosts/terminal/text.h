#pragma once
// The PC's text screen drawn in ncurses' cells, in the terminal's colours: only the
// cells that changed since the last drawing.
#include "platform/hosts/terminal/cells.h"
#include "platform/machine/screen.h"

#include <array>

namespace hosts {

class TextScreen {
  public:
    // Also makes what ncurses blanks the PC's black, not the terminal's own colour.
    void SetColours(TextColours c);
    TextColours Colours() const { return colours_; }

    // Draws the cells that changed; `fresh`: the terminal's cells hold something else
    // (a picture, a notice), so all of them, on a cleared screen.
    void Draw(const pc::Screen& s, bool fresh);

    // The words the graphics library wrote on a graphics screen, as text over the
    // `cols` x `rows` cells from (`top`, 0) that show the screen, each in the PC colour
    // nearest its own on black. `lineCols`: how far a line may run.
    void DrawWords(const pc::Screen& s, int top, int cols, int rows, int lineCols);

    // The colour pair of a PC foreground and background (0 to 15 each, or 0 to 7 with
    // eight colours), made on first use. Pair 0, the terminal's own colours, is never
    // used: a light theme or a grey background would show through.
    short Pair(int fg, int bg);
    // The text's pairs are 1 to this; other pairs go above it.
    static constexpr int kPairs = 256;

  private:
    void DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s);

    TextColours colours_ = TextColours::None;
    std::array<short, 256> pairs_{}; // PC foreground * 16 + background -> pair, 0 not yet
    int nextPair_ = 1;
    int pairLimit_ = 0;
    std::array<pc::TextCell, pc::Screen::kTextCols * pc::Screen::kTextRows> shadow_{};
    bool shadowBlink_ = true;
};

} // namespace hosts
