#pragma once
// libchafa (and the GLib under it), loaded only when the terminal host first needs it:
// to draw symbol art, or to look the environment up in its terminal database. A run that
// shows no graphics screen never maps it.
#include <chafa.h>

namespace hosts {

struct Chafa {
    decltype(&chafa_term_db_get_default) term_db_get_default;
    decltype(&chafa_term_db_detect) term_db_detect;
    decltype(&chafa_term_info_have_seq) term_info_have_seq;
    decltype(&chafa_term_info_unref) term_info_unref;
    decltype(&chafa_symbol_map_new) symbol_map_new;
    decltype(&chafa_symbol_map_add_by_tags) symbol_map_add_by_tags;
    decltype(&chafa_symbol_map_remove_by_tags) symbol_map_remove_by_tags;
    decltype(&chafa_symbol_map_add_by_range) symbol_map_add_by_range;
    decltype(&chafa_set_n_threads) set_n_threads;
    decltype(&chafa_symbol_map_unref) symbol_map_unref;
    decltype(&chafa_canvas_config_new) canvas_config_new;
    decltype(&chafa_canvas_config_set_geometry) canvas_config_set_geometry;
    decltype(&chafa_canvas_config_set_canvas_mode) canvas_config_set_canvas_mode;
    decltype(&chafa_canvas_config_set_symbol_map) canvas_config_set_symbol_map;
    decltype(&chafa_canvas_config_unref) canvas_config_unref;
    decltype(&chafa_canvas_new) canvas_new;
    decltype(&chafa_canvas_unref) canvas_unref;
    decltype(&chafa_canvas_draw_all_pixels) canvas_draw_all_pixels;
    decltype(&chafa_canvas_get_char_at) canvas_get_char_at;
    decltype(&chafa_canvas_get_raw_colors_at) canvas_get_raw_colors_at;
};

// The library's functions, loaded on the first call; null when it cannot be loaded
// (then there is no symbol art and no lookup in its database).
const Chafa* LoadChafa();
// Why LoadChafa gave null (the loader's word), or "".
const char* ChafaLoadError();

} // namespace hosts
