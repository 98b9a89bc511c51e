#include "platform/hosts/terminal/input.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace hosts {
namespace {

// Drops what a step queued while the screen is too small.
class DropGuard {
  public:
    DropGuard(pc::Keyboard& keys, bool drop) : keys_(keys), before_(keys.bytes.size()), drop_(drop) {}
    ~DropGuard() {
        if (drop_) keys_.bytes.resize(before_);
    }
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;

  private:
    pc::Keyboard& keys_;
    std::size_t before_;
    bool drop_;
};

} // namespace

void KeyInput::ReadTypeahead() {
    // Typed before the keys were raw, the terminal turned Enter into a line feed.
    int n = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &n) != 0 || n <= 0) return;
    std::string bytes(static_cast<std::size_t>(std::min(n, 4096)), '\0');
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got <= 0) return;
    bytes.resize(static_cast<std::size_t>(got));
    std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    typeahead_ = std::move(bytes);
}

void KeyInput::TakeTypeahead(pc::Keyboard& keys, bool drop) {
    if (typeahead_.empty()) return;
    const std::string bytes = std::move(typeahead_);
    typeahead_.clear();
    DropGuard guard(keys, drop);
    decoder_.Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  keys);
}

bool KeyInput::Read(pc::Keyboard& keys, bool drop) {
    DropGuard guard(keys, drop);
    std::array<std::uint8_t, 4096> buf;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n > 0) {
            decoder_.Feed(std::span(buf.data(), static_cast<std::size_t>(n)), keys);
            pollfd more{STDIN_FILENO, POLLIN, 0};
            if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return true;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true; // a signal: the wait acts on it first (a stop in the background)
        } else {
            return false;
        }
    }
}

void KeyInput::Flush(pc::Keyboard& keys, bool drop) {
    DropGuard guard(keys, drop);
    decoder_.Flush(keys);
}

} // namespace hosts
