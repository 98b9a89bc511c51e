// The layout of an image buffer: its header, its rows, which of them the buffer holds.
// The rows are decoded by the paths of decode_*.cpp.
#include "drawing/image.h"

#include "drawing/decode_rows.h"

#include <algorithm>
#include <stdexcept>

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

} // namespace

std::uint8_t FamilyColourBits(RowFamily f) {
    switch (f) {
    case RowFamily::TwoBit:
        return 3;
    case RowFamily::OneBit:
        return 1;
    case RowFamily::FourPlane:
        return 15;
    }
    return 15;
}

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

using decode::Decoders;
using decode::Rows;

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

} // namespace

void DecodeRow(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int r,
               std::span<std::uint8_t> out) {
    DecodeRowsBy(decode::Best(), buffer, h, f, r, 1, out,
                 static_cast<std::size_t>(std::max(h.width, 0)));
}

void DecodeRows(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int first,
                int count, std::span<std::uint8_t> out, std::size_t stride) {
    DecodeRowsBy(decode::Best(), buffer, h, f, first, count, out, stride);
}

void DecodeRowsWith(DecodePath path, std::span<const std::uint8_t> buffer, const ImageHeader& h,
                    RowFamily f, int first, int count, std::span<std::uint8_t> out,
                    std::size_t stride) {
    if (!decode::Runs(path))
        throw std::invalid_argument("DecodeRowsWith: this processor lacks that path");
    DecodeRowsBy(decode::DecodersOf(path), buffer, h, f, first, count, out, stride);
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
    const std::uint8_t mask = FamilyColourBits(f);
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
