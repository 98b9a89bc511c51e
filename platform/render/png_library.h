/*
 * Routes ordinary png_ calls through a table of function pointers that Get fills. One list of
 * names produces both the pointers and the lookups, while the macros below are written out by
 * hand. A new function therefore needs a list entry and a macro: a macro alone fails to compile
 * where it is used, and an entry alone leaves the calls to the linker. The macros stand after
 * png.h, so the library's declarations are read unchanged and give the pointers their types.
 */
#pragma once
// libpng, loaded the first time a picture is read or a sheet streamed: the forms that
// never do (a thumbnail, an export, the viewer) never map it nor zlib behind it. Included
// in place of <png.h>: its types and macros are libpng's own, and each of its functions
// the program calls is a call through the table loaded here (a macro of the same name).
#include <png.h>

namespace render::libpng {

// Every libpng function the program calls.
#define CURVEVIEW_LIBPNG_FUNCTIONS(F)                                                              \
    F(create_info_struct)                                                                          \
    F(create_read_struct)                                                                          \
    F(create_write_struct)                                                                         \
    F(destroy_read_struct)                                                                         \
    F(destroy_write_struct)                                                                        \
    F(error)                                                                                       \
    F(get_bit_depth)                                                                               \
    F(get_color_type)                                                                              \
    F(get_error_ptr)                                                                               \
    F(get_image_height)                                                                            \
    F(get_image_width)                                                                             \
    F(get_io_ptr)                                                                                  \
    F(get_rowbytes)                                                                                \
    F(get_valid)                                                                                   \
    F(longjmp)                                                                                     \
    F(read_end)                                                                                    \
    F(read_image)                                                                                  \
    F(read_info)                                                                                   \
    F(read_update_info)                                                                            \
    F(set_IHDR)                                                                                    \
    F(set_PLTE)                                                                                    \
    F(set_compression_level)                                                                       \
    F(set_compression_strategy)                                                                    \
    F(set_expand_gray_1_2_4_to_8)                                                                  \
    F(set_filler)                                                                                  \
    F(set_filter)                                                                                  \
    F(set_gray_to_rgb)                                                                             \
    F(set_interlace_handling)                                                                      \
    F(set_longjmp_fn)                                                                              \
    F(set_palette_to_rgb)                                                                          \
    F(set_read_fn)                                                                                 \
    F(set_strip_16)                                                                                \
    F(set_tRNS_to_alpha)                                                                           \
    F(set_user_limits)                                                                             \
    F(set_write_fn)                                                                                \
    F(sig_cmp)                                                                                     \
    F(write_end)                                                                                   \
    F(write_info)                                                                                  \
    F(write_row)

// Each member is the libpng name without its prefix; Get pastes png_ back on to form the symbol. A
// table reaches callers only when the lookups all succeeded, so the macros call through it
// unchecked.
struct Functions {
// For sig_cmp this declares a member sig_cmp, a pointer of png_sig_cmp's type. The operand of
// decltype is not evaluated, so naming the function here needs no linking against libpng.
#define CURVEVIEW_LIBPNG_POINTER(name) decltype(&::png_##name) name;
    CURVEVIEW_LIBPNG_FUNCTIONS(CURVEVIEW_LIBPNG_POINTER)
#undef CURVEVIEW_LIBPNG_POINTER
};

// The table, loaded at the first call; throws std::runtime_error (one line) when libpng
// cannot be loaded.
const Functions& Get();

} // namespace render::libpng

#define png_create_info_struct(...) ::render::libpng::Get().create_info_struct(__VA_ARGS__)
// libpng compares the version string passed here with its own and returns null when they are
// incompatible, which matters for a library found at run time.
#define png_create_read_struct(...) ::render::libpng::Get().create_read_struct(__VA_ARGS__)
// The row writer's first libpng call, made once its temporary file is open: if loading throws
// here, State's destructor closes and removes that file.
#define png_create_write_struct(...) ::render::libpng::Get().create_write_struct(__VA_ARGS__)
#define png_destroy_read_struct(...) ::render::libpng::Get().destroy_read_struct(__VA_ARGS__)
// Sets the caller's pointers to null, so after Finish has destroyed the encoder, State's
// destructor finds png null and does not destroy it twice.
#define png_destroy_write_struct(...) ::render::libpng::Get().destroy_write_struct(__VA_ARGS__)
#define png_error(...) ::render::libpng::Get().error(__VA_ARGS__)
#define png_get_bit_depth(...) ::render::libpng::Get().get_bit_depth(__VA_ARGS__)
#define png_get_color_type(...) ::render::libpng::Get().get_color_type(__VA_ARGS__)
// Gives back the pointer passed when the struct was created: a Context in the reader, a
// std::string in the writer. Each error handler must cast to its own side's type.
#define png_get_error_ptr(...) ::render::libpng::Get().get_error_ptr(__VA_ARGS__)
#define png_get_image_height(...) ::render::libpng::Get().get_image_height(__VA_ARGS__)
#define png_get_image_width(...) ::render::libpng::Get().get_image_width(__VA_ARGS__)
#define png_get_io_ptr(...) ::render::libpng::Get().get_io_ptr(__VA_ARGS__)
#define png_get_rowbytes(...) ::render::libpng::Get().get_rowbytes(__VA_ARGS__)
#define png_get_valid(...) ::render::libpng::Get().get_valid(__VA_ARGS__)
// Lands at the latest setjmp on this png struct. That frame must still be running, so each wrapper
// that calls libpng sets its own jump point first.
#define png_longjmp(...) ::render::libpng::Get().longjmp(__VA_ARGS__)
#define png_read_end(...) ::render::libpng::Get().read_end(__VA_ARGS__)
#define png_read_image(...) ::render::libpng::Get().read_image(__VA_ARGS__)
#define png_read_info(...) ::render::libpng::Get().read_info(__VA_ARGS__)
#define png_read_update_info(...) ::render::libpng::Get().read_update_info(__VA_ARGS__)
#define png_set_IHDR(...) ::render::libpng::Get().set_IHDR(__VA_ARGS__)
// Follows png_set_IHDR, because libpng checks the palette's length against the bit depth: 16
// colours fit depth 4, while 17 need depth 8.
#define png_set_PLTE(...) ::render::libpng::Get().set_PLTE(__VA_ARGS__)
#define png_set_compression_level(...) ::render::libpng::Get().set_compression_level(__VA_ARGS__)
#define png_set_compression_strategy(...)                                                          \
    ::render::libpng::Get().set_compression_strategy(__VA_ARGS__)
#define png_set_expand_gray_1_2_4_to_8(...)                                                        \
    ::render::libpng::Get().set_expand_gray_1_2_4_to_8(__VA_ARGS__)
#define png_set_filler(...) ::render::libpng::Get().set_filler(__VA_ARGS__)
#define png_set_filter(...) ::render::libpng::Get().set_filter(__VA_ARGS__)
#define png_set_gray_to_rgb(...) ::render::libpng::Get().set_gray_to_rgb(__VA_ARGS__)
#define png_set_interlace_handling(...) ::render::libpng::Get().set_interlace_handling(__VA_ARGS__)
// No code calls this by name: the png_jmpbuf macro of png.h expands to it, so dropping it would
// break each setjmp.
#define png_set_longjmp_fn(...) ::render::libpng::Get().set_longjmp_fn(__VA_ARGS__)
#define png_set_palette_to_rgb(...) ::render::libpng::Get().set_palette_to_rgb(__VA_ARGS__)
#define png_set_read_fn(...) ::render::libpng::Get().set_read_fn(__VA_ARGS__)
#define png_set_strip_16(...) ::render::libpng::Get().set_strip_16(__VA_ARGS__)
#define png_set_tRNS_to_alpha(...) ::render::libpng::Get().set_tRNS_to_alpha(__VA_ARGS__)
#define png_set_user_limits(...) ::render::libpng::Get().set_user_limits(__VA_ARGS__)
#define png_set_write_fn(...) ::render::libpng::Get().set_write_fn(__VA_ARGS__)
// Returns 0 when the bytes match the PNG signature. DecodePng calls it before any other libpng
// function, so a first decode loads the library here.
#define png_sig_cmp(...) ::render::libpng::Get().sig_cmp(__VA_ARGS__)
#define png_write_end(...) ::render::libpng::Get().write_end(__VA_ARGS__)
#define png_write_info(...) ::render::libpng::Get().write_info(__VA_ARGS__)
// Takes a row already packed at the picture's depth: at 4 bits a pixel, a row 5 wide is 3 bytes.
#define png_write_row(...) ::render::libpng::Get().write_row(__VA_ARGS__)
