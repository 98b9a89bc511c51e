#include "drawing/image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

// Each path decodes the whole bytes of a row from byte `i` on (earlier bytes are done) and
// leaves the rest to the next narrower path, down to the table one, which also does the
// last, partly used byte. `w` is the row's width in pixels, `slice` the bytes of one plane.
struct RowIn {
    const std::uint8_t* src;
    std::size_t w;
    std::size_t slice;
    std::uint8_t* dst;
};

// `count` rows of `w` pixels: row r from src + r x srcStride into dst + r x dstStride.
struct Rows {
    const std::uint8_t* src;
    std::size_t srcStride;
    std::uint8_t* dst;
    std::size_t dstStride;
    std::size_t count;
    std::size_t w;
    std::size_t slice;
    RowIn Row(std::size_t r) const { return {src + r * srcStride, w, slice, dst + r * dstStride}; }
};

template <void (*Row)(const RowIn&, std::size_t)> void EachRow(const Rows& rows) {
    for (std::size_t r = 0; r < rows.count; ++r)
        Row(rows.Row(r), 0);
}

void TwoBitTables(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 4;
    for (; i < full; ++i)
        std::memcpy(in.dst + 4 * i, kSpread.twoBit[in.src[i]].data(), 4);
    if (const std::size_t tail = in.w % 4)
        std::memcpy(in.dst + 4 * full, kSpread.twoBit[in.src[full]].data(), tail);
}

void OneBitTables(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 8;
    for (; i < full; ++i)
        std::memcpy(in.dst + 8 * i, kSpread.oneBit[in.src[i]].data(), 8);
    if (const std::size_t tail = in.w % 8)
        std::memcpy(in.dst + 8 * full, kSpread.oneBit[in.src[full]].data(), tail);
}

// Slice j holds plane 3 - j, most significant first.
std::uint64_t EightOfFourPlanes(const RowIn& in, std::size_t i) {
    const std::uint8_t* p = in.src + i;
    return (SpreadOneBit(p[0]) << 3) | (SpreadOneBit(p[in.slice]) << 2) |
           (SpreadOneBit(p[2 * in.slice]) << 1) | SpreadOneBit(p[3 * in.slice]);
}

void FourPlaneTables(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 8;
    for (; i < full; ++i) {
        const std::uint64_t v = EightOfFourPlanes(in, i);
        std::memcpy(in.dst + 8 * i, &v, 8);
    }
    if (const std::size_t tail = in.w % 8) {
        const std::uint64_t v = EightOfFourPlanes(in, full);
        std::memcpy(in.dst + 8 * full, &v, tail);
    }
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

void TwoBitSse2(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 4;
    const __m128i hi =
        _mm_setr_epi8(-128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2);
    const __m128i lo = _mm_setr_epi8(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1);
    const __m128i two = _mm_set1_epi8(2), one = _mm_set1_epi8(1);
    for (; i + 4 <= full; i += 4) {
        const __m128i x = RepeatEach4(in.src + i);
        const __m128i v = _mm_or_si128(Weigh(x, hi, two), Weigh(x, lo, one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.dst + 4 * i), v);
    }
    TwoBitTables(in, i);
}

void OneBitSse2(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 8;
    const __m128i bit = Bits8(), one = _mm_set1_epi8(1);
    for (; i + 2 <= full; i += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.dst + 8 * i),
                         Weigh(RepeatEach8(in.src + i), bit, one));
    OneBitTables(in, i);
}

void FourPlaneSse2(const RowIn& in, std::size_t i) {
    const std::size_t full = in.w / 8;
    const std::uint8_t* p3 = in.src;
    const std::uint8_t* p2 = in.src + in.slice;
    const std::uint8_t* p1 = in.src + 2 * in.slice;
    const std::uint8_t* p0 = in.src + 3 * in.slice;
    const __m128i bit = Bits8();
    const __m128i w8 = _mm_set1_epi8(8), w4 = _mm_set1_epi8(4), w2 = _mm_set1_epi8(2),
                  w1 = _mm_set1_epi8(1);
    for (; i + 2 <= full; i += 2) {
        const __m128i v = _mm_or_si128(
            _mm_or_si128(Weigh(RepeatEach8(p3 + i), bit, w8), Weigh(RepeatEach8(p2 + i), bit, w4)),
            _mm_or_si128(Weigh(RepeatEach8(p1 + i), bit, w2), Weigh(RepeatEach8(p0 + i), bit, w1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.dst + 8 * i), v);
    }
    FourPlaneTables(in, i);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
#define CURVEVIEW_AVX2 1
// Thirty-two pixels a lane test: a byte shuffle repeats each source byte over the lanes
// of its pixels, and each lane keeps its own bit. Chosen at run time, where the processor
// has AVX2; the widest loads stay inside the row's whole bytes.
#define AVX2_FN __attribute__((target("avx2")))

AVX2_FN __m256i Bits8x4() {
    return _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1, -128, 64,
                            32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
}
// 0 or 1 in each lane: whether the lane's bit is set.
AVX2_FN __m256i BitOf(__m256i bytes, __m256i bit) {
    return _mm256_min_epu8(_mm256_and_si256(bytes, bit), _mm256_set1_epi8(1));
}
// Eight bytes from p, in both 128-bit halves.
AVX2_FN __m256i Both8(const std::uint8_t* p) {
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return _mm256_set1_epi64x(v);
}

// Sixty-four pixels from eight bytes: bytes 0, 1 (low half) and 2, 3 (high half), each
// over eight lanes; then 4 to 7.
AVX2_FN inline void OneBitRound(const RowIn& in, std::size_t i) {
    const __m256i first = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i second = _mm256_add_epi8(first, _mm256_set1_epi8(4));
    const __m256i x = Both8(in.src + i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.dst + 8 * i),
                        BitOf(_mm256_shuffle_epi8(x, first), Bits8x4()));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.dst + 8 * i + 32),
                        BitOf(_mm256_shuffle_epi8(x, second), Bits8x4()));
}

// Thirty-two pixels from eight bytes: bytes 0 to 3 (low half) and 4 to 7 (high half),
// each over four lanes.
AVX2_FN inline void TwoBitRound(const RowIn& in, std::size_t i) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                                            4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const __m256i hi =
        _mm256_setr_epi8(-128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2, -128, 32,
                         8, 2, -128, 32, 8, 2, -128, 32, 8, 2, -128, 32, 8, 2);
    const __m256i lo = _mm256_setr_epi8(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64,
                                        16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1);
    const __m256i x = _mm256_shuffle_epi8(Both8(in.src + i), spread);
    const __m256i h = BitOf(x, hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.dst + 4 * i),
                        _mm256_add_epi8(_mm256_add_epi8(h, h), BitOf(x, lo)));
}

// Four planes, 256 pixels a round, each 128-bit half on 16 groups of eight pixels: every
// plane byte is cut into its four pairs of pixels, a table turns a pair into that plane's
// bits of two pixels' colours (left pixel in the high nibble), the four planes are ored,
// the pairs of a group put side by side, and the nibbles spread into bytes.
struct PairTables {
    std::array<std::uint8_t, 16> high[4]; // the high nibble's first pair (bits 3-2), per plane
    std::array<std::uint8_t, 16> low[4];  // its second pair (bits 1-0)
};
constexpr PairTables MakePairTables() {
    PairTables t{};
    for (int plane = 0; plane < 4; ++plane)
        for (int n = 0; n < 16; ++n) {
            const auto pair = [&](int u) { // bits (left, right) to the plane's bit of each nibble
                return static_cast<std::uint8_t>((((u >> 1) & 1) << (4 + plane)) |
                                                 ((u & 1) << plane));
            };
            t.high[plane][n] = pair(n >> 2);
            t.low[plane][n] = pair(n & 3);
        }
    return t;
}
constexpr PairTables kPairs = MakePairTables();

AVX2_FN __m256i Table(const std::array<std::uint8_t, 16>& t) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

// Sixteen groups of eight pixels: their first byte in slice 0 (the other slices follow at
// `slice` bytes each), and where their 128 colours go.
struct Span {
    const std::uint8_t* src;
    std::uint8_t* dst;
};

// Two spans, one in each 128-bit half (the same span twice does it twice, harmlessly).
AVX2_FN inline void FourPlaneRound(Span s0, Span s1, std::size_t slice) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // pairs[j]: byte g holds pair j (pixels 2j, 2j + 1) of group g, as two nibbles.
    __m256i pairs[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                        _mm256_setzero_si256()};
    for (std::size_t j = 0; j < 4; ++j) { // slice j holds plane 3 - j
        const __m256i p = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0.src + j * slice))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1.src + j * slice)), 1);
        const __m256i hiN = _mm256_and_si256(_mm256_srli_epi16(p, 4), nibble);
        const __m256i loN = _mm256_and_si256(p, nibble);
        const __m256i high = Table(kPairs.high[3 - j]), low = Table(kPairs.low[3 - j]);
        pairs[0] = _mm256_or_si256(pairs[0], _mm256_shuffle_epi8(high, hiN));
        pairs[1] = _mm256_or_si256(pairs[1], _mm256_shuffle_epi8(low, hiN));
        pairs[2] = _mm256_or_si256(pairs[2], _mm256_shuffle_epi8(high, loN));
        pairs[3] = _mm256_or_si256(pairs[3], _mm256_shuffle_epi8(low, loN));
    }
    // Each half: groups 0-7 and 8-15 with pairs 0, 1 and 2, 3 side by side, then
    // four groups of four pairs in each of q[0] to q[3].
    const __m256i a = _mm256_unpacklo_epi8(pairs[0], pairs[1]);
    const __m256i b = _mm256_unpackhi_epi8(pairs[0], pairs[1]);
    const __m256i c = _mm256_unpacklo_epi8(pairs[2], pairs[3]);
    const __m256i d = _mm256_unpackhi_epi8(pairs[2], pairs[3]);
    const __m256i q[4] = {_mm256_unpacklo_epi16(a, c), _mm256_unpackhi_epi16(a, c),
                          _mm256_unpacklo_epi16(b, d), _mm256_unpackhi_epi16(b, d)};
    for (int k = 0; k < 4; ++k) {
        const __m256i left = _mm256_and_si256(_mm256_srli_epi16(q[k], 4), nibble);
        const __m256i right = _mm256_and_si256(q[k], nibble);
        const __m256i x = _mm256_unpacklo_epi8(left, right); // groups 4k, 4k + 1 of each half
        const __m256i y = _mm256_unpackhi_epi8(left, right); // groups 4k + 2, 4k + 3
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s0.dst + 32 * k),
                            _mm256_permute2x128_si256(x, y, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s1.dst + 32 * k),
                            _mm256_permute2x128_si256(x, y, 0x31));
    }
}

// Every row's whole bytes in spans of sixteen, where they do not divide by sixteen the last
// span ending with them (overlapping the one before: it writes the same colours again),
// two spans a round, the second maybe of the next row. Rows narrower than a span and a
// last, partly used byte go to the SSE2 code, the upper halves cleared first.
AVX2_FN void FourPlaneAvx2(const Rows& rows) {
    constexpr std::size_t kSpan = 16;
    const std::size_t full = rows.w / 8;
    const bool rest = full < kSpan || rows.w % 8 != 0;
    Span waiting{};
    bool isWaiting = false;
    const auto add = [&](Span s) __attribute__((target("avx2"))) {
        if (isWaiting) {
            FourPlaneRound(waiting, s, rows.slice);
            isWaiting = false;
        } else {
            waiting = s;
            isWaiting = true;
        }
    };
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t i = 0;
        if (full >= kSpan) {
            for (; i + kSpan <= full; i += kSpan)
                add({in.src + i, in.dst + 8 * i});
            if (i < full) add({in.src + full - kSpan, in.dst + 8 * (full - kSpan)});
            i = full;
        }
        if (rest) {
            _mm256_zeroupper();
            FourPlaneSse2(in, i);
        }
    }
    if (isWaiting) FourPlaneRound(waiting, waiting, rows.slice);
    _mm256_zeroupper();
}

// Each row in rounds of `Step` whole bytes, then, where the whole bytes end inside a
// round, one last round that ends with them, overlapping the one before (it writes the
// same colours again). Rows narrower than a round and a last, partly used byte go to the
// SSE2 code, with the upper halves cleared first (it would run slowly on them).
template <std::size_t Step, std::size_t PixelsPerByte, void (*Round)(const RowIn&, std::size_t),
          void (*Rest)(const RowIn&, std::size_t)>
AVX2_FN void InRounds(const Rows& rows) {
    const std::size_t full = rows.w / PixelsPerByte;
    const bool rest = full < Step || rows.w % PixelsPerByte != 0;
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t i = 0;
        if (full >= Step) {
            for (; i + Step <= full; i += Step)
                Round(in, i);
            if (i < full) Round(in, full - Step);
            i = full;
        }
        if (rest) {
            _mm256_zeroupper();
            Rest(in, i);
        }
    }
    _mm256_zeroupper();
}

AVX2_FN void OneBitAvx2(const Rows& rows) {
    InRounds<8, 8, OneBitRound, OneBitSse2>(rows);
}
AVX2_FN void TwoBitAvx2(const Rows& rows) {
    InRounds<8, 4, TwoBitRound, TwoBitSse2>(rows);
}
#endif

using RowsDecoder = void (*)(const Rows&);
struct Decoders {
    RowsDecoder twoBit, oneBit, fourPlane;
};

Decoders DecodersOf(DecodePath path) {
    switch (path) {
#if defined(CURVEVIEW_AVX2)
    case DecodePath::Avx2:
        return {TwoBitAvx2, OneBitAvx2, FourPlaneAvx2};
#endif
#if defined(__SSE2__)
    case DecodePath::Sse2:
        return {EachRow<TwoBitSse2>, EachRow<OneBitSse2>, EachRow<FourPlaneSse2>};
#endif
    default:
        return {EachRow<TwoBitTables>, EachRow<OneBitTables>, EachRow<FourPlaneTables>};
    }
}

bool Runs(DecodePath path) {
    switch (path) {
    case DecodePath::Tables:
        return true;
    case DecodePath::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case DecodePath::Avx2:
#if defined(CURVEVIEW_AVX2)
        __builtin_cpu_init(); // harmless when done, needed when called before constructors
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

void DecodeRowsBy(const Decoders& d, std::span<const std::uint8_t> buffer, const ImageHeader& h,
                  RowFamily f, int first, int count, std::span<std::uint8_t> out,
                  std::size_t stride) {
    const std::size_t w = static_cast<std::size_t>(std::max(h.width, 0));
    if (count <= 0 || w == 0) return;
    const std::size_t n = static_cast<std::size_t>(count);
    if (stride < w || (n - 1) * stride > out.size() || out.size() - (n - 1) * stride < w)
        throw std::invalid_argument("DecodeRows: the output cannot hold the rows");
    // The rows that lie wholly in the buffer are decoded; any other gives colour 0.
    const long long held = CompleteRows(buffer, h);
    const long long from = std::clamp<long long>(first, 0, held);
    const long long to = std::clamp<long long>(static_cast<long long>(first) + count, from, held);
    for (long long r = first; r < static_cast<long long>(first) + count; ++r)
        if (r < from || r >= to)
            std::fill_n(out.data() + static_cast<std::size_t>(r - first) * stride, w,
                        std::uint8_t{0});
    if (from == to) return;
    // Every byte read lies in rows [from, to), inside the buffer.
    const Rows rows{buffer.data() + kHeaderBytes + static_cast<std::size_t>(from) * h.bytesPerRow,
                    h.bytesPerRow,
                    out.data() + static_cast<std::size_t>(from - first) * stride,
                    stride,
                    static_cast<std::size_t>(to - from),
                    w,
                    BytesPerSlice(h.width)};
    switch (f) {
    case RowFamily::TwoBit:
        return d.twoBit(rows);
    case RowFamily::OneBit:
        return d.oneBit(rows);
    case RowFamily::FourPlane:
        return d.fourPlane(rows);
    }
}

const Decoders& Best() {
    // The widest path this processor runs, chosen once.
    static const Decoders best = DecodersOf(DecodePaths().back());
    return best;
}

} // namespace

std::vector<DecodePath> DecodePaths() {
    std::vector<DecodePath> paths;
    for (const DecodePath p : {DecodePath::Tables, DecodePath::Sse2, DecodePath::Avx2})
        if (Runs(p)) paths.push_back(p);
    return paths;
}

const char* DecodePathName(DecodePath p) {
    switch (p) {
    case DecodePath::Tables:
        return "tables";
    case DecodePath::Sse2:
        return "SSE2";
    case DecodePath::Avx2:
        return "AVX2";
    }
    return "unknown";
}

void DecodeRow(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int r,
               std::span<std::uint8_t> out) {
    DecodeRowsBy(Best(), buffer, h, f, r, 1, out, static_cast<std::size_t>(std::max(h.width, 0)));
}

void DecodeRows(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int first,
                int count, std::span<std::uint8_t> out, std::size_t stride) {
    DecodeRowsBy(Best(), buffer, h, f, first, count, out, stride);
}

void DecodeRowsWith(DecodePath path, std::span<const std::uint8_t> buffer, const ImageHeader& h,
                    RowFamily f, int first, int count, std::span<std::uint8_t> out,
                    std::size_t stride) {
    if (!Runs(path)) throw std::invalid_argument("DecodeRowsWith: this processor lacks that path");
    DecodeRowsBy(DecodersOf(path), buffer, h, f, first, count, out, stride);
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
