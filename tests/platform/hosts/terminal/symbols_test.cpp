// Symbol art's colours on terminals of 16 and 8 colours: each palette colour taken as
// the PC colour nearest it, and given to libchafa as a colour its 16-colour mode reads
// as that colour's ANSI number, so that brown stays brown (yellow) and not bright red.
#include "platform/hosts/terminal/cells.h"
#include "platform/hosts/terminal/chafa.h"
#include "platform/hosts/terminal/symbols.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SymbolColours, APaletteColourIsThePcColourNearestIt) {
    struct Case {
        pc::Rgb rgb;
        int pc;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},
        {{170, 85, 0}, 6},
        {{170, 170, 170}, 7},
        {{85, 85, 85}, 8},
        {{255, 255, 85}, 14},
        {{255, 255, 255}, 15},
        {{0, 0, 170}, 1},
        {{85, 255, 255}, 11},
        {{255, 85, 85}, 12},
        // EGA's 64 colours that are none of the 16: the nearest.
        {{170, 170, 85}, 7},
        {{0, 85, 0}, 0},
        {{255, 255, 0}, 14},
        {{0, 0, 85}, 0},
        {{85, 0, 170}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts::NearestPcColour(c.rgb), c.pc)
            << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
}

// The real libchafa, one cell of one colour: its 16-colour mode picks the ANSI colour
// the PC's colour stands for, and its 8-colour mode alone would not.
TEST(SymbolColours, ChafaReadsEachPcColourAsItsAnsiNumber) {
    const hosts::Chafa* chafa = hosts::LoadChafa();
    if (chafa == nullptr) GTEST_SKIP() << "libchafa cannot be loaded: skipped";
    auto pick = [&](pc::Rgb c, ChafaCanvasMode mode) {
        ChafaSymbolMap* map = chafa->symbol_map_new();
        chafa->symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SPACE);
        ChafaCanvasConfig* config = chafa->canvas_config_new();
        chafa->canvas_config_set_geometry(config, 1, 1);
        chafa->canvas_config_set_canvas_mode(config, mode);
        chafa->canvas_config_set_symbol_map(config, map);
        ChafaCanvas* canvas = chafa->canvas_new(config);
        chafa->canvas_config_unref(config);
        chafa->symbol_map_unref(map);
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 64; ++i)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 0xFF});
        chafa->canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), 8, 8,
                                      32);
        gint fg = 0, bg = 0;
        chafa->canvas_get_raw_colors_at(canvas, 0, 0, &fg, &bg);
        chafa->canvas_unref(canvas);
        return bg;
    };
    for (int pcColour = 0; pcColour < 16; ++pcColour) {
        const int ansi = hosts::Ansi(pcColour);
        EXPECT_EQ(pick(hosts::ChafaAnsiColour(ansi), CHAFA_CANVAS_MODE_INDEXED_16), ansi)
            << "PC colour " << pcColour;
    }
    // What the fault was: the CGA's brown straight to chafa's 8 colours is red (1).
    EXPECT_EQ(pick({170, 85, 0}, CHAFA_CANVAS_MODE_INDEXED_8), 1);
}

} // namespace
