#include "platform/hosts/terminal/symbols.h"

#include "platform/hosts/terminal/chafa.h"

#include <algorithm>
#include <curses.h>
#include <new>
#include <sys/mman.h>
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

// The palette in the colours it is drawn with: with 16 or 8 colours, each colour as the
// PC colour nearest it, in the colour chafa takes for that colour's ANSI number.
std::array<pc::Rgb, 16> ShownPalette(const render::IndexedPicture& small, bool colours256,
                                     TextColours colours) {
    std::array<pc::Rgb, 16> shown = small.palette;
    if (!colours256 && colours != TextColours::None)
        for (pc::Rgb& c : shown)
            c = ChafaAnsiColour(Ansi(NearestPcColour(c)));
    return shown;
}

// Pixel rows [top, top + rows) of the picture as RGBA, into `rgba` (whose rows below
// them are black).
void RgbaRows(const render::IndexedPicture& small, const std::array<pc::Rgb, 16>& shown, int top,
              int rows, std::vector<std::uint8_t>& rgba) {
    std::fill(rgba.begin(), rgba.end(), std::uint8_t{0});
    const std::size_t from = static_cast<std::size_t>(top) * small.width;
    const std::size_t count = static_cast<std::size_t>(rows) * small.width;
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        rgba[4 * i + 3] = 0xFF;
        if (i >= count) continue;
        const pc::Rgb& c = shown[small.indices[from + i] & 15];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
    }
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

// A cell as libchafa made it: its symbol and raw colours.
struct ArtCell {
    gunichar ch = 0;
    gint fg = 0, bg = 0;
};

// The cells onto the screen; `pairOf` gives the pair of two of the 240 colours.
template <typename PairOf>
void PutCells(const std::vector<ArtCell>& cells, ChafaCanvasMode mode, const Placement& where,
              TextScreen& text, PairOf pairOf) {
    for (int y = 0; y < where.rows; ++y) {
        for (int x = 0; x < where.cols; ++x) {
            const ArtCell& a = cells[static_cast<std::size_t>(y) * where.cols + x];
            const int fg = std::max(a.fg, 0), bg = std::max(a.bg, 0);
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
            wchar_t cell[2] = {static_cast<wchar_t>(a.ch == 0 ? U' ' : a.ch), 0};
            cchar_t cc{};
            setcchar(&cc, cell, attrs, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
}

// Whether `bytes` more memory can be had now: mapped (so counted against the
// address-space limit and the commit charge) and given back untouched.
bool RoomFor(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

// Rows of cells drawn at a time where the whole picture's drawing cannot be had:
// libchafa's work buffers grow with the pixels of one drawing.
constexpr int kBandRows = 4;
constexpr const char* kNoMemory = "there is not the memory left to draw it";
// What libchafa may take, with room to spare: it allocates through GLib, which ends the
// process when an allocation fails, so the room is looked for before it is called. Its
// symbol tables (made once) and a canvas of `cells`, and one drawing of `pixels`: some
// 0.35 MB and 1 MB for 66 x 25 cells measured with libchafa 1.12 and 1.14.
std::size_t ChafaSetupNeed(std::size_t cells) {
    return 384 * 1024 + cells * 128;
}
std::size_t ChafaDrawNeed(std::size_t pixels) {
    return 256 * 1024 + pixels * 12;
}

// The picture's cells as libchafa draws them, `bandRows` cell rows at a time, into
// `cells` (`rgba` holds one band's pixels). Takes `map`. Says why where it cannot.
const char* DrawCells(const Chafa& chafa, ChafaSymbolMap* map, ChafaCanvasMode mode,
                      const render::IndexedPicture& small, const std::array<pc::Rgb, 16>& shown,
                      const Placement& where, int bandRows, std::vector<ArtCell>& cells,
                      std::vector<std::uint8_t>& rgba) {
    const std::size_t bandPixels = static_cast<std::size_t>(small.width) * bandRows * 8;
    ChafaCanvasConfig* config = chafa.canvas_config_new();
    chafa.canvas_config_set_geometry(config, where.cols, bandRows);
    chafa.canvas_config_set_canvas_mode(config, mode);
    chafa.canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa.canvas_new(config);
    chafa.canvas_config_unref(config);
    chafa.symbol_map_unref(map);
    if (canvas == nullptr) return "libchafa could not make its canvas (out of memory?)";
    for (int top = 0; top < where.rows; top += bandRows) {
        if (!RoomFor(ChafaDrawNeed(bandPixels))) {
            chafa.canvas_unref(canvas);
            return kNoMemory;
        }
        const int rows = std::min(bandRows, where.rows - top); // the last may be short
        RgbaRows(small, shown, top * 8, rows * 8, rgba);
        chafa.canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                     small.width, bandRows * 8, small.width * 4);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < where.cols; ++x) {
                ArtCell& a = cells[static_cast<std::size_t>(top + y) * where.cols + x];
                a.ch = chafa.canvas_get_char_at(canvas, x, y);
                chafa.canvas_get_raw_colors_at(canvas, x, y, &a.fg, &a.bg);
            }
        }
    }
    chafa.canvas_unref(canvas);
    return nullptr;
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
    render::IndexedPicture small;
    try {
        small = render::ScaleFrame(s, where.cols * 8, where.rows * 8);
    } catch (const std::bad_alloc&) {
        failure_ = kNoMemory;
        return false;
    }
    const TextColours colours = text.Colours();
    const bool colours256 = COLORS >= 256 && COLOR_PAIRS >= TextScreen::kPairs + 1 + 64;
    const std::array<pc::Rgb, 16> shown = ShownPalette(small, colours256, colours);
    // With 8 colours chafa's own choice among them takes a line's grey for yellow and
    // the CGA's brown for red: it picks among 16 here, folded onto 8 as the text is
    // (bright as bold, in the foreground).
    ChafaCanvasMode mode = colours256                     ? CHAFA_CANVAS_MODE_INDEXED_240
                           : colours != TextColours::None ? CHAFA_CANVAS_MODE_INDEXED_16
                                                          : CHAFA_CANVAS_MODE_FGBG;
    // At once where the memory is there; else in bands (in 16 or 8 colours a band's
    // symbols may differ a little from the whole's: chafa weighs the picture it is given).
    const std::size_t cellCount = static_cast<std::size_t>(where.cols) * where.rows;
    const auto bandPixels = [&](int rows) {
        return static_cast<std::size_t>(small.width) * rows * 8;
    };
    const auto need = [&](int rows) {
        return ChafaSetupNeed(static_cast<std::size_t>(where.cols) * rows) +
               ChafaDrawNeed(bandPixels(rows)) + bandPixels(rows) * 4 + cellCount * sizeof(ArtCell);
    };
    int bandRows = where.rows;
    if (!RoomFor(need(bandRows))) {
        bandRows = std::min(where.rows, kBandRows);
        if (!RoomFor(need(bandRows))) {
            failure_ = kNoMemory;
            return false;
        }
    }
    // Every band is made before any is shown: one without the memory leaves the screen
    // to the notice, not to half a picture.
    std::vector<ArtCell> cells;
    std::vector<std::uint8_t> rgba;
    try {
        cells.resize(cellCount);
        rgba.resize(bandPixels(bandRows) * 4);
    } catch (const std::bad_alloc&) {
        failure_ = kNoMemory;
        return false;
    }
    const char* failed = DrawCells(*chafa, SymbolMap(chafa, consoleFonts_), mode, small, shown,
                                   where, bandRows, cells, rgba);
    if (failed != nullptr) {
        failure_ = failed;
        return false;
    }
    PutCells(cells, mode, where, text, [this](int fg, int bg) { return Pair(fg, bg); });
    drawn_ = true;
    return true;
}

bool IsLinuxConsole(std::string_view term) {
    return term == "linux" || term.substr(0, 6) == "linux-";
}

} // namespace hosts
