#include "drawing/image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drawing {

namespace {

// Header words are 16-bit, so W and H are 1 to 65,536 and every product below fits in 64 bits.
constexpr int kMaxSide = 65536;
constexpr std::size_t kHeaderBytes = 4;

std::size_t BytesPerSlice(int width) {
    return static_cast<std::size_t>((width - 1) / 8 + 1);
}

int ReadWord(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

void WriteWord(std::vector<std::uint8_t>& b, std::size_t at, int value) {
    b[at] = static_cast<std::uint8_t>(value & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint8_t ColourMask(RowFamily f) {
    switch (f) {
    case RowFamily::TwoBit:
        return 3;
    case RowFamily::OneBit:
        return 1;
    case RowFamily::FourPlane:
        return 15;
    }
    return 0;
}

} // namespace

const char* FamilyName(RowFamily f) {
    switch (f) {
    case RowFamily::TwoBit:
        return "two bits per pixel";
    case RowFamily::OneBit:
        return "one bit per pixel";
    case RowFamily::FourPlane:
        return "four planes";
    }
    return "unknown";
}

// A width below 1 has no row at all; the header never gives one, since W = field + 1.
std::size_t BytesPerRow(RowFamily f, int width) {
    if (width < 1) return 0;
    switch (f) {
    case RowFamily::TwoBit:
        return static_cast<std::size_t>((width - 1) / 4 + 1);
    case RowFamily::OneBit:
        return BytesPerSlice(width);
    case RowFamily::FourPlane:
        return 4 * BytesPerSlice(width); // S <= INT_MAX / 8 + 1, so 4 x S fits in size_t
    }
    return 0;
}

std::optional<ImageHeader> ReadHeader(std::span<const std::uint8_t> buffer, RowFamily f) {
    if (buffer.size() < kHeaderBytes) return std::nullopt;
    ImageHeader h;
    h.width = ReadWord(buffer, 0) + 1; // 1 to 65,536: a 16-bit field plus one
    h.height = ReadWord(buffer, 2) + 1;
    h.bytesPerRow = BytesPerRow(f, h.width);
    // H <= 65,536 and B <= 32,768, so H x B <= 2^31: no overflow in 64 bits.
    const std::uint64_t needed = kHeaderBytes + static_cast<std::uint64_t>(h.height) *
                                                    static_cast<std::uint64_t>(h.bytesPerRow);
    h.bytesNeeded = static_cast<std::size_t>(needed);
    return h;
}

// The caller keeps (c, r) inside the image and the row inside the buffer; a position outside
// either still reads nothing beyond the buffer and gives colour 0.
std::uint8_t PixelAt(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int c,
                     int r) {
    if (c < 0 || r < 0 || c >= h.width || r >= h.height) return 0;
    // r < H <= 65,536 and B <= 32,768: the row offset fits in 64 bits.
    const std::uint64_t row = kHeaderBytes + static_cast<std::uint64_t>(r) * h.bytesPerRow;
    if (row + h.bytesPerRow > buffer.size()) return 0;
    const std::size_t at = static_cast<std::size_t>(row);
    const int shift1 = 7 - c % 8;
    switch (f) {
    case RowFamily::TwoBit:
        return static_cast<std::uint8_t>((buffer[at + c / 4] >> (6 - 2 * (c % 4))) & 3);
    case RowFamily::OneBit:
        return static_cast<std::uint8_t>((buffer[at + c / 8] >> shift1) & 1);
    case RowFamily::FourPlane: {
        const std::size_t slice = BytesPerSlice(h.width);
        int colour = 0;
        for (std::size_t j = 0; j < 4; ++j) // slice j holds plane 3 - j, most significant first
            colour = (colour << 1) | ((buffer[at + j * slice + c / 8] >> shift1) & 1);
        return static_cast<std::uint8_t>(colour);
    }
    }
    return 0;
}

namespace {

// One byte of a row spread into its pixels, the leftmost (most significant bits) first:
// 8 pixels of one bit, or 4 of two bits. Byte-wise values, so that four spread plane
// bytes combine into colour numbers with plain 64-bit shifts and ors.
struct SpreadTables {
    std::array<std::array<std::uint8_t, 8>, 256> oneBit{};
    std::array<std::array<std::uint8_t, 4>, 256> twoBit{};
};

constexpr SpreadTables MakeSpreadTables() {
    SpreadTables t;
    for (int b = 0; b < 256; ++b) {
        for (int i = 0; i < 8; ++i)
            t.oneBit[b][i] = static_cast<std::uint8_t>((b >> (7 - i)) & 1);
        for (int i = 0; i < 4; ++i)
            t.twoBit[b][i] = static_cast<std::uint8_t>((b >> (6 - 2 * i)) & 3);
    }
    return t;
}
constexpr SpreadTables kSpread = MakeSpreadTables();

std::uint64_t SpreadOneBit(std::uint8_t b) {
    std::uint64_t v;
    std::memcpy(&v, kSpread.oneBit[b].data(), 8);
    return v;
}

#if defined(__SSE2__)
// Sixteen pixels at a time. The bytes of a row are spread over the lanes (each repeated
// as many times as it holds pixels), and a lane's bits are tested against its own mask.
__m128i RepeatEach8(const std::uint8_t* p) { // p[0] eight times, then p[1] eight times
    __m128i x = _mm_cvtsi32_si128(p[0] | (p[1] << 8));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    return _mm_unpacklo_epi32(x, x);
}
__m128i RepeatEach4(const std::uint8_t* p) { // p[0] to p[3], each four times
    __m128i x = _mm_cvtsi32_si128(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    x = _mm_unpacklo_epi8(x, x);
    return _mm_unpacklo_epi16(x, x);
}
// `weight` in the lanes whose bit is set, else 0.
__m128i Weigh(__m128i bytes, __m128i bit, __m128i weight) {
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, bit), bit), weight);
}
__m128i Bits8() {
    return _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
}
#endif

} // namespace

void DecodeRow(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int r,
               std::span<std::uint8_t> out) {
    const std::size_t w = static_cast<std::size_t>(std::max(h.width, 0));
    std::uint8_t* dst = out.data();
    const std::uint64_t rowAt = kHeaderBytes + static_cast<std::uint64_t>(r) * h.bytesPerRow;
    if (r < 0 || r >= h.height || w == 0 || rowAt + h.bytesPerRow > buffer.size()) {
        std::fill_n(dst, w, std::uint8_t{0});
        return;
    }
    // Every byte read below lies in [rowAt, rowAt + B), inside the buffer.
    const std::uint8_t* src = buffer.data() + rowAt;
    switch (f) {
    case RowFamily::TwoBit: {
        const std::size_t full = w / 4;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i hi =
            _mm_setr_epi8(-128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2);
        const __m128i lo = _mm_setr_epi8(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1);
        const __m128i two = _mm_set1_epi8(2), one = _mm_set1_epi8(1);
        for (; i + 4 <= full; i += 4) {
            const __m128i x = RepeatEach4(src + i);
            const __m128i v = _mm_or_si128(Weigh(x, hi, two), Weigh(x, lo, one));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), v);
        }
#endif
        for (; i < full; ++i)
            std::memcpy(dst + 4 * i, kSpread.twoBit[src[i]].data(), 4);
        if (const std::size_t tail = w % 4)
            std::memcpy(dst + 4 * full, kSpread.twoBit[src[full]].data(), tail);
        return;
    }
    case RowFamily::OneBit: {
        const std::size_t full = w / 8;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i bit = Bits8(), one = _mm_set1_epi8(1);
        for (; i + 2 <= full; i += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * i),
                             Weigh(RepeatEach8(src + i), bit, one));
#endif
        for (; i < full; ++i)
            std::memcpy(dst + 8 * i, kSpread.oneBit[src[i]].data(), 8);
        if (const std::size_t tail = w % 8)
            std::memcpy(dst + 8 * full, kSpread.oneBit[src[full]].data(), tail);
        return;
    }
    case RowFamily::FourPlane: {
        // Slice j holds plane 3 - j, most significant first.
        const std::size_t slice = BytesPerSlice(h.width);
        const std::uint8_t* p3 = src;
        const std::uint8_t* p2 = src + slice;
        const std::uint8_t* p1 = src + 2 * slice;
        const std::uint8_t* p0 = src + 3 * slice;
        const auto eight = [&](std::size_t i) {
            return (SpreadOneBit(p3[i]) << 3) | (SpreadOneBit(p2[i]) << 2) |
                   (SpreadOneBit(p1[i]) << 1) | SpreadOneBit(p0[i]);
        };
        const std::size_t full = w / 8;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i bit = Bits8();
        const __m128i w8 = _mm_set1_epi8(8), w4 = _mm_set1_epi8(4), w2 = _mm_set1_epi8(2),
                      w1 = _mm_set1_epi8(1);
        for (; i + 2 <= full; i += 2) {
            const __m128i v = _mm_or_si128(_mm_or_si128(Weigh(RepeatEach8(p3 + i), bit, w8),
                                                        Weigh(RepeatEach8(p2 + i), bit, w4)),
                                           _mm_or_si128(Weigh(RepeatEach8(p1 + i), bit, w2),
                                                        Weigh(RepeatEach8(p0 + i), bit, w1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * i), v);
        }
#endif
        for (; i < full; ++i) {
            const std::uint64_t v = eight(i);
            std::memcpy(dst + 8 * i, &v, 8);
        }
        if (const std::size_t tail = w % 8) {
            const std::uint64_t v = eight(full);
            std::memcpy(dst + 8 * full, &v, tail);
        }
        return;
    }
    }
    std::fill_n(dst, w, std::uint8_t{0});
}

// A buffer shorter than its header claims yields only its complete rows: a partial last row is
// left out whole, so nothing beyond the buffer is ever read.
int CompleteRows(std::span<const std::uint8_t> buffer, const ImageHeader& h) {
    if (buffer.size() < kHeaderBytes || h.bytesPerRow == 0 || h.height <= 0) return 0;
    const std::size_t held = (buffer.size() - kHeaderBytes) / h.bytesPerRow;
    return held < static_cast<std::size_t>(h.height) ? static_cast<int>(held) : h.height;
}

std::vector<std::uint8_t> EncodeImage(std::span<const std::uint8_t> pixels, int w, int h,
                                      RowFamily f) {
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw std::invalid_argument("EncodeImage: width and height must be 1 to 65536");
    // w, h <= 65,536: w x h and 4 + h x B (B <= 32,768) fit in 64 bits.
    const std::uint64_t count = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (pixels.size() < count)
        throw std::invalid_argument("EncodeImage: fewer colour numbers than width x height");
    const std::size_t b = BytesPerRow(f, w);
    const std::size_t slice = BytesPerSlice(w);
    std::vector<std::uint8_t> out(
        static_cast<std::size_t>(kHeaderBytes + static_cast<std::uint64_t>(h) * b), 0);
    WriteWord(out, 0, w - 1);
    WriteWord(out, 2, h - 1);
    // The capture reads only the bits the mode has, so higher bits of a colour number are lost.
    const std::uint8_t mask = ColourMask(f);
    for (int r = 0; r < h; ++r) {
        const std::size_t row = kHeaderBytes + static_cast<std::size_t>(r) * b;
        for (int c = 0; c < w; ++c) {
            const int colour =
                pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + c] & mask;
            const int shift1 = 7 - c % 8;
            switch (f) {
            case RowFamily::TwoBit:
                out[row + c / 4] |= static_cast<std::uint8_t>(colour << (6 - 2 * (c % 4)));
                break;
            case RowFamily::OneBit:
                out[row + c / 8] |= static_cast<std::uint8_t>(colour << shift1);
                break;
            case RowFamily::FourPlane:
                for (std::size_t j = 0; j < 4; ++j) {
                    const int bit = (colour >> (3 - j)) & 1;
                    out[row + j * slice + c / 8] |= static_cast<std::uint8_t>(bit << shift1);
                }
                break;
            }
        }
    }
    return out;
}

} // namespace drawing
