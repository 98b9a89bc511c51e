#include "tools/common/samples.h"

#include "drawing/image.h"
#include "platform/dos/console.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {
namespace {

// A drawing file holds at most this many bytes.
constexpr std::size_t kLargestDrawing = 65535;

struct Point {
    double x, y;
};

struct Curve {
    const char* name;    // 8-character base name
    char family;         // C conics, B cubics, Q quartics
    const char* caption; // what the plotting program wrote on top
    double halfWidth;    // the world window: |x| <= halfWidth ...
    double halfHeight;   // ... and |y| <= halfHeight, both visible
    // Pieces of the curve as parametric functions over [t0, t1].
    struct Piece {
        std::function<Point(double)> at;
        double t0, t1;
    };
    std::vector<Piece> pieces;
};

std::vector<Curve> Curves() {
    const double pi = std::acos(-1.0);
    std::vector<Curve> c;
    c.push_back({"ELLISSE",
                 'C',
                 "ELLISSE  x^2/16 + y^2/9 = 1",
                 5,
                 3.6,
                 {{[](double t) { return Point{4 * std::cos(t), 3 * std::sin(t)}; }, 0, 2 * pi}}});
    c.push_back({"IPERBOLE",
                 'C',
                 "IPERBOLE  x^2/4 - y^2/2 = 1",
                 6,
                 4.5,
                 {{[](double t) { return Point{2 * std::cosh(t), std::sqrt(2.0) * std::sinh(t)}; },
                   -1.9, 1.9},
                  {[](double t) { return Point{-2 * std::cosh(t), std::sqrt(2.0) * std::sinh(t)}; },
                   -1.9, 1.9}}});
    c.push_back({"PARABOLA",
                 'C',
                 "PARABOLA  y = x^2/4 - 2",
                 6,
                 4.5,
                 {{[](double t) { return Point{t, t * t / 4 - 2}; }, -5.8, 5.8}}});
    c.push_back({"FOLIUM",
                 'B',
                 "FOLIUM DI CARTESIO  x^3 + y^3 = 6xy",
                 5,
                 4.2,
                 // The curve is symmetric about y = x, the point at 1/t being the
                 // mirror of the point at t: each half over t in [-0.7, 1] starts at
                 // the origin at t = 0 and meets the other at (3, 3), so the loop
                 // closes and both arms leave the origin, where t near infinity would
                 // have stopped short of it.
                 {{[](double t) {
                       const double d = 1 + t * t * t;
                       return Point{6 * t / d, 6 * t * t / d};
                   },
                   -0.7, 1.0},
                  {[](double t) {
                       const double d = 1 + t * t * t;
                       return Point{6 * t * t / d, 6 * t / d};
                   },
                   -0.7, 1.0}}});
    c.push_back({"CISSOIDE",
                 'B',
                 "CISSOIDE DI DIOCLE  y^2 (4 - x) = x^3",
                 6,
                 4.5,
                 {{[](double t) {
                       const double d = 1 + t * t;
                       return Point{4 * t * t / d, 4 * t * t * t / d};
                   },
                   -1.6, 1.6}}});
    c.push_back({"CUBICA",
                 'B',
                 "CUBICA  y = x^3 - 3x",
                 3.2,
                 2.4,
                 {{[](double t) { return Point{t, (t * t * t - 3 * t) / 1.5}; }, -2.35, 2.35}}});
    c.push_back({"LEMNISCA",
                 'Q',
                 "LEMNISCATA (x^2+y^2)^2 = 16(x^2-y^2)",
                 5,
                 3.0,
                 {{[](double t) {
                       const double d = 1 + std::sin(t) * std::sin(t);
                       return Point{4 * std::cos(t) / d, 4 * std::sin(t) * std::cos(t) / d};
                   },
                   0, 2 * pi}}});
    c.push_back({"CASSINI",
                 'Q',
                 "OVALI DI CASSINI  a = 2, b = 2.1",
                 4,
                 2.2,
                 {{[](double t) {
                       // r^2 = a^2 cos 2t + sqrt(b^4 - a^4 sin^2 2t), a = 2, b = 2.1
                       const double a2 = 4, b4 = std::pow(2.1, 4);
                       const double s = std::sin(2 * t);
                       const double r2 = a2 * std::cos(2 * t) + std::sqrt(b4 - a2 * a2 * s * s);
                       const double r = std::sqrt(std::max(0.0, r2));
                       return Point{r * std::cos(t), r * std::sin(t)};
                   },
                   0, 2 * pi}}});
    c.push_back({"CARDIOID",
                 'Q',
                 "CARDIOIDE  r = 2 (1 - cos t)",
                 5,
                 3.4,
                 {{[](double t) {
                       const double r = 2 * (1 - std::cos(t));
                       return Point{r * std::cos(t) + 1, r * std::sin(t)};
                   },
                   0, 2 * pi}}});
    return c;
}

struct Sample {
    const char* curve;
    int driver;
    int mode;
};

// Every driver and mode the viewer shows, each with a curve.
const Sample kSamples[] = {
    {"ELLISSE", 9, 2},  {"IPERBOLE", 9, 1}, {"PARABOLA", 9, 0}, {"CUBICA", 9, 2},
    {"LEMNISCA", 9, 2}, {"CASSINI", 9, 1},  {"FOLIUM", 1, 2},   {"CISSOIDE", 1, 0},
    {"CUBICA", 1, 1},   {"LEMNISCA", 1, 3}, {"CARDIOID", 1, 4}, {"CASSINI", 2, 0},
    {"ELLISSE", 2, 1},  {"IPERBOLE", 2, 2}, {"PARABOLA", 2, 3}, {"FOLIUM", 2, 4},
    {"CISSOIDE", 2, 5}, {"CUBICA", 3, 0},   {"LEMNISCA", 3, 1}, {"CASSINI", 4, 0},
    {"CARDIOID", 4, 1}, {"ELLISSE", 5, 3},  {"FOLIUM", 7, 0},
};

struct Colours {
    std::uint8_t axes, curve, caption;
};

Colours ColoursFor(int driver, std::uint8_t maxColour, char family) {
    if (driver == 5) return {1, 5, 5}; // normal and intense white
    if (maxColour == 1) return {1, 1, 1};
    if (maxColour == 3) return {1, 2, 3};
    const std::uint8_t curve = family == 'C' ? 14 : family == 'B' ? 10 : 12;
    return {7, curve, 15};
}

std::int16_t Px(double v) {
    return static_cast<std::int16_t>(std::lround(v));
}

// Plots `curve` in the rectangle 0..w-1 x 0..h-1 of the open mode.
void Plot(const Curve& curve, int driver, int mode, int w, int h) {
    const Colours colours = ColoursFor(driver, gfx::GetMaxColor(), curve.family);
    // Units to pixels, the same length across and down on the 4:3 screen.
    const double aspect = gfx::ModeOf(driver, mode)->pixelAspect;
    const double top = 12; // the caption's band
    const double sx =
        std::min(w / (2 * curve.halfWidth), (h - top) * aspect / (2 * curve.halfHeight));
    const double sy = sx / aspect;
    const double cx = w / 2.0;
    const double cy = top + (h - top) / 2.0;
    auto toScreen = [&](Point p) { return Point{cx + p.x * sx, cy - p.y * sy}; };

    gfx::SetColor(colours.axes);
    gfx::Line(0, Px(cy), static_cast<std::int16_t>(w - 1), Px(cy));
    gfx::Line(Px(cx), Px(top), Px(cx), static_cast<std::int16_t>(h - 1));
    for (int u = -20; u <= 20; ++u) {
        if (u == 0) continue;
        const Point tick = toScreen({static_cast<double>(u), 0});
        if (tick.x >= 0 && tick.x < w) gfx::Line(Px(tick.x), Px(cy - 2), Px(tick.x), Px(cy + 2));
        const Point vtick = toScreen({0, static_cast<double>(u)});
        if (vtick.y >= top && vtick.y < h)
            gfx::Line(Px(cx - 3), Px(vtick.y), Px(cx + 3), Px(vtick.y));
    }

    gfx::SetColor(colours.curve);
    auto inside = [&](Point p) { return p.x >= 0 && p.x < w && p.y >= top && p.y < h; };
    for (const auto& piece : curve.pieces) {
        constexpr int kSteps = 4000;
        Point last = toScreen(piece.at(piece.t0));
        for (int i = 1; i <= kSteps; ++i) {
            const double t = piece.t0 + (piece.t1 - piece.t0) * i / kSteps;
            const Point p = toScreen(piece.at(t));
            if (inside(p) && inside(last)) gfx::Line(Px(last.x), Px(last.y), Px(p.x), Px(p.y));
            last = p;
        }
    }

    gfx::SetColor(colours.caption);
    gfx::SetTextStyle(0, 0, 1);
    gfx::OutTextXY(2, 2, curve.caption);
}

} // namespace

std::vector<SampleDrawing> MakeSamples() {
    pc::Machine machine;
    hosts::HeadlessHost host;
    pc::Attach(machine, host);
    dos::StartConsole();
    const auto curves = Curves();
    std::vector<SampleDrawing> out;
    for (const Sample& s : kSamples) {
        const auto curve = std::find_if(curves.begin(), curves.end(), [&](const Curve& c) {
            return std::string(c.name) == s.curve;
        });
        if (curve == curves.end()) throw std::logic_error("no curve " + std::string(s.curve));
        gfx::InstallAdapter(machine, s.driver);
        gfx::ResetGraph();
        auto d = static_cast<std::int16_t>(s.driver);
        auto m = static_cast<std::int16_t>(s.mode);
        gfx::InitGraph(d, m, "");
        gfx::SetGraphMode(static_cast<std::int16_t>(s.mode));
        const int w = gfx::GetMaxX() + 1;
        const std::size_t perRow = drawing::BytesPerRow(gfx::ModeOf(s.driver, s.mode)->family, w);
        // As many rows as fit a drawing file: 204 for a four-plane 640-wide capture.
        const int h = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(gfx::GetMaxY() + 1), (kLargestDrawing - 4) / perRow));
        Plot(*curve, s.driver, s.mode, w, h);
        SampleDrawing sample;
        sample.name = std::string(curve->name) + "." + curve->family + std::to_string(s.driver) +
                      std::to_string(s.mode);
        sample.driver = s.driver;
        sample.mode = s.mode;
        sample.caption = curve->caption;
        sample.width = w;
        sample.height = h;
        sample.image =
            gfx::GetImage(0, 0, static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sample.screen.push_back(machine.screen.Pixel(x, y));
        gfx::CloseGraph();
        out.push_back(std::move(sample));
    }
    return out;
}

std::string SampleNameList(const std::vector<SampleDrawing>& samples) {
    // The drawings of CGA, EGA and VGA, all of which a VGA screen shows.
    std::string list;
    for (const auto& s : samples)
        if (s.driver == 9 || s.driver == 1 || s.driver == 3) list += s.name + "\r\n";
    return list;
}

} // namespace tools
