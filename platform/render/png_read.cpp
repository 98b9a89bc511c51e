// Reading PNG files, through libpng (png_library.h): only the forms that read pictures
// load it (the viewer writes pictures, with libdeflate, and reads none).
#include "platform/render/png.h"

#include "platform/render/png_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace render {

namespace {

// libpng reports errors by longjmp; the message is kept here and turned into an
// exception once control is back outside the library.
struct Context {
    // Borrowed from DecodePng's caller, not copied.
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    std::string error;
};

void OnError(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<Context*>(png_get_error_ptr(png));
    // Copied before the jump, since the text may sit in a libpng frame that the jump discards.
    ctx->error = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {} // warnings do not stop a picture

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<Context*>(png_get_io_ptr(png));
    // pos never passes the size, so the subtraction cannot wrap: with 100 bytes, pos 90 and length
    // 20, 10 is less than 20 and decoding fails.
    if (ctx->in.size() - ctx->pos < length) png_error(png, "PNG data ends early");
    std::memcpy(data, ctx->in.data() + ctx->pos, length);
    ctx->pos += length;
}

// Everything between setjmp and the last libpng call lives outside this frame, so
// nothing here is left half-built by a longjmp.
bool DecodeInto(png_structp png, png_infop info, Picture& pic, std::vector<png_bytep>& rows) {
    // Returns 0 when first reached; an error in a later call comes back here with 1.
    if (setjmp(png_jmpbuf(png))) return false;
    // Set before png_read_info, which checks the header's sides against these limits.
    png_set_user_limits(png, kLongestWholePictureSide, kLongestWholePictureSide);
    png_read_info(png, info);
    const png_byte colourType = png_get_color_type(png, info);
    const png_byte depth = png_get_bit_depth(png, info);
    // The conversions from here on bring each colour type to 8-bit RGBA. They are only requested
    // now, and png_read_update_info puts them into effect.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Opaque alpha is added only where neither the colour type nor a tRNS chunk supplies it: a
    // plain palette picture expands to 3 bytes a pixel, and the filler makes it 4.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // The row pointers below assume this stride, 40 bytes for a width of 10; a longer row would
    // overrun the buffer.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4)
        png_error(png, "unexpected row layout after conversion to RGBA");
    pic.width = static_cast<int>(w);
    pic.height = static_cast<int>(h);
    pic.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pic.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    // Decodes straight into pic.rgba through the pointers, so the buffer must not be resized after
    // they are taken.
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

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
    // Runs on success and failure alike, before the throw below.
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
    // Zero from fread means end or error; only the open stream can tell which.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw std::runtime_error("cannot read " + path);
    try {
        return DecodePng(data);
    } catch (const std::runtime_error& e) {
        // Gives, for example, "a.png: PNG: not a PNG file".
        throw std::runtime_error(path + ": " + e.what());
    }
}

} // namespace render
