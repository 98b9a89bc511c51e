#pragma once
// A drawing's bytes, read FIFO-safe, and its driver and mode.
#include "tools/png/options.h"
#include "tools/png/path_queue.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace png_tool {

// A failure of one file: its reason, for one line on standard error.
struct Failure {
    std::string reason; // raw: escaped once, where it is written
};

struct Drawing {
    std::vector<std::uint8_t> bytes;
    int driver = 0;
    int mode = 0;
};

// The file's driver and mode, then its bytes, or the Failure that says why there are
// none; the driver and mode are in `d` once the name has given them.
void Load(const Options& o, const Entry& e, Drawing& d);

// The line that reports a file's failure.
std::string ReportLine(const std::string& file, const std::string& reason);

} // namespace png_tool
