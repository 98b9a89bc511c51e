#pragma once
// What a host last put on its screen, so that a key wait presents only a screen that
// changed: the screen model's version and the cursor, which the version leaves out.
#include "platform/machine/screen.h"

#include <cstdint>

namespace hosts {

struct Presented {
    std::uint64_t version = 0;
    int cursorCol = 0, cursorRow = 0;
    std::uint16_t cursorShape = 0;
    bool graphics = false;
    bool valid = false; // false: nothing presented yet (or all to be presented anew)

    static Presented Of(const pc::Screen& s) {
        return {s.version, s.cursorCol, s.cursorRow, s.cursorShape, s.graphics, true};
    }
    friend bool operator==(const Presented&, const Presented&) = default;
};

} // namespace hosts
