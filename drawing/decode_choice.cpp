// Which decoding path runs: the widest this build and processor have, asked once.
#include "drawing/decode_rows.h"
#include "drawing/image.h"

namespace drawing {

namespace decode {

// Tests each path against the build and the processor; the paths that pass form a list, and its
// last entry supplies the decoders for ordinary decoding. A caller naming its own path must ask
// Runs before DecodersOf, which checks nothing about the processor.
bool Runs(DecodePath path) {
#if defined(CURVEVIEW_X86)
    __builtin_cpu_init(); // harmless when done, needed when called before constructors
    // The AVX-512 paths: libgcc's answer includes the system's saving of the wide registers.
    const bool avx512vbmi = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
#endif
    switch (path) {
    case DecodePath::Tables:
        return true;
    case DecodePath::Sse2:
#if defined(__SSE2__)
        // Settled at compile time: a build with SSE2 enabled already needs it to run.
        return true;
#else
        return false;
#endif
#if defined(CURVEVIEW_X86)
    case DecodePath::Avx2:
        return __builtin_cpu_supports("avx2");
    case DecodePath::Avx512Vbmi:
        return avx512vbmi;
    case DecodePath::Gfni:
        // GFNI alone is not enough: its four-plane decoder also uses vpermb, and its other two
        // decoders are the VBMI path's.
        return avx512vbmi && __builtin_cpu_supports("gfni");
#else
    case DecodePath::Avx2:
    case DecodePath::Avx512Vbmi:
    case DecodePath::Gfni:
        return false;
#endif
    }
    return false;
}

Decoders DecodersOf(DecodePath path) {
    switch (path) {
#if defined(CURVEVIEW_X86)
    case DecodePath::Gfni:
        return GfniDecoders();
    case DecodePath::Avx512Vbmi:
        return Avx512VbmiDecoders();
    case DecodePath::Avx2:
        return Avx2Decoders();
#endif
#if defined(__SSE2__)
    case DecodePath::Sse2:
        return Sse2Decoders();
#endif
    // Tables, and any path this build leaves out, end here.
    default:
        return TablesDecoders();
    }
}

const Decoders& Best() {
    // Taking back() relies on kDecodePaths running from narrowest to widest and including Tables,
    // which keeps the list from being empty. The static is set on the first call, so later calls
    // skip the processor queries.
    static const Decoders best = DecodersOf(DecodePaths().back());
    return best;
}

} // namespace decode

std::vector<DecodePath> DecodePaths() {
    std::vector<DecodePath> paths;
    for (const DecodePath p : kDecodePaths)
        if (decode::Runs(p)) paths.push_back(p);
    return paths;
}

const char* DecodePathName(DecodePath p) {
    switch (p) {
    case DecodePath::Tables:
        return "tables";
    case DecodePath::Sse2:
        return "SSE2";
    case DecodePath::Avx2:
        return "AVX2";
    case DecodePath::Avx512Vbmi:
        return "AVX-512 VBMI";
    case DecodePath::Gfni:
        return "GFNI";
    }
    return "unknown";
}

} // namespace drawing
