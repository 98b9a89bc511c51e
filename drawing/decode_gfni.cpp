// Four planes to packed pixels is an 8 x 8 bit-matrix transpose for each eight pixels: the
// four plane bytes are the rows, each pixel's colour a column. GFNI's affine byte transform
// (gf2p8affineqb) does it in one instruction for eight groups: with the plane bytes as
// the matrix of a 64-bit lane and the byte 1 << (7 - q) as the input of byte q, byte q
// comes out holding bit 7 - q of each plane, that is pixel q's colour. vpermb (AVX-512
// VBMI) gathers the plane bytes of each group into its lane, 128 pixels in two
// instructions. The other families gain nothing from it and are the VBMI path's.
// Chosen at run time, where the processor has AVX-512 F, BW, VBMI and GFNI (the functions
// carry the target, the file no flag).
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

#define GFNI_FN __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))

namespace drawing::decode {

namespace {

// From 16 bytes of each slice, slice j in bytes 16j to 16j + 15: lane g of the first
// gather (groups 0-7) and of the second (groups 8-15) is the matrix of group g, its byte
// 7 - k plane k's byte (slice 3 - k), bytes 0-3 zeroed by the mask.
using Gather = std::array<std::uint8_t, 64>;
constexpr Gather MakeGather(int firstGroup) {
    Gather o{};
    for (int g = 0; g < 8; ++g)
        for (int j = 0; j < 4; ++j)
            o[8 * g + 4 + j] = static_cast<std::uint8_t>(16 * j + firstGroup + g);
    return o;
}
constexpr Gather kGatherLow = MakeGather(0), kGatherHigh = MakeGather(8);
constexpr __mmask64 kMatrixBytes = 0xF0F0F0F0F0F0F0F0ULL;
// Byte q of each lane: 1 << (7 - q), the bit of pixel q in each plane byte.
constexpr long long kPixelBits = 0x0102040810204080LL;

inline __mmask64 First(std::size_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

// 128 pixels from 16 bytes of each slice at s (slices `slice` apart), as two halves.
struct Colours {
    __m512i a, b;
};
GFNI_FN inline Colours Round(const std::uint8_t* s, std::size_t slice, __m512i low, __m512i high,
                             __m512i bits) {
    const auto at = [&](std::size_t j) { return reinterpret_cast<const __m128i*>(s + j * slice); };
    __m512i planes = _mm512_castsi128_si512(_mm_loadu_si128(at(0)));
    planes = _mm512_inserti32x4(planes, _mm_loadu_si128(at(1)), 1);
    planes = _mm512_inserti32x4(planes, _mm_loadu_si128(at(2)), 2);
    planes = _mm512_inserti32x4(planes, _mm_loadu_si128(at(3)), 3);
    return {_mm512_gf2p8affine_epi64_epi8(
                bits, _mm512_maskz_permutexvar_epi8(kMatrixBytes, low, planes), 0),
            _mm512_gf2p8affine_epi64_epi8(
                bits, _mm512_maskz_permutexvar_epi8(kMatrixBytes, high, planes), 0)};
}

// Each row in rounds of 16 bytes a slice while all 128 pixels are the row's; the rest
// from a copy of what is left of each slice (nothing past the row is read), written
// through a mask.
GFNI_FN void FourPlaneGfni(const Rows& rows) {
    constexpr std::size_t kStep = 16;
    const __m512i low = _mm512_loadu_si512(kGatherLow.data());
    const __m512i high = _mm512_loadu_si512(kGatherHigh.data());
    const __m512i bits = _mm512_set1_epi64(kPixelBits);
    for (std::size_t r = 0; r < rows.count; ++r) {
        const RowIn in = rows.Row(r);
        std::size_t i = 0;
        for (; 8 * (i + kStep) <= in.w; i += kStep) {
            const Colours c = Round(in.src + i, in.slice, low, high, bits);
            _mm512_storeu_si512(in.dst + 8 * i, c.a);
            _mm512_storeu_si512(in.dst + 8 * i + 64, c.b);
        }
        if (i < in.slice) {
            std::uint8_t rest[4 * kStep] = {};
            for (std::size_t j = 0; j < 4; ++j)
                std::memcpy(rest + j * kStep, in.src + j * in.slice + i, in.slice - i);
            const Colours c = Round(rest, kStep, low, high, bits);
            const std::size_t n = in.w - 8 * i; // 1 to 127
            _mm512_mask_storeu_epi8(in.dst + 8 * i, First(n), c.a);
            if (n > 64) _mm512_mask_storeu_epi8(in.dst + 8 * i + 64, First(n - 64), c.b);
        }
    }
}

} // namespace

Decoders GfniDecoders() {
    const Decoders vbmi = Avx512VbmiDecoders();
    return {vbmi.twoBit, vbmi.oneBit, FourPlaneGfni};
}

} // namespace drawing::decode

#endif
