#include "alloc_hook.h"

#include <cstdlib>
#include <new>

namespace hostile {
std::size_t failAllocationOf = 0;
}

// In a file of its own, so that no caller sees malloc and free behind new and delete.
void* operator new(std::size_t n) {
    if (n != 0 && n == hostile::failAllocationOf) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The library's temporary buffers (a stable sort's, say) come from the nothrow form and go
// back through plain delete: both must be this file's.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (n != 0 && n == hostile::failAllocationOf) return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
