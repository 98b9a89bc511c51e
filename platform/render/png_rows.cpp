#include "platform/render/png_rows.h"

#include "platform/render/png_unfinished.h"

#include "platform/render/png_library.h"
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace render {

struct PaletteRowWriter::State {
    std::string path, temp;
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0, height = 0, rows = 0;
    std::size_t colours = 0;
    bool packed = false;           // two pixels a byte
    std::vector<std::uint8_t> row; // a packed row
    std::string error;
    std::optional<UnfinishedFile> guard; // the temporary file, undone on a signal

    // Also when the constructor throws half-way: nothing is left behind.
    ~State() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
        if (!temp.empty()) ::unlink(temp.c_str());
    }
};

namespace {

// The PNG format's own limit on a side; libpng refuses more than 1,000,000 rows
// unless a writer raises its limit to this.
constexpr long long kLongestPngSide = 0x7FFFFFFFLL;

void OnError(png_structp png, png_const_charp message) {
    auto* s = static_cast<std::string*>(png_get_error_ptr(png));
    *s = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error": this one says why (a full disk, a size limit).
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, file) == length) return;
    const int err = errno ? errno : EIO;
    auto* s = static_cast<std::string*>(png_get_error_ptr(png));
    *s = std::strerror(err);
    png_longjmp(png, 1);
}

void FlushBytes(png_structp png) {
    std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png)));
}

// Each libpng call sits in a frame of its own with nothing to unwind, for its longjmp.
bool StartInto(png_structp png, png_infop info, std::FILE* file, int w, int h, int depth,
               const std::vector<png_color>& colours) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, WriteBytes, FlushBytes);
    const auto longest = static_cast<png_uint_32>(kLongestPngSide);
    png_set_user_limits(png, longest, longest);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Large flat areas of few colours: run-length matching is several times faster than
    // the default search, and filters gain nothing on palette indices.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    return true;
}

bool RowInto(png_structp png, const std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool EndInto(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

// A failed write of the file names it; any other failure is the encoder's.
[[noreturn]] void Failed(const std::string& path, std::FILE* file, const std::string& error) {
    if (file && std::ferror(file)) throw std::runtime_error("cannot write " + path + ": " + error);
    throw std::runtime_error("PNG: " + error);
}

} // namespace

PaletteRowWriter::PaletteRowWriter(const std::string& path, int width, int height,
                                   std::span<const pc::Rgb> palette)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (width <= 0 || height <= 0 || width > kLongestPngSide || height > kLongestPngSide)
        throw std::runtime_error("PNG: picture size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " cannot be written");
    if (palette.empty() || palette.size() > 256)
        throw std::runtime_error("PNG: a palette holds 1 to 256 colours");
    s.path = path;
    s.width = width;
    s.height = height;
    s.colours = palette.size();
    s.packed = palette.size() <= 16;
    if (s.packed) s.row.resize((static_cast<std::size_t>(width) + 1) / 2);
    // A temporary file beside the target, renamed over it: a reader never sees half a file.
    const int fd = MakeTemporaryBeside(path, s.temp, s.guard);
    s.file = fdopen(fd, "wb");
    if (!s.file) {
        const int err = errno;
        ::close(fd);
        Fail(path, err);
    }
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.error, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) throw std::runtime_error("PNG: cannot start the encoder");
    std::vector<png_color> colours;
    for (const pc::Rgb& c : palette)
        colours.push_back(png_color{c.r, c.g, c.b});
    if (!StartInto(s.png, s.info, s.file, width, height, s.packed ? 4 : 8, colours))
        throw std::runtime_error("PNG: " + s.error);
}

PaletteRowWriter::~PaletteRowWriter() = default;

void PaletteRowWriter::WriteRow(std::span<const std::uint8_t> indices) {
    State& s = *state_;
    if (!s.png || s.rows >= s.height)
        throw std::logic_error("PNG: a row beyond the picture's height");
    if (indices.size() != static_cast<std::size_t>(s.width))
        throw std::runtime_error("PNG: a row of " + std::to_string(indices.size()) +
                                 " pixels in a picture " + std::to_string(s.width) + " wide");
    // An index past the palette would make a file that readers reject.
    const std::uint8_t* in = indices.data();
    const std::size_t n = indices.size();
    std::uint8_t highest = 0;
    for (std::size_t i = 0; i < n; ++i)
        highest = std::max(highest, in[i]);
    if (s.packed) {
        std::uint8_t* out = s.row.data();
        for (std::size_t i = 0; i < n / 2; ++i)
            out[i] = static_cast<std::uint8_t>((in[2 * i] << 4) | in[2 * i + 1]);
        if (n % 2) out[n / 2] = static_cast<std::uint8_t>(in[n - 1] << 4);
    }
    if (highest >= s.colours)
        throw std::runtime_error("PNG: colour index " + std::to_string(highest) +
                                 " beyond the palette of " + std::to_string(s.colours));
    if (!RowInto(s.png, s.packed ? s.row.data() : in)) Failed(s.path, s.file, s.error);
    ++s.rows;
}

void PaletteRowWriter::Finish() {
    State& s = *state_;
    if (!s.png || s.rows != s.height)
        throw std::logic_error("PNG: the picture ends before its last row");
    if (!EndInto(s.png, s.info)) Failed(s.path, s.file, s.error);
    png_destroy_write_struct(&s.png, &s.info);
    std::FILE* file = s.file;
    s.file = nullptr;
    const mode_t mode = PictureMode(s.path);
    int err = 0;
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file) != 0) err = errno ? errno : EIO;
    if (::fchmod(fileno(file), mode) != 0 && err == 0) err = errno;
    if (std::fclose(file) != 0 && err == 0) err = errno;
    if (err != 0) Fail(s.path, err);
    PutInPlace(s.temp, s.path);
    s.guard.reset();
    s.temp.clear();
}

} // namespace render
