#include "platform/render/png.h"

#include "platform/base/descriptors.h"
#include "platform/base/libraries.h"
#include "platform/render/png_unfinished.h"

#include <libdeflate.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

// libdeflate, loaded when the first picture is written: a run that writes none never
// maps it.
struct Deflate {
    decltype(&libdeflate_alloc_compressor) alloc_compressor;
    decltype(&libdeflate_free_compressor) free_compressor;
    decltype(&libdeflate_zlib_compress_bound) zlib_compress_bound;
    decltype(&libdeflate_zlib_compress) zlib_compress;
    decltype(&libdeflate_crc32) crc32;
};

const Deflate& TheDeflate() {
#if defined(CURVEVIEW_LINK_DEFLATE)
    // Linked in (the benchmarks' static floor program).
    static const Deflate d{libdeflate_alloc_compressor, libdeflate_free_compressor,
                           libdeflate_zlib_compress_bound, libdeflate_zlib_compress,
                           libdeflate_crc32};
#else
    static const Deflate d = [] {
        Deflate l{};
        void* lib = pc::OpenLibrary("libdeflate.so.0");
        if (!lib || !pc::FindFunction(lib, "libdeflate_alloc_compressor", l.alloc_compressor) ||
            !pc::FindFunction(lib, "libdeflate_free_compressor", l.free_compressor) ||
            !pc::FindFunction(lib, "libdeflate_zlib_compress_bound", l.zlib_compress_bound) ||
            !pc::FindFunction(lib, "libdeflate_zlib_compress", l.zlib_compress) ||
            !pc::FindFunction(lib, "libdeflate_crc32", l.crc32))
            l.alloc_compressor = nullptr;
        return l;
    }();
#endif
    if (!d.alloc_compressor) throw std::runtime_error("PNG: cannot load libdeflate.so.0");
    return d;
}

void CheckSize(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) > kLongestWholePictureSide ||
        static_cast<std::uint32_t>(h) > kLongestWholePictureSide)
        throw std::runtime_error("PNG: picture size " + std::to_string(w) + " x " +
                                 std::to_string(h) + " cannot be written");
}

// The fewest bits per index that hold `colours` palette entries: 1, 2, 4 or 8.
int DepthFor(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// One row of index bytes, each turned through `slot`, packed at Depth bits an index with
// the leftmost pixel in the most significant bits, as PNG lays out low bit depths. Eight
// indices equal to the eight before pack as those did (screens are long runs of a colour).
template <int Depth>
void PackRow(const std::uint8_t* src, std::size_t width, const std::uint8_t* slot,
             std::uint8_t* dst) {
    constexpr std::size_t kOut = Depth; // bytes that eight indices pack into
    std::size_t x = 0;
    std::uint64_t last = 0;
    std::uint8_t lastOut[kOut] = {};
    bool any = false;
    for (; x + 8 <= width; x += 8, dst += kOut) {
        std::uint64_t word;
        std::memcpy(&word, src + x, 8);
        if (!any || word != last) {
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < 8; ++i)
                bits = (bits << Depth) | slot[src[x + i]];
            for (std::size_t k = 0; k < kOut; ++k)
                lastOut[k] = static_cast<std::uint8_t>(bits >> (8 * (kOut - 1 - k)));
            last = word;
            any = true;
        }
        std::memcpy(dst, lastOut, kOut);
    }
    // The rest of the row, its last byte's unused low bits 0.
    constexpr std::size_t kPerByte = 8 / Depth;
    for (; x < width; x += kPerByte) {
        unsigned byte = 0;
        for (std::size_t i = 0; i < kPerByte; ++i)
            byte = (byte << Depth) | (x + i < width ? slot[src[x + i]] : 0u);
        *dst++ = static_cast<std::uint8_t>(byte);
    }
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) { // big-endian, as PNG has them
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              std::span<const std::uint8_t> data) {
    PutWord(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutWord(out,
            static_cast<std::uint32_t>(TheDeflate().crc32(0, out.data() + at, 4 + data.size())));
}

// One compressor a thread and level, kept: setting one up costs more than deflating a small
// screen. The levels were chosen by measuring 200 exported drawings (every driver and mode),
// unfiltered, against `optipng -o2` of the same pictures (1.00): libdeflate level 7 gives
// 1.16 in 38 ms of deflate, 8 gives 0.999 in 88 ms, 9 gives 0.97 in 145 ms, 12 gives 0.92
// in 3 s; zlib's level 9 (what optipng chooses for them) gives 1.00. Filtering each row by
// the one above it makes each level 32-42 % larger, only the rows equal to it 6-14 %.
libdeflate_compressor* Compressor(Effort effort) {
    const Deflate& d = TheDeflate();
    struct Free {
        void (*free)(libdeflate_compressor*);
        void operator()(libdeflate_compressor* c) const { free(c); }
    };
    using Owned = std::unique_ptr<libdeflate_compressor, Free>;
    // Each made when first used: a run at one level never makes the other (some 300 KB).
    thread_local Owned quick(nullptr, Free{d.free_compressor});
    thread_local Owned small(nullptr, Free{d.free_compressor});
    Owned& kept = effort == Effort::Small ? small : quick;
    if (!kept) kept.reset(d.alloc_compressor(effort == Effort::Small ? 8 : 7));
    if (!kept) throw std::runtime_error("PNG: cannot start the compressor");
    return kept.get();
}

// The raw rows (each after its filter byte) deflated, and the file around them: the
// header (bit depth, colour type), the palette when there is one, the data.
std::vector<std::uint8_t> Assemble(int w, int h, int depth, int colourType,
                                   std::span<const pc::Rgb> palette,
                                   std::span<const std::uint8_t> raw, Effort effort) {
    const Deflate& d = TheDeflate();
    libdeflate_compressor* c = Compressor(effort);
    std::vector<std::uint8_t> data(d.zlib_compress_bound(c, raw.size()));
    data.resize(d.zlib_compress(c, raw.data(), raw.size(), data.data(), data.size()));
    if (data.empty()) throw std::runtime_error("PNG: the compressor failed");

    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    out.reserve(out.size() + 3 * 12 + 13 + 3 * palette.size() + data.size() + 12);
    std::vector<std::uint8_t> header;
    PutWord(header, static_cast<std::uint32_t>(w));
    PutWord(header, static_cast<std::uint32_t>(h));
    // Bit depth, colour type; compression, filter method and interlace 0.
    header.insert(header.end(), {static_cast<std::uint8_t>(depth),
                                 static_cast<std::uint8_t>(colourType), 0, 0, 0});
    PutChunk(out, "IHDR", header);
    if (!palette.empty()) {
        std::vector<std::uint8_t> entries;
        for (const pc::Rgb& e : palette)
            entries.insert(entries.end(), {e.r, e.g, e.b});
        PutChunk(out, "PLTE", entries);
    }
    PutChunk(out, "IDAT", data);
    PutChunk(out, "IEND", {});
    return out;
}

// A palette PNG of w x h index bytes, each index turned through `slot` into `palette`;
// picture row y is index row sourceRow[y] (or row y when sourceRow is empty). The rows go
// unfiltered: differences of palette indices are noise to deflate.
std::vector<std::uint8_t> EncodeIndexed(std::span<const std::uint8_t> indices, int w, int h,
                                        const std::array<std::uint8_t, 256>& slot,
                                        std::span<const pc::Rgb> palette, Effort effort,
                                        std::span<const int> sourceRow = {}) {
    const int height = sourceRow.empty() ? h : static_cast<int>(sourceRow.size());
    CheckSize(w, height);
    const int depth = DepthFor(palette.size());
    const std::size_t width = static_cast<std::size_t>(w);
    const std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
    // Each index row packed once, then laid out as the picture's rows, each after its
    // filter byte (0: none).
    std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(h));
    for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
        const std::uint8_t* src = indices.data() + y * width;
        std::uint8_t* dst = packed.data() + y * rowBytes;
        switch (depth) {
        case 1:
            PackRow<1>(src, width, slot.data(), dst);
            break;
        case 2:
            PackRow<2>(src, width, slot.data(), dst);
            break;
        case 4:
            PackRow<4>(src, width, slot.data(), dst);
            break;
        default:
            PackRow<8>(src, width, slot.data(), dst);
            break;
        }
    }
    std::vector<std::uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const std::size_t from = sourceRow.empty() ? y : static_cast<std::size_t>(sourceRow[y]);
        raw[y * (rowBytes + 1)] = 0;
        std::memcpy(&raw[y * (rowBytes + 1) + 1], &packed[from * rowBytes], rowBytes);
    }
    // Colour type 3: a palette.
    return Assemble(w, height, depth, 3, palette, raw, effort);
}

std::array<std::uint8_t, 256> Identity() {
    std::array<std::uint8_t, 256> slot{};
    for (std::size_t i = 0; i < slot.size(); ++i)
        slot[i] = static_cast<std::uint8_t>(i);
    return slot;
}

// The picture's pixels as indices into a palette of its colours in the order they first
// appear; false when some pixel is not opaque or there are more than 256 colours.
bool IndexColours(const Picture& p, std::vector<std::uint8_t>& indices,
                  std::vector<pc::Rgb>& palette) {
    const std::size_t count = p.rgba.size() / 4;
    indices.resize(count);
    std::uint32_t seen[256];
    std::size_t colours = 0;
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    const std::uint8_t* src = p.rgba.data();
    for (std::size_t i = 0; i < count; ++i, src += 4) {
        std::uint32_t px;
        std::memcpy(&px, src, 4);
        // Drawings are long runs of one colour: most pixels repeat the one before.
        if (i == 0 || px != last) {
            if (src[3] != 255) return false;
            std::size_t k = 0;
            while (k < colours && seen[k] != px)
                ++k;
            if (k == colours) {
                if (colours == 256) return false;
                seen[colours++] = px;
                palette.push_back(pc::Rgb{src[0], src[1], src[2]});
            }
            last = px;
            lastIndex = static_cast<std::uint8_t>(k);
        }
        indices[i] = lastIndex;
    }
    return true;
}

// Which indices occur. Screens are long runs of one colour, so eight indices equal to the
// eight before are passed over at once.
std::array<bool, 256> UsedIndices(std::span<const std::uint8_t> indices) {
    std::array<bool, 256> used{};
    const std::uint8_t* p = indices.data();
    const std::size_t n = indices.size();
    std::size_t i = 0;
    std::uint64_t last = 0;
    bool any = false;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (any && word == last) continue;
        for (std::size_t k = 0; k < 8; ++k)
            used[p[i + k]] = true;
        last = word;
        any = true;
    }
    for (; i < n; ++i)
        used[p[i]] = true;
    return used;
}

// Throws unless the indices fill w x h and each names an entry of a palette of 1 to 256.
std::array<bool, 256> CheckIndices(std::span<const std::uint8_t> indices, int w, int h,
                                   std::span<const pc::Rgb> palette) {
    if (w < 0 || h < 0 ||
        indices.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        throw std::runtime_error("PNG: index buffer does not match the picture size");
    if (palette.empty() || palette.size() > 256)
        throw std::runtime_error("PNG: a palette holds 1 to 256 colours");
    const std::array<bool, 256> used = UsedIndices(indices);
    // An index past the palette would make a file that readers reject.
    for (std::size_t i = palette.size(); i < used.size(); ++i)
        if (used[i])
            throw std::runtime_error("PNG: colour index " + std::to_string(i) +
                                     " beyond the palette of " + std::to_string(palette.size()));
    return used;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Picture& p) {
    if (p.width < 0 || p.height < 0 ||
        p.rgba.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4)
        throw std::runtime_error("PNG: picture buffer does not match its size");
    CheckSize(p.width, p.height);
    // A picture of few opaque colours (every screen of this PC) is written as a palette
    // PNG of the fewest bits a pixel: the same pixels, a smaller file, far less to deflate.
    std::vector<std::uint8_t> indices;
    std::vector<pc::Rgb> palette;
    if (IndexColours(p, indices, palette))
        return EncodeIndexed(indices, p.width, p.height, Identity(), palette, Effort::Small);
    // Any other: 8-bit RGBA (colour type 6), rows unfiltered.
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 4;
    std::vector<std::uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(p.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y) {
        raw[y * (rowBytes + 1)] = 0;
        std::memcpy(&raw[y * (rowBytes + 1) + 1], p.rgba.data() + y * rowBytes, rowBytes);
    }
    return Assemble(p.width, p.height, 8, 6, {}, raw, Effort::Small);
}

std::vector<std::uint8_t> EncodePalettePng(std::span<const std::uint8_t> indices, int w, int h,
                                           std::span<const pc::Rgb> palette, Effort effort) {
    CheckIndices(indices, w, h, palette);
    return EncodeIndexed(indices, w, h, Identity(), palette, effort);
}

std::vector<std::uint8_t> EncodeScreenPng(std::span<const std::uint8_t> indices, int w, int h,
                                          std::span<const pc::Rgb> palette, int shownHeight) {
    const std::array<bool, 256> used = CheckIndices(indices, w, h, palette);
    CheckSize(w, h);
    CheckSize(w, shownHeight);
    // Only the colours used, each once however many indices show it, in index order.
    std::array<std::uint8_t, 256> slot{};
    std::vector<pc::Rgb> entries;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (!used[i]) continue;
        const pc::Rgb& c = palette[i];
        std::size_t k = 0;
        while (k < entries.size() && entries[k] != c)
            ++k;
        if (k == entries.size()) entries.push_back(c);
        slot[i] = static_cast<std::uint8_t>(k);
    }
    // Each picture row shows the index row under its centre, as Scale samples.
    std::vector<int> sourceRow(static_cast<std::size_t>(shownHeight));
    for (std::size_t y = 0; y < sourceRow.size(); ++y)
        sourceRow[y] =
            static_cast<int>((2 * static_cast<long long>(y) + 1) * h / (2LL * shownHeight));
    return EncodeIndexed(indices, w, h, slot, entries, Effort::Small, sourceRow);
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A temporary file beside the target, renamed over it: a reader never sees half a
    // file, and a failure or a signal leaves none.
    std::string temp;
    std::optional<UnfinishedFile> guard;
    const int fd = MakeTemporaryBeside(path, temp, guard);
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    };
    if (const int err = pc::WriteAll(fd, bytes); err != 0) {
        ::close(fd);
        fail(err);
    }
    const bool modeSet = ::fchmod(fd, PictureMode(path)) == 0;
    int err = errno;
    const bool closed = ::close(fd) == 0;
    if (!closed) err = errno;
    if (!modeSet || !closed) fail(err);
    PutInPlace(temp, path);
}

} // namespace render
