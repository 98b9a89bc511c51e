#pragma once
// Pictures in a terminal: where a graphics screen goes in the terminal's cells, and our
// own encoders for the indexed pictures (sixel with the mode's palette as colour
// registers, kitty and iTerm2 with a PNG).
#include "platform/hosts/terminal/query.h"
#include "platform/render/scale.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

// Where the picture goes: `width` x `height` pixels (for symbols, in the cell grid's
// pixels) covering `cols` x `rows` cells at the top-left, at the 4:3 shape.
struct Placement {
    int width = 0;
    int height = 0;
    int cols = 0;
    int rows = 0;
};
// Images keep off the last row, so that a terminal never scrolls after one.
Placement PlacePicture(ImageProtocol p, int termCols, int termRows, int cellWidth, int cellHeight);
// A terminal that does not say its sixel limit is taken to have xterm's: xterm (379)
// does not answer the query and silently drops a sixel picture larger than this.
constexpr int kSixelLimitUnanswered = 1000;
// No picture is made larger than this, whatever size a terminal reports: a terminal
// that says 65535 x 65535 pixels still gets a picture that can be made and sent.
constexpr int kPictureLimit = 4096;
// The placement shrunk, still at 4:3, to at most maxWidth x maxHeight pixels (a
// terminal draws no sixel picture larger than its own limit); a limit of 0 is none.
Placement LimitPicture(Placement where, int maxWidth, int maxHeight, int cellWidth, int cellHeight);

// A sixel image: the 16 palette entries as colour registers, one band of six rows at
// a time, each colour's row of sixels run-length coded.
std::string EncodeSixel(const render::IndexedPicture& p);
// A kitty image with the given id, as PNG, in chunks of at most 4096 bytes of base64;
// the terminal's answers are suppressed, the cursor does not move.
std::string EncodeKitty(const render::IndexedPicture& p, std::uint32_t id);
std::string DeleteKitty(std::uint32_t id);
// An iTerm2 inline image, as PNG, at its own pixel size.
std::string EncodeIterm2(const render::IndexedPicture& p);
// The picture in the protocol (not for Symbols, which are drawn in cells).
std::string EncodePicture(ImageProtocol protocol, const render::IndexedPicture& p,
                          std::uint32_t kittyId);

std::string Base64(const std::vector<std::uint8_t>& bytes);

} // namespace hosts
