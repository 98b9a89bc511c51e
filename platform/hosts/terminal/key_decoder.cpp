#include "platform/hosts/terminal/key_decoder.h"

#include "platform/hosts/shared/pc_keys.h"
#include "platform/machine/cp437.h"

#include <array>
#include <optional>
#include <string_view>

namespace hosts {
using namespace pc; // the code page table
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// A key's sequence longer than this is garbage (no key sends one): it is dropped.
constexpr std::size_t kMaxSequence = 32;
constexpr std::size_t kMaxAnswer = KeyDecoder::kMaxAnswer;
using Sink = KeyDecoder::AnswerSink;

void Give(const Sink& sink, std::string_view answer) {
    if (sink) sink(answer);
}

// The key the terminal named, with the modifiers, as the PC's bytes.
void Push(pc::Keyboard& out, PcKey key, unsigned mods = 0) {
    const PcKeyBytes k = PcBytes(key, mods);
    for (std::uint8_t b : k.bytes)
        out.PushChar(b);
    if (k.ctrlBreak) out.ctrlBreak = true;
}

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4); meta (8) counts as alt.
unsigned Modifiers(int param) {
    if (param < 2) return 0;
    const unsigned m = static_cast<unsigned>(param - 1);
    return (m & 1 ? kPcShift : 0) | (m & (2 | 8) ? kPcAlt : 0) | (m & 4 ? kPcCtrl : 0);
}

// A key named by a letter after CSI or SS3 (the same letters in both).
bool PushLetterKey(pc::Keyboard& out, char final, unsigned mods) {
    struct Named {
        char final;
        PcKey key;
    };
    static constexpr Named kKeys[] = {
        {'A', PcKey::Up},      {'B', PcKey::Down},    {'C', PcKey::Right},   {'D', PcKey::Left},
        {'H', PcKey::Home},    {'F', PcKey::End},     {'E', PcKey::Centre},  {'P', FunctionKey(1)},
        {'Q', FunctionKey(2)}, {'R', FunctionKey(3)}, {'S', FunctionKey(4)},
    };
    for (const Named& k : kKeys) {
        if (k.final != final) continue;
        Push(out, k.key, mods);
        return true;
    }
    return false;
}

// ESC [ number ~ keys (VT220 style).
void PushTildeKey(pc::Keyboard& out, int n, unsigned mods) {
    PcKey key = PcKey::None; // a key the PC has not got
    if (n == 1 || n == 7) key = PcKey::Home;
    if (n == 2) key = PcKey::Insert;
    if (n == 3) key = PcKey::Delete;
    if (n == 4 || n == 8) key = PcKey::End;
    if (n == 5) key = PcKey::PageUp;
    if (n == 6) key = PcKey::PageDown;
    if (n >= 11 && n <= 15) key = FunctionKey(n - 10);
    if (n >= 17 && n <= 21) key = FunctionKey(n - 11);
    if (n == 23 || n == 24) key = FunctionKey(n - 12);
    Push(out, key, mods);
}

// The application keypad (ESC O letter): the characters its keys type.
std::optional<std::uint8_t> KeypadChar(char c) {
    if (c >= 'p' && c <= 'y') return static_cast<std::uint8_t>('0' + (c - 'p'));
    switch (c) {
    case 'M':
        return 0x0D;
    case 'j':
        return '*';
    case 'k':
        return '+';
    case 'l':
        return ',';
    case 'm':
        return '-';
    case 'n':
        return '.';
    case 'o':
        return '/';
    case 'X':
        return '=';
    default:
        return std::nullopt;
    }
}

// A byte that can end or go on with a sequence; any other (control bytes, DEL, UTF-8) is typed.
bool IsSequenceByte(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b >= 0x20 && b <= 0x7E;
}

// The outcome of decoding the front of the pending bytes.
struct Step {
    std::size_t used = 0; // 0: more bytes are needed
};

// CSI: ESC [ parameters intermediates final. `s` starts at the ESC. Those with a private
// marker or intermediates (device attributes, mode and sixel reports, mouse reports) and
// those with a final no key has (window reports, status reports) are not keys: they go
// to the sink.
Step DecodeCsi(std::string_view s, bool final, pc::Keyboard& out, const Sink& sink) {
    if (s.size() < 3) {
        if (!final) return {0};
        out.PushChar(kEsc); // Alt+[ or Esc then [: the PC has no Alt+[, so Esc
        return {1};
    }
    if (s[2] == '[') { // Linux console F1..F5: ESC [ [ A..E
        if (s.size() < 4) {
            if (!final) return {0};
            return {s.size()};
        }
        // A control byte breaks the sequence off and is a key of its own (Ctrl-C above all).
        if (!IsSequenceByte(s[3])) return {3};
        if (s[3] >= 'A' && s[3] <= 'E') Push(out, FunctionKey(s[3] - 'A' + 1));
        return {4};
    }
    std::array<int, 2> params{-1, -1};
    std::size_t nParams = 0;
    bool privateMarker = false;
    for (std::size_t i = 2; i < s.size(); ++i) {
        auto b = static_cast<std::uint8_t>(s[i]);
        if (i >= (privateMarker ? kMaxAnswer : kMaxSequence)) return {i}; // nothing is this long
        if (b >= '0' && b <= '9') {
            if (nParams < params.size()) {
                int& p = params[nParams];
                p = (p < 0 ? 0 : p) * 10 + (b - '0');
                if (p > 9999) p = 9999;
            }
        } else if (b == ';') {
            ++nParams;
        } else if (b >= 0x3C && b <= 0x3F) {
            privateMarker = true; // replies and mouse reports, not keys
        } else if (b >= 0x20 && b <= 0x2F) {
            privateMarker = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            if (privateMarker) {
                Give(sink, s.substr(0, i + 1));
                return {i + 1};
            }
            unsigned mods = Modifiers(params[1]);
            char f = static_cast<char>(b);
            if (f == '~') {
                PushTildeKey(out, params[0], mods);
            } else if (f == 'Z') {
                Push(out, PcKey::Tab, kPcShift);
            } else if (!PushLetterKey(out, f, mods)) {
                Give(sink, s.substr(0, i + 1));
            }
            return {i + 1};
        } else {
            return {i}; // broken off by a control byte: drop what came, decode the byte anew
        }
    }
    if (!final) return {0};
    return {s.size()}; // cut short: dropped
}

// SS3: ESC O [modifier digit] letter.
Step DecodeSs3(std::string_view s, bool final, pc::Keyboard& out) {
    std::size_t at = 2;
    unsigned mods = 0;
    if (s.size() > at && s[at] >= '1' && s[at] <= '9') {
        mods = Modifiers(s[at] - '0');
        ++at;
    }
    if (s.size() <= at) {
        if (!final) return {0};
        if (at == 2) { // Alt+O, or Esc then O
            Push(out, LetterKey('O'), kPcAlt);
            return {2};
        }
        return {s.size()};
    }
    char f = s[at];
    if (!IsSequenceByte(f)) {
        // Broken off by a control byte, which is then a key of its own (Ctrl-C above all).
        if (at == 2) Push(out, LetterKey('O'), kPcAlt);
        return {at};
    }
    if (!PushLetterKey(out, f, mods)) {
        if (auto c = KeypadChar(f)) out.PushChar(*c);
    }
    return {at + 1};
}

// ESC _ (APC) or ESC P (DCS) followed by this byte opens a terminal's answer: kitty's
// "ESC _ G ...", DCS answers such as "ESC P 1 $ r ..." or "ESC P > | ...". Alt+P or
// Alt+_ followed by a letter or a control key stays a key.
bool OpensAnswer(char introducer, char c) {
    const auto b = static_cast<std::uint8_t>(c);
    if (introducer == 'P') return b >= 0x20 && b <= 0x3F;
    return b >= 0x20 && b <= 0x7E;
}

// An APC or DCS string, to its end (ESC \, or BEL as some terminals end it).
Step DecodeAnswerString(std::string_view s, bool final, const Sink& sink) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (i >= kMaxAnswer) return {i}; // no answer is this long: dropped so far
        const auto b = static_cast<std::uint8_t>(s[i]);
        if (b == 0x07) {
            Give(sink, s.substr(0, i + 1));
            return {i + 1};
        }
        if (b == kEsc) {
            if (i + 1 >= s.size()) break;
            if (s[i + 1] == '\\') {
                Give(sink, s.substr(0, i + 2));
                return {i + 2};
            }
            return {i}; // broken off: the Esc starts anew
        }
        // A control byte breaks it off and is a key of its own (Ctrl-C above all).
        if (b < 0x20 || b == 0x7F) return {i};
    }
    if (!final) return {0};
    return {s.size()}; // cut short: dropped
}

// A byte sequence starting with ESC.
Step DecodeEscape(std::string_view s, bool final, pc::Keyboard& out, const Sink& sink) {
    if (s.size() < 2) {
        if (!final) return {0};
        out.PushChar(kEsc);
        return {1};
    }
    auto next = static_cast<std::uint8_t>(s[1]);
    if (next == '[') return DecodeCsi(s, final, out, sink);
    if (next == 'O') return DecodeSs3(s, final, out);
    if (next == 'P' || next == '_') {
        if (s.size() < 3 && !final) return {0};
        if (s.size() >= 3 && OpensAnswer(static_cast<char>(next), s[2]))
            return DecodeAnswerString(s, final, sink);
    }
    // A string terminator of its own is the tail of an answer cut off: not a key.
    if (next == '\\') return {2};
    // Esc sent ahead of a key: the terminal's way of saying Alt.
    PcKey key = PcKey::None;
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))
        key = LetterKey(static_cast<char>(next));
    if (next >= '0' && next <= '9') key = DigitKey(static_cast<char>(next));
    if (next == '-') key = PcKey::Minus;
    if (next == '=') key = PcKey::Equals;
    if (next == ' ') key = PcKey::Space;
    if (next == 0x7F || next == 0x08) key = PcKey::Backspace;
    if (next == 0x0D) key = PcKey::Enter;
    if (key != PcKey::None) {
        Push(out, key, kPcAlt);
        return {2};
    }
    // Esc and then another key typed fast (Esc Esc, Esc Tab ...): the Esc alone, the
    // other byte decoded on its own.
    out.PushChar(kEsc);
    return {1};
}

// One ordinary byte, or a UTF-8 character.
Step DecodeChar(std::string_view s, bool final, pc::Keyboard& out) {
    auto b = static_cast<std::uint8_t>(s[0]);
    if (b < 0x20 || b == 0x7F) {
        // Control bytes are the keys that send them. NUL is Ctrl+Space (Ctrl+2 and
        // Ctrl+@ send it too); Tab, Enter and Backspace are those keys, not Ctrl+I,
        // Ctrl+M and Ctrl+H, though the PC gives the same bytes for both.
        PcKey key = PcKey::None;
        unsigned mods = kPcCtrl;
        if (b == 0x00) key = PcKey::Space;
        if (b >= 0x01 && b <= 0x1A) key = LetterKey(static_cast<char>('A' + b - 1));
        if (b == 0x1C) key = PcKey::Backslash;
        if (b == 0x1D) key = PcKey::RightBracket;
        if (b == 0x1E) key = DigitKey('6');
        if (b == 0x1F) key = PcKey::Minus;
        if (b == 0x09 || b == 0x0D || b == 0x7F) {
            key = b == 0x09 ? PcKey::Tab : b == 0x0D ? PcKey::Enter : PcKey::Backspace;
            mods = 0;
        }
        Push(out, key, mods);
        return {1};
    }
    if (b < 0x80) {
        out.PushChar(b);
        return {1};
    }
    Utf8Step u = DecodeUtf8(s);
    if (u.length == 0) return {final ? s.size() : 0};
    if (u.ch) {
        // Only what shows as a character: a glyph that stands for a control byte would
        // act as a key (the arrow U+2190 is 1Bh, Esc), so it is dropped.
        auto c = UnicodeToCp437(*u.ch);
        if (c && *c >= 0x80) out.PushChar(*c);
    }
    return {u.length};
}

} // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, pc::Keyboard& out) {
    pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Decode(false, out);
}

void KeyDecoder::Flush(pc::Keyboard& out) {
    Decode(true, out);
}

int KeyDecoder::WaitMs() const {
    const std::string_view p = pending_;
    if (p.size() >= 3 && static_cast<std::uint8_t>(p[0]) == kEsc) {
        if ((p[1] == 'P' || p[1] == '_') && OpensAnswer(p[1], p[2])) return kAnswerWaitMs;
        if (p[1] == '[' && p[2] >= 0x3C && p[2] <= 0x3F) return kAnswerWaitMs;
    }
    return kEscapeWaitMs;
}

void KeyDecoder::Decode(bool final, pc::Keyboard& out) {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        Step st = static_cast<std::uint8_t>(rest[0]) == kEsc ? DecodeEscape(rest, final, out, sink_)
                                                             : DecodeChar(rest, final, out);
        if (st.used == 0) break;
        rest.remove_prefix(st.used);
    }
    pending_.erase(0, pending_.size() - rest.size());
}

} // namespace hosts
