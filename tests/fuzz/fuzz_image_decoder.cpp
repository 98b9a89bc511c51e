// The image buffer decoder on any bytes, in all three row families: the header is read as
// the layout says, only complete rows are decoded, nothing outside the image gives a colour,
// every decoding path the processor runs gives the pixel reader's colours, and decoding then
// encoding again gives back every data bit of the buffer.
#include "drawing/image.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using drawing::RowFamily;
using fuzz::Check;

constexpr RowFamily kFamilies[] = {RowFamily::TwoBit, RowFamily::OneBit, RowFamily::FourPlane};

std::uint8_t Mask(RowFamily f) {
    return f == RowFamily::TwoBit ? 3 : f == RowFamily::OneBit ? 1 : 15;
}

// Bytes per row as the layout gives them: 4 pixels a byte, 8 a byte, four planes of 8 a byte.
std::size_t ReferenceBytesPerRow(RowFamily f, int w) {
    const auto u = static_cast<std::size_t>(w);
    return f == RowFamily::TwoBit   ? (u + 3) / 4
           : f == RowFamily::OneBit ? (u + 7) / 8
                                    : 4 * ((u + 7) / 8);
}

void CheckFamily(std::span<const std::uint8_t> buffer, RowFamily f) {
    const auto header = drawing::ReadHeader(buffer, f);
    if (buffer.size() < 4) {
        Check(!header, "a header from fewer than 4 bytes", static_cast<long long>(buffer.size()));
        return;
    }
    Check(header.has_value(), "no header from 4 or more bytes");
    const int w = header->width, h = header->height;
    Check(w == (buffer[0] | buffer[1] << 8) + 1, "width is not the field + 1", w);
    Check(h == (buffer[2] | buffer[3] << 8) + 1, "height is not the field + 1", h);
    const std::size_t b = ReferenceBytesPerRow(f, w);
    Check(header->bytesPerRow == b, "bytes per row", static_cast<long long>(header->bytesPerRow),
          static_cast<long long>(b));
    Check(header->bytesNeeded == 4 + static_cast<std::size_t>(h) * b, "bytes needed",
          static_cast<long long>(header->bytesNeeded));

    const int rows = drawing::CompleteRows(buffer, *header);
    const std::size_t held = (buffer.size() - 4) / b;
    Check(rows == static_cast<int>(std::min<std::size_t>(held, static_cast<std::size_t>(h))),
          "complete rows", rows, static_cast<long long>(held));

    // Outside the image, or in a row the buffer does not hold whole: colour 0.
    const int probes[][2] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w - 1, rows}, {-32768, -32768}};
    for (const auto& p : probes)
        Check(drawing::PixelAt(buffer, *header, f, p[0], p[1]) == 0, "a colour outside the image",
              p[0], p[1]);

    // The buffer holds at most 8 pixels per byte, so decoding every complete row is bounded.
    const std::uint8_t mask = Mask(f);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < w; ++c) {
            const std::uint8_t v = drawing::PixelAt(buffer, *header, f, c, r);
            Check((v & ~mask) == 0, "a colour beyond the family's bits", v, mask);
            pixels[static_cast<std::size_t>(r) * w + c] = v;
        }
    if (rows == 0) return;

    // Every decoding path this processor runs gives the pixel reader's colours, rows laid at
    // an odd stride (so the wide paths' stores meet every alignment) and nothing written
    // between or after them.
    constexpr std::size_t kGap = 3;
    constexpr std::uint8_t kUntouched = 0xA5;
    const std::size_t stride = static_cast<std::size_t>(w) + kGap;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rows) * stride);
    for (const drawing::DecodePath path : drawing::DecodePaths()) {
        std::fill(out.begin(), out.end(), kUntouched);
        drawing::DecodeRowsWith(path, buffer, *header, f, 0, rows, out, stride);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* got = out.data() + static_cast<std::size_t>(r) * stride;
            const std::uint8_t* want = pixels.data() + static_cast<std::size_t>(r) * w;
            if (std::memcmp(got, want, static_cast<std::size_t>(w)) != 0)
                for (int c = 0; c < w; ++c)
                    Check(got[c] == want[c], drawing::DecodePathName(path), r, c);
            for (std::size_t k = 0; k < kGap; ++k)
                Check(got[w + k] == kUntouched, "a decoding path wrote past the row", r,
                      static_cast<long long>(k));
        }
    }

    // Re-encoding the complete rows gives the buffer's bytes with every bit that belongs to no
    // pixel (the padding of a row's last byte) cleared; an image of all ones marks the data bits.
    const auto encoded = drawing::EncodeImage(pixels, w, rows, f);
    const std::vector<std::uint8_t> ones(pixels.size(), mask);
    const auto dataBits = drawing::EncodeImage(ones, w, rows, f);
    const std::size_t length = 4 + static_cast<std::size_t>(rows) * b;
    Check(encoded.size() == length && dataBits.size() == length, "encoded size",
          static_cast<long long>(encoded.size()), static_cast<long long>(length));
    Check(encoded[0] == buffer[0] && encoded[1] == buffer[1], "encoded width field");
    for (std::size_t i = 4; i < length; ++i)
        Check(encoded[i] == (buffer[i] & dataBits[i]), "decode and encode lose a bit",
              static_cast<long long>(i), encoded[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> buffer(data, size);
    for (const RowFamily f : kFamilies)
        CheckFamily(buffer, f);
    return 0;
}
