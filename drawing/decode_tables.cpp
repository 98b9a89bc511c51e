// The plain decoder: a table spreads each byte into its pixels. Every other path falls
// back on it for what it leaves, and is checked against it.
#include "drawing/decode_rows.h"

#include <array>
#include <cstring>

namespace drawing::decode {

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

// Slice j holds plane 3 - j, most significant first.
std::uint64_t EightOfFourPlanes(const RowIn& in, std::size_t i) {
    const std::uint8_t* p = in.src + i;
    return (SpreadOneBit(p[0]) << 3) | (SpreadOneBit(p[in.slice]) << 2) |
           (SpreadOneBit(p[2 * in.slice]) << 1) | SpreadOneBit(p[3 * in.slice]);
}

} // namespace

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

Decoders TablesDecoders() {
    return {EachRow<TwoBitTables>, EachRow<OneBitTables>, EachRow<FourPlaneTables>};
}

} // namespace drawing::decode
