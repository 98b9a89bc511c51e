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

template <class F> double Ms(F&& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct Spread {
    double median, min, max;
};
Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// libchafa at its cheapest settings (no dithering, no preprocessing, the least work, RGB
// averages), a picture of `cols` x `rows` cells of 8 x 8 pixels, printed for a terminal
// with every protocol (its fallback description), on one thread.
class Chafa {
  public:
    Chafa(const render::Picture& picture, ChafaPixelMode mode, int cols, int rows)
        : picture_(picture), term_(chafa_term_db_get_fallback_info(chafa_term_db_get_default())),
          config_(chafa_canvas_config_new()) {
        chafa_set_n_threads(1);
        chafa_canvas_config_set_geometry(config_, cols, rows);
        chafa_canvas_config_set_cell_geometry(config_, 8, 8);
        chafa_canvas_config_set_pixel_mode(config_, mode);
        chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
        chafa_canvas_config_set_work_factor(config_, 0.0f);
        chafa_canvas_config_set_color_space(config_, CHAFA_COLOR_SPACE_RGB);
        chafa_canvas_config_set_color_extractor(config_, CHAFA_COLOR_EXTRACTOR_AVERAGE);
    }
    ~Chafa() {
        chafa_canvas_config_unref(config_);
        chafa_term_info_unref(term_);
    }
    Chafa(const Chafa&) = delete;
    Chafa& operator=(const Chafa&) = delete;
    // Draws the pixels and prints them; the bytes printed.
    std::size_t Once() {
        ChafaCanvas* canvas = chafa_canvas_new(config_);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, picture_.rgba.data(),
                                     picture_.width, picture_.height, picture_.width * 4);
        GString* out = chafa_canvas_print(canvas, term_);
        const std::size_t bytes = out->len;
        g_string_free(out, TRUE);
        chafa_canvas_unref(canvas);
        return bytes;
    }

  private:
    const render::Picture& picture_;
    ChafaTermInfo* term_;
    ChafaCanvasConfig* config_;
};

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    // 640 x 480 pixels: 80 x 60 cells of 8 x 8 pixels for chafa.
    const int W = 640, H = 480, cols = 80, rows = 60;
    constexpr int kRuns = 15;
    std::printf("screen format our_bytes our_ms(median min max) chafa_bytes chafa_ms(median min "
                "max) ours_over_chafa(median min max)\n");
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
            Chafa chafa(picture, p.chafaMode, cols, rows);
            std::string bytes;
            std::size_t cb = 0;
            std::vector<double> ours, theirs, ratio;
            // In turn, each side run once untimed first. Ours includes the scaling to the
            // display shape, as the host does it.
            const auto mine = [&] {
                bytes = hosts::EncodePicture(p.p, render::ScaleFrame(s, W, H), 1);
            };
            mine();
            cb = chafa.Once();
            for (int i = 0; i < kRuns; ++i) {
                ours.push_back(Ms(mine));
                theirs.push_back(Ms([&] { cb = chafa.Once(); }));
                ratio.push_back(ours.back() / theirs.back());
            }
            const Spread o = Of(ours), c = Of(theirs), r = Of(ratio);
            std::printf("640x%d %s %zu %.3f %.3f %.3f %zu %.3f %.3f %.3f %.3f %.3f %.3f\n", sh,
                        hosts::ProtocolName(p.p), bytes.size(), o.median, o.min, o.max, cb,
                        c.median, c.min, c.max, r.median, r.min, r.max);
        }
    }
    std::printf("libchafa at its cheapest settings, on one thread, in this process, warm, from\n"
                "the picture already scaled; ours from the screen, its scaling included; %d\n"
                "runs in turn.\n",
                kRuns);
    return 0;
}
