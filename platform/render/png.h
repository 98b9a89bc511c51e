#pragma once
// PNG files through libpng. Errors throw std::runtime_error with the reason.
#include "platform/machine/screen.h"
#include "platform/render/render.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace render {

std::vector<std::uint8_t> EncodePng(const Picture& p);
// An indexed PNG: one byte per pixel, the palette's first `colours` entries.
std::vector<std::uint8_t> EncodePalettePng(std::span<const std::uint8_t> indices, int w, int h,
                                           std::span<const pc::Rgb> palette);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
Picture DecodePng(std::span<const std::uint8_t> png);
Picture ReadPng(const std::string& path);

} // namespace render
