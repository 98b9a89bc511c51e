#pragma once
// What the row decoders share: the rows they are given and the decoders of each
// instruction set, one file each (decode_*.cpp). Internal to the drawing library.
#include <cstddef>
#include <cstdint>

#include "drawing/image.h"

#if defined(__x86_64__) || defined(__i386__)
#define CURVEVIEW_X86 1
#endif

namespace drawing::decode {

// One row: `w` pixels from src into dst; `slice` is the bytes of one plane (four planes).
// The narrower per-row decoders take the byte `i` to start from, the earlier bytes done.
struct RowIn {
    const std::uint8_t* src;
    std::size_t w;
    std::size_t slice;
    std::uint8_t* dst;
};

// `count` rows of `w` pixels: row r from src + r x srcStride into dst + r x dstStride.
// Every byte of the rows lies in the buffer; nothing else may be read.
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

using RowsDecoder = void (*)(const Rows&);

// A per-row decoder over every row, each from its first byte.
template <void (*Row)(const RowIn&, std::size_t)> void EachRow(const Rows& rows) {
    for (std::size_t r = 0; r < rows.count; ++r)
        Row(rows.Row(r), 0);
}
struct Decoders {
    RowsDecoder twoBit, oneBit, fourPlane;
};

// By tables of spread bytes, any processor; each also does the last, partly used byte.
void TwoBitTables(const RowIn& in, std::size_t i);
void OneBitTables(const RowIn& in, std::size_t i);
void FourPlaneTables(const RowIn& in, std::size_t i);
Decoders TablesDecoders();

#if defined(__SSE2__)
// Sixteen pixels at a time, the rest by the tables.
void TwoBitSse2(const RowIn& in, std::size_t i);
void OneBitSse2(const RowIn& in, std::size_t i);
void FourPlaneSse2(const RowIn& in, std::size_t i);
Decoders Sse2Decoders();
#endif

// Whether this build and processor run a path; its decoders; the widest that runs.
bool Runs(DecodePath path);
Decoders DecodersOf(DecodePath path);
const Decoders& Best();

#if defined(CURVEVIEW_X86)
// Each only where the processor has its instructions (decode_choice.cpp asks).
Decoders Avx2Decoders();
Decoders Avx512VbmiDecoders(); // AVX-512 F, BW and VBMI
Decoders GfniDecoders();       // those and GFNI
#endif

} // namespace drawing::decode
