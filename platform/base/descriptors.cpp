#include "platform/base/descriptors.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace pc {

void Fd::Reset(int fd) noexcept {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

int Fd::Close() noexcept {
    const int fd = Release();
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
}

int WriteAll(int fd, const void* data, std::size_t size, WhenFull full) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return EIO;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && full == WhenFull::Wait) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return errno;
    }
    return 0;
}

ReadResult ReadAll(int fd, void* data, std::size_t size) {
    ReadResult out;
    auto* at = static_cast<unsigned char*>(data);
    while (out.size < size) {
        const ssize_t n = ::read(fd, at + out.size, size - out.size);
        if (n > 0) {
            out.size += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            out.error = errno;
            break;
        }
    }
    return out;
}

} // namespace pc
