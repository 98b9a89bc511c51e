#pragma once
// The BIOS keyboard queue as PC key bytes: an ordinary key is its character,
// an extended key is 0 followed by its scan code.
#include <cstdint>
#include <deque>

namespace pc {

struct Keyboard {
    std::deque<std::uint8_t> bytes;
    bool ctrlBreak = false; // set by a host when the user presses Ctrl-Break

    void PushChar(std::uint8_t c) { bytes.push_back(c); }
    void PushExtended(std::uint8_t scan) {
        bytes.push_back(0);
        bytes.push_back(scan);
    }
    bool Empty() const { return bytes.empty(); }
    std::uint8_t Pop() {
        std::uint8_t b = bytes.front();
        bytes.pop_front();
        return b;
    }
};

} // namespace pc
