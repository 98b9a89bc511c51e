#pragma once
// Turns the bytes a terminal sends for key presses (xterm, VT220, rxvt and Linux console
// sequences, UTF-8 text) into PC key bytes. Pure: the host reads the bytes and feeds them.
#include "platform/machine/keyboard.h"

#include <cstdint>
#include <span>
#include <string>

namespace hosts {

class KeyDecoder {
  public:
    // Decodes what is complete in the bytes so far; an Esc that may start a sequence,
    // or a character cut short, waits for the next bytes or for Flush.
    void Feed(std::span<const std::uint8_t> bytes, pc::Keyboard& out);
    // Nothing more came within the escape wait: what waits is taken as it stands
    // (a lone Esc is the Esc key).
    void Flush(pc::Keyboard& out);
    // True when bytes wait for more input (the host then waits briefly before Flush).
    bool Pending() const { return !pending_.empty(); }

  private:
    void Decode(bool final, pc::Keyboard& out);
    std::string pending_;
};

} // namespace hosts
