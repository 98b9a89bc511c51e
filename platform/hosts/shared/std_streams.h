#pragma once
// The standard streams of the three programs. Started with one of descriptors 0 to 2
// closed (`2>&-`, as cron may), the first file a program opens would take its number,
// and its reports would be written into that file; and output that cannot be written
// (`>/dev/full`) must not end as success.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace hosts {

// Opens /dev/null on each of descriptors 0 to 2 that is closed; call it before anything
// is opened. As glibc does for set-user-ID programs, it opens them the way they cannot
// be used (0 for writing, 1 and 2 for reading), so that output to a closed stream stays
// an error to report, not a silent loss. False when /dev/null cannot be opened.
inline bool KeepStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened < 0) return false;
        // The lowest free number is taken, and those below are open by now.
        if (opened != fd) {
            if (dup2(opened, fd) != fd) return false;
            close(opened);
        }
    }
    return true;
}

// Writes the text to standard output and flushes it: "" when all of it went out, else
// why not.
inline std::string WriteStandardOutput(std::string_view text) {
    errno = 0;
    if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ||
        std::fflush(stdout) != 0 || std::ferror(stdout))
        return std::string("cannot write to standard output: ") +
               (errno ? std::strerror(errno) : "write error");
    return "";
}

} // namespace hosts
