#include "tools/png/thumbnail.h"

#include "platform/base/descriptors.h"
#include "platform/render/png.h"
#include "platform/render/png_unfinished.h"
#include "tools/common/name_list.h"
#include "tools/common/render_drawing.h"
#include "tools/png/export.h"
#include "tools/png/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

namespace png_tool {

namespace {

// The empty ordinary file at `path` opened for writing, or -1 for anything else there.
// Its kind is taken through a descriptor that opens nothing (O_PATH), and the same file
// is then opened through that descriptor: a device or a pipe put there is never opened.
int OpenEmptyFile(const std::string& path) {
    const pc::Fd at(::open(path.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
    if (!at.IsOpen()) return -1;
    struct stat st{};
    int fd = -1;
    if (::fstat(at.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(at.Get());
        fd = ::open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat opened{};
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev ||
                        opened.st_ino != st.st_ino || !S_ISREG(opened.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    return fd;
}

// A thumbnail goes into OUT whole. An empty ordinary file there is one a file manager
// made for it and reads through the descriptor it keeps (tumbler does): it is filled in
// place, and emptied again on a failure or a signal. Anything else there that may be
// replaced is replaced by a whole new file put over it.
void WriteThumbnail(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = OpenEmptyFile(path);
    if (fd < 0) {
        try {
            render::WriteFile(path, bytes);
        } catch (const std::exception& e) {
            throw Failure{e.what()};
        }
        return;
    }
    auto fail = [&](int err) {
        if (::ftruncate(fd, 0) != 0) {
            // Nothing more can be done; the failure is reported all the same.
        }
        ::close(fd);
        throw Failure{"cannot write " + path + ": " + std::strerror(err)};
    };
    {
        const render::UnfinishedFile guard(fd);
        if (const int err = pc::WriteAll(fd, bytes); err != 0) fail(err);
    }
    if (::close(fd) != 0) throw Failure{"cannot write " + path + ": " + std::strerror(errno)};
}

std::vector<std::uint8_t> Picture(const Options& o, const Entry& in) {
    Drawing d;
    Load(o, in, d);
    tools::DrawingRenderer renderer;
    std::string why;
    tools::Rendered size;
    const pc::Screen* screen = renderer.Show(d.bytes, d.driver, d.mode, why, &size);
    if (!screen) throw Failure{why};
    const double shown = size.height * size.pixelAspect;
    const int n = *o.size;
    int w = n, h = n;
    if (size.width >= shown)
        h = std::max(1, static_cast<int>(std::lround(n * shown / size.width)));
    else
        w = std::max(1, static_cast<int>(std::lround(n * size.width / shown)));
    const std::vector<std::uint8_t> indices = tools::ResampledDrawing(*screen, size, w, h);
    // Level 7, not 8: a thumbnail is read once, and 8 doubles its deflate for some 5-9 %
    // fewer bytes (about 90 of 1,100).
    return render::EncodePalettePng(indices, w, h, size.palette, render::Effort::Quick);
}

} // namespace

int Thumbnail(const Options& o) {
    Entry in;
    in.file = in.path = o.files[0];
    in.name = tools::DosNameOf(std::filesystem::path(o.files[0]).filename().string());
    const std::string target = (o.output / o.files[1]).string();
    try {
        CheckTarget(target, /*replace=*/true);
        WriteThumbnail(target, Picture(o, in));
    } catch (const Failure& f) {
        std::cerr << ReportLine(in.file, f.reason);
        return 1;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << ReportLine(in.file, e.what());
        return 1;
    }
    return 0;
}

} // namespace png_tool
