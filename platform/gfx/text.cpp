// Text of the graphics library: the 8 x 8 bitmap font (font 0) and the triplex stroked
// font (font 1), placed by the top-left corner of the text.
#include "platform/fonts/fonts.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/state.h"
#include "platform/machine/machine.h"

#include <cmath>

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

} // namespace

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
