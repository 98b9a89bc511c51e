#pragma once
// Pictures for the tests of scaling and of the terminal's encoders: a drawing-like
// screen, a comparison that names the first differing pixel, and an indexed picture
// through its palette.
#include "platform/render/render.h"
#include "platform/render/scale.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace picture_fixture {

// A drawing-like screen: a flat background, one-pixel lines in every other colour
// (rare colours are what a quantising encoder gets wrong), and a corner with a
// different colour in every pixel.
inline pc::Screen Drawing(int w, int h) {
    pc::Screen s;
    pc::EnterGraphics(s, w, h, pc::TubePixelAspect(w, h));
    std::fill(s.pixels.begin(), s.pixels.end(), std::uint8_t{1});
    for (int c = 0; c < 16; ++c) {
        if (c == 1) continue;
        const int y = 5 + c * (h - 10) / 16;
        for (int x = 0; x < w; ++x)
            s.Pixel(x, y) = static_cast<std::uint8_t>(c);
        s.Pixel(c * 3 + 1, h - 1 - c) = static_cast<std::uint8_t>(c);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            s.Pixel(w - 24 + x, y) = static_cast<std::uint8_t>((x + 3 * y) % 16);
    return s;
}

// The first differing pixel, or "" when every channel is within `tolerance`.
inline std::string Compare(const render::Picture& want, const render::Picture& got, int tolerance) {
    if (want.width != got.width || want.height != got.height) {
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    for (std::size_t i = 0; i < want.rgba.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(want.rgba[i + k] - got.rgba[i + k]) > tolerance) {
                const std::size_t px = i / 4;
                std::ostringstream o;
                o << "pixel (" << px % static_cast<std::size_t>(want.width) << ","
                  << px / static_cast<std::size_t>(want.width) << ") is " << int(got.rgba[i]) << ","
                  << int(got.rgba[i + 1]) << "," << int(got.rgba[i + 2]) << ", want "
                  << int(want.rgba[i]) << "," << int(want.rgba[i + 1]) << ","
                  << int(want.rgba[i + 2]);
                return o.str();
            }
        }
    }
    return "";
}

// The indexed picture through its palette: what a decoder must give back.
inline render::Picture Rgba(const render::IndexedPicture& p) {
    render::Picture out;
    out.width = p.width;
    out.height = p.height;
    for (std::uint8_t c : p.indices) {
        const pc::Rgb& rgb = p.palette[c & 15];
        out.rgba.insert(out.rgba.end(), {rgb.r, rgb.g, rgb.b, 255});
    }
    return out;
}

} // namespace picture_fixture
