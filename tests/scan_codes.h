#pragma once
// The PC BIOS scan codes that the tests type after a 0 byte, as an extended key.
#include <cstdint>

namespace scan_codes {

constexpr std::uint8_t kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50;

} // namespace scan_codes
