#pragma once
// Turns the bytes a terminal sends for key presses (xterm, VT220, rxvt and Linux console
// sequences, UTF-8 text) into PC key bytes, and tells the terminal's own answers (APC and
// DCS strings, device attributes, window and other reports) from keys: they are
// recognised whole, whenever they come, and handed on, never typed. Pure: the host
// reads the bytes and feeds them.
#include "platform/machine/keyboard.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace hosts {

class KeyDecoder {
  public:
    // How long bytes that may start a key's sequence wait for the rest; a lone Esc is
    // then the Esc key.
    static constexpr int kEscapeWaitMs = 25;
    // How long the start of a terminal's answer waits for the rest (a slow link may
    // split it) before it is dropped.
    static constexpr int kAnswerWaitMs = 500;
    // The longest answer kept whole; a longer one is dropped at this length.
    static constexpr std::size_t kMaxAnswer = 4096;

    // Called with each whole answer, from its Esc to its end.
    using AnswerSink = std::function<void(std::string_view answer)>;
    void OnAnswer(AnswerSink sink) { sink_ = std::move(sink); }

    // Decodes what is complete in the bytes so far; an Esc that may start a sequence,
    // or a character cut short, waits for the next bytes or for Flush.
    void Feed(std::span<const std::uint8_t> bytes, pc::Keyboard& out);
    // Nothing more came within WaitMs: what waits is taken as it stands (a lone Esc is
    // the Esc key, the start of an answer is dropped).
    void Flush(pc::Keyboard& out);
    // True when bytes wait for more input (the host then waits WaitMs before Flush).
    bool Pending() const { return !pending_.empty(); }
    int WaitMs() const;

  private:
    void Decode(bool final, pc::Keyboard& out);
    std::string pending_;
    AnswerSink sink_;
};

} // namespace hosts
