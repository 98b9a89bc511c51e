#include "platform/hosts/window/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hosts {
namespace {

// `p` and `q` mixed byte by byte, q's share weight / 256 (0 to 255): two bytes at a
// time in 16-bit lanes, which 255 * 256 fills without overflow.
inline std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t evens =
        (((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const std::uint32_t odds =
        ((((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    return evens | (odds << 8);
}

// A row of `top` and `bottom` mixed with one weight: four pixels at a time where the
// processor has SSE2 (every x86-64 has), the same arithmetic as Blend.
void BlendRow(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t* out, int n,
              std::uint32_t weight) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    auto mix = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, w)), 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        const __m128i low = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < n; ++x)
        out[x] = Blend(top[x], bottom[x], weight);
}

// One row of the picture fitted across: for each output column the picture's pixels
// `a` and `b` mixed by the column's weight (given as four 16-bit copies a column).
void FitRow(const std::uint32_t* src, const Tap* taps, const std::uint16_t* weights,
            std::uint32_t* out, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    auto mix = [&](__m128i a, __m128i b, __m128i w) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b, w)), 8);
    };
    auto pixel = [&](int i) { return static_cast<int>(src[i]); };
    for (; x + 4 <= n; x += 4) {
        const Tap* t = taps + x;
        const __m128i a = _mm_set_epi32(pixel(t[3].a), pixel(t[2].a), pixel(t[1].a), pixel(t[0].a));
        const __m128i b = _mm_set_epi32(pixel(t[3].b), pixel(t[2].b), pixel(t[1].b), pixel(t[0].b));
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x * 4));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x * 4 + 8));
        const __m128i low = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w0);
        const __m128i high = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < n; ++x)
        out[x] = Blend(src[taps[x].a], src[taps[x].b], taps[x].weight);
}

Rect Clip(const Rect& r, const Rect& bounds) {
    const int x0 = std::max(r.x, bounds.x), y0 = std::max(r.y, bounds.y);
    const int x1 = std::min(r.x + r.w, bounds.x + bounds.w);
    const int y1 = std::min(r.y + r.h, bounds.y + bounds.h);
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The taps [first, last) that read anything of picture pixels [from, to): a and b only
// grow along the taps, so they are one run.
std::pair<int, int> TouchedRun(const std::vector<Tap>& taps, int from, int to) {
    const auto first =
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.b < from; });
    const auto last =
        std::partition_point(first, taps.end(), [&](const Tap& t) { return t.a < to; });
    return {static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
}

} // namespace

void PackPicture(std::span<const std::uint8_t> rgba, const PixelLayout& layout,
                 std::vector<std::uint32_t>& out) {
    out.resize(rgba.size() / 4);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Red, green and blue as the low, second and third byte of each little-endian
    // pixel, each moved to its own shift.
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(layout.opaque));
    const __m128i rs = _mm_cvtsi32_si128(layout.redShift);
    const __m128i gs = _mm_cvtsi32_si128(layout.greenShift);
    const __m128i bs = _mm_cvtsi32_si128(layout.blueShift);
    for (; i + 4 <= out.size(); i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba.data() + i * 4));
        const __m128i r = _mm_sll_epi32(_mm_and_si128(v, byte), rs);
        const __m128i g = _mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(v, 8), byte), gs);
        const __m128i b = _mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(v, 16), byte), bs);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i),
                         _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, opaque)));
    }
#endif
    for (; i < out.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        out[i] = static_cast<std::uint32_t>(p[0]) << layout.redShift |
                 static_cast<std::uint32_t>(p[1]) << layout.greenShift |
                 static_cast<std::uint32_t>(p[2]) << layout.blueShift | layout.opaque;
    }
}

std::vector<Tap> MakeTaps(int out, int pic, int factor) {
    std::vector<Tap> taps;
    if (out < 1 || pic < 1 || factor < 1) return taps;
    taps.reserve(static_cast<std::size_t>(out));
    const int enlarged = pic * factor;
    for (int x = 0; x < out; ++x) {
        // The centre of output pixel x in the enlarged picture, less half a pixel: the
        // enlarged pixel before it and its share of the next, clamped at the edges.
        const double u = (x + 0.5) * enlarged / out - 0.5;
        int i = static_cast<int>(std::floor(u));
        double share = u - i;
        if (i < 0) {
            i = 0;
            share = 0;
        }
        if (i >= enlarged - 1) {
            i = enlarged - 1;
            share = 0;
        }
        Tap t;
        t.a = i / factor;
        const auto weight = static_cast<std::uint32_t>(std::lround(share * 256));
        t.b = weight == 0 ? t.a : (i + 1) / factor;
        if (weight == 256) t.a = t.b;
        t.weight = t.a == t.b ? 0 : weight;
        taps.push_back(t);
    }
    return taps;
}

std::vector<Rect> ChangedBoxes(std::span<const std::uint32_t> before,
                               std::span<const std::uint32_t> after, int width, int height) {
    std::vector<Rect> boxes;
    if (width < 1 || height < 1) return boxes;
    const auto w = static_cast<std::size_t>(width);
    if (before.size() != after.size() || after.size() != w * height) {
        boxes.push_back(Rect{0, 0, width, height});
        return boxes;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* a = before.data() + y * w;
        const std::uint32_t* b = after.data() + y * w;
        if (std::memcmp(a, b, w * sizeof *a) == 0) continue;
        int x0 = 0, x1 = width;
        while (a[x0] == b[x0])
            ++x0;
        while (a[x1 - 1] == b[x1 - 1])
            --x1;
        Rect* last = boxes.empty() ? nullptr : &boxes.back();
        if (last && last->y + last->h == y) {
            const int right = std::max(last->x + last->w, x1);
            last->x = std::min(last->x, x0);
            last->w = right - last->x;
            ++last->h;
        } else {
            boxes.push_back(Rect{x0, y, x1 - x0, 1});
        }
    }
    return boxes;
}

void Fitter::Setup(int picW, int picH, const Layout& layout) {
    picW_ = picW;
    picH_ = picH;
    layout_ = layout;
    columns_ = MakeTaps(layout.dest.w, picW, layout.factorX);
    rows_ = MakeTaps(layout.dest.h, picH, layout.factorY);
    columnWeights_.clear();
    for (const Tap& t : columns_)
        columnWeights_.insert(columnWeights_.end(), 4, static_cast<std::uint16_t>(t.weight));
}

Rect Fitter::Touched(const Rect& box) const {
    const Rect inside = Clip(box, Rect{0, 0, picW_, picH_});
    if (inside.w == 0 || columns_.empty() || rows_.empty()) return Rect{};
    const auto [x0, x1] = TouchedRun(columns_, inside.x, inside.x + inside.w);
    const auto [y0, y1] = TouchedRun(rows_, inside.y, inside.y + inside.h);
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return Rect{layout_.dest.x + x0, layout_.dest.y + y0, x1 - x0, y1 - y0};
}

const Fitter::Line& Fitter::FittedRow(std::span<const std::uint32_t> picture, int row, int x0,
                                      int x1) {
    for (int i = 0; i < 2; ++i) {
        if (lines_[i].row == row && lines_[i].x0 == x0 && lines_[i].x1 == x1) {
            nextLine_ = 1 - i;
            return lines_[i];
        }
    }
    Line& line = lines_[nextLine_];
    nextLine_ = 1 - nextLine_;
    line.row = row;
    line.x0 = x0;
    line.x1 = x1;
    line.pixels.resize(static_cast<std::size_t>(x1 - x0));
    const std::uint32_t* src = picture.data() + static_cast<std::size_t>(row) * picW_;
    // A row of one colour (most of a drawing's screen is) is that colour across.
    line.uniform = std::memcmp(src, src + 1, (static_cast<std::size_t>(picW_) - 1) * 4) == 0;
    if (line.uniform) {
        std::fill(line.pixels.begin(), line.pixels.end(), src[0]);
    } else {
        FitRow(src, columns_.data() + x0, columnWeights_.data() + static_cast<std::size_t>(x0) * 4,
               line.pixels.data(), x1 - x0);
    }
    return line;
}

void Fitter::Draw(std::span<const std::uint32_t> picture, const Rect& area, std::uint32_t* out,
                  std::size_t pitch) {
    const Rect& d = layout_.dest;
    const Rect r = Clip(area, d);
    if (r.w == 0 || picture.size() != static_cast<std::size_t>(picW_) * picH_) return;
    for (Line& line : lines_)
        line.row = -1; // the picture may have changed since the last draw
    const int x0 = r.x - d.x, x1 = x0 + r.w;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y - d.y)];
        const Line& top = FittedRow(picture, t.a, x0, x1);
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * pitch + r.x;
        const Line* bottom = t.weight == 0 ? nullptr : &FittedRow(picture, t.b, x0, x1);
        if (top.uniform && (!bottom || (bottom->uniform && bottom->pixels[0] == top.pixels[0]))) {
            std::fill_n(dst, r.w, top.pixels[0]);
        } else if (!bottom) {
            std::memcpy(dst, top.pixels.data(), static_cast<std::size_t>(r.w) * sizeof *dst);
        } else {
            BlendRow(top.pixels.data(), bottom->pixels.data(), dst, r.w, t.weight);
        }
    }
}

} // namespace hosts
