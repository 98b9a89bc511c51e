#include "platform/fonts/fonts.h"

#include "platform/machine/cp437.h"

#include <zlib.h>

// The library's header has no C++ linkage block of its own.
extern "C" {
#include <hersheyfont.h>
}

#if !defined(__EMSCRIPTEN__)
#include "platform/base/libraries.h"
#endif

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace fonts {

namespace {

// zlib (for the console fonts, gzip files) and the Hershey font library, loaded when the
// first font is: a run that draws no text in graphics never maps them. The page links
// both into itself.
struct Zlib {
    decltype(&gzopen) open;
    decltype(&gzread) read;
    decltype(&gzclose_r) close;
};
struct Hershey {
    decltype(&hershey_font_load) load;
    decltype(&hershey_font_glyph) glyph;
    decltype(&hershey_font_free) free;
};

#if defined(__EMSCRIPTEN__)
const Zlib& TheZlib() {
    static const Zlib z{gzopen, gzread, gzclose_r};
    return z;
}
const Hershey& TheHershey() {
    static const Hershey h{hershey_font_load, hershey_font_glyph, hershey_font_free};
    return h;
}
#else
const Zlib& TheZlib() {
    static const Zlib z = [] {
        Zlib l{};
        void* lib = pc::OpenLibrary("libz.so.1");
        if (!lib || !pc::FindFunction(lib, "gzopen", l.open) ||
            !pc::FindFunction(lib, "gzread", l.read) ||
            !pc::FindFunction(lib, "gzclose_r", l.close))
            l.open = nullptr;
        return l;
    }();
    if (!z.open) throw std::runtime_error("cannot load libz.so.1 to read the console fonts");
    return z;
}
const Hershey& TheHershey() {
    static const Hershey h = [] {
        Hershey l{};
        void* lib = pc::OpenLibrary("libhersheyfont.so.0");
        if (!lib || !pc::FindFunction(lib, "hershey_font_load", l.load) ||
            !pc::FindFunction(lib, "hershey_font_glyph", l.glyph) ||
            !pc::FindFunction(lib, "hershey_font_free", l.free))
            l.load = nullptr;
        return l;
    }();
    if (!h.load) throw std::runtime_error("cannot load libhersheyfont.so.0");
    return h;
}
#endif

constexpr const char* kFontDir = "/usr/share/consolefonts/";

// Fonts name some of these glyphs by a look-alike character; tried when the first
// choice is missing.
char32_t Alternate(char32_t u) {
    switch (u) {
    case 0x00DF:
        return 0x03B2; // sharp s / beta
    case 0x00B5:
        return 0x03BC; // micro / mu
    case 0x03A9:
        return 0x2126; // omega / ohm
    case 0x03B5:
        return 0x2208; // epsilon / element of
    case 0x03C6:
        return 0x03D5; // phi / phi symbol
    case 0x2219:
        return 0x00B7; // bullet operator / middle dot
    case 0x00B7:
        return 0x2219;
    case 0x00A0:
        return 0x0020; // no-break space / space
    case 0x03A3:
        return 0x2211; // sigma / n-ary sum
    case 0x03C0:
        return 0x220F; // pi
    default:
        return 0;
    }
}

std::uint32_t Le32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
           static_cast<std::uint32_t>(d[at + 2]) << 16 |
           static_cast<std::uint32_t>(d[at + 3]) << 24;
}

[[noreturn]] void Bad(const std::string& what, const char* why) {
    throw std::runtime_error(what + ": " + why);
}

// One UTF-8 character of a PSF2 table; returns false on a malformed sequence.
bool NextUtf8(std::span<const std::uint8_t> d, std::size_t& at, std::size_t end, char32_t& out) {
    const std::uint8_t b = d[at];
    int more = 0;
    if (b < 0x80) {
        out = b;
    } else if ((b & 0xE0) == 0xC0) {
        out = b & 0x1Fu, more = 1;
    } else if ((b & 0xF0) == 0xE0) {
        out = b & 0x0Fu, more = 2;
    } else if ((b & 0xF8) == 0xF0) {
        out = b & 0x07u, more = 3;
    } else {
        return false;
    }
    ++at;
    for (int i = 0; i < more; ++i, ++at) {
        if (at >= end || (d[at] & 0xC0) != 0x80) return false;
        out = out << 6 | (d[at] & 0x3Fu);
    }
    return true;
}

} // namespace

PsfFont ParsePsf(std::span<const std::uint8_t> d, const std::string& what) {
    PsfFont f;
    std::size_t glyphStart = 0;
    bool hasTable = false;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        const std::uint8_t mode = d[2];
        f.count = (mode & 0x01) ? 512 : 256;
        hasTable = (mode & 0x06) != 0;
        f.width = 8;
        f.height = d[3];
        f.bytesPerGlyph = d[3];
        glyphStart = 4;
    } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
        psf2 = true;
        const std::uint32_t headerSize = Le32(d, 8), flags = Le32(d, 12), length = Le32(d, 16),
                            charSize = Le32(d, 20), height = Le32(d, 24), width = Le32(d, 28);
        // Console fonts are small: these bounds keep every product below in range.
        if (headerSize < 32 || headerSize > d.size()) Bad(what, "bad PSF2 header size");
        if (length == 0 || length > 65536) Bad(what, "bad PSF2 glyph count");
        // The largest that Debian ships are 64 x 118 (console-setup's DejaVu fonts).
        if (width == 0 || width > 64 || height == 0 || height > 128)
            Bad(what, "bad PSF2 glyph size");
        if (charSize != (width + 7) / 8 * height) Bad(what, "bad PSF2 glyph byte count");
        f.count = static_cast<int>(length);
        f.width = static_cast<int>(width);
        f.height = static_cast<int>(height);
        f.bytesPerGlyph = static_cast<int>(charSize);
        hasTable = (flags & 1) != 0;
        glyphStart = headerSize;
    } else {
        Bad(what, "not a PSF font");
    }
    if (f.height == 0) Bad(what, "glyphs of height 0");
    const std::size_t glyphBytes =
        static_cast<std::size_t>(f.count) * static_cast<std::size_t>(f.bytesPerGlyph);
    if (d.size() - glyphStart < glyphBytes) Bad(what, "truncated glyph data");
    f.bitmaps.assign(d.begin() + static_cast<std::ptrdiff_t>(glyphStart),
                     d.begin() + static_cast<std::ptrdiff_t>(glyphStart + glyphBytes));
    if (!hasTable) return f;

    // The table lists, glyph by glyph, the characters it shows; a glyph's list ends
    // with a terminator, and multi-character sequences after a separator are skipped.
    std::size_t at = glyphStart + glyphBytes;
    const std::size_t end = d.size();
    for (int g = 0; g < f.count; ++g) {
        bool inSequence = false;
        for (;;) {
            if (psf2) {
                if (at >= end) Bad(what, "truncated Unicode table");
                const std::uint8_t b = d[at];
                if (b == 0xFF) {
                    ++at;
                    break;
                }
                if (b == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                char32_t u = 0;
                if (!NextUtf8(d, at, end, u)) Bad(what, "malformed UTF-8 in Unicode table");
                if (!inSequence) f.unicode.emplace(u, g);
            } else {
                if (end - at < 2) Bad(what, "truncated Unicode table");
                const auto u = static_cast<char32_t>(d[at] | d[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence) f.unicode.emplace(u, g);
            }
        }
    }
    return f;
}

PsfFont LoadPsfFile(const std::string& path) {
    // gzread passes plain files through unchanged, so both forms load. gzclose_r, not
    // gzclose, which would link in the whole of deflate for a file only read.
    const Zlib& z = TheZlib();
    std::unique_ptr<gzFile_s, int (*)(gzFile)> gz(z.open(path.c_str(), "rb"), z.close);
    if (!gz) throw std::runtime_error("cannot open font file " + path);
    std::vector<std::uint8_t> data;
    std::uint8_t buf[16384];
    for (;;) {
        const int n = z.read(gz.get(), buf, sizeof buf);
        if (n < 0) throw std::runtime_error("cannot read font file " + path);
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
        // No console font comes near this; a bigger file is not one.
        if (data.size() > (std::size_t{8} << 20))
            throw std::runtime_error("font file too large: " + path);
    }
    return ParsePsf(data, path);
}

BitmapFont Cp437FromFonts(std::span<const PsfFont* const> fonts, int height) {
    for (const PsfFont* f : fonts) {
        if (f->width > 8 || f->height != height)
            throw std::invalid_argument("font of the wrong glyph size for this set");
    }
    BitmapFont out;
    out.width = 8;
    out.height = height;
    out.glyphs.assign(256 * static_cast<std::size_t>(height), 0);
    for (int ch = 0; ch < 256; ++ch) {
        const char32_t wanted[2] = {pc::Cp437ToUnicode(static_cast<std::uint8_t>(ch)),
                                    Alternate(pc::Cp437ToUnicode(static_cast<std::uint8_t>(ch)))};
        const PsfFont* from = nullptr;
        int glyph = -1;
        for (char32_t u : wanted) {
            if (u == 0 && ch != 0) continue;
            for (const PsfFont* f : fonts) {
                const auto it = f->unicode.find(u);
                if (it != f->unicode.end()) {
                    from = f;
                    glyph = it->second;
                    break;
                }
            }
            if (from) break;
        }
        if (!from) continue;
        const std::uint8_t* src =
            from->bitmaps.data() + static_cast<std::size_t>(glyph) * from->bytesPerGlyph;
        std::copy(src, src + height, out.glyphs.begin() + static_cast<std::ptrdiff_t>(ch) * height);
    }
    return out;
}

namespace {

BitmapFont LoadTextFont() {
    const PsfFont f = LoadPsfFile(std::string(kFontDir) + "default8x16.psf.gz");
    const PsfFont* list[] = {&f};
    return Cp437FromFonts(list, 16);
}

// No single 8 x 8 or 8 x 14 console font holds all of code page 437. The Cyrillic PC
// font keeps the PC's own ASCII, frames and blocks; Latin-1 adds the accented letters,
// the Greek font the mathematical letters, the multi-script font the last few.
BitmapFont LoadMixedFont(const char* cyr, const char* lat1, const char* greek, const char* multi,
                         int height) {
    const PsfFont fonts[] = {
        LoadPsfFile(std::string(kFontDir) + cyr), LoadPsfFile(std::string(kFontDir) + lat1),
        LoadPsfFile(std::string(kFontDir) + greek), LoadPsfFile(std::string(kFontDir) + multi)};
    const PsfFont* list[] = {&fonts[0], &fonts[1], &fonts[2], &fonts[3]};
    return Cp437FromFonts(list, height);
}

BitmapFont LoadGraphicsFont() {
    return LoadMixedFont("Cyr_a8x8.psf.gz", "lat1-08.psf.gz", "iso07.f08.psf.gz",
                         "LatArCyrHeb-08.psf.gz", 8);
}

BitmapFont LoadMonochromeTextFont() {
    return LoadMixedFont("Cyr_a8x14.psf.gz", "lat1-14.psf.gz", "iso07.f14.psf.gz",
                         "LatArCyrHeb-14.psf.gz", 14);
}

StrokeFont LoadTriplex() {
    const Hershey& hershey = TheHershey();
    std::unique_ptr<hershey_font, void (*)(hershey_font*)> hf(hershey.load("rowmant"),
                                                              hershey.free);
    if (!hf) throw std::runtime_error("cannot load Hershey font rowmant (rowmant.jhf)");
    StrokeFont font;
    // rowmant: capitals reach 21 units above the baseline, descenders 7 below.
    font.top = -21;
    font.baseline = 0;
    font.bottom = 7;
    for (int c = 32; c < 127; ++c) {
        const hershey_glyph* g = hershey.glyph(hf.get(), static_cast<unsigned char>(c));
        StrokeGlyph& out = font.glyphs[static_cast<std::size_t>(c)];
        if (!g) continue;
        int minX = 0, maxX = 0;
        bool any = false;
        for (const hershey_path* p = g->paths; p; p = p->next) {
            std::vector<StrokePoint> line;
            line.reserve(p->nverts);
            for (unsigned i = 0; i < p->nverts; ++i) {
                // The library counts y upward from the baseline; ours grows downward.
                line.push_back({p->verts[i].x, static_cast<short>(-p->verts[i].y)});
                minX = any ? std::min<int>(minX, p->verts[i].x) : p->verts[i].x;
                maxX = any ? std::max<int>(maxX, p->verts[i].x) : p->verts[i].x;
                any = true;
            }
            if (!line.empty()) out.strokes.push_back(std::move(line));
        }
        out.left = 0;
        out.right = g->width;
        // rowmant's 'J' carries a zero width; give it the margin on its right that
        // it has on its left, so the next letter does not overprint it.
        if (out.right == 0 && any) out.right = maxX + minX;
    }
    return font;
}

} // namespace

const BitmapFont& TextFont8x16() {
    static const BitmapFont font = LoadTextFont();
    return font;
}

const BitmapFont& TextFont8x14() {
    static const BitmapFont font = LoadMonochromeTextFont();
    return font;
}

const BitmapFont& GraphicsFont8x8() {
    static const BitmapFont font = LoadGraphicsFont();
    return font;
}

const StrokeFont& TriplexFont() {
    static const StrokeFont font = LoadTriplex();
    return font;
}

} // namespace fonts
