#include "platform/render/render.h"

#include "platform/fonts/fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace render {

namespace {

constexpr int kCellWidth = 9;

// The text screen a monitor shows: its cells, its font, and how an attribute looks.
struct TextLook {
    int cellHeight = 16;
    const fonts::BitmapFont& (*font)() = fonts::TextFont8x16;
    bool monochrome = false;
};

TextLook LookOf(pc::Monitor monitor) {
    if (monitor == pc::Monitor::Monochrome) return {14, fonts::TextFont8x14, true};
    return {};
}

void Put(std::uint8_t* at, const pc::Rgb& c) {
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 255;
}

Picture RenderGraphics(const pc::Screen& s) {
    // A model whose pixel buffer does not match its size is a fault on the PC side;
    // reading past it would be worse than refusing.
    if (s.width <= 0 || s.height <= 0 ||
        s.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height))
        throw std::invalid_argument("graphics screen with an inconsistent pixel buffer");
    Picture p;
    p.width = s.width;
    p.height = s.height;
    p.rgba.resize(s.pixels.size() * 4);
    std::uint8_t* out = p.rgba.data();
    for (const std::uint8_t colour : s.pixels) {
        Put(out, s.palette[colour & 15]);
        out += 4;
    }
    return p;
}

// The cursor's scan lines in a cell of 16 or 14 lines. The BIOS shape counts lines of
// the 8-line cell of the colour text mode; like the VGA's cursor emulation, lines of
// the lower half are counted from the bottom of the taller cell, so 0607h stays the
// underline on the last two lines and 0007h the full block. Returns false when the
// start is below the end (no cursor shows).
bool CursorLines(std::uint16_t shape, int cellHeight, int& first, int& last) {
    const auto toCell = [cellHeight](int line) {
        if (line >= 4 && line < 8) line += cellHeight - 8;
        return line > cellHeight - 1 ? cellHeight - 1 : line;
    };
    first = toCell((shape >> 8) & 0x1F);
    last = toCell(shape & 0x1F);
    return first <= last;
}

// The shades of the attributes a monochrome monitor shows (ShownOnMonochrome): black,
// lit, or intense.
constexpr std::array<pc::Rgb, 16> MonochromeShades() {
    std::array<pc::Rgb, 16> shades{};
    for (std::size_t c = 1; c < shades.size(); ++c)
        shades[c] = (c & 8) ? pc::kMonoIntense : (c & 7) ? pc::kMonoNormal : pc::Rgb{};
    return shades;
}
constexpr std::array<pc::Rgb, 16> kMonochromeShades = MonochromeShades();

Picture RenderText(const pc::Screen& s, bool cursorOn) {
    const TextLook look = LookOf(s.monitor);
    const int cellHeight = look.cellHeight;
    const fonts::BitmapFont& font = look.font();
    Picture p;
    p.width = pc::Screen::kTextCols * kCellWidth;
    p.height = pc::Screen::kTextRows * cellHeight;
    p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    const std::size_t stride = static_cast<std::size_t>(p.width) * 4;
    const int backgroundMask = s.blinkAttribute ? 7 : 15;
    const std::array<pc::Rgb, 16>& palette = look.monochrome ? kMonochromeShades : s.palette;
    const auto shown = [&](std::uint8_t attr) {
        return look.monochrome ? pc::ShownOnMonochrome(attr) : pc::MonochromeLook{attr, false};
    };

    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            const pc::TextCell& cell = s.Cell(col, row);
            const pc::MonochromeLook cellLook = shown(cell.attr);
            const pc::Rgb& fg = palette[cellLook.attr & 15];
            const pc::Rgb& bg = palette[(cellLook.attr >> 4) & backgroundMask];
            const std::uint8_t* glyph = font.Glyph(cell.ch);
            // The line-drawing characters run on into the ninth column so that
            // frames join up; every other character leaves it blank.
            const bool lineChar = cell.ch >= 0xC0 && cell.ch <= 0xDF;
            std::uint8_t* cellTop = p.rgba.data() +
                                    static_cast<std::size_t>(row) * cellHeight * stride +
                                    static_cast<std::size_t>(col) * kCellWidth * 4;
            for (int y = 0; y < cellHeight; ++y) {
                // Nine dots a line: the glyph's eight, then the ninth column. The monochrome
                // underline takes the cell's last line but one, all nine dots.
                const unsigned bits = cellLook.underline && y == cellHeight - 2
                                          ? 0x1FFu
                                          : glyph[y] * 2u + (lineChar && (glyph[y] & 1u));
                std::uint8_t* out = cellTop + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < kCellWidth; ++x)
                    Put(out + x * 4, (bits & (0x100u >> x)) ? fg : bg);
            }
        }
    }

    if (cursorOn && s.CursorVisible() && s.cursorCol >= 0 && s.cursorCol < pc::Screen::kTextCols &&
        s.cursorRow >= 0 && s.cursorRow < pc::Screen::kTextRows) {
        int first = 0, last = 0;
        if (!CursorLines(s.cursorShape, cellHeight, first, last)) return p;
        const pc::Rgb& fg = palette[shown(s.Cell(s.cursorCol, s.cursorRow).attr).attr & 15];
        for (int y = first; y <= last; ++y) {
            std::uint8_t* out = p.rgba.data() +
                                static_cast<std::size_t>(s.cursorRow * cellHeight + y) * stride +
                                static_cast<std::size_t>(s.cursorCol) * kCellWidth * 4;
            for (int x = 0; x < kCellWidth; ++x)
                Put(out + x * 4, fg);
        }
    }
    return p;
}

} // namespace

Picture RenderScreen(const pc::Screen& s, bool cursorOn) {
    return s.graphics ? RenderGraphics(s) : RenderText(s, cursorOn);
}

Shape ScreenShape(const pc::Screen& s) {
    if (s.graphics) return {s.width, s.height, s.pixelAspect};
    const int w = pc::Screen::kTextCols * kCellWidth;
    const int h = pc::Screen::kTextRows * LookOf(s.monitor).cellHeight;
    return {w, h, pc::TubePixelAspect(w, h)};
}

Picture Scale(const Picture& p, int w, int h) {
    if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
    if (p.width < 0 || p.height < 0 ||
        p.rgba.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4)
        throw std::invalid_argument("picture with an inconsistent pixel buffer");
    Picture out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (p.width <= 0 || p.height <= 0 || w == 0 || h == 0) return out;
    // Sample at each target pixel's centre.
    std::vector<std::size_t> sourceX(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        sourceX[static_cast<std::size_t>(x)] =
            static_cast<std::size_t>((2 * static_cast<long long>(x) + 1) * p.width / (2LL * w)) * 4;
    std::uint8_t* dst = out.rgba.data();
    for (int y = 0; y < h; ++y) {
        const auto sy =
            static_cast<std::size_t>((2 * static_cast<long long>(y) + 1) * p.height / (2LL * h));
        const std::uint8_t* srcRow = p.rgba.data() + sy * static_cast<std::size_t>(p.width) * 4;
        for (int x = 0; x < w; ++x, dst += 4) {
            const std::uint8_t* src = srcRow + sourceX[static_cast<std::size_t>(x)];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = src[3];
        }
    }
    return out;
}

Picture ToDisplayShape(const Picture& p, double pixelAspect) {
    const int h = std::max(1, static_cast<int>(std::lround(p.height * pixelAspect)));
    return Scale(p, p.width, h);
}

Picture ScreenAtItsShape(const pc::Screen& s) {
    return ToDisplayShape(RenderScreen(s), ScreenShape(s).pixelAspect);
}

} // namespace render
