// The terminal host's key decoder on any byte stream. The first byte picks how the stream is
// cut into reads (and whether the escape wait runs out after each read). The PC key bytes that
// come out must be well formed (every 0 is followed by a non-zero scan byte), bounded by what
// came in, not depend on how a stream without waits was cut, never lose or invent Ctrl-Break,
// and nothing may wait for ever: a run of digits resolves whatever is pending.
#include "fuzz_input.h"
#include "platform/hosts/terminal_keys.h"

#include <algorithm>
#include <vector>

namespace {

using fuzz::Check;

struct Decoded {
    std::vector<std::uint8_t> bytes;
    bool ctrlBreak = false;
};

Decoded Run(std::span<const std::uint8_t> stream, std::size_t chunk, bool flushEachRead) {
    hosts::KeyDecoder decoder;
    pc::Keyboard out;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        decoder.Feed(stream.subspan(at, std::min(chunk, stream.size() - at)), out);
        if (flushEachRead) {
            decoder.Flush(out);
            Check(!decoder.Pending(), "bytes pending after Flush");
        }
    }
    // Digits end every sequence or break it off: nothing may still wait after a run of them.
    static const std::vector<std::uint8_t> digits(64, '1');
    hosts::KeyDecoder copy = decoder;
    pc::Keyboard scratch;
    copy.Feed(digits, scratch);
    Check(!copy.Pending(), "bytes still wait after 64 digits");

    decoder.Flush(out);
    Check(!decoder.Pending(), "bytes pending after Flush");
    // A fresh key after the flush decodes on its own: no state is left over.
    const std::uint8_t up[] = {0x1B, '[', 'A'};
    pc::Keyboard after;
    decoder.Feed(up, after);
    Check(after.bytes.size() == 2 && after.bytes[0] == 0 && after.bytes[1] == 0x48,
          "Up after a flush is not 0, 48h", static_cast<long long>(after.bytes.size()));
    return {{out.bytes.begin(), out.bytes.end()}, out.ctrlBreak};
}

void CheckWellFormed(const Decoded& d, std::span<const std::uint8_t> stream) {
    Check(d.bytes.size() <= 2 * stream.size(), "more key bytes than twice the input",
          static_cast<long long>(d.bytes.size()), static_cast<long long>(stream.size()));
    std::size_t escapes = 0;
    for (std::size_t i = 0; i < d.bytes.size(); ++i) {
        if (d.bytes[i] == 0) {
            Check(i + 1 < d.bytes.size(), "an extended key without its scan byte");
            Check(d.bytes[i + 1] != 0, "an extended key with scan code 0");
            ++i;
            continue;
        }
        if (d.bytes[i] == 0x1B) ++escapes;
        Check(d.bytes[i] != 0x03, "Ctrl-C came out as a key, not as Ctrl-Break");
    }
    Check(escapes <= static_cast<std::size_t>(std::count(stream.begin(), stream.end(), 0x1B)),
          "an Esc key that was never typed");
    const bool typedCtrlC = std::find(stream.begin(), stream.end(), 0x03) != stream.end();
    Check(d.ctrlBreak == typedCtrlC, "Ctrl-Break lost or invented", d.ctrlBreak);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t how = in.Byte();
    const auto stream = in.Rest();
    const std::size_t chunk = 1 + how % 16;
    const bool flushEachRead = (how & 0x80) != 0;

    const Decoded cut = Run(stream, chunk, flushEachRead);
    CheckWellFormed(cut, stream);
    if (!flushEachRead) {
        // Without waits running out, how the reads were cut must not matter.
        const Decoded whole = Run(stream, std::max<std::size_t>(stream.size(), 1), false);
        Check(cut.bytes == whole.bytes, "the keys depend on how the stream was cut",
              static_cast<long long>(cut.bytes.size()), static_cast<long long>(whole.bytes.size()));
        Check(cut.ctrlBreak == whole.ctrlBreak, "Ctrl-Break depends on the cut");
    }
    return 0;
}
