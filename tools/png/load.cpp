#include "tools/png/load.h"

#include "drawing/names.h"
#include "platform/base/descriptors.h"
#include "platform/gfx/adapters.h"
#include "tools/common/escaped.h"
#include "tools/common/name_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace png_tool {

namespace {

constexpr std::uintmax_t kLargestDrawing = 65535;

// The drawing's bytes, the file opened once and looked at through its descriptor: a
// FIFO or a device put under its name is never opened, so nothing can block.
std::vector<std::uint8_t> ReadDrawingFile(const std::string& path) {
    int fd = -1;
    try {
        fd = tools::OpenOrdinaryFile(path);
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    const pc::Fd closer(fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        throw Failure{std::string("cannot read its size: ") + std::strerror(errno)};
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // The viewer reads a drawing into one block of at most 65,535 bytes.
    if (size > kLargestDrawing)
        throw Failure{"larger than 65,535 bytes (" + std::to_string(size) +
                      "), more than the viewer reads"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const pc::ReadResult read = pc::ReadAll(fd, bytes.data(), bytes.size());
    if (read.error != 0) throw Failure{std::string("cannot read it: ") + std::strerror(read.error)};
    if (read.size < bytes.size()) throw Failure{"cannot read it whole"};
    return bytes;
}

} // namespace

void Load(const Options& o, const Entry& e, Drawing& d) {
    if (!e.failure.empty()) throw Failure{e.failure};
    d.driver = o.driver ? *o.driver : drawing::DriverFromName(e.name);
    d.mode = o.mode ? *o.mode : drawing::ModeFromName(e.name);
    if (!gfx::Detectable(d.driver))
        throw Failure{"driver " + std::to_string(d.driver) + (o.driver ? "" : " from its name") +
                      " has no adapter the viewer shows"};
    d.bytes = ReadDrawingFile(e.path);
}

std::string ReportLine(const std::string& file, const std::string& reason) {
    return "curveview-png: " + tools::Escaped(file) + ": " + tools::Escaped(reason) + "\n";
}

} // namespace png_tool
