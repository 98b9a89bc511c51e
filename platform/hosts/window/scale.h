#pragma once
// The screen's picture drawn into the window's own pixels, in software: enlarged by
// the layout's whole factors with nearest sampling, then fitted to the destination
// with linear filtering, as a graphics card's linear sampling of the enlarged picture
// would draw it. Any part of the destination can be drawn alone, so that a change of
// the screen (a blink of the cursor, a moved highlight) redraws only the pixels it
// touches. Pure: no window, no SDL calls.
#include "platform/hosts/window/layout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hosts {

// How the window's pixels hold red, green and blue: 32 bits a pixel, each channel a
// whole byte at the given shift, `opaque` set in every pixel (an alpha byte, if any).
// The blends work byte by byte, so they need nothing else of the layout.
struct PixelLayout {
    int redShift = 16, greenShift = 8, blueShift = 0;
    std::uint32_t opaque = 0;
    friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// The renderer's RGBA picture (4 bytes a pixel) as pixels of the window's layout, into
// `out` (whose memory is reused: no new pages to touch for each frame).
void PackPicture(std::span<const std::uint8_t> rgba, const PixelLayout& layout,
                 std::vector<std::uint32_t>& out);

// One column (or row) of the destination: picture column `a`, blended with `b` by
// `weight` / 256. Where both lie in one enlarged block, b is a and the weight 0.
struct Tap {
    int a = 0, b = 0;
    std::uint32_t weight = 0;
    friend bool operator==(const Tap&, const Tap&) = default;
};
// The taps of `out` destination pixels showing `pic` picture pixels enlarged by `factor`.
std::vector<Tap> MakeTaps(int out, int pic, int factor);

// The boxes of the picture (in picture pixels) where `before` and `after` differ: one
// for each run of changed rows, as wide as that run's changes. Pictures of different
// sizes differ everywhere.
std::vector<Rect> ChangedBoxes(std::span<const std::uint32_t> before,
                               std::span<const std::uint32_t> after, int width, int height);

class Fitter {
  public:
    // For a picture of picW x picH shown as `layout` says.
    void Setup(int picW, int picH, const Layout& layout);
    const Layout& layout() const { return layout_; }
    int pictureWidth() const { return picW_; }
    int pictureHeight() const { return picH_; }
    // The destination pixels that show anything of the picture's `box`: its pixels and
    // their linear blends with the neighbours. Empty when the box is.
    Rect Touched(const Rect& box) const;
    // Draws `area` of the output (inside the layout's destination) from `picture`
    // into `out`, a picture of the whole output with `pitch` pixels a row.
    void Draw(std::span<const std::uint32_t> picture, const Rect& area, std::uint32_t* out,
              std::size_t pitch);

  private:
    struct Line {
        int row = -1, x0 = 0, x1 = 0;
        bool uniform = false; // the picture's row is one colour
        std::vector<std::uint32_t> pixels;
    };
    // The horizontally fitted row `row` of the picture, over the columns [x0, x1)
    // of the destination; the two last made are kept, since each feeds several rows.
    const Line& FittedRow(std::span<const std::uint32_t> picture, int row, int x0, int x1);

    int picW_ = 0, picH_ = 0;
    Layout layout_;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint16_t> columnWeights_; // each column's weight, four times
    Line lines_[2];
    int nextLine_ = 0;
};

} // namespace hosts
