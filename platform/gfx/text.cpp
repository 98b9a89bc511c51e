// Text of the graphics library: the 8 x 8 bitmap font (font 0) and the triplex stroked
// font (font 1), placed by the top-left corner of the text.
#include "platform/fonts/fonts.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/state.h"
#include "platform/machine/machine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace gfx {
namespace {

using detail::G;

constexpr int kBitmapSide = 8;

// One triplex unit is one pixel at size 1: capitals stand 21 pixels above the baseline
// and the line, cap top to descender, is 28 pixels high, so that the viewer's prompt,
// scaled to 64/96 x 35/60 or 48/60, stands in the lower left of a 350 or 480 line screen.
constexpr double kTriplexPixelsPerUnit = 1.0;

double ScaleX() {
    const auto& g = G();
    return kTriplexPixelsPerUnit * g.charSize * g.multX / g.divX;
}
double ScaleY() {
    const auto& g = G();
    return kTriplexPixelsPerUnit * g.charSize * g.multY / g.divY;
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

const fonts::StrokeGlyph* StrokeGlyphOf(const fonts::StrokeFont& f, char c) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch >= f.glyphs.size()) return nullptr; // the stroked font holds ASCII only
    return &f.glyphs[ch];
}

// Width along the text, in triplex units.
double StrokeAdvance(std::string_view text) {
    const auto& f = fonts::TriplexFont();
    double units = 0;
    for (char c : text)
        if (const auto* g = StrokeGlyphOf(f, c)) units += g->right - g->left;
    return units;
}

int WidthOf(std::string_view text) {
    if (G().font == 1) return Round(StrokeAdvance(text) * ScaleX());
    return kBitmapSide * G().charSize * static_cast<int>(text.size());
}

int HeightOf() {
    if (G().font == 1) {
        const auto& f = fonts::TriplexFont();
        return Round((f.bottom - f.top) * ScaleY());
    }
    return kBitmapSide * G().charSize;
}

// Maps a point of the text laid out horizontally (u along the text, v down from its
// top, both from the top-left corner) onto the screen. Vertical text reads upward,
// with its box still placed by the top-left corner.
struct Placement {
    int x = 0, y = 0;
    bool vertical = false;
    int length = 0; // the text's width along its direction
    void Map(double u, double v, int& sx, int& sy) const {
        if (vertical) {
            sx = x + Round(v);
            sy = y + (length - 1) - Round(u);
        } else {
            sx = x + Round(u);
            sy = y + Round(v);
        }
    }
};

void DrawBitmapText(const Placement& at, std::string_view text) {
    const auto& font = fonts::GraphicsFont8x8();
    const int size = G().charSize;
    int pen = 0;
    for (char c : text) {
        const auto* rows = font.Glyph(static_cast<std::uint8_t>(c));
        for (int r = 0; r < font.height && r < kBitmapSide; ++r)
            for (int b = 0; b < kBitmapSide; ++b) {
                if (!(rows[r] & (0x80 >> b))) continue;
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx) {
                        int sx = 0, sy = 0;
                        at.Map(pen + b * size + dx, r * size + dy, sx, sy);
                        detail::Plot(sx, sy);
                    }
            }
        pen += kBitmapSide * size;
    }
}

void DrawStrokeText(const Placement& at, std::string_view text) {
    const auto& font = fonts::TriplexFont();
    const double sx = ScaleX(), sy = ScaleY();
    double pen = 0; // in units, so that rounding never accumulates along the text
    for (char c : text) {
        const auto* glyph = StrokeGlyphOf(font, c);
        if (!glyph) continue;
        for (const auto& stroke : glyph->strokes) {
            int px = 0, py = 0;
            for (std::size_t i = 0; i < stroke.size(); ++i) {
                int qx = 0, qy = 0;
                at.Map((pen + stroke[i].x - glyph->left) * sx, (stroke[i].y - font.top) * sy, qx,
                       qy);
                if (i == 0)
                    detail::Plot(qx, qy);
                else
                    detail::DrawLine(px, py, qx, qy);
                px = qx;
                py = qy;
            }
        }
        pen += glyph->right - glyph->left;
    }
}

// The glyphs a caption is read in: ASCII's printable ones and the accented letters.
bool Readable(int ch) {
    return (ch > 0x20 && ch < 0x7F) || (ch >= 0x80 && ch <= 0xA5);
}
bool Counts(int ch) { // a letter or digit: a run needs some to be text
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           (ch >= 0x80 && ch <= 0xA5);
}

// An 8 x 8 glyph's dots as one number, its top row in the high byte.
std::uint64_t KeyOf(const std::uint8_t* rows) {
    std::uint64_t k = 0;
    for (int r = 0; r < kBitmapSide; ++r)
        k = (k << 8) | rows[r];
    return k;
}

const std::unordered_map<std::uint64_t, std::uint8_t>& GlyphKeys() {
    static const auto keys = [] {
        std::unordered_map<std::uint64_t, std::uint8_t> m;
        const auto& font = fonts::GraphicsFont8x8();
        for (int ch = 0; ch < 256; ++ch)
            if (Readable(ch)) m.emplace(KeyOf(font.Glyph(static_cast<std::uint8_t>(ch))), ch);
        return m;
    }();
    return keys;
}

} // namespace

namespace detail {

void ReadBitmapText(int x0, int y0, int w, int h) {
    if (!pc::TheMachine().readsImageText) return;
    auto& s = pc::TheMachine().screen;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    w = std::min(w, s.width - x0);
    h = std::min(h, s.height - y0);
    if (w < kBitmapSide || h < kBitmapSide) return;
    const auto& keys = GlyphKeys();
    // Each pixel's row of 8 lit dots to its right (bit 7 itself), colour 0 unlit.
    const int cols = w - kBitmapSide + 1;
    std::vector<std::uint8_t> dots(static_cast<std::size_t>(cols) * h);
    for (int r = 0; r < h; ++r) {
        unsigned m = 0;
        const std::uint8_t* px = &s.Pixel(x0, y0 + r);
        for (int c = 0; c < w; ++c) {
            m = ((m << 1) | (px[c] != 0)) & 0xFF;
            if (c >= kBitmapSide - 1)
                dots[static_cast<std::size_t>(r) * cols + c - 7] = static_cast<std::uint8_t>(m);
        }
    }
    const auto key = [&](int c, int r) {
        std::uint64_t k = 0;
        for (int i = 0; i < kBitmapSide; ++i)
            k = (k << 8) | dots[static_cast<std::size_t>(r + i) * cols + c];
        return k;
    };
    // The glyph at (c, r) in one colour, or -1; its colour in `colour`.
    const auto glyphAt = [&](int c, int r, int& colour) {
        const std::uint64_t k = key(c, r);
        if (k == 0) return -1;
        const auto it = keys.find(k);
        if (it == keys.end()) return -1;
        colour = -1;
        for (int i = 0; i < kBitmapSide; ++i)
            for (int j = 0; j < kBitmapSide; ++j) {
                const int v = s.Pixel(x0 + c + j, y0 + r + i);
                if (v == 0) continue;
                if (colour >= 0 && v != colour) return -1;
                colour = v;
            }
        return static_cast<int>(it->second);
    };
    constexpr int kMostBlanks = 2; // spaces inside a line: a caption's double space
    for (int r = 0; r + kBitmapSide <= h; ++r)
        for (int c = 0; c < cols; ++c) {
            int colour = 0;
            const int first = glyphAt(c, r, colour);
            if (first < 0) continue;
            // Along the line, glyph by glyph, through short gaps, in the one colour.
            std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(first)};
            int letters = Counts(first), next = c + kBitmapSide, blanks = 0;
            for (; next < cols; next += kBitmapSide) {
                int other = -1;
                const int ch = glyphAt(next, r, other);
                if (ch >= 0 && other == colour) {
                    bytes.insert(bytes.end(), static_cast<std::size_t>(blanks), ' ');
                    bytes.push_back(static_cast<std::uint8_t>(ch));
                    letters += Counts(ch);
                    blanks = 0;
                } else if (key(next, r) == 0 && blanks < kMostBlanks) {
                    ++blanks;
                } else {
                    break;
                }
            }
            const int length = static_cast<int>(bytes.size());
            // Two letters or digits make a word; a curve's lone dash or dot is none.
            if (letters < 2) continue;
            pc::GraphicsText t;
            t.x = x0 + c;
            t.y = y0 + r;
            t.width = kBitmapSide * length;
            t.height = kBitmapSide;
            t.colour = static_cast<std::uint8_t>(colour);
            t.bytes = std::move(bytes);
            pc::RecordGraphicsText(s, std::move(t));
            c += kBitmapSide * length - 1; // past the line read
        }
}

} // namespace detail

void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t charSize) {
    detail::RequireGraphics();
    auto& g = G();
    // Only the bitmap and the triplex font exist here; any other asks for the bitmap one.
    g.font = font == 1 ? 1 : 0;
    g.direction = direction == 1 ? 1 : 0;
    g.charSize = charSize < 1 ? 1 : charSize > 10 ? 10 : charSize;
    g.multX = g.divX = g.multY = g.divY = 1;
}

void SetUserCharSize(std::int16_t multX, std::int16_t divX, std::int16_t multY, std::int16_t divY) {
    detail::RequireGraphics();
    // A zero or negative factor would divide by zero or mirror the text: ignored.
    if (multX <= 0 || divX <= 0 || multY <= 0 || divY <= 0) return;
    auto& g = G();
    g.multX = multX;
    g.divX = divX;
    g.multY = multY;
    g.divY = divY;
}

std::int16_t TextHeight(std::string_view /*text*/) {
    detail::RequireGraphics();
    return static_cast<std::int16_t>(HeightOf());
}

std::int16_t TextWidth(std::string_view text) {
    detail::RequireGraphics();
    return static_cast<std::int16_t>(WidthOf(text));
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
    detail::RequireGraphics();
    auto& g = G();
    Placement at{x, y, g.direction == 1, WidthOf(text)};
    g.drawingText = true;
    if (g.font == 1)
        DrawStrokeText(at, text);
    else
        DrawBitmapText(at, text);
    g.drawingText = false;
    auto& s = pc::TheMachine().screen;
    // Upward text stands in a box as wide as the line is high, as long as the text.
    pc::GraphicsText written;
    written.x = x;
    written.y = y;
    written.width = at.vertical ? HeightOf() : at.length;
    written.height = at.vertical ? at.length : HeightOf();
    written.colour = static_cast<std::uint8_t>(g.colour & g.info.maxColour);
    written.font = g.font;
    written.direction = g.direction;
    written.charSize = g.charSize;
    written.bytes.assign(text.begin(), text.end());
    pc::RecordGraphicsText(s, std::move(written));
    s.Touch();
}

} // namespace gfx
