#include "platform/hosts/terminal/symbols.h"

#include "platform/hosts/terminal/chafa.h"

#include <algorithm>
#include <curses.h>
#include <vector>

namespace hosts {

short SymbolArt::Pair(int fg, int bg) {
    const int key = fg * 256 + bg;
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    // Above the text screen's 256 pairs; when they run out, start over (a picture with
    // that many colour pairs loses a few cells' colours, nothing else).
    const int limit = std::min(COLOR_PAIRS, 32767);
    if (nextPair_ < 256 || nextPair_ >= limit) {
        nextPair_ = 256;
        pairs_.clear();
    }
    const auto pair = static_cast<short>(nextPair_++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairs_[key] = pair;
    return pair;
}

bool SymbolArt::Draw(const pc::Screen& s, const Placement& where, TextScreen& text) {
    const Chafa* chafa = LoadChafa();
    if (chafa == nullptr || where.cols <= 0 || where.rows <= 0) return false;
    // Chafa works on 8 x 8 pixels a cell. Left to shrink the 640-pixel screen itself it
    // averages a one-pixel curve with the black around it, and the curve comes out in
    // a dark shade of its colour; shrunk here, every curve pixel keeps its palette colour.
    const render::IndexedPicture small = render::ScaleFrame(s, where.cols * 8, where.rows * 8);
    std::vector<std::uint8_t> rgba(small.indices.size() * 4);
    for (std::size_t i = 0; i < small.indices.size(); ++i) {
        const pc::Rgb& c = small.palette[small.indices[i] & 15];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        rgba[4 * i + 3] = 0xFF;
    }
    const TextColours colours = text.Colours();
    const bool colours256 = COLORS >= 256 && COLOR_PAIRS >= 256 + 64;
    ChafaCanvasMode mode = colours256   ? CHAFA_CANVAS_MODE_INDEXED_240
                           : colours == TextColours::Sixteen ? CHAFA_CANVAS_MODE_INDEXED_16
                           : colours == TextColours::Eight   ? CHAFA_CANVAS_MODE_INDEXED_8
                                                             : CHAFA_CANVAS_MODE_FGBG;
    ChafaSymbolMap* map = chafa->symbol_map_new();
    // One cell per symbol: wide ones would break the cell-by-cell drawing.
    chafa->symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                   CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_SPACE));
    chafa->symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig* config = chafa->canvas_config_new();
    chafa->canvas_config_set_geometry(config, where.cols, where.rows);
    chafa->canvas_config_set_canvas_mode(config, mode);
    chafa->canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa->canvas_new(config);
    chafa->canvas_config_unref(config);
    chafa->symbol_map_unref(map);
    if (canvas == nullptr) return false;
    chafa->canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), small.width,
                                 small.height, small.width * 4);
    for (int y = 0; y < where.rows; ++y) {
        for (int x = 0; x < where.cols; ++x) {
            const gunichar c = chafa->canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa->canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
            fg = std::max(fg, 0);
            bg = std::max(bg, 0);
            short pair = 0;
            if (mode == CHAFA_CANVAS_MODE_INDEXED_240) {
                pair = Pair(fg, bg);
            } else if (mode == CHAFA_CANVAS_MODE_INDEXED_16) {
                // ANSI numbers to the PC's (the mapping is its own inverse).
                pair = text.Pair(Ansi(fg & 7) | (fg & 8), Ansi(bg & 7) | (bg & 8));
            } else if (mode == CHAFA_CANVAS_MODE_INDEXED_8) {
                pair = text.Pair(Ansi(fg & 7), Ansi(bg & 7));
            }
            wchar_t cell[2] = {static_cast<wchar_t>(c == 0 ? U' ' : c), 0};
            cchar_t cc{};
            setcchar(&cc, cell, A_NORMAL, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
    chafa->canvas_unref(canvas);
    drawn_ = true;
    return true;
}

} // namespace hosts
