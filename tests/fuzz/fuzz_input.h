#pragma once
// Reads the fuzzer's bytes front to back: the first bytes choose the case, the rest is the
// input under test. Past the end every read gives 0, so any input is a valid case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace fuzz {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
    std::uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::int16_t Word() {
        const int low = Byte();
        return static_cast<std::int16_t>(low | (Byte() << 8));
    }
    std::span<const std::uint8_t> Rest() const {
        return at_ < bytes_.size() ? bytes_.subspan(at_) : std::span<const std::uint8_t>{};
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A broken invariant: say which and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "invariant broken: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}
inline void Check(bool ok, const char* what, long long a = 0, long long b = 0) {
    if (!ok) Fail(what, a, b);
}

} // namespace fuzz
