// Bytes and encoding time of our terminal images against Debian's chafa command making
// the same protocol at the same size from the same picture (exported to PNG).
// Usage: terminal_images_bench WORKDIR
#include "platform/hosts/terminal_images.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Bytes chafa writes, and the median time of a whole run of it, at its cheapest
// options (no dithering, no preprocessing, the least work, RGB averages), started
// straight (no shell) with its output to a file.
void Chafa(const std::string& png, const char* format, int cols, int rows, std::size_t& bytes,
           double& ms) {
    const std::string out = png + "." + format;
    const std::string size = std::to_string(cols) + "x" + std::to_string(rows);
    std::vector<std::string> args = {"chafa", "-f", format, "--stretch", "-s", size, "-w", "1",
                                     "--dither", "none", "--preprocess", "off", "--color-space",
                                     "rgb", "--color-extractor", "average", png};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ms = MedianMs(
        [&] {
            const pid_t pid = fork();
            if (pid == 0) {
                const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
                execvp(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            if (pid > 0) waitpid(pid, &status, 0);
        },
        7);
    FILE* f = std::fopen(out.c_str(), "rb");
    bytes = 0;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        bytes = static_cast<std::size_t>(std::ftell(f));
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const bool haveChafa = std::system("command -v chafa >/dev/null") == 0;
    // 640 x 480 pixels. Without a terminal to ask, chafa counts 8 x 8 pixels a cell.
    const int W = 640, H = 480, cols = 80, rows = 60;
    std::printf("%-8s %-7s %10s %9s %12s %9s %8s %8s\n", "screen", "format", "our bytes", "our ms",
                "chafa bytes", "chafa ms", "bytes x", "time x");
    for (int sh : {480, 350}) {
        const pc::Screen s = Sample(640, sh);
        const std::string png = dir + "/bench_640x" + std::to_string(sh) + ".png";
        render::WriteFile(png, render::EncodePng(render::Scale(render::RenderScreen(s), W, H)));
        struct P {
            hosts::ImageProtocol p;
            const char* chafaFormat;
        };
        for (P p :
             {P{hosts::ImageProtocol::Sixel, "sixels"}, P{hosts::ImageProtocol::Kitty, "kitty"},
              P{hosts::ImageProtocol::Iterm2, "iterm"}}) {
            std::string bytes;
            // Ours includes the scaling to the display shape, as the host does it.
            double ms =
                MedianMs([&] { bytes = hosts::EncodePicture(p.p, render::ScaleFrame(s, W, H), 1); });
            std::size_t cb = 0;
            double cms = 0;
            if (haveChafa) Chafa(png, p.chafaFormat, cols, rows, cb, cms);
            std::printf("640x%-4d %-7s %10zu %9.2f %12zu %9.2f %8.2f %8.2f\n", sh,
                        hosts::ProtocolName(p.p), bytes.size(), ms, cb, cms,
                        cb ? double(cb) / double(bytes.size()) : 0.0, ms > 0 ? cms / ms : 0.0);
        }
    }
    std::printf("bytes x, time x: chafa's over ours (above 1: ours is smaller, faster).\n"
                "chafa at its cheapest options; its time is a whole run of the command "
                "(its start-up and PNG decoding included).\n");
    return 0;
}
