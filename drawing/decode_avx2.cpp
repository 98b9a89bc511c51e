// Thirty-two pixels a lane test with AVX2: a byte shuffle repeats each source byte over
// the lanes of its pixels, and each lane keeps its own bit. Chosen at run time, where the
// processor has AVX2 (the functions carry the target, the file no flag); the widest loads
// stay inside the row's whole bytes.
#include "drawing/decode_rows.h"

#if defined(CURVEVIEW_X86)
#include <immintrin.h>

#include <array>
#include <cstring>

#define AVX2_FN __attribute__((target("avx2")))

namespace drawing::decode {

namespace {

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

} // namespace

Decoders Avx2Decoders() {
    return {TwoBitAvx2, OneBitAvx2, FourPlaneAvx2};
}

} // namespace drawing::decode

#endif
