#include "app/viewer.h"
#include "console/keys.h"
#include "console/text.h"
#include "platform/dos/console.h"

#include <string>

namespace app {
namespace {

// "→,↑,↓,←" are the code page 437 arrows 1Ah, 18h, 19h, 1Bh.
constexpr std::string_view kHelpLine =
    "\x1A,\x18,\x19,\x1B per scegliere, <Enter> per confermare, <Esc> per finire";

constexpr std::uint8_t kFrameLeft = 5;
// The items stand in two rows of three, 24 columns apart.
constexpr std::uint8_t kFirstItemRow = 3;
constexpr std::uint8_t kFirstItemColumn = 7;
constexpr std::uint8_t kItemColumnStep = 24;
constexpr std::uint8_t kFrameRight = 74;

std::string FrameLine(char left, char right) {
    return left + std::string(kFrameRight - kFrameLeft - 1, '\xCD') + right;
}

void WriteItem(std::uint8_t row, std::uint8_t column) {
    dos::MoveCursor(static_cast<std::uint8_t>(kItemColumnStep * column + kFirstItemColumn), row);
    dos::WriteText(Viewer().MenuItems[row - kFirstItemRow][column]);
}

bool IsMenuKey(std::uint8_t key) {
    using namespace console;
    return key == kKeyEnter || key == kKeyEsc || key == kKeyUp || key == kKeyLeft ||
           key == kKeyRight || key == kKeyDown;
}

} // namespace

void DrawMenuScreen() {
    dos::SetTextWindow(1, 1, 80, 25);
    dos::ClearWindow();
    dos::MoveCursor(8, 1);
    dos::WriteText(kHelpLine);
    dos::MoveCursor(kFrameLeft, 2);
    dos::WriteText(FrameLine('\xC9', '\xBB'));
    for (std::uint8_t row = kFirstItemRow; row <= kFirstItemRow + 1; ++row) {
        for (std::uint8_t col : {kFrameLeft, kFrameRight}) {
            dos::MoveCursor(col, row);
            dos::WriteText("\xBA");
        }
    }
    dos::MoveCursor(kFrameLeft, 5);
    dos::WriteText(FrameLine('\xC8', '\xBC'));
    for (std::uint8_t row = kFirstItemRow; row <= kFirstItemRow + 1; ++row)
        for (std::uint8_t col = 0; col < 3; ++col)
            WriteItem(row, col);
    dos::SetTextWindow(1, 6, 80, 25);
    Viewer().OutputLine = 2;
}

std::uint8_t ChooseMenuItem() {
    using namespace console;
    auto& v = Viewer();
    SetCursorVisible(false);
    dos::SetTextWindow(1, 1, 80, 25);
    for (;;) {
        dos::SetTextColour(0);
        dos::SetBackgroundColour(15); // shows as light grey: black on grey, 70h
        WriteItem(v.MenuRow, v.MenuColumn);
        // The hosts point a screen reader at the highlight: on screen, 0-based.
        pc::SetFocus(pc::TheMachine().screen, kItemColumnStep * v.MenuColumn + kFirstItemColumn - 1,
                     v.MenuRow - 1,
                     static_cast<int>(v.MenuItems[v.MenuRow - kFirstItemRow][v.MenuColumn].size()));
        dos::SetTextColour(15);
        dos::SetBackgroundColour(0);

        std::uint8_t key;
        do
            key = ReadKeyCode();
        while (!IsMenuKey(key));

        const std::uint8_t oldRow = v.MenuRow;
        const std::uint8_t oldColumn = v.MenuColumn;
        switch (key) {
        case kKeyUp:
        case kKeyDown:
            v.MenuRow = v.MenuRow == 3 ? 4 : 3;
            break;
        case kKeyLeft:
            v.MenuColumn = v.MenuColumn == 0 ? 2 : static_cast<std::uint8_t>(v.MenuColumn - 1);
            break;
        case kKeyRight:
            v.MenuColumn = v.MenuColumn == 2 ? 0 : static_cast<std::uint8_t>(v.MenuColumn + 1);
            break;
        case kKeyEsc:
            v.QuitRequested = true;
            break;
        default: // Enter: the selection stays
            break;
        }
        WriteItem(oldRow, oldColumn);
        if (key == kKeyEnter || key == kKeyEsc) break;
    }
    const std::uint8_t code =
        v.QuitRequested ? 0 : static_cast<std::uint8_t>(3 * (v.MenuRow - 3) + v.MenuColumn + 1);
    pc::ClearFocus(pc::TheMachine().screen);
    dos::SetTextWindow(1, 6, 80, 25);
    SetCursorVisible(true);
    return code;
}

} // namespace app
