#include "platform/gfx/graph.h"

#include "drawing/image.h"
#include "platform/dos/console.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/state.h"
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace gfx {
namespace detail {

GraphState& G() {
    static GraphState state;
    return state;
}

void RequireGraphics() {
    switch (G().state) {
    case State::Graphics:
        return;
    case State::Closed:
        dos::EndWithReport(1, "Graphics Error: Graphics not initialized (use InitGraph)", false);
    case State::Text:
        dos::EndWithReport(1, "Graphics Error:  Not in graphics mode", false);
    }
}

void Plot(int x, int y) {
    auto& g = G();
    auto& s = pc::TheMachine().screen;
    if (!s.Holds(x, y)) return;
    if (!g.drawingText && !s.graphicsText.empty()) pc::ForgetGraphicsText(s, x, y, 1, 1);
    s.Pixel(x, y) = static_cast<std::uint8_t>(g.colour & g.info.maxColour);
}

void DrawLine(int x1, int y1, int x2, int y2) {
    // Bresenham over the whole line; points off the screen are skipped, so the part
    // on the screen is exactly the part of the unclipped line.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

} // namespace detail

namespace {

using detail::G;

constexpr std::size_t kMaxCapturePixels = std::size_t{1} << 24;

std::function<void(std::string_view)>& TraceHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void Trace(std::string_view call, std::optional<int> number = std::nullopt) {
    auto& hook = TraceHook();
    if (!hook) return;
    hook(number ? std::string(call) + ' ' + std::to_string(*number) : std::string(call));
}

std::int16_t HighestMode(int driver) {
    std::int16_t lo = 0, hi = 0;
    GetModeRange(static_cast<std::int16_t>(driver), lo, hi);
    return hi;
}

bool InRange(int driver, int mode) {
    std::int16_t lo = 0, hi = 0;
    GetModeRange(static_cast<std::int16_t>(driver), lo, hi);
    return mode >= lo && mode <= hi;
}

// Puts the screen in the driver's mode, cleared, with every drawing setting at its default.
void ApplyMode(int driver, int mode) {
    auto& g = G();
    const ModeInfo* info = ModeOf(driver, mode);
    if (!info) throw std::logic_error("ApplyMode: a mode the driver lacks");
    auto& s = pc::TheMachine().screen;
    pc::EnterGraphics(s, info->width, info->height, info->pixelAspect);
    s.palette = *info->palette;
    s.Touch();
    g.state = State::Graphics;
    g.driver = driver;
    g.mode = mode;
    g.info = *info;
    g.colour = info->maxColour;
    g.font = 0;
    g.direction = 0;
    g.charSize = 1;
    g.multX = g.divX = g.multY = g.divY = 1;
}

// The operation over a row of n pixels, chosen once for the row.
void CombineRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::int16_t op,
                std::uint8_t mask) {
    const auto each = [&](auto combine) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(combine(dst[i], src[i]) & mask);
    };
    switch (op) {
    case XorPut:
        return each([](std::uint8_t d, std::uint8_t v) { return d ^ v; });
    case OrPut:
        return each([](std::uint8_t d, std::uint8_t v) { return d | v; });
    case AndPut:
        return each([](std::uint8_t d, std::uint8_t v) { return d & v; });
    case NotPut:
        return each([](std::uint8_t, std::uint8_t v) { return ~v; });
    default: // CopyPut, and any number the library does not know
        return each([](std::uint8_t, std::uint8_t v) { return v; });
    }
}

} // namespace

void ResetGraph() {
    G() = detail::GraphState{};
}

void RegisterFont(std::string_view name) {
    G().fonts.emplace_back(name);
}

void RegisterDriver(std::string_view name) {
    G().drivers.emplace_back(name);
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*path*/) {
    Trace("InitGraph", driver);
    auto& g = G();
    const int asked = driver;
    int d = asked;
    int m = mode;
    bool ok = true;
    if (asked == 0) {
        d = pc::TheMachine().adapter;
        if (Detectable(d)) {
            m = HighestMode(d);
        } else {
            driver = grNotDetected;
            ok = false;
        }
    } else if (!ModeOf(asked, HighestMode(asked))) {
        // An adapter of the table without modes (6, 8) has no driver here; any other
        // number names no driver at all.
        driver = AdapterOf(asked) ? grFileNotFound : grInvalidDriver;
        ok = false;
    }
    if (!ok) {
        // A failed opening leaves an open library as it was; a closed one remembers the
        // driver asked for, whose modes SetGraphMode then answers with the report.
        if (g.state == State::Closed) g.driver = asked;
        return;
    }
    // The emulated machine can show every adapter's modes, so any known driver opens.
    // A mode the driver lacks opens its highest.
    if (!InRange(d, m)) m = HighestMode(d);
    driver = static_cast<std::int16_t>(d);
    mode = static_cast<std::int16_t>(m);
    ApplyMode(d, m);
}

void GetModeRange(std::int16_t driver, std::int16_t& lowMode, std::int16_t& highMode) {
    // 0, detection, is no driver; nor is any number the table does not hold.
    const AdapterInfo* a = AdapterOf(driver);
    lowMode = a ? a->lowMode : -1;
    highMode = a ? a->highMode : -1;
}

void SetGraphMode(std::int16_t mode) {
    Trace("SetGraphMode", mode);
    auto& g = G();
    if (!InRange(g.driver, mode)) return; // refused: nothing changes
    if (g.state == State::Closed)
        dos::EndWithReport(1, "Graphics Error: Graphics not initialized (use InitGraph)", false);
    ApplyMode(g.driver, mode);
}

void RestoreCrtMode() {
    Trace("RestoreCrtMode");
    auto& g = G();
    if (g.state != State::Graphics) return;
    pc::EnterText(pc::TheMachine().screen);
    g.state = State::Text;
}

void CloseGraph() {
    Trace("CloseGraph");
    auto& g = G();
    if (g.state == State::Closed) return;
    // From text mode the screen stays as it is: the console's text is not touched.
    if (g.state == State::Graphics) pc::EnterText(pc::TheMachine().screen);
    g.state = State::Closed;
}

std::int16_t GetMaxX() {
    return static_cast<std::int16_t>(G().info.width - 1);
}

std::int16_t GetMaxY() {
    return static_cast<std::int16_t>(G().info.height - 1);
}

void PutImage(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> image,
              std::int16_t op) {
    detail::RequireGraphics();
    auto& g = G();
    const drawing::RowFamily family = g.info.family; // of the mode on the screen
    const auto header = drawing::ReadHeader(image, family);
    if (!header) return; // not even the two size words
    auto& s = pc::TheMachine().screen;
    if (x < 0 || y < 0 || x + (header->width - 1) > s.width - 1) return;
    // Rows below the screen are left out, and a short buffer gives only its whole rows.
    const int rows =
        std::min({header->height, s.height - y, drawing::CompleteRows(image, *header)});
    pc::ForgetGraphicsText(s, x, y, header->width, rows);
    const auto mask = g.info.maxColour;
    // A row at a time: decoded whole, then combined, with no choice made per pixel.
    // A plain copy whose colours the mode holds whole goes straight onto the screen.
    const std::size_t width = static_cast<std::size_t>(header->width);
    const bool straight = (op == CopyPut || op < XorPut || op > NotPut) &&
                          (drawing::FamilyColourBits(family) & ~mask) == 0;
    if (straight && rows > 0) {
        const std::size_t stride = static_cast<std::size_t>(s.width);
        std::uint8_t* first = &s.Pixel(x, y);
        drawing::DecodeRows(image, *header, family, 0, rows,
                            std::span(first, (rows - 1) * stride + width), stride);
    } else {
        std::vector<std::uint8_t> row(width);
        for (int r = 0; r < rows; ++r) {
            drawing::DecodeRow(image, *header, family, r, row);
            CombineRow(&s.Pixel(x, y + r), row.data(), width, op, mask);
        }
    }
    detail::ReadBitmapText(x, y, header->width, rows);
    s.Touch();
}

void SetColor(std::uint8_t colour) {
    G().colour = colour;
}

std::uint8_t GetMaxColor() {
    return G().info.maxColour;
}

void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
    detail::RequireGraphics();
    auto& g = G();
    auto& s = pc::TheMachine().screen;
    if (!s.Holds(x, y)) return;
    pc::ForgetGraphicsText(s, x, y, 1, 1);
    s.Pixel(x, y) = static_cast<std::uint8_t>(colour & g.info.maxColour);
    s.Touch();
}

std::uint8_t GetPixel(std::int16_t x, std::int16_t y) {
    detail::RequireGraphics();
    const auto& s = pc::TheMachine().screen;
    if (!s.Holds(x, y)) return 0;
    return s.Pixel(x, y);
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    detail::RequireGraphics();
    detail::DrawLine(x1, y1, x2, y2);
    pc::TheMachine().screen.Touch();
}

std::vector<std::uint8_t> GetImage(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                   std::int16_t y2) {
    detail::RequireGraphics();
    auto& g = G();
    const drawing::RowFamily family = g.info.family; // of the mode on the screen
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    // Each side is at most 65,536 (16-bit corners), so w x h fits in 64 bits.
    const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
    const auto count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The largest screen has 720 x 480 pixels; far bigger rectangles are a caller's mistake
    // and would only exhaust memory.
    if (count > kMaxCapturePixels)
        throw std::invalid_argument("GetImage: rectangle far larger than any screen");
    std::vector<std::uint8_t> pixels(count, 0);
    const auto& s = pc::TheMachine().screen;
    // Only the part of the rectangle on the screen is read; the rest captures as colour 0.
    const int c0 = std::max(0, -left), c1 = std::min(w, s.width - left);
    const int r0 = std::max(0, -top), r1 = std::min(h, s.height - top);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + c] =
                s.Pixel(left + c, top + r);
    return drawing::EncodeImage(pixels, w, h, family);
}

void SetTraceHook(std::function<void(std::string_view)> hook) {
    TraceHook() = std::move(hook);
}

State CurrentState() {
    return G().state;
}
std::int16_t OpenedDriver() {
    return static_cast<std::int16_t>(G().driver);
}
std::int16_t OpenedMode() {
    return static_cast<std::int16_t>(G().mode);
}
std::int16_t CurrentFont() {
    return static_cast<std::int16_t>(G().font);
}
std::uint8_t CurrentColor() {
    return G().colour;
}
std::int16_t CurrentDirection() {
    return static_cast<std::int16_t>(G().direction);
}
std::int16_t CurrentCharSize() {
    return static_cast<std::int16_t>(G().charSize);
}
const std::vector<std::string>& RegisteredFonts() {
    return G().fonts;
}
const std::vector<std::string>& RegisteredDrivers() {
    return G().drivers;
}

} // namespace gfx
