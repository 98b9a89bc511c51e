/*
 * Opens the shared library and looks up its functions by name, once, into a static table that
 * later calls return.
 */
#include "platform/render/png_library.h"

#include "platform/base/libraries.h"

#include <stdexcept>

namespace render::libpng {

const Functions& Get() {
    // A throw leaves the static unset, so a later call tries again.
    static const Functions table = [] {
        Functions t{};
        void* lib = pc::OpenLibrary("libpng16.so.16");
        bool found = lib != nullptr;
#define CURVEVIEW_LIBPNG_FIND(name) found = found && pc::FindFunction(lib, "png_" #name, t.name);
        CURVEVIEW_LIBPNG_FUNCTIONS(CURVEVIEW_LIBPNG_FIND)
#undef CURVEVIEW_LIBPNG_FIND
        if (!found) throw std::runtime_error("PNG: cannot load libpng16.so.16");
        return t;
    }();
    return table;
}

} // namespace render::libpng
