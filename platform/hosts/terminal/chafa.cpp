#include "platform/hosts/terminal/chafa.h"

#include <dlfcn.h>

namespace hosts {
namespace {

template <typename F> bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

Chafa Load(bool& ok) {
    Chafa c{};
    ok = false;
    // Kept loaded for the rest of the run: GLib cannot be unloaded.
    void* lib = dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return c;
    ok = Find(lib, "chafa_term_db_get_default", c.term_db_get_default) &&
         Find(lib, "chafa_term_db_detect", c.term_db_detect) &&
         Find(lib, "chafa_term_info_have_seq", c.term_info_have_seq) &&
         Find(lib, "chafa_term_info_unref", c.term_info_unref) &&
         Find(lib, "chafa_symbol_map_new", c.symbol_map_new) &&
         Find(lib, "chafa_symbol_map_add_by_tags", c.symbol_map_add_by_tags) &&
         Find(lib, "chafa_symbol_map_remove_by_tags", c.symbol_map_remove_by_tags) &&
         Find(lib, "chafa_symbol_map_unref", c.symbol_map_unref) &&
         Find(lib, "chafa_canvas_config_new", c.canvas_config_new) &&
         Find(lib, "chafa_canvas_config_set_geometry", c.canvas_config_set_geometry) &&
         Find(lib, "chafa_canvas_config_set_canvas_mode", c.canvas_config_set_canvas_mode) &&
         Find(lib, "chafa_canvas_config_set_symbol_map", c.canvas_config_set_symbol_map) &&
         Find(lib, "chafa_canvas_config_unref", c.canvas_config_unref) &&
         Find(lib, "chafa_canvas_new", c.canvas_new) &&
         Find(lib, "chafa_canvas_unref", c.canvas_unref) &&
         Find(lib, "chafa_canvas_draw_all_pixels", c.canvas_draw_all_pixels) &&
         Find(lib, "chafa_canvas_get_char_at", c.canvas_get_char_at) &&
         Find(lib, "chafa_canvas_get_raw_colors_at", c.canvas_get_raw_colors_at);
    return c;
}

} // namespace

const Chafa* LoadChafa() {
    static bool ok = false;
    static const Chafa chafa = Load(ok);
    return ok ? &chafa : nullptr;
}

} // namespace hosts
