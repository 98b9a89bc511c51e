#include "platform/hosts/terminal/symbols.h"

#include "platform/hosts/terminal/chafa.h"

#include <algorithm>
#include <curses.h>
#include <vector>

namespace hosts {

int NearestPcColour(pc::Rgb c) {
    static constexpr pc::Rgb kPc[16] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
    };
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = c.r - kPc[i].r, dg = c.g - kPc[i].g, db = c.b - kPc[i].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

pc::Rgb ChafaAnsiColour(int ansi) {
    // Inside the region chafa gives each of its 16 (its dark blue is darker than 128).
    static constexpr pc::Rgb kChafa[16] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
        {0, 0, 96},      {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    return kChafa[ansi & 15];
}

short SymbolArt::Pair(int fg, int bg) {
    const int key = fg * 256 + bg;
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    // Above the text screen's pairs; when they run out, start over (a picture with that
    // many colour pairs loses a few cells' colours, nothing else).
    const int limit = std::min(COLOR_PAIRS, 32767);
    if (nextPair_ <= TextScreen::kPairs || nextPair_ >= limit) {
        nextPair_ = TextScreen::kPairs + 1;
        pairs_.clear();
    }
    const auto pair = static_cast<short>(nextPair_++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairs_[key] = pair;
    return pair;
}

namespace {

// The picture in the colours it is drawn with: with 16 or 8 colours, each palette colour
// as the PC colour nearest it, in the colour chafa takes for that colour's ANSI number.
std::vector<std::uint8_t> RgbaOf(const render::IndexedPicture& small, bool colours256,
                                 TextColours colours) {
    std::array<pc::Rgb, 16> shown = small.palette;
    if (!colours256 && colours != TextColours::None)
        for (pc::Rgb& c : shown)
            c = ChafaAnsiColour(Ansi(NearestPcColour(c)));
    std::vector<std::uint8_t> rgba(small.indices.size() * 4);
    for (std::size_t i = 0; i < small.indices.size(); ++i) {
        const pc::Rgb& c = shown[small.indices[i] & 15];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba;
}

ChafaSymbolMap* SymbolMap(const Chafa* chafa, bool consoleFonts) {
    ChafaSymbolMap* map = chafa->symbol_map_new();
    if (consoleFonts) {
        // Lat15, Uni2 and Terminus have U+2500 to U+257F and the full block, and of the
        // other block elements only the shades.
        chafa->symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SPACE);
        chafa->symbol_map_add_by_range(map, 0x2500, 0x257F);
        chafa->symbol_map_add_by_range(map, 0x2588, 0x2588);
    } else {
        // One cell per symbol: wide ones would break the cell-by-cell drawing.
        chafa->symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                        CHAFA_SYMBOL_TAG_BORDER |
                                                                        CHAFA_SYMBOL_TAG_SPACE));
        chafa->symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    }
    return map;
}

// The canvas's cells onto the screen; `pairOf` gives the pair of two of the 240 colours.
template <typename PairOf>
void PutCells(const Chafa& chafa, ChafaCanvas* canvas, ChafaCanvasMode mode, const Placement& where,
              TextScreen& text, PairOf pairOf) {
    for (int y = 0; y < where.rows; ++y) {
        for (int x = 0; x < where.cols; ++x) {
            const gunichar c = chafa.canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa.canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
            fg = std::max(fg, 0);
            bg = std::max(bg, 0);
            short pair = 0;
            attr_t attrs = A_NORMAL;
            if (mode == CHAFA_CANVAS_MODE_INDEXED_240) {
                pair = pairOf(fg, bg);
            } else if (mode == CHAFA_CANVAS_MODE_INDEXED_16) {
                // ANSI numbers to the PC's (the mapping is its own inverse), shown as a
                // text cell of those colours would be.
                const int f = Ansi(fg & 7) | (fg & 8), b = Ansi(bg & 7) | (bg & 8);
                const CellLook look = LookOf(static_cast<std::uint8_t>(f | (b << 4)), false,
                                             pc::Monitor::Colour, text.Colours());
                pair = text.Pair(look.fg, look.bg);
                if (look.bold) attrs |= A_BOLD;
            }
            wchar_t cell[2] = {static_cast<wchar_t>(c == 0 ? U' ' : c), 0};
            cchar_t cc{};
            setcchar(&cc, cell, attrs, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
}

} // namespace

bool SymbolArt::Draw(const pc::Screen& s, const Placement& where, TextScreen& text) {
    const Chafa* chafa = LoadChafa();
    if (chafa == nullptr) {
        failure_ = std::string("libchafa, which draws it, cannot be loaded: ") + ChafaLoadError();
        return false;
    }
    if (where.cols <= 0 || where.rows <= 0) return false;
    // Chafa works on 8 x 8 pixels a cell. Left to shrink the 640-pixel screen itself it
    // averages a one-pixel curve with the black around it, and the curve comes out in
    // a dark shade of its colour; shrunk here, every curve pixel keeps its palette colour.
    const render::IndexedPicture small = render::ScaleFrame(s, where.cols * 8, where.rows * 8);
    const TextColours colours = text.Colours();
    const bool colours256 = COLORS >= 256 && COLOR_PAIRS >= TextScreen::kPairs + 1 + 64;
    const std::vector<std::uint8_t> rgba = RgbaOf(small, colours256, colours);
    // With 8 colours chafa's own choice among them takes a line's grey for yellow and
    // the CGA's brown for red: it picks among 16 here, folded onto 8 as the text is
    // (bright as bold, in the foreground).
    ChafaCanvasMode mode = colours256                     ? CHAFA_CANVAS_MODE_INDEXED_240
                           : colours != TextColours::None ? CHAFA_CANVAS_MODE_INDEXED_16
                                                          : CHAFA_CANVAS_MODE_FGBG;
    ChafaSymbolMap* map = SymbolMap(chafa, consoleFonts_);
    ChafaCanvasConfig* config = chafa->canvas_config_new();
    chafa->canvas_config_set_geometry(config, where.cols, where.rows);
    chafa->canvas_config_set_canvas_mode(config, mode);
    chafa->canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa->canvas_new(config);
    chafa->canvas_config_unref(config);
    chafa->symbol_map_unref(map);
    if (canvas == nullptr) {
        failure_ = "libchafa could not make its canvas (out of memory?)";
        return false;
    }
    chafa->canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), small.width,
                                  small.height, small.width * 4);
    PutCells(*chafa, canvas, mode, where, text, [this](int fg, int bg) { return Pair(fg, bg); });
    chafa->canvas_unref(canvas);
    drawn_ = true;
    return true;
}

bool IsLinuxConsole(std::string_view term) {
    return term == "linux" || term.substr(0, 6) == "linux-";
}

} // namespace hosts
