#pragma once
// The graphics screens in a terminal: which image protocol the terminal has (from its
// environment and its answers to a few queries), the picture's size in its cells, and
// our own encoders for the indexed pictures of the screen model (sixel with the mode's
// palette as colour registers, kitty and iTerm2 with a PNG).
#include "platform/machine/screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

enum class ImageProtocol { Symbols, Kitty, Sixel, Iterm2 };
const char* ProtocolName(ImageProtocol p);

// What the terminal said to the start-up queries.
struct TerminalAnswers {
    bool kittyGraphics = false;        // the kitty graphics query came back "OK"
    bool deviceAttributesSeen = false; // the reply to "ESC [ c" arrived
    std::vector<int> deviceAttributes; // its parameters: 4 is sixel
    int cellWidth = 0;                 // from "ESC [ 16 t", 0 when not answered
    int cellHeight = 0;
    int sixelMaxWidth = 0; // the largest sixel picture, from "ESC [ ? 2 ; 1 S"; 0 unknown
    int sixelMaxHeight = 0;
};

// The environment as "NAME=value" strings.
using Environment = std::vector<std::string>;
Environment CurrentEnvironment();

// Inside tmux or GNU screen: their own answers count, the outer terminal's names do not.
bool InsideMultiplexer(const Environment& env);

// The bytes that ask the terminal what it can do, the device attributes query last
// (every terminal answers it, in order, so its reply ends the wait). Empty when the
// terminal is not worth asking (dumb, the Linux console).
std::string TerminalQueries(const Environment& env);

// Splits what came in while waiting into the answers and the bytes the user typed
// meanwhile (kept for the keyboard). A reply cut off at the end is dropped.
TerminalAnswers ParseAnswers(std::string_view input, std::string& typed);

// Sends the queries and reads the answers until the device attributes reply or the
// deadline, whichever comes first; never blocks past it. Call before ncurses starts.
TerminalAnswers QueryTerminal(int inFd, int outFd, const Environment& env, int deadlineMs,
                              std::string& typed);

// kitty, then sixel, then iTerm2, else symbols. Inside tmux or screen only the
// multiplexer's own sixel (its device attributes) passes; otherwise symbols.
ImageProtocol ChooseProtocol(const Environment& env, const TerminalAnswers& answers);

// Where the picture goes: `width` x `height` pixels (for symbols, in the cell grid's
// pixels) covering `cols` x `rows` cells at the top-left, at the 4:3 shape.
struct Placement {
    int width = 0;
    int height = 0;
    int cols = 0;
    int rows = 0;
};
// Images keep off the last row, so that a terminal never scrolls after one.
Placement FitPicture(ImageProtocol p, int termCols, int termRows, int cellWidth, int cellHeight);
// A terminal that does not say its sixel limit is taken to have xterm's: xterm (379)
// does not answer the query and silently drops a sixel picture larger than this.
constexpr int kSixelLimitUnanswered = 1000;
// The placement shrunk, still at 4:3, to at most maxWidth x maxHeight pixels (a
// terminal draws no sixel picture larger than its own limit); a limit of 0 is none.
Placement LimitPicture(Placement where, int maxWidth, int maxHeight, int cellWidth, int cellHeight);

// The screen's graphics frame resampled to w x h in its own colour numbers. Not
// shrunk, it is exactly the renderer's picture at that size (render::Scale); shrunk, a
// pixel takes any drawn colour under it, so that one-pixel curves do not break up.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height colour numbers 0-15
    std::array<pc::Rgb, 16> palette{};
};
IndexedPicture ScaleScreen(const pc::Screen& s, int w, int h);

// A sixel image: the 16 palette entries as colour registers, one band of six rows at
// a time, each colour's row of sixels run-length coded.
std::string EncodeSixel(const IndexedPicture& p);
// A kitty image with the given id, as PNG, in chunks of at most 4096 bytes of base64;
// the terminal's answers are suppressed, the cursor does not move.
std::string EncodeKitty(const IndexedPicture& p, std::uint32_t id);
std::string DeleteKitty(std::uint32_t id);
// An iTerm2 inline image, as PNG, at its own pixel size.
std::string EncodeIterm2(const IndexedPicture& p);
// The picture in the protocol (not for Symbols).
std::string EncodeImage(ImageProtocol protocol, const IndexedPicture& p, std::uint32_t kittyId);

std::string Base64(const std::vector<std::uint8_t>& bytes);

} // namespace hosts
