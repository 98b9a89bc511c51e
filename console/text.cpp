#include "console/text.h"

#include "platform/dos/console.h"

#include <algorithm>

namespace console {
namespace {
constexpr std::size_t kMaxLine = 80; // one screen row
} // namespace

std::uint8_t CentreColumn(std::string_view text) {
    const std::size_t length = std::min(text.size(), kMaxLine);
    return static_cast<std::uint8_t>((82 - length) / 2);
}

void WriteCentred(std::uint8_t row, std::string_view text) {
    text = text.substr(0, std::min(text.size(), kMaxLine));
    // Outside the window the move is ignored and the text goes where the cursor is.
    dos::MoveCursor(CentreColumn(text), row);
    dos::WriteText(text);
    if (row < 25) dos::WriteLineEnd();
}

void SetCursorVisible(bool visible) {
    // Scan lines 6 to 7 are the underline of a colour text cell; bit 5 of CH hides it.
    dos::SetCursorShape(visible ? 0x0607 : 0x2000);
}

void InitConsoleColours() {
    dos::SetTextColour(15);
    dos::SetBackgroundColour(0);
}

} // namespace console
