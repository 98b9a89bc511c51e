#pragma once
// Shared libraries opened the first time their functions are wanted and kept for the rest
// of the run, so that a run that never needs one never maps it.
#include <dlfcn.h>

namespace pc {

// The library of that soname, or null.
inline void* OpenLibrary(const char* soname) {
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Sets `out` to the library's function `name`; false when it has none.
template <typename F> bool FindFunction(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

} // namespace pc
