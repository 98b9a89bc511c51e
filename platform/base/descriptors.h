#pragma once
// A file descriptor's owner, and whole reads and writes: the loops every caller of
// read(2) and write(2) otherwise writes again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

// Owns one descriptor and closes it when it goes; moved, not copied.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }

    int Get() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // The descriptor, no longer owned.
    int Release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the one held (if any) and takes `fd`.
    void Reset(int fd = -1) noexcept;
    // Closes it now: 0, or the errno of a failed close. Linux releases the descriptor
    // even when close reports EINTR, so that is no failure.
    int Close() noexcept;

  private:
    int fd_ = -1;
};

// What a write does when a non-blocking descriptor is full.
enum class WhenFull {
    Fail, // EAGAIN is the failure
    Wait, // waits until it takes more (a terminal set non-blocking by another program)
};

// Writes all the bytes: again after a signal and after a short write. 0, or the errno of
// the failure (EIO for a descriptor that takes nothing and reports no error).
int WriteAll(int fd, const void* data, std::size_t size, WhenFull full = WhenFull::Fail);
inline int WriteAll(int fd, std::string_view bytes, WhenFull full = WhenFull::Fail) {
    return WriteAll(fd, bytes.data(), bytes.size(), full);
}
inline int WriteAll(int fd, std::span<const std::uint8_t> bytes, WhenFull full = WhenFull::Fail) {
    return WriteAll(fd, bytes.data(), bytes.size(), full);
}

struct ReadResult {
    std::size_t size = 0; // bytes read: fewer than asked at the end of the file
    int error = 0;        // 0, or the errno that stopped it
};

// Reads until `size` bytes are in or the file ends: again after a signal and after a
// short read.
ReadResult ReadAll(int fd, void* data, std::size_t size);

} // namespace pc
