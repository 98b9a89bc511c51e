#include "platform/hosts/terminal/chafa.h"

#include "platform/base/libraries.h"

#include <string>

namespace hosts {
namespace {

using pc::FindFunction;

std::string& LoadError() {
    static std::string why;
    return why;
}

Chafa Load(bool& ok) {
    Chafa c{};
    ok = false;
    // Kept loaded for the rest of the run: GLib cannot be unloaded.
    void* lib = pc::OpenLibrary("libchafa.so.0");
    if (lib == nullptr) {
        const char* why = dlerror();
        LoadError() = why ? why : "libchafa.so.0 cannot be loaded";
        return c;
    }
    ok =
        FindFunction(lib, "chafa_term_db_get_default", c.term_db_get_default) &&
        FindFunction(lib, "chafa_term_db_detect", c.term_db_detect) &&
        FindFunction(lib, "chafa_term_info_have_seq", c.term_info_have_seq) &&
        FindFunction(lib, "chafa_term_info_unref", c.term_info_unref) &&
        FindFunction(lib, "chafa_symbol_map_new", c.symbol_map_new) &&
        FindFunction(lib, "chafa_symbol_map_add_by_tags", c.symbol_map_add_by_tags) &&
        FindFunction(lib, "chafa_symbol_map_remove_by_tags", c.symbol_map_remove_by_tags) &&
        FindFunction(lib, "chafa_symbol_map_add_by_range", c.symbol_map_add_by_range) &&
        FindFunction(lib, "chafa_set_n_threads", c.set_n_threads) &&
        FindFunction(lib, "chafa_symbol_map_unref", c.symbol_map_unref) &&
        FindFunction(lib, "chafa_canvas_config_new", c.canvas_config_new) &&
        FindFunction(lib, "chafa_canvas_config_set_geometry", c.canvas_config_set_geometry) &&
        FindFunction(lib, "chafa_canvas_config_set_canvas_mode", c.canvas_config_set_canvas_mode) &&
        FindFunction(lib, "chafa_canvas_config_set_symbol_map", c.canvas_config_set_symbol_map) &&
        FindFunction(lib, "chafa_canvas_config_unref", c.canvas_config_unref) &&
        FindFunction(lib, "chafa_canvas_new", c.canvas_new) &&
        FindFunction(lib, "chafa_canvas_unref", c.canvas_unref) &&
        FindFunction(lib, "chafa_canvas_draw_all_pixels", c.canvas_draw_all_pixels) &&
        FindFunction(lib, "chafa_canvas_get_char_at", c.canvas_get_char_at) &&
        FindFunction(lib, "chafa_canvas_get_raw_colors_at", c.canvas_get_raw_colors_at);
    // Its own threads may not be had (a process limit, little address space), and
    // where they cannot be started chafa waits for them for ever. A terminal's worth of
    // cells is quick work for one.
    if (ok) c.set_n_threads(1);
    if (!ok) LoadError() = "libchafa.so.0 lacks functions it should have (too old?)";
    return c;
}

} // namespace

const Chafa* LoadChafa() {
    static bool ok = false;
    static const Chafa chafa = Load(ok);
    return ok ? &chafa : nullptr;
}

const char* ChafaLoadError() {
    return LoadError().c_str();
}

} // namespace hosts
