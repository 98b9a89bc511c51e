#pragma once
// A contact sheet: drawings in a grid of tiles, each screen at its display shape with
// its name and its adapter and mode beneath in the PC's 8 x 16 text font, written to
// a PNG file one row of tiles at a time, so that memory holds one row, never the set.
#include "platform/machine/screen.h"
#include "platform/render/png_rows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

class DrawingRenderer;

struct SheetLayout {
    int columns = 1;
    int rows = 1;
    int tile = 320;        // a tile's width
    int pictureHeight = 0; // the screen's area: the tile's width at 4:3
    int cellHeight = 0;    // the area and the two lines beneath
    int width = 0, height = 0;
};
inline constexpr int kSheetGap = 8;
SheetLayout LayOutSheet(std::size_t count, int columns, int tile);

// The size in the tile of a screen at its display shape: whole-pixel steps when it fits
// the tile at its own size or larger, else shrunk to fit.
struct TileFit {
    int width = 0, height = 0;
};
TileFit FitScreen(int screenWidth, int screenHeight, double pixelAspect, int tile,
                  int pictureHeight);

// One tile: a drawing's whole screen as the viewer shows it, or why there is none.
struct Tile {
    std::string name;                   // code page 437, the first line beneath
    std::string mode;                   // code page 437, the second line ("" for none)
    const pc::Screen* screen = nullptr; // null for a drawing that could not be drawn
    std::string why;                    // then the reason, shown in the screen's place
};

class SheetWriter {
  public:
    // `count` tiles in all; the colours of every mode come from `renderer`.
    SheetWriter(const std::string& path, std::size_t count, int columns, int tile,
                DrawingRenderer& renderer);
    // The next tile, in order; each full row goes to the file.
    void Add(const Tile& tile);
    // After the last tile: the file appears under its name.
    void Finish();

    const SheetLayout& Layout() const { return layout_; }
    // The sheet's colours: the 16 of the EGA first, then any other a mode has.
    const std::vector<pc::Rgb>& Colours() const { return colours_; }

  private:
    void FlushRow();
    std::array<std::uint8_t, 16> MapOf(const std::array<pc::Rgb, 16>& palette) const;

    SheetLayout layout_;
    std::vector<pc::Rgb> colours_;
    std::size_t count_ = 0, added_ = 0;
    std::vector<std::uint8_t> row_; // one row of tiles and the gap below it
    std::size_t rowStride_ = 0;
    render::PaletteRowWriter png_;
};

} // namespace tools
