#pragma once
// The image buffer of a drawing file: width field, height field (16-bit little
// endian, each the size minus 1) and the rows packed by the mode's row family.
// Pure code over bytes: no platform, no I/O.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drawing {

// How a row of pixels is packed; which driver and mode uses which family is the graphics
// library's table of modes.
enum class RowFamily { TwoBit, OneBit, FourPlane };

const char* FamilyName(RowFamily f);
// The bits of a colour number a row of that family holds.
std::uint8_t FamilyColourBits(RowFamily f);

struct ImageHeader {
    int width = 0;               // W = width field + 1
    int height = 0;              // H = height field + 1
    std::size_t bytesPerRow = 0; // B
    std::size_t bytesNeeded = 0; // 4 + H x B
};
std::size_t BytesPerRow(RowFamily f, int width);
std::optional<ImageHeader> ReadHeader(std::span<const std::uint8_t> buffer, RowFamily f);

// The colour number of pixel (c, r); the caller keeps c < W, r < H and the row in the buffer.
// Outside them it gives 0 and reads nothing beyond the buffer.
std::uint8_t PixelAt(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int c,
                     int r);

// The colour numbers of row r, pixels 0 to W - 1, into out[0..W-1] (out holds at least W).
// The caller keeps r below CompleteRows; a row outside the image or not wholly in the buffer
// gives colour 0 throughout and reads nothing beyond the buffer. The same numbers as PixelAt,
// a whole row at a time.
void DecodeRow(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int r,
               std::span<std::uint8_t> out);

// Rows first to first + count - 1, row k into out[k x stride] on (W colours each; the bytes
// between rows are left alone); out holds at least (count - 1) x stride + W bytes, stride is
// at least W (else std::invalid_argument). Each row as DecodeRow gives it.
void DecodeRows(std::span<const std::uint8_t> buffer, const ImageHeader& h, RowFamily f, int first,
                int count, std::span<std::uint8_t> out, std::size_t stride);

// The ways of decoding rows: by tables of spread bytes (any processor), 16 pixels at a time
// with SSE2, 32 and more with AVX2, 64 an instruction with AVX-512 VBMI's vpmultishiftqb,
// and four planes by GFNI's affine transform (with VBMI's byte permutes; the other families
// there as the VBMI path). DecodeRow and DecodeRows take the widest this processor runs;
// every path gives the same colours.
enum class DecodePath { Tables, Sse2, Avx2, Avx512Vbmi, Gfni };
inline constexpr DecodePath kDecodePaths[] = {DecodePath::Tables, DecodePath::Sse2,
                                              DecodePath::Avx2, DecodePath::Avx512Vbmi,
                                              DecodePath::Gfni}; // narrowest first
std::vector<DecodePath> DecodePaths(); // those this build and processor run, widest last
const char* DecodePathName(DecodePath p);
// DecodeRows by the given path; std::invalid_argument for one not in DecodePaths().
void DecodeRowsWith(DecodePath path, std::span<const std::uint8_t> buffer, const ImageHeader& h,
                    RowFamily f, int first, int count, std::span<std::uint8_t> out,
                    std::size_t stride);

// Rows wholly present in the buffer: a short buffer yields only what it holds.
int CompleteRows(std::span<const std::uint8_t> buffer, const ImageHeader& h);

// Packs w x h colour numbers (row-major) as the image capture does; w and h are 1 to 65,536
// (else std::invalid_argument), and only the colour bits the family holds are kept.
std::vector<std::uint8_t> EncodeImage(std::span<const std::uint8_t> pixels, int w, int h,
                                      RowFamily f);

} // namespace drawing
