#include "platform/hosts/terminal/text.h"

#include "platform/hosts/shared/graphics_words.h"
#include "platform/hosts/terminal/symbols.h"
#include "platform/machine/cp437.h"

#include <algorithm>
#include <array>
#include <curses.h>
#include <cwchar>

namespace hosts {

void TextScreen::SetColours(TextColours c) {
    colours_ = c;
    if (c == TextColours::None) return;
    pairLimit_ = std::min(COLOR_PAIRS - 1, kPairs);
    bkgdset(static_cast<chtype>(' ') | COLOR_PAIR(Pair(7, 0)));
}

short TextScreen::Pair(int fg, int bg) {
    const auto key = static_cast<std::size_t>((fg & 15) * 16 + (bg & 15));
    if (pairs_[key] != 0) return pairs_[key];
    // A terminal of 8 colours may have 63 pairs for the 64 combinations: the last one
    // asked for, if ever, takes the first pair made (the PC's grey on black).
    if (nextPair_ > pairLimit_) return 1;
    const auto pair = static_cast<short>(nextPair_++);
    init_pair(pair, TermColour(fg, colours_), TermColour(bg, colours_));
    pairs_[key] = pair;
    return pair;
}

void TextScreen::DrawCell(int col, int row, pc::TextCell cell, const pc::Screen& s) {
    char32_t glyph = pc::Cp437ToUnicode(cell.ch);
    wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? U' ' : glyph), 0};
    const CellLook look = LookOf(cell.attr, s.blinkAttribute, s.monitor, colours_);
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.blink) attrs |= A_BLINK;
    if (look.reverse) attrs |= A_REVERSE;
    if (look.underline) attrs |= A_UNDERLINE;
    const short pair = colours_ == TextColours::None ? 0 : Pair(look.fg, look.bg);
    cchar_t cc{};
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);
}

void TextScreen::DrawWords(const pc::Screen& s, int top, int cols, int rows, int lineCols) {
    const std::vector<PlacedWords> words = LayOutGraphicsText(s, cols, rows, lineCols);
    const short blankPair = colours_ == TextColours::None ? 0 : Pair(7, 0);
    const auto blank = [&](int row, int col) {
        if (col < lineCols)
            mvaddch(top + row, col, static_cast<chtype>(' ') | COLOR_PAIR(blankPair));
    };
    for (const PlacedWords& w : words) {
        for (int row = w.boxRow0; row <= w.boxRow1; ++row)
            for (int col = w.boxCol0; col <= w.boxCol1; ++col)
                blank(row, col);
        // A blank after the words, so that they never run into the art.
        blank(w.row, w.col + static_cast<int>(w.bytes.size()));
    }
    for (const PlacedWords& w : words) {
        const int fg = NearestPcColour(s.palette[w.colour & 15]);
        // On black, as a text cell of that colour: readable over any art.
        const CellLook look = LookOf(static_cast<std::uint8_t>(fg == 0 ? 7 : fg), false,
                                     pc::Monitor::Colour, colours_);
        const attr_t attrs = look.bold ? A_BOLD : A_NORMAL;
        const short pair = colours_ == TextColours::None ? 0 : Pair(look.fg, look.bg);
        for (std::size_t i = 0; i < w.bytes.size(); ++i) {
            const char32_t glyph = pc::Cp437ToUnicode(w.bytes[i]);
            wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? U' ' : glyph), 0};
            cchar_t cc{};
            setcchar(&cc, text, attrs, pair, nullptr);
            mvadd_wch(top + w.row, w.col + static_cast<int>(i), &cc);
        }
    }
}

namespace {

bool SameCell(const cchar_t& a, const cchar_t& b) {
    wchar_t ta[CCHARW_MAX + 1] = {}, tb[CCHARW_MAX + 1] = {};
    attr_t aa = 0, ab = 0;
    short pa = 0, pb = 0;
    getcchar(&a, ta, &aa, &pa, nullptr);
    getcchar(&b, tb, &ab, &pb, nullptr);
    return aa == ab && pa == pb && std::wcscmp(ta, tb) == 0;
}

} // namespace

void TextScreen::Draw(const pc::Screen& s, bool fresh) {
    const bool all = fresh || shadowBlink_ != s.blinkAttribute;
    // On a cleared screen, a blank whose attribute stores just what the clearing left
    // (found by drawing the first such blank and reading it back) is not drawn again:
    // most of a screen is such blanks, and drawing them was most of the first screen's
    // cost. 1: it stores the cleared cell; 0: it does not; -1: not yet known.
    cchar_t cleared{};
    std::array<signed char, 256> blankIsCleared{};
    blankIsCleared.fill(-1);
    if (fresh) {
        erase();
        mvwin_wch(stdscr, 0, 0, &cleared);
    }
    for (int row = 0; row < pc::Screen::kTextRows; ++row) {
        for (int col = 0; col < pc::Screen::kTextCols; ++col) {
            std::size_t i = static_cast<std::size_t>(row * pc::Screen::kTextCols + col);
            const pc::TextCell& cell = s.cells[i];
            if (!all && shadow_[i] == cell) continue;
            const char32_t glyph = pc::Cp437ToUnicode(cell.ch);
            const bool blank = fresh && (glyph == U' ' || glyph == 0);
            signed char& known = blankIsCleared[cell.attr];
            if (!blank || known != 1) {
                DrawCell(col, row, cell, s);
                if (blank && known < 0) {
                    cchar_t stored{};
                    mvwin_wch(stdscr, row, col, &stored);
                    known = SameCell(stored, cleared) ? 1 : 0;
                }
            }
            shadow_[i] = cell;
        }
    }
    shadowBlink_ = s.blinkAttribute;
}

} // namespace hosts
