/*
 * Draws one image on an emulated screen and hands back its colour numbers, at full size or
 * resampled. Show refuses an unknown mode or an image of the wrong size before it touches the
 * machine, then has OpenMode restart the graphics library and puts the image in the corner.
 * RenderDrawing copies the drawn rectangle out, while ResampledDrawing scales it straight from the
 * screen through Resample. The machine's screen is shared state, so it must be read before the
 * next mode is opened.
 */
#include "tools/common/render_drawing.h"

#include "drawing/image.h"
#include "platform/dos/console.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/machine/program_end.h"

#include <algorithm>

namespace tools {

namespace {

// The library opened with the driver in the mode, on the given machine; false with
// `why` set when the library refused.
bool OpenMode(pc::Machine& machine, pc::Host& host, int driver, int mode, std::string& why) {
    gfx::InstallAdapter(machine, driver);
    pc::Attach(machine, host);
    // The library reports a fatal failure by throwing ProgramEnd; caught here, it becomes `why`
    // and a false result instead of ending the tool.
    try {
        dos::StartConsole();
        gfx::ResetGraph();
        auto d = static_cast<std::int16_t>(driver);
        auto m = static_cast<std::int16_t>(mode);
        gfx::InitGraph(d, m, "");
        gfx::SetGraphMode(static_cast<std::int16_t>(mode));
    } catch (const pc::ProgramEnd& end) {
        why = "the graphics library failed: " + end.report;
        return false;
    }
    return true;
}

// Where each output pixel of `out` takes its `in` pixels from: [first, last).
struct Span {
    int first = 0, last = 0;
};
// Shrinking cuts `in` into adjoining ranges that skip no pixel: 5 to 2 gives [0, 2) and [2, 5).
// Enlarging gives one-pixel ranges: 2 to 5 takes pixels 0, 0, 1, 1, 1. Both counts must be above
// zero, which Resample checks first.
std::vector<Span> Spans(int in, int out) {
    std::vector<Span> spans(static_cast<std::size_t>(out));
    for (int i = 0; i < out; ++i) {
        auto& s = spans[static_cast<std::size_t>(i)];
        if (in >= out) {
            s.first = static_cast<int>(static_cast<long long>(i) * in / out);
            s.last = static_cast<int>(static_cast<long long>(i + 1) * in / out);
        } else {
            // The pixel under the output pixel's centre.
            s.first = static_cast<int>((2LL * i + 1) * in / (2LL * out));
            s.last = s.first + 1;
        }
    }
    return spans;
}

} // namespace

const pc::Screen* DrawingRenderer::Show(std::span<const std::uint8_t> image, int driver, int mode,
                                        std::string& why, Rendered* size) {
    const gfx::ModeInfo* screen = gfx::ModeOf(driver, mode);
    if (!screen) {
        why = "no such mode on this adapter (driver " + std::to_string(driver) + ", mode " +
              std::to_string(mode) + ")";
        return nullptr;
    }
    const auto header = drawing::ReadHeader(image, screen->family);
    if (!header) {
        why = "shorter than its 4-byte header";
        return nullptr;
    }
    if (image.size() < header->bytesNeeded) {
        why = "shorter than its header needs (" + std::to_string(image.size()) + " of " +
              std::to_string(header->bytesNeeded) + " bytes)";
        return nullptr;
    }
    if (header->width > screen->width) {
        why = std::to_string(header->width) + " pixels wide, wider than its mode's screen (" +
              std::to_string(screen->width) + "): the viewer would draw nothing";
        return nullptr;
    }

    // The viewer's own library draws it, on the machine kept here.
    if (!OpenMode(machine_, host_, driver, mode, why)) return nullptr;
    try {
        gfx::PutImage(0, 0, image, gfx::CopyPut);
    } catch (const pc::ProgramEnd& end) {
        why = "the graphics library failed: " + end.report;
        return nullptr;
    }
    // The library stays open on this screen until the next drawing's opening.
    const pc::Screen& s = machine_.screen;
    // Filled only on success; after a refusal the caller's `size` is as it was. The width needs no
    // cut, having been checked above, while a tall drawing loses the rows below the screen.
    if (size) {
        size->screenWidth = s.width;
        size->screenHeight = s.height;
        size->pixelAspect = s.pixelAspect;
        size->width = header->width;
        size->height = std::min(header->height, s.height);
        size->palette = s.palette;
    }
    return &s;
}

// Opens the mode for real to read its palette, so a screen that an earlier Show returned no longer
// holds that drawing. The reason for a failure is dropped.
std::optional<std::array<pc::Rgb, 16>> DrawingRenderer::PaletteOf(int driver, int mode) {
    if (!gfx::ModeOf(driver, mode)) return std::nullopt;
    std::string why;
    if (!OpenMode(machine_, host_, driver, mode, why)) return std::nullopt;
    return machine_.screen.palette;
}

std::optional<Rendered> RenderDrawing(std::span<const std::uint8_t> image, int driver, int mode,
                                      std::string& why) {
    // Kept between calls, which therefore share one machine; the pixels are copied out below so
    // that the result outlives the next call.
    static DrawingRenderer renderer;
    Rendered out;
    const pc::Screen* s = renderer.Show(image, driver, mode, why, &out);
    if (!s) return std::nullopt;
    out.indices.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Screen rows are s->width apart, the copy's out.width: a 100-wide drawing on a 640-wide
    // screen takes row 2 from 1280 and writes it at 200.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(s->pixels.begin() + static_cast<std::ptrdiff_t>(y) * s->width, out.width,
                    out.indices.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    return out;
}

// Rows are merged first, then columns; a maximum gives the same colour in either order. An empty
// source or target leaves `out` untouched.
void Resample(const std::uint8_t* pixels, int w, int h, std::size_t stride, std::uint8_t* out,
              int ow, int oh, std::size_t outStride, const std::array<std::uint8_t, 16>& map) {
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) return;
    const std::vector<Span> columns = Spans(w, ow);
    const std::vector<Span> rows = Spans(h, oh);
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(w));
    const auto n = static_cast<std::size_t>(w);
    for (int y = 0; y < oh; ++y) {
        const Span r = rows[static_cast<std::size_t>(y)];
        const std::uint8_t* src = pixels + static_cast<std::size_t>(r.first) * stride;
        if (r.last - r.first > 1) {
            std::uint8_t* __restrict m = merged.data();
            std::copy_n(src, n, m);
            for (int sy = r.first + 1; sy < r.last; ++sy) {
                const std::uint8_t* __restrict row = pixels + static_cast<std::size_t>(sy) * stride;
                for (std::size_t x = 0; x < n; ++x)
                    m[x] = m[x] > row[x] ? m[x] : row[x];
            }
            src = m;
        }
        std::uint8_t* o = out + static_cast<std::size_t>(y) * outStride;
        // The common steps without the general loop's spans.
        if (w == ow) {
            for (int x = 0; x < ow; ++x)
                o[x] = map[src[x] & 15];
        } else if (w == 2 * ow) {
            // With w twice ow, Spans gives [2x, 2x + 2): the same two pixels.
            for (int x = 0; x < ow; ++x)
                o[x] = map[std::max(src[2 * x], src[2 * x + 1]) & 15];
        } else {
            for (int x = 0; x < ow; ++x) {
                const Span c = columns[static_cast<std::size_t>(x)];
                std::uint8_t v = src[c.first];
                for (int sx = c.first + 1; sx < c.last; ++sx)
                    v = std::max(v, src[sx]);
                // Masked after the maximum, so that the index stays within the map's 16 entries:
                // pixels 0, 14 and 7 give entry 14.
                o[x] = map[v & 15];
            }
        }
    }
}

std::vector<std::uint8_t> ResampledDrawing(const pc::Screen& screen, const Rendered& size, int w,
                                           int h) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // The identity map, so that Resample hands the colour numbers through unchanged.
    std::array<std::uint8_t, 16> same{};
    for (std::size_t i = 0; i < same.size(); ++i)
        same[i] = static_cast<std::uint8_t>(i);
    Resample(screen.pixels.data(), size.width, size.height, static_cast<std::size_t>(screen.width),
             indices.data(), w, h, static_cast<std::size_t>(w), same);
    return indices;
}

} // namespace tools
