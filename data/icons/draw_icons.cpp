// Draws the program's icon with the emulated graphics library, as the old plotting
// programs drew their curves: a lemniscate over its axes on the blue screen of a
// VGA, in the 16 colours of the PC, framed like a monitor. Each size is drawn at its
// own resolution (no scaling), so that the small ones stay sharp.
//
// Usage: curveview-icons FOLDER   writes FOLDER/NxN/apps/curveview.png for each size
#include "platform/dos/console.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/render/png.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Colour numbers of the default palette.
constexpr std::uint8_t kOutside = 0; // transparent in the icon
constexpr std::uint8_t kScreen = 1;  // blue
constexpr std::uint8_t kAxes = 3;    // cyan
constexpr std::uint8_t kFrame = 7;   // light grey
constexpr std::uint8_t kCurve = 14;  // yellow

std::int16_t At(double v) {
    return static_cast<std::int16_t>(std::lround(v));
}

// Inside the square of side n with corners rounded at radius r.
bool InsideRounded(int x, int y, int n, double r) {
    const double cx = std::clamp(x + 0.5, r, n - r);
    const double cy = std::clamp(y + 0.5, r, n - r);
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
}

// A dot of the curve's pen: a disc of the given width.
void Dot(double x, double y, double width) {
    const double r = width / 2;
    for (int dy = static_cast<int>(std::floor(-r)); dy <= static_cast<int>(std::ceil(r)); ++dy)
        for (int dx = static_cast<int>(std::floor(-r)); dx <= static_cast<int>(std::ceil(r));
             ++dx) {
            const double px = std::floor(x) + dx + 0.5, py = std::floor(y) + dy + 0.5;
            if (std::hypot(px - x, py - y) <= std::max(r, 0.5))
                gfx::PutPixel(At(px - 0.5), At(py - 0.5), kCurve);
        }
}

// The icon of side n in the screen's top-left corner.
void Draw(int n) {
    const double corner = n / 8.0;
    const int frame = std::max(1, n / 24);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!InsideRounded(x, y, n, corner)) continue;
            const bool inner = x >= frame && y >= frame && x < n - frame && y < n - frame &&
                               InsideRounded(x - frame, y - frame, n - 2 * frame, corner - frame);
            gfx::PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          inner ? kScreen : kFrame);
        }

    // The axes through the middle, inside the frame; below 32 pixels they would fill
    // the curve's loops, and only the curve is drawn.
    const double mid = (n - 1) / 2.0;
    const int edge = frame + std::max(1, n / 16);
    if (n >= 32) {
        gfx::SetColor(kAxes);
        gfx::Line(At(edge), At(mid), At(n - 1 - edge), At(mid));
        gfx::Line(At(mid), At(edge), At(mid), At(n - 1 - edge));
    }

    // The lemniscate (x^2 + y^2)^2 = a^2 (x^2 - y^2), as wide as the axes.
    const double a = (n - 1 - 2 * edge) / 2.0;
    // A pen of one pixel draws lines between the points, as the plotting programs did;
    // a wider one presses a disc at each.
    const double pen = n / 28.0;
    const double reach = pen > 1.5 ? a - pen / 2 : a;
    constexpr int kSteps = 2000;
    const double pi = std::acos(-1.0);
    gfx::SetColor(kCurve);
    double lastX = 0, lastY = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = 2 * pi * i / kSteps;
        const double d = 1 + std::sin(t) * std::sin(t);
        const double x = mid + reach * std::cos(t) / d;
        const double y = mid - reach * std::sin(t) * std::cos(t) / d;
        if (pen > 1.5) {
            Dot(x + 0.5, y + 0.5, pen);
        } else if (i > 0) {
            gfx::Line(At(lastX), At(lastY), At(x), At(y));
        }
        lastX = x;
        lastY = y;
    }
}

// The corner of side n as RGBA, colour 0 transparent.
render::Picture Take(const pc::Screen& s, int n) {
    render::Picture p;
    p.width = p.height = n;
    p.rgba.reserve(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint8_t c = s.Pixel(x, y);
            const pc::Rgb rgb = s.palette[c];
            p.rgba.insert(p.rgba.end(), {rgb.r, rgb.g, rgb.b,
                                         static_cast<std::uint8_t>(c == kOutside ? 0 : 255)});
        }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: curveview-icons FOLDER\n";
        return 2;
    }
    try {
        pc::Machine machine;
        hosts::HeadlessHost host;
        pc::Attach(machine, host);
        dos::StartConsole();
        machine.adapter = 9;
        for (const int n : kSizes) {
            gfx::ResetGraph();
            std::int16_t driver = 9, mode = 2; // VGA 640 x 480, square pixels
            gfx::InitGraph(driver, mode, "");
            Draw(n);
            const std::filesystem::path dir = std::filesystem::path(argv[1]) /
                                              (std::to_string(n) + "x" + std::to_string(n)) /
                                              "apps";
            std::filesystem::create_directories(dir);
            const std::string out = (dir / "curveview.png").string();
            render::WriteFile(out, render::EncodePng(Take(machine.screen, n)));
            std::cout << out << '\n';
            gfx::CloseGraph();
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "curveview-icons: " << e.what() << '\n';
        return 1;
    }
}
