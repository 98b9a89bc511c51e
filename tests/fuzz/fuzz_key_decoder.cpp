// The terminal host's key decoder on any byte stream. The first byte picks how the stream is
// cut into reads (and whether the escape wait runs out after each read). The PC key bytes that
// come out must be well formed (every 0 is followed by a non-zero scan byte), bounded by what
// came in, not depend on how a stream without waits was cut, never lose or invent Ctrl-Break,
// and nothing may wait for ever: a run of digits and a CR resolve whatever is pending. The
// terminal's answers handed on are whole escape strings taken from the stream; one of the
// terminal's real answers put anywhere nothing is pending (the second byte picks which, the
// third where) is handed on whole and changes no key.
#include "fuzz_input.h"
#include "platform/hosts/terminal/key_decoder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

struct Decoded {
    std::vector<std::uint8_t> bytes;
    bool ctrlBreak = false;
    std::vector<std::string> answers;
};

Decoded Run(std::span<const std::uint8_t> stream, std::size_t chunk, bool flushEachRead) {
    Decoded d;
    hosts::KeyDecoder decoder;
    decoder.OnAnswer([&](std::string_view a) { d.answers.emplace_back(a); });
    pc::Keyboard out;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        decoder.Feed(stream.subspan(at, std::min(chunk, stream.size() - at)), out);
        if (flushEachRead) {
            decoder.Flush(out);
            Check(!decoder.Pending(), "bytes pending after Flush");
        }
    }
    // Digits end every key's sequence or break it off, a CR breaks off an answer: nothing
    // may still wait after them.
    static const std::vector<std::uint8_t> resolve = [] {
        std::vector<std::uint8_t> v(64, '1');
        v.push_back('\r');
        return v;
    }();
    hosts::KeyDecoder copy = decoder;
    copy.OnAnswer(nullptr);
    pc::Keyboard scratch;
    copy.Feed(resolve, scratch);
    Check(!copy.Pending(), "bytes still wait after 64 digits and a CR");

    decoder.Flush(out);
    Check(!decoder.Pending(), "bytes pending after Flush");
    // A fresh key after the flush decodes on its own: no state is left over.
    const std::uint8_t up[] = {0x1B, '[', 'A'};
    pc::Keyboard after;
    decoder.Feed(up, after);
    Check(after.bytes.size() == 2 && after.bytes[0] == 0 && after.bytes[1] == 0x48,
          "Up after a flush is not 0, 48h", static_cast<long long>(after.bytes.size()));
    d.bytes.assign(out.bytes.begin(), out.bytes.end());
    d.ctrlBreak = out.ctrlBreak;
    return d;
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
    const std::string_view all(reinterpret_cast<const char*>(stream.data()), stream.size());
    for (const std::string& a : d.answers) {
        Check(a.size() >= 3 && a[0] == '\x1b', "an answer that is no escape sequence",
              static_cast<long long>(a.size()));
        Check(a.size() <= hosts::KeyDecoder::kMaxAnswer + 1, "an answer longer than the bound",
              static_cast<long long>(a.size()));
        Check(all.find(a) != std::string_view::npos, "an answer that never came");
        Check(a.find('\x03') == std::string::npos, "Ctrl-C swallowed by an answer");
    }
}

// What terminals answer to the start's queries, and what else they report.
const char* const kAnswers[] = {
    "\x1b_Gi=31;OK\x1b\\",
    "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\",
    "\x1bP1$r2 q\x1b\\",
    "\x1bP0$r\x1b\\",
    "\x1bP>|xterm(379)\x1b\\",
    "\x1bP!|00000000\x1b\\",
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
    "\x1b[?63;1;2;3;4;6;9;15;16;29c",
    "\x1b[>41;379;0c",
    "\x1b[?2;0;1000;1000S",
    "\x1b[6;16;8t",
    "\x1b[8;25;80t",
    "\x1b[4;400;640t",
    "\x1b[0n",
    "\x1b[?1;2$y",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t how = in.Byte();
    const std::uint8_t which = in.Byte();
    const std::uint8_t where = in.Byte();
    const auto stream = in.Rest();
    const std::size_t chunk = 1 + how % 16;
    const bool flushEachRead = (how & 0x80) != 0;

    const Decoded cut = Run(stream, chunk, flushEachRead);
    CheckWellFormed(cut, stream);
    if (flushEachRead) return 0;
    // Without waits running out, how the reads were cut must not matter.
    const Decoded whole = Run(stream, std::max<std::size_t>(stream.size(), 1), false);
    Check(cut.bytes == whole.bytes, "the keys depend on how the stream was cut",
          static_cast<long long>(cut.bytes.size()), static_cast<long long>(whole.bytes.size()));
    Check(cut.ctrlBreak == whole.ctrlBreak, "Ctrl-Break depends on the cut");
    Check(cut.answers == whole.answers, "the answers depend on how the stream was cut");

    // An answer where nothing waits: handed on whole, the keys as without it.
    const std::size_t at = stream.size() * where / 256;
    hosts::KeyDecoder front;
    pc::Keyboard scratch;
    front.Feed(stream.first(at), scratch);
    if (front.Pending()) return 0;
    const std::string_view answer = kAnswers[which % std::size(kAnswers)];
    std::vector<std::uint8_t> with(stream.begin(), stream.begin() + static_cast<long>(at));
    with.insert(with.end(), answer.begin(), answer.end());
    with.insert(with.end(), stream.begin() + static_cast<long>(at), stream.end());
    const Decoded withAnswer = Run(with, with.size(), false);
    Check(withAnswer.bytes == whole.bytes, "an answer changed the keys",
          static_cast<long long>(withAnswer.bytes.size()),
          static_cast<long long>(whole.bytes.size()));
    Check(withAnswer.ctrlBreak == whole.ctrlBreak, "an answer changed Ctrl-Break");
    Check(withAnswer.answers.size() == whole.answers.size() + 1, "the answer was not handed on",
          static_cast<long long>(withAnswer.answers.size()));
    Check(std::count(withAnswer.answers.begin(), withAnswer.answers.end(), std::string(answer)) ==
              std::count(whole.answers.begin(), whole.answers.end(), std::string(answer)) + 1,
          "the answer was not handed on whole");
    return 0;
}
