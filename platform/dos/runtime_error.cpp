#include "platform/dos/runtime_error.h"

#include "platform/dos/console.h"

#include <cstdio>

namespace dos {

std::string RunTimeErrorLine(int code, ErrorPlace place) {
    // The segment is fixed (one code segment); the offset names the operation.
    char line[48];
    std::snprintf(line, sizeof line, "Runtime error %03d at 0000:%04X.", code & 0xFFFF,
                  static_cast<unsigned>(place));
    return line;
}

void RunTimeError(int code, ErrorPlace place) {
    EndWithReport(code, RunTimeErrorLine(code, place), /*outsideWindow=*/true);
}

} // namespace dos
