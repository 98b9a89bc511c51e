#include "platform/render/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

// Larger than any screen this program makes; keeps width * height * 4 far inside size_t.
constexpr png_uint_32 kMaxSide = 16384;

// libpng reports errors by longjmp; the message is kept here and turned into an
// exception once control is back outside the library.
struct Context {
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    std::string error;
};

void OnError(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<Context*>(png_get_error_ptr(png));
    ctx->error = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {} // warnings do not stop a picture

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<Context*>(png_get_io_ptr(png));
    if (ctx->in.size() - ctx->pos < length) png_error(png, "PNG data ends early");
    std::memcpy(data, ctx->in.data() + ctx->pos, length);
    ctx->pos += length;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<Context*>(png_get_io_ptr(png));
    ctx->out->insert(ctx->out->end(), data, data + length);
}

void Flush(png_structp) {}

// Everything between setjmp and the last libpng call lives outside this frame, so
// nothing here is left half-built by a longjmp.
bool DecodeInto(png_structp png, png_infop info, Picture& pic, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_byte colourType = png_get_color_type(png, info);
    const png_byte depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4)
        png_error(png, "unexpected row layout after conversion to RGBA");
    pic.width = static_cast<int>(w);
    pic.height = static_cast<int>(h);
    pic.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pic.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

struct Encoding {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    std::size_t rowBytes = 0;
    const std::uint8_t* pixels = nullptr;
    std::vector<png_color> palette;
};

bool EncodeInto(png_structp png, png_infop info, const Encoding& e, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, png_get_io_ptr(png), WriteBytes, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(e.width), static_cast<png_uint_32>(e.height),
                 8, e.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!e.palette.empty())
        png_set_PLTE(png, info, e.palette.data(), static_cast<int>(e.palette.size()));
    png_write_info(png, info);
    rows.resize(static_cast<std::size_t>(e.height));
    for (int y = 0; y < e.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(e.pixels + static_cast<std::size_t>(y) * e.rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

std::vector<std::uint8_t> Encode(const Encoding& e) {
    if (e.width <= 0 || e.height <= 0 || static_cast<png_uint_32>(e.width) > kMaxSide ||
        static_cast<png_uint_32>(e.height) > kMaxSide)
        throw std::runtime_error("PNG: picture size " + std::to_string(e.width) + " x " +
                                 std::to_string(e.height) + " cannot be written");
    std::vector<std::uint8_t> out;
    Context ctx;
    ctx.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!png) throw std::runtime_error("PNG: cannot start the encoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("PNG: cannot start the encoder");
    }
    png_set_write_fn(png, &ctx, WriteBytes, Flush);
    std::vector<png_bytep> rows;
    const bool ok = EncodeInto(png, info, e, rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("PNG: " + ctx.error);
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Picture& p) {
    if (p.width < 0 || p.height < 0 ||
        p.rgba.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4)
        throw std::runtime_error("PNG: picture buffer does not match its size");
    Encoding e;
    e.width = p.width;
    e.height = p.height;
    e.colourType = PNG_COLOR_TYPE_RGBA;
    e.rowBytes = static_cast<std::size_t>(p.width) * 4;
    e.pixels = p.rgba.data();
    return Encode(e);
}

std::vector<std::uint8_t> EncodePalettePng(std::span<const std::uint8_t> indices, int w, int h,
                                           std::span<const pc::Rgb> palette) {
    if (w < 0 || h < 0 ||
        indices.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        throw std::runtime_error("PNG: index buffer does not match the picture size");
    if (palette.empty() || palette.size() > 256)
        throw std::runtime_error("PNG: a palette holds 1 to 256 colours");
    // An index past the palette would make a file that readers reject.
    for (const std::uint8_t i : indices)
        if (i >= palette.size())
            throw std::runtime_error("PNG: colour index " + std::to_string(i) +
                                     " beyond the palette of " + std::to_string(palette.size()));
    Encoding e;
    e.width = w;
    e.height = h;
    e.colourType = PNG_COLOR_TYPE_PALETTE;
    e.rowBytes = static_cast<std::size_t>(w);
    e.pixels = indices.data();
    for (const pc::Rgb& c : palette)
        e.palette.push_back(png_color{c.r, c.g, c.b});
    return Encode(e);
}

Picture DecodePng(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        throw std::runtime_error("PNG: not a PNG file");
    Context ctx;
    ctx.in = data;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!png) throw std::runtime_error("PNG: cannot start the decoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("PNG: cannot start the decoder");
    }
    png_set_read_fn(png, &ctx, ReadBytes);
    Picture pic;
    std::vector<png_bytep> rows;
    const bool ok = DecodeInto(png, info, pic, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) throw std::runtime_error("PNG: " + ctx.error);
    return pic;
}

Picture ReadPng(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw std::runtime_error("cannot read " + path);
    try {
        return DecodePng(data);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A temporary file beside the target, renamed over it: a reader never sees half a file.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a file beside " + path + ": " +
                                 std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; a picture gets the mode of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool modeSet = ::fchmod(fd, 0666 & ~mask) == 0;
    int err = errno;
    const bool closed = ::close(fd) == 0;
    if (!closed) err = errno;
    if (!modeSet || !closed) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(renameErr));
    }
}

} // namespace render
