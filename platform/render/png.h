#pragma once
// PNG pictures: encoded here, deflated by libdeflate; decoded through libpng (png_read.cpp),
// which only the programs and tests that read pictures link. Errors throw
// std::runtime_error with the reason.
#include "platform/machine/screen.h"
#include "platform/render/render.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace render {

// The longest side of a picture encoded or decoded whole, in memory: larger than any screen
// this program makes, and width * height * 4 stays far inside size_t.
inline constexpr std::uint32_t kLongestWholePictureSide = 16384;

// A picture of at most 256 opaque colours is written as a palette PNG of the fewest bits a
// pixel, any other as RGBA; either way the file decodes to the same pixels.
std::vector<std::uint8_t> EncodePng(const Picture& p);
// How hard deflate works: Quick for a picture shown at once (a terminal image), Small for a
// file that is kept (on drawings some 14 % smaller, in about twice the deflate time).
enum class Effort { Quick, Small };
// An indexed PNG of one index byte a pixel, whose indices and palette entries come back as
// given (packed at the fewest bits that hold the palette).
std::vector<std::uint8_t> EncodePalettePng(std::span<const std::uint8_t> indices, int w, int h,
                                           std::span<const pc::Rgb> palette,
                                           Effort effort = Effort::Quick);
// A screen's colour numbers (w x h) in its palette, shown `shownHeight` rows tall (each row
// repeated as Scale repeats rows), as the smallest palette PNG: only the colours used, each
// once, deflated with Effort::Small. Decoded, the same pixels as EncodePng of the scaled
// RGBA picture.
std::vector<std::uint8_t> EncodeScreenPng(std::span<const std::uint8_t> indices, int w, int h,
                                          std::span<const pc::Rgb> palette, int shownHeight);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
Picture DecodePng(std::span<const std::uint8_t> png);
Picture ReadPng(const std::string& path);

} // namespace render
