#pragma once
// The viewer's console aids: centred lines, the cursor, the colours at start.
#include <cstdint>
#include <string_view>

namespace console {

std::uint8_t CentreColumn(std::string_view text);
void WriteCentred(std::uint8_t row, std::string_view text);
void SetCursorVisible(bool visible);
void InitConsoleColours();

} // namespace console
