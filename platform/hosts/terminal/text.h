#pragma once
// The PC's text screen drawn in ncurses' cells, in the terminal's colours: only the
// cells that changed since the last drawing.
#include "platform/hosts/terminal/cells.h"
#include "platform/machine/screen.h"

#include <array>

namespace hosts {

class TextScreen {
  public:
    void SetColours(TextColours c) { colours_ = c; }
    TextColours Colours() const { return colours_; }

    // Draws the cells that changed; `fresh`: the terminal's cells hold something else
    // (a picture, a notice), so all of them, on a cleared screen.
    void Draw(const pc::Screen& s, bool fresh);

    // The colour pair of a PC foreground and background (0 to 15 each, or 0 to 7 with
    // eight colours), made on first use.
    short Pair(int fg, int bg);

  private:
    void DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s);

    TextColours colours_ = TextColours::None;
    std::array<bool, 256> pairReady_{};
    std::array<pc::TextCell, pc::Screen::kTextCols * pc::Screen::kTextRows> shadow_{};
    bool shadowBlink_ = true;
};

} // namespace hosts
