#include "platform/gfx/graph.h"

#include "drawing/image.h"
#include "platform/dos/console.h"
#include "platform/gfx/state.h"
#include "platform/machine/machine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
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
constexpr pc::Rgb kBlack{0, 0, 0};
constexpr pc::Rgb kWhite{255, 255, 255};

// Colours 1 to 3 of the four-colour palettes C0 to C3; colour 0 is black in each.
constexpr std::array<std::array<pc::Rgb, 3>, 4> kFourColourPalettes = {{
    {{{85, 255, 85}, {255, 85, 85}, {255, 255, 85}}},    // light green, light red, yellow
    {{{85, 255, 255}, {255, 85, 255}, {255, 255, 255}}}, // light cyan, light magenta, white
    {{{0, 170, 0}, {170, 0, 0}, {170, 85, 0}}},          // green, red, brown
    {{{0, 170, 170}, {170, 0, 170}, {170, 170, 170}}},   // cyan, magenta, light grey
}};

std::function<void(std::string_view)>& TraceHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void Trace(std::string_view call, std::optional<int> number = std::nullopt) {
    auto& hook = TraceHook();
    if (!hook) return;
    hook(number ? std::string(call) + ' ' + std::to_string(*number) : std::string(call));
}

bool IsFourColourMode(int driver, int mode) {
    return (driver == 1 || driver == 2) && mode >= 0 && mode <= 3;
}

std::array<pc::Rgb, 16> DefaultPalette(int driver, int mode) {
    std::array<pc::Rgb, 16> p{};
    if (IsFourColourMode(driver, mode)) {
        const auto& c = kFourColourPalettes[static_cast<std::size_t>(mode)];
        // Higher numbers never reach the screen (pixels are masked to two bits); they
        // repeat the four so that the palette is whole.
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = (i & 3) == 0 ? kBlack : c[(i & 3) - 1];
    } else if (driver == 1 || driver == 2 || driver == 7 || driver == 10) {
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = (i & 1) ? kWhite : kBlack;
    } else if (driver == 5) {
        // The monochrome monitor sees video (plane 0) and intensity (plane 2) only.
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto seen = i & 5;
            p[i] = seen == 0 ? kBlack : seen == 1 ? pc::Rgb{170, 170, 170} : kWhite;
        }
    } else {
        p = pc::kEgaColours;
    }
    return p;
}

bool Detectable(int adapter) {
    switch (adapter) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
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
    const auto info = ModeOf(driver, mode);
    if (!info) throw std::logic_error("ApplyMode: a mode the driver lacks");
    auto& s = pc::TheMachine().screen;
    pc::EnterGraphics(s, info->width, info->height, driver, mode);
    s.palette = DefaultPalette(driver, mode);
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

// The colour bits an image of a row family can give.
std::uint8_t FamilyColours(drawing::RowFamily f) {
    switch (f) {
    case drawing::RowFamily::TwoBit:
        return 3;
    case drawing::RowFamily::OneBit:
        return 1;
    case drawing::RowFamily::FourPlane:
        return 15;
    }
    return 15;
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

std::optional<ModeInfo> ModeOf(int driver, int mode) {
    switch (driver) {
    case 1:
    case 2:
        if (mode >= 0 && mode <= 3) return ModeInfo{320, 200, 3};
        if (mode == 4) return ModeInfo{640, 200, 1};
        if (mode == 5 && driver == 2) return ModeInfo{640, 480, 1};
        return std::nullopt;
    case 3:
    case 4:
        if (mode == 0) return ModeInfo{640, 200, 15};
        if (mode == 1) return ModeInfo{640, 350, 15};
        return std::nullopt;
    case 5:
        if (mode == 3) return ModeInfo{640, 350, 15};
        return std::nullopt;
    case 7:
        if (mode == 0) return ModeInfo{720, 348, 1};
        return std::nullopt;
    case 9:
        if (mode == 0) return ModeInfo{640, 200, 15};
        if (mode == 1) return ModeInfo{640, 350, 15};
        if (mode == 2) return ModeInfo{640, 480, 15};
        return std::nullopt;
    case 10:
        if (mode == 0) return ModeInfo{720, 350, 1};
        return std::nullopt;
    default: // 6 and 8 have modes but no driver here; other numbers name nothing
        return std::nullopt;
    }
}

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
    } else if (asked == 6 || asked == 8) {
        driver = grFileNotFound;
        ok = false;
    } else if (!ModeOf(asked, HighestMode(asked))) {
        driver = grInvalidDriver;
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
    struct Range {
        std::int16_t lo, hi;
    };
    static constexpr std::array<Range, 11> kRanges = {{
        {-1, -1}, // 0: detection is no driver
        {0, 4},
        {0, 5},
        {0, 1},
        {0, 1},
        {3, 3},
        {0, 1},
        {0, 0},
        {0, 5},
        {0, 2},
        {0, 0},
    }};
    const Range r = driver >= 0 && driver < static_cast<int>(kRanges.size())
                        ? kRanges[static_cast<std::size_t>(driver)]
                        : Range{-1, -1};
    lowMode = r.lo;
    highMode = r.hi;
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
    const auto family = drawing::FamilyOf(g.driver, g.mode);
    if (!family) return;
    const auto header = drawing::ReadHeader(image, *family);
    if (!header) return; // not even the two size words
    auto& s = pc::TheMachine().screen;
    if (x < 0 || y < 0 || x + (header->width - 1) > s.width - 1) return;
    // Rows below the screen are left out, and a short buffer gives only its whole rows.
    const int rows =
        std::min({header->height, s.height - y, drawing::CompleteRows(image, *header)});
    const auto mask = g.info.maxColour;
    // A row at a time: decoded whole, then combined, with no choice made per pixel.
    // A plain copy whose colours the mode holds whole goes straight onto the screen.
    const std::size_t width = static_cast<std::size_t>(header->width);
    const bool straight =
        (op == CopyPut || op < XorPut || op > NotPut) && (FamilyColours(*family) & ~mask) == 0;
    if (straight && rows > 0) {
        const std::size_t stride = static_cast<std::size_t>(s.width);
        std::uint8_t* first = &s.Pixel(x, y);
        drawing::DecodeRows(image, *header, *family, 0, rows,
                            std::span(first, (rows - 1) * stride + width), stride);
    } else {
        std::vector<std::uint8_t> row(width);
        for (int r = 0; r < rows; ++r) {
            drawing::DecodeRow(image, *header, *family, r, row);
            CombineRow(&s.Pixel(x, y + r), row.data(), width, op, mask);
        }
    }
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
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    s.Pixel(x, y) = static_cast<std::uint8_t>(colour & g.info.maxColour);
    s.Touch();
}

std::uint8_t GetPixel(std::int16_t x, std::int16_t y) {
    detail::RequireGraphics();
    const auto& s = pc::TheMachine().screen;
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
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
    const auto family = drawing::FamilyOf(g.driver, g.mode);
    if (!family) throw std::logic_error("GetImage: the open mode has no image layout");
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
    return drawing::EncodeImage(pixels, w, h, *family);
}

void SetTraceHook(std::function<void(std::string_view)> hook) {
    TraceHook() = std::move(hook);
}

State CurrentState() {
    return G().state;
}
std::int16_t OpenDriver() {
    return static_cast<std::int16_t>(G().driver);
}
std::int16_t OpenMode() {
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
