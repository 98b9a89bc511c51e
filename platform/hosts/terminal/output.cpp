#include "platform/hosts/terminal/output.h"

#include "platform/base/descriptors.h"

#include <cstdio>
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace hosts {

void WriteOut(std::string_view bytes) {
    std::fflush(stdout);
    // A terminal another program left non-blocking is waited on; a failure (the terminal
    // gone) drops the rest.
    pc::WriteAll(STDOUT_FILENO, bytes, pc::WhenFull::Wait);
}

std::string Cap(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

std::string FullScrollRegion() {
    const std::string csr = Cap("csr"), sc = Cap("sc"), rc = Cap("rc");
    if (csr.empty() || sc.empty() || rc.empty() || LINES < 1) return {};
    return sc + tiparm(csr.c_str(), 0, LINES - 1) + rc;
}

} // namespace hosts
