#pragma once
// An indexed PNG file written a row at a time, for pictures too large to hold whole.
// The file appears under its name only when every row is in (Finish); until then it
// is a temporary file beside it, removed if the writer is dropped unfinished.
// Errors throw std::runtime_error with the reason.
#include "platform/machine/screen.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace render {

class PaletteRowWriter {
  public:
    // A palette of 1 to 256 colours; 16 or fewer are stored four bits a pixel.
    PaletteRowWriter(const std::string& path, int width, int height,
                     std::span<const pc::Rgb> palette);
    ~PaletteRowWriter();
    PaletteRowWriter(const PaletteRowWriter&) = delete;
    PaletteRowWriter& operator=(const PaletteRowWriter&) = delete;

    // The next row: `width` colour indices below the palette's size.
    void WriteRow(std::span<const std::uint8_t> indices);
    // After the last row: ends the file and puts it under its name.
    void Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace render
