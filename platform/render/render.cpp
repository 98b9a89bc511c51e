#include "platform/render/render.h"

#include "platform/fonts/fonts.h"

#include <cmath>
#include <stdexcept>

namespace render {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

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

// The cursor's scan lines in a 16-line cell. The BIOS shape counts lines of the
// 8-line cell of the colour text mode; like the VGA's cursor emulation, lines of the
// lower half are counted from the bottom of the taller cell, so 0607h stays the
// underline on lines 14 and 15 and 0007h the full block. Returns false when the
// start is below the end (no cursor shows).
bool CursorLines(std::uint16_t shape, int& first, int& last) {
    const auto toCell = [](int line) {
        if (line >= 4 && line < 8) line += kCellHeight - 8;
        return line > kCellHeight - 1 ? kCellHeight - 1 : line;
    };
    first = toCell((shape >> 8) & 0x1F);
    last = toCell(shape & 0x1F);
    return first <= last;
}

Picture RenderText(const pc::Screen& s, bool cursorOn) {
    const fonts::BitmapFont& font = fonts::TextFont8x16();
    Picture p;
    p.width = pc::Screen::kTextCols * kCellWidth;
    p.height = pc::Screen::kTextRows * kCellHeight;
    p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    const std::size_t stride = static_cast<std::size_t>(p.width) * 4;
    const int backgroundMask = s.blinkAttribute ? 7 : 15;

    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            const pc::TextCell& cell = s.Cell(col, row);
            const pc::Rgb& fg = s.palette[cell.attr & 15];
            const pc::Rgb& bg = s.palette[(cell.attr >> 4) & backgroundMask];
            const std::uint8_t* glyph = font.Glyph(cell.ch);
            // The line-drawing characters run on into the ninth column so that
            // frames join up; every other character leaves it blank.
            const bool lineChar = cell.ch >= 0xC0 && cell.ch <= 0xDF;
            std::uint8_t* cellTop = p.rgba.data() +
                                    static_cast<std::size_t>(row) * kCellHeight * stride +
                                    static_cast<std::size_t>(col) * kCellWidth * 4;
            for (int y = 0; y < kCellHeight; ++y) {
                const unsigned bits = glyph[y];
                std::uint8_t* out = cellTop + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < 8; ++x)
                    Put(out + x * 4, (bits & (0x80u >> x)) ? fg : bg);
                Put(out + 8 * 4, (lineChar && (bits & 1u)) ? fg : bg);
            }
        }
    }

    if (cursorOn && s.CursorVisible() && s.cursorCol >= 0 && s.cursorCol < pc::Screen::kTextCols &&
        s.cursorRow >= 0 && s.cursorRow < pc::Screen::kTextRows) {
        int first = 0, last = 0;
        if (!CursorLines(s.cursorShape, first, last)) return p;
        const pc::Rgb& fg = s.palette[s.Cell(s.cursorCol, s.cursorRow).attr & 15];
        for (int y = first; y <= last; ++y) {
            std::uint8_t* out = p.rgba.data() +
                                static_cast<std::size_t>(s.cursorRow * kCellHeight + y) * stride +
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

Shape ShapeOf(int width, int height) {
    Shape shape;
    shape.width = width;
    shape.height = height;
    // Whatever its resolution, the picture filled the same 4:3 tube.
    if (width > 0 && height > 0) shape.pixelAspect = (width * 3.0 / 4.0) / height;
    return shape;
}

Shape ScreenShape(const pc::Screen& s) {
    if (s.graphics) return ShapeOf(s.width, s.height);
    return ShapeOf(pc::Screen::kTextCols * kCellWidth, pc::Screen::kTextRows * kCellHeight);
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

Picture ToDisplayShape(const Picture& p) {
    const int h = static_cast<int>(std::lround(p.width * 3.0 / 4.0));
    return Scale(p, p.width, h);
}

} // namespace render
