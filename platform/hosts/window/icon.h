#pragma once
// The program's icon (data/icons/hicolor/64x64/apps/curveview.png), built into the
// window module so that the window shows it wherever the program is installed.
#include <cstdint>
#include <span>

namespace hosts {

std::span<const std::uint8_t> WindowIconPng();

} // namespace hosts
