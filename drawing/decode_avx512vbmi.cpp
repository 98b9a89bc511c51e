// Sixty-four pixels an instruction with AVX-512 VBMI: vpmultishiftqb takes, for each
// output byte, the eight bits of its 64-bit lane that start at any bit offset, so one of
// them puts each pixel's bits at the bottom of its own byte, whatever the packing. A row's
// last, partly filled round is read through a mask (only the row's own bytes) and
// written through one (only its pixels). Chosen at run time, where the processor has
// AVX-512 F, BW and VBMI (the functions carry the target, the file no flag).
#include "drawing/decode_rows.h"

#if defined(CURVEVIEW_X86)
// GCC 12's AVX-512 headers start registers as undefined by a self-assignment, which its
// -Wmaybe-uninitialized takes for a fault in every caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <array>
#include <cstring>

#define VBMI_FN __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace drawing::decode {

namespace {

using Offsets = std::array<std::uint8_t, 64>;

// Pixel 8L + b (lane L, byte b) of 64 one-bit pixels is bit 7 - b of byte L.
constexpr Offsets OneBitOffsets() {
    Offsets o{};
    for (int p = 0; p < 64; ++p)
        o[p] = static_cast<std::uint8_t>(8 * (p / 8) + 7 - p % 8);
    return o;
}

// Pixel p of 64 two-bit pixels is bits 7 - 2(p % 4), 6 - 2(p % 4) of byte p / 4; lane L
// holds bytes 8(L / 4) to 8(L / 4) + 7, so byte p / 4 is its byte (p / 4) % 8.
constexpr Offsets TwoBitOffsets() {
    Offsets o{};
    for (int p = 0; p < 64; ++p)
        o[p] = static_cast<std::uint8_t>(8 * ((p / 4) % 8) + 6 - 2 * (p % 4));
    return o;
}

// Plane k's bit of pixel 8L + b is bit 7 - b of byte L of its slice; taken from k bits
// lower (the offset wraps round the lane), it lands at bit k of the pixel's byte.
constexpr Offsets PlaneOffsets(int k) {
    Offsets o{};
    for (int p = 0; p < 64; ++p)
        o[p] = static_cast<std::uint8_t>((8 * (p / 8) + 7 - p % 8 - k) & 63);
    return o;
}

constexpr Offsets kOneBit = OneBitOffsets();
constexpr Offsets kTwoBit = TwoBitOffsets();
constexpr Offsets kPlane[4] = {PlaneOffsets(0), PlaneOffsets(1), PlaneOffsets(2), PlaneOffsets(3)};

VBMI_FN inline __m512i Load(const Offsets& o) {
    return _mm512_loadu_si512(o.data());
}

// The first n bytes of 64 (n <= 64).
inline __mmask64 First(std::size_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

// Eight bytes from p in every lane; with n, only the first n (at most 8) are read.
VBMI_FN inline __m512i EightEverywhere(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return _mm512_set1_epi64(static_cast<long long>(v));
}
VBMI_FN inline __m512i EightEverywhere(const std::uint8_t* p, std::size_t n) {
    if (n >= 8) return EightEverywhere(p);
    return _mm512_broadcastq_epi64(_mm512_castsi512_si128(_mm512_maskz_loadu_epi8(First(n), p)));
}

// Sixteen bytes from p, the first eight in lanes 0-3, the others in 4-7; with n, only the
// first n (at most 16) are read.
VBMI_FN inline __m512i SixteenInHalves(const std::uint8_t* p) {
    const __m512i halves = _mm512_setr_epi64(0, 0, 0, 0, 1, 1, 1, 1);
    return _mm512_permutexvar_epi64(
        halves, _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
VBMI_FN inline __m512i SixteenInHalves(const std::uint8_t* p, std::size_t n) {
    if (n >= 16) return SixteenInHalves(p);
    const __m512i halves = _mm512_setr_epi64(0, 0, 0, 0, 1, 1, 1, 1);
    return _mm512_permutexvar_epi64(halves, _mm512_maskz_loadu_epi8(First(n), p));
}

VBMI_FN inline void Store(std::uint8_t* dst, __m512i v, std::size_t n) {
    if (n >= 64)
        _mm512_storeu_si512(dst, v);
    else
        _mm512_mask_storeu_epi8(dst, First(n), v);
}

VBMI_FN void OneBitVbmi(const Rows& rows) {
    const __m512i at = Load(kOneBit), one = _mm512_set1_epi8(1);
    const std::size_t bytes = (rows.w + 7) / 8;
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t x = 0;
        for (; x + 128 <= in.w; x += 128) { // no test inside: twice as fast
            const __m512i a = _mm512_multishift_epi64_epi8(at, EightEverywhere(in.src + x / 8));
            const __m512i b = _mm512_multishift_epi64_epi8(at, EightEverywhere(in.src + x / 8 + 8));
            _mm512_storeu_si512(in.dst + x, _mm512_and_si512(a, one));
            _mm512_storeu_si512(in.dst + x + 64, _mm512_and_si512(b, one));
        }
        for (; x < in.w; x += 64) {
            const __m512i v =
                _mm512_multishift_epi64_epi8(at, EightEverywhere(in.src + x / 8, bytes - x / 8));
            Store(in.dst + x, _mm512_and_si512(v, one), in.w - x);
        }
    }
}

VBMI_FN void TwoBitVbmi(const Rows& rows) {
    const __m512i at = Load(kTwoBit), three = _mm512_set1_epi8(3);
    const std::size_t bytes = (rows.w + 3) / 4;
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t x = 0;
        for (; x + 128 <= in.w; x += 128) {
            const __m512i a = _mm512_multishift_epi64_epi8(at, SixteenInHalves(in.src + x / 4));
            const __m512i b =
                _mm512_multishift_epi64_epi8(at, SixteenInHalves(in.src + x / 4 + 16));
            _mm512_storeu_si512(in.dst + x, _mm512_and_si512(a, three));
            _mm512_storeu_si512(in.dst + x + 64, _mm512_and_si512(b, three));
        }
        for (; x < in.w; x += 64) {
            const __m512i v =
                _mm512_multishift_epi64_epi8(at, SixteenInHalves(in.src + x / 4, bytes - x / 4));
            Store(in.dst + x, _mm512_and_si512(v, three), in.w - x);
        }
    }
}

// Four planes: one multishift per plane puts its bit at its place in each pixel's byte,
// and bit selects (vpternlog, "mask ? a : b") join the four.
VBMI_FN void FourPlaneVbmi(const Rows& rows) {
    const __m512i at0 = Load(kPlane[0]), at1 = Load(kPlane[1]), at2 = Load(kPlane[2]),
                  at3 = Load(kPlane[3]);
    const __m512i bit3 = _mm512_set1_epi8(8), bit1 = _mm512_set1_epi8(2),
                  high = _mm512_set1_epi8(12), colour = _mm512_set1_epi8(15);
    constexpr int kSelect = 0xE4; // C ? A : B, bit by bit
    // 64 pixels from eight bytes of each slice at s (slice j holds plane 3 - j).
    const auto round = [&](const std::uint8_t* s, std::size_t slice,
                           std::size_t n) __attribute__((target("avx512f,avx512bw,avx512vbmi"))) {
        const __m512i p3 = _mm512_multishift_epi64_epi8(at3, EightEverywhere(s, n));
        const __m512i p2 = _mm512_multishift_epi64_epi8(at2, EightEverywhere(s + slice, n));
        const __m512i p1 = _mm512_multishift_epi64_epi8(at1, EightEverywhere(s + 2 * slice, n));
        const __m512i p0 = _mm512_multishift_epi64_epi8(at0, EightEverywhere(s + 3 * slice, n));
        const __m512i upper = _mm512_ternarylogic_epi64(p3, p2, bit3, kSelect);
        const __m512i lower = _mm512_ternarylogic_epi64(p1, p0, bit1, kSelect);
        return _mm512_and_si512(_mm512_ternarylogic_epi64(upper, lower, high, kSelect), colour);
    };
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t x = 0;
        for (; x + 64 <= in.w; x += 64)
            _mm512_storeu_si512(in.dst + x, round(in.src + x / 8, in.slice, 8));
        if (x < in.w)
            Store(in.dst + x, round(in.src + x / 8, in.slice, in.slice - x / 8), in.w - x);
    }
}

} // namespace

Decoders Avx512VbmiDecoders() {
    return {TwoBitVbmi, OneBitVbmi, FourPlaneVbmi};
}

} // namespace drawing::decode

#endif
