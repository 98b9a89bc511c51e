// Sixteen pixels at a time with SSE2 (every x86-64 processor has it). The bytes of a row
// are spread over the lanes (each repeated as many times as it holds pixels), and a
// lane's bits are tested against its own mask.
#include "drawing/decode_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace drawing::decode {

namespace {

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

} // namespace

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

Decoders Sse2Decoders() {
    return {EachRow<TwoBitSse2>, EachRow<OneBitSse2>, EachRow<FourPlaneSse2>};
}

} // namespace drawing::decode

#endif
