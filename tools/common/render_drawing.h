#pragma once
// Shared by the companion tools: a drawing put on the emulated screen of its mode
// by the viewer's own graphics library, on a headless machine.
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct Rendered {
    int width = 0; // the drawing's own rectangle, cut to the screen as the viewer cuts it
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height colour numbers
    std::array<pc::Rgb, 16> palette{};
    int screenWidth = 0;
    int screenHeight = 0;
    double pixelAspect = 1.0; // the screen's pixel shape: shown height / width
};

// One headless machine kept for many drawings, so that a long run does not build a
// machine and its screen for each one. Attached to the library while it draws.
class DrawingRenderer {
  public:
    // Whether the text of a drawing (its caption) is read from its pixels, as the
    // viewer's hosts read it: a tool keeps only the pixels, and the search costs more
    // than the rest of the drawing's showing.
    enum class Text { Skipped, Read };
    explicit DrawingRenderer(Text text = Text::Skipped) {
        machine_.readsImageText = text == Text::Read;
    }
    // Shows `image` at (0, 0) in driver/mode as the viewer does and returns the whole
    // screen, valid until the next call; `size` gets the drawing's rectangle, cut to
    // the screen. On a problem, returns null and sets `why` to the reason.
    const pc::Screen* Show(std::span<const std::uint8_t> image, int driver, int mode,
                           std::string& why, Rendered* size = nullptr);
    // The colours of a mode's screen, none when the driver lacks the mode.
    std::optional<std::array<pc::Rgb, 16>> PaletteOf(int driver, int mode);

  private:
    pc::Machine machine_;
    hosts::HeadlessHost host_;
};

// Shows `image` at (0, 0) in driver/mode as the viewer does. On a problem, returns
// none and sets `why` to the reason.
std::optional<Rendered> RenderDrawing(std::span<const std::uint8_t> image, int driver, int mode,
                                      std::string& why);

// Colour numbers of a w x h rectangle (rows `stride` apart) resampled to ow x oh, each
// through `map`, into rows `outStride` apart. Enlarged, each pixel is repeated (nearest
// neighbour); shrunk, the highest colour number of the pixels that fall together wins,
// so that a curve one pixel thin stays whole.
void Resample(const std::uint8_t* pixels, int w, int h, std::size_t stride, std::uint8_t* out,
              int ow, int oh, std::size_t outStride, const std::array<std::uint8_t, 16>& map);

// The drawing's part of the screen (`size` as Show gave it) resampled to w x h, its
// colour numbers kept, rows w apart: what a thumbnail of it shows.
std::vector<std::uint8_t> ResampledDrawing(const pc::Screen& screen, const Rendered& size, int w,
                                           int h);

} // namespace tools
