#pragma once
// SHA-256 (nettle's), for the sample maker's record of the files it wrote: the same digest
// sha256sum prints, so a user can check a record by hand.
#include <cstdint>
#include <span>
#include <string>

namespace tools {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace tools
