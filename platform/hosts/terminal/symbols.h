#pragma once
// A graphics screen as symbol art (libchafa's block and border symbols) in the cells,
// for terminals that show no pictures.
#include "platform/hosts/terminal/pictures.h"
#include "platform/hosts/terminal/text.h"
#include "platform/machine/screen.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace hosts {

// The PC colour (0 to 15, CGA's and EGA's standard ones) nearest an RGB colour.
int NearestPcColour(pc::Rgb c);
// A colour that libchafa's 16-colour mode reads as the ANSI colour `ansi` (0 to 15).
// Left to pick among its 16 from the PC's own colours, chafa turns the CGA's brown and
// dark blue into bright red and blue, and with 8 the dark grey into yellow.
pc::Rgb ChafaAnsiColour(int ansi);

class SymbolArt {
  public:
    // Draws the screen over `where`'s cells, in the colours the terminal has (the
    // text's pairs with 8 or 16). False when libchafa cannot be had or draw, and
    // Failure() says why.
    bool Draw(const pc::Screen& s, const Placement& where, TextScreen& text);
    const std::string& Failure() const { return failure_; }
    // Whether any was drawn this run.
    bool Drawn() const { return drawn_; }
    // The Linux console: only the symbols every console font of Debian has (the box
    // drawings and the full block; none of the eighth blocks or quadrants).
    void ConsoleFontsOnly(bool on) { consoleFonts_ = on; }

  private:
    short Pair(int fg, int bg);

    std::unordered_map<int, short> pairs_; // 256-colour fg * 256 + bg -> pair
    int nextPair_ = 0;
    bool drawn_ = false;
    bool consoleFonts_ = false;
    std::string failure_;
};

// Whether a terminal type is the Linux console's.
bool IsLinuxConsole(std::string_view term);

} // namespace hosts
