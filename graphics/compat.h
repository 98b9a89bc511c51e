#pragma once
#include <cstdint>
#include <string>

namespace graphics {

// May a drawing made with `drawingDriver` be shown on `detectedDriver`?
bool IsCompatible(std::uint8_t drawingDriver, std::uint8_t detectedDriver);
// The Italian name of an adapter, "sconosciuta al momento" for an unknown number.
std::string AdapterName(std::int16_t driver);

} // namespace graphics
