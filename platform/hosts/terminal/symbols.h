#pragma once
// A graphics screen as symbol art (libchafa's block and border symbols) in the cells,
// for terminals that show no pictures.
#include "platform/hosts/terminal/pictures.h"
#include "platform/hosts/terminal/text.h"
#include "platform/machine/screen.h"

#include <unordered_map>

namespace hosts {

class SymbolArt {
  public:
    // Draws the screen over `where`'s cells, in the colours the terminal has (the
    // text's pairs with 8 or 16). False when libchafa cannot be had.
    bool Draw(const pc::Screen& s, const Placement& where, TextScreen& text);
    // Whether any was drawn this run.
    bool Drawn() const { return drawn_; }

  private:
    short Pair(int fg, int bg);

    std::unordered_map<int, short> pairs_; // 256-colour fg * 256 + bg -> pair
    int nextPair_ = 0;
    bool drawn_ = false;
};

} // namespace hosts
