#include "platform/dos/console.h"

#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

#include <vector>

namespace dos {
namespace {

struct ConsoleState {
    // The text window, 0-based screen cells, inclusive.
    int left = 0, top = 0, right = 79, bottom = 24;
    std::uint8_t textAttr = 0x07;
    bool breakChecking = true;
};
ConsoleState g;

pc::Screen& Scr() {
    return pc::TheMachine().screen;
}

void ScrollWindowUp(pc::Screen& s) {
    for (int row = g.top; row < g.bottom; ++row)
        for (int col = g.left; col <= g.right; ++col)
            s.Cell(col, row) = s.Cell(col, row + 1);
    for (int col = g.left; col <= g.right; ++col)
        s.Cell(col, g.bottom) = {' ', g.textAttr};
    s.Touch();
}

// Moves the cursor one row down, scrolling the window at its bottom. Returns true
// when the window scrolled.
bool LineFeed(pc::Screen& s) {
    if (s.cursorRow < g.bottom) {
        ++s.cursorRow;
        return false;
    }
    ScrollWindowUp(s);
    return true;
}

// Puts one glyph at the cursor and advances, wrapping to the next row's left edge.
bool PutGlyph(pc::Screen& s, std::uint8_t ch) {
    s.Cell(s.cursorCol, s.cursorRow) = {ch, g.textAttr};
    s.Touch();
    if (++s.cursorCol > g.right) {
        s.cursorCol = g.left;
        return LineFeed(s);
    }
    return false;
}

void Emit(pc::Screen& s, std::string_view text) {
    for (char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (ch == 0x0D) {
            s.cursorCol = g.left;
        } else if (ch == 0x0A) {
            LineFeed(s);
        } else {
            PutGlyph(s, ch);
        }
    }
    s.Touch();
}

// After Ctrl-Break, the next console read or write ends the program.
void CheckBreak() {
    auto& m = pc::TheMachine();
    if (!g.breakChecking || !m.keyboard.ctrlBreak) return;
    m.keyboard.ctrlBreak = false;
    m.keyboard.bytes.clear();
    Emit(m.screen, "^C\r\n");
    throw pc::ProgramEnd{255, "^C"};
}

std::uint8_t NextByte() {
    auto& m = pc::TheMachine();
    while (m.keyboard.Empty()) {
        CheckBreak();
        pc::TheHost().WaitForKey(m);
    }
    CheckBreak();
    return m.keyboard.Pop();
}

} // namespace

void PollDuringWork() {
    pc::TheHost().Poll(pc::TheMachine());
    CheckBreak();
}

void StartConsole() {
    g = ConsoleState{};
    auto& s = Scr();
    if (s.graphics) pc::EnterText(s);
    s.cursorShape = 0x0607;
    s.Touch();
}

void SetTextWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
    if (left < 1 || top < 1 || left > right || top > bottom || right > pc::Screen::kTextCols ||
        bottom > pc::Screen::kTextRows)
        return;
    g.left = left - 1;
    g.top = top - 1;
    g.right = right - 1;
    g.bottom = bottom - 1;
    auto& s = Scr();
    s.cursorCol = g.left;
    s.cursorRow = g.top;
    s.Touch();
}

void ClearWindow() {
    auto& s = Scr();
    for (int row = g.top; row <= g.bottom; ++row)
        for (int col = g.left; col <= g.right; ++col)
            s.Cell(col, row) = {' ', g.textAttr};
    s.cursorCol = g.left;
    s.cursorRow = g.top;
    s.Touch();
}

void ClearToLineEnd() {
    auto& s = Scr();
    for (int col = s.cursorCol; col <= g.right; ++col)
        s.Cell(col, s.cursorRow) = {' ', g.textAttr};
    s.Touch();
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
    if (column < 1 || row < 1 || column > g.right - g.left + 1 || row > g.bottom - g.top + 1)
        return;
    auto& s = Scr();
    s.cursorCol = g.left + column - 1;
    s.cursorRow = g.top + row - 1;
    s.Touch();
}

std::uint8_t CursorColumn() {
    return static_cast<std::uint8_t>(Scr().cursorCol - g.left + 1);
}
std::uint8_t CursorRow() {
    return static_cast<std::uint8_t>(Scr().cursorRow - g.top + 1);
}

void SetTextColour(std::uint8_t colour) {
    g.textAttr = static_cast<std::uint8_t>((g.textAttr & 0xF0) | (colour & 0x0F));
}

void SetBackgroundColour(std::uint8_t colour) {
    // Only three bits reach the background: 15 shows as light grey.
    g.textAttr = static_cast<std::uint8_t>((g.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void WriteText(std::string_view text) {
    CheckBreak();
    Emit(Scr(), text);
}

void WriteLineEnd() {
    CheckBreak();
    Emit(Scr(), "\r\n");
}

std::string ReadLine(std::uint8_t maxLength) {
    // DOS line input keeps at most 126 characters before the carriage return.
    constexpr std::size_t kMaxTyped = 126;
    CheckBreak();
    auto& s = Scr();
    std::string typed;
    // Where each echoed character stands, so Backspace can wipe it even across a wrap.
    struct Pos {
        int col, row;
    };
    std::vector<Pos> echoed;
    auto rubOut = [&] {
        const Pos p = echoed.back();
        echoed.pop_back();
        typed.pop_back();
        if (p.row < g.top) return; // scrolled out of the window
        s.cursorCol = p.col;
        s.cursorRow = p.row;
        s.Cell(p.col, p.row) = {' ', g.textAttr};
        s.Touch();
    };
    for (;;) {
        const std::uint8_t b = NextByte();
        if (b == 0) {
            NextByte(); // an extended key: its scan code is dropped too
            continue;
        }
        if (b == 0x0D) break;
        if (b == 0x08) {
            if (!typed.empty()) rubOut();
            continue;
        }
        if (b == 0x1B) {
            while (!typed.empty())
                rubOut();
            continue;
        }
        // Other control characters are not text of a line: dropped.
        if (b < 0x20 || typed.size() >= kMaxTyped) continue;
        echoed.push_back({s.cursorCol, s.cursorRow});
        typed.push_back(static_cast<char>(b));
        if (PutGlyph(s, b))
            for (auto& p : echoed)
                --p.row;
    }
    Emit(s, "\r\n");
    if (typed.size() > maxLength) typed.resize(maxLength);
    return typed;
}

std::uint8_t ReadKeyByte() {
    return NextByte();
}

void SetCursorShape(std::uint16_t cx) {
    auto& s = Scr();
    s.cursorShape = cx;
    s.Touch();
}

void EndWithReport(int exitCode, std::string_view line, bool outsideWindow) {
    auto& s = Scr();
    if (outsideWindow) {
        // DOS output knows no text window: it writes at the cursor over the whole screen.
        g.left = 0;
        g.top = 0;
        g.right = pc::Screen::kTextCols - 1;
        g.bottom = pc::Screen::kTextRows - 1;
    }
    Emit(s, line);
    Emit(s, "\r\n");
    throw pc::ProgramEnd{exitCode, std::string(line)};
}

void Halt(int exitCode) {
    throw pc::ProgramEnd{exitCode, ""};
}

} // namespace dos
