// Bytes and encoding time of our terminal images against libchafa making the same
// protocol at the same size from the same pixels, both in this process, warm. chafa gets
// the picture already scaled (RGBA at the size it draws), ours starts from the screen's
// indexed pixels and scales them as the host does: the anchor does less, not more.
// The PNG of each picture is written too, for the chafa command by hand.
// Usage: terminal_images_bench WORKDIR
#include "platform/hosts/terminal/pictures.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <chafa.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A drawing-like screen: a frame, a few curves and lines in rare colours on black.
pc::Screen Sample(int w, int h) {
    pc::Screen s;
    pc::EnterGraphics(s, w, h, pc::TubePixelAspect(w, h));
    for (int x = 0; x < w; ++x)
        s.Pixel(x, 0) = s.Pixel(x, h - 1) = 15;
    for (int y = 0; y < h; ++y)
        s.Pixel(0, y) = s.Pixel(w - 1, y) = 15;
    for (int x = 0; x < w; ++x) {
        double u = (x - w / 2.0) / (w / 4.0);
        int y1 = static_cast<int>(h / 2 - u * u * u * h / 12.0);  // a cubic
        int y2 = static_cast<int>(h / 2 - (u * u - 1) * h / 6.0); // a parabola
        if (y1 > 0 && y1 < h - 1) s.Pixel(x, y1) = 14;
        if (y2 > 0 && y2 < h - 1) s.Pixel(x, y2) = 12;
        s.Pixel(x, h / 2) = 7;
    }
    for (int y = 0; y < h; ++y)
        s.Pixel(w / 2, y) = 7;
    for (int a = 0; a < 3600; ++a) {
        double t = a * M_PI / 1800;
        s.Pixel(static_cast<int>(w / 2 + h * 0.3 * (w * 0.75 / h) * std::cos(t)),
                static_cast<int>(h / 2 + h * 0.3 * std::sin(t))) = 11;
    }
    for (int x = 8; x < 200; ++x) // a prompt-like bar
        for (int y = h - 14; y < h - 4; ++y)
            s.Pixel(x, y) = static_cast<std::uint8_t>((x / 8 + y) % 3 ? 0 : 15);
    return s;
}

template <class F> double MedianMs(F&& f, int runs = 15) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                        .count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// libchafa at its cheapest settings (no dithering, no preprocessing, the least work, RGB
// averages), a picture of `cols` x `rows` cells of 8 x 8 pixels, printed for a terminal
// with every protocol (its fallback description): its bytes and the median time of
// drawing the pixels and printing them, on the threads chafa_set_n_threads gave it.
void Chafa(const render::Picture& picture, ChafaPixelMode mode, int cols, int rows,
           std::size_t& bytes, double& ms) {
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* term = chafa_term_db_get_fallback_info(db);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, 8, 8);
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 0.0f);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_AVERAGE);
    ms = MedianMs([&] {
        ChafaCanvas* canvas = chafa_canvas_new(config);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                     picture.rgba.data(), picture.width, picture.height,
                                     picture.width * 4);
        GString* out = chafa_canvas_print(canvas, term);
        bytes = out->len;
        g_string_free(out, TRUE);
        chafa_canvas_unref(canvas);
    });
    chafa_canvas_config_unref(config);
    chafa_term_info_unref(term);
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    // 640 x 480 pixels: 80 x 60 cells of 8 x 8 pixels for chafa.
    const int W = 640, H = 480, cols = 80, rows = 60;
    std::printf("%-8s %-7s %10s %9s %12s %9s %8s %8s\n", "screen", "format", "our bytes", "our ms",
                "chafa bytes", "chafa ms", "bytes x", "time x");
    for (int sh : {480, 350}) {
        const pc::Screen s = Sample(640, sh);
        const render::Picture picture = render::Scale(render::RenderScreen(s), W, H);
        render::WriteFile(dir + "/bench_640x" + std::to_string(sh) + ".png",
                          render::EncodePng(picture));
        struct P {
            hosts::ImageProtocol p;
            ChafaPixelMode chafaMode;
        };
        for (P p : {P{hosts::ImageProtocol::Sixel, CHAFA_PIXEL_MODE_SIXELS},
                    P{hosts::ImageProtocol::Kitty, CHAFA_PIXEL_MODE_KITTY},
                    P{hosts::ImageProtocol::Iterm2, CHAFA_PIXEL_MODE_ITERM2}}) {
            std::string bytes;
            // Ours includes the scaling to the display shape, as the host does it.
            double ms =
                MedianMs([&] { bytes = hosts::EncodePicture(p.p, render::ScaleFrame(s, W, H), 1); });
            std::size_t cb = 0;
            double cms = 0;
            // chafa on all processors and on one, the faster of the two.
            for (const int threads : {-1, 1}) {
                chafa_set_n_threads(threads);
                std::size_t b = 0;
                double t = 0;
                Chafa(picture, p.chafaMode, cols, rows, b, t);
                if (cms == 0 || t < cms) cb = b, cms = t;
            }
            std::printf("640x%-4d %-7s %10zu %9.2f %12zu %9.2f %8.2f %8.2f\n", sh,
                        hosts::ProtocolName(p.p), bytes.size(), ms, cb, cms,
                        cb ? double(cb) / double(bytes.size()) : 0.0, ms > 0 ? cms / ms : 0.0);
        }
    }
    std::printf("bytes x, time x: chafa's over ours (above 1: ours is smaller, faster).\n"
                "libchafa at its cheapest settings, the faster of all processors and one, in\n"
                "this process, warm, from the picture already scaled; ours from the screen,\n"
                "its scaling included.\n");
    return 0;
}
