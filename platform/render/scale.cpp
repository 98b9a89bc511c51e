#include "platform/render/scale.h"

#include <stdexcept>

namespace render {
namespace {

// The source positions one target position looks at: its centre first (as Scale
// samples), then, when shrinking, the rest of what it covers.
std::vector<std::vector<std::size_t>> Footprints(int from, int to) {
    std::vector<std::vector<std::size_t>> out(static_cast<std::size_t>(to));
    for (int t = 0; t < to; ++t) {
        auto& f = out[static_cast<std::size_t>(t)];
        const auto centre =
            static_cast<std::size_t>((2 * static_cast<long long>(t) + 1) * from / (2LL * to));
        f.push_back(centre);
        if (from <= to) continue;
        const auto lo = static_cast<std::size_t>(static_cast<long long>(t) * from / to);
        const auto hi = static_cast<std::size_t>((static_cast<long long>(t) + 1) * from / to);
        for (std::size_t i = lo; i < hi; ++i)
            if (i != centre) f.push_back(i);
    }
    return out;
}

} // namespace

IndexedPicture ScaleFrame(const pc::Screen& s, int w, int h) {
    if (!s.graphics || s.width <= 0 || s.height <= 0 ||
        s.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height))
        throw std::invalid_argument("render: no consistent graphics frame to scale");
    if (w <= 0 || h <= 0) throw std::invalid_argument("render: empty picture size");
    IndexedPicture p;
    p.width = w;
    p.height = h;
    p.palette = s.palette;
    p.indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Shrunk, a one-pixel curve would lose the rows and columns that fall between
    // samples: a target pixel takes any drawn (non-background, colour 0 is the
    // background) pixel it covers. Not shrunk, it is exactly Scale.
    const auto xs = Footprints(s.width, w);
    const auto ys = Footprints(s.height, h);
    const auto sw = static_cast<std::size_t>(s.width);
    std::uint8_t* dst = p.indices.data();
    for (const auto& fy : ys) {
        for (const auto& fx : xs) {
            std::uint8_t c = s.pixels[fy[0] * sw + fx[0]];
            for (std::size_t i = 0; c == 0 && i < fy.size(); ++i)
                for (std::size_t j = 0; c == 0 && j < fx.size(); ++j)
                    c = s.pixels[fy[i] * sw + fx[j]];
            *dst++ = static_cast<std::uint8_t>(c & 15);
        }
    }
    return p;
}

} // namespace render
