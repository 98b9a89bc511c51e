#include "platform/hosts/terminal/keys.h"

#include "platform/hosts/shared/keys.h"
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

constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;

// PC BIOS scan codes of the keys the sequences name.
enum class Key { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Centre, F };

void Extended(pc::Keyboard& out, std::uint8_t scan) {
    out.PushExtended(scan);
}

// Function key n (1..12) with the modifiers, as the PC keyboard BIOS reports it.
void PushFunction(pc::Keyboard& out, int n, unsigned mods) {
    if (n >= 11) { // F11, F12 of the enhanced keyboard
        std::uint8_t base = mods & kAlt ? 0x8B : mods & kCtrl ? 0x89 : mods & kShift ? 0x87 : 0x85;
        Extended(out, static_cast<std::uint8_t>(base + (n - 11)));
        return;
    }
    Extended(out, pc_keys::FunctionScan(n, mods & kAlt, mods & kCtrl, mods & kShift));
}

void PushKey(pc::Keyboard& out, Key k, unsigned mods) {
    struct Codes {
        std::uint8_t plain, ctrl, alt;
    };
    // Shift does not change these keys' scan codes on the PC.
    static constexpr std::array<Codes, 11> kCodes = {{
        {0x48, 0x8D, 0x98}, // Up
        {0x50, 0x91, 0xA0}, // Down
        {0x4B, 0x73, 0x9B}, // Left
        {0x4D, 0x74, 0x9D}, // Right
        {0x47, 0x77, 0x97}, // Home
        {0x4F, 0x75, 0x9F}, // End
        {0x49, 0x84, 0x99}, // PgUp
        {0x51, 0x76, 0xA1}, // PgDn
        {0x52, 0x92, 0xA2}, // Insert
        {0x53, 0x93, 0xA3}, // Delete
        {0x4C, 0x8F, 0x4C}, // keypad 5 without Num Lock
    }};
    const Codes& c = kCodes[static_cast<std::size_t>(k)];
    Extended(out, mods & kAlt ? c.alt : mods & kCtrl ? c.ctrl : c.plain);
}

// Alt+letter's scan code, `upper` being A to Z.
std::uint8_t LetterScan(char upper) {
    return pc_keys::kLetterScan[static_cast<std::size_t>(upper - 'A')];
}

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4); meta (8) counts as alt.
unsigned Modifiers(int param) {
    if (param < 2) return 0;
    unsigned m = static_cast<unsigned>(param - 1);
    return (m & 7) | (m & 8 ? kAlt : 0);
}

// A key named by a letter after CSI or SS3 (the same letters in both).
bool PushLetterKey(pc::Keyboard& out, char final, unsigned mods) {
    switch (final) {
    case 'A':
        PushKey(out, Key::Up, mods);
        return true;
    case 'B':
        PushKey(out, Key::Down, mods);
        return true;
    case 'C':
        PushKey(out, Key::Right, mods);
        return true;
    case 'D':
        PushKey(out, Key::Left, mods);
        return true;
    case 'H':
        PushKey(out, Key::Home, mods);
        return true;
    case 'F':
        PushKey(out, Key::End, mods);
        return true;
    case 'E':
        PushKey(out, Key::Centre, mods);
        return true;
    case 'P':
        PushFunction(out, 1, mods);
        return true;
    case 'Q':
        PushFunction(out, 2, mods);
        return true;
    case 'R':
        PushFunction(out, 3, mods);
        return true;
    case 'S':
        PushFunction(out, 4, mods);
        return true;
    default:
        return false;
    }
}

// ESC [ number ~ keys (VT220 style).
void PushTildeKey(pc::Keyboard& out, int n, unsigned mods) {
    switch (n) {
    case 1:
    case 7:
        PushKey(out, Key::Home, mods);
        return;
    case 2:
        PushKey(out, Key::Ins, mods);
        return;
    case 3:
        PushKey(out, Key::Del, mods);
        return;
    case 4:
    case 8:
        PushKey(out, Key::End, mods);
        return;
    case 5:
        PushKey(out, Key::PgUp, mods);
        return;
    case 6:
        PushKey(out, Key::PgDn, mods);
        return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        PushFunction(out, n - 10, mods);
        return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        PushFunction(out, n - 11, mods);
        return;
    case 23:
    case 24:
        PushFunction(out, n - 12, mods);
        return;
    default:
        return; // a key the PC has not got
    }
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
        if (s[3] >= 'A' && s[3] <= 'E') PushFunction(out, s[3] - 'A' + 1, 0);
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
                Extended(out, 0x0F); // Shift+Tab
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
            Extended(out, LetterScan('O'));
            return {2};
        }
        return {s.size()};
    }
    char f = s[at];
    if (!IsSequenceByte(f)) {
        // Broken off by a control byte, which is then a key of its own (Ctrl-C above all).
        if (at == 2) Extended(out, LetterScan('O'));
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
    if (next >= 'a' && next <= 'z') next = static_cast<std::uint8_t>(next - 'a' + 'A');
    if (next >= 'A' && next <= 'Z') {
        Extended(out, LetterScan(static_cast<char>(next)));
        return {2};
    }
    if (next >= '1' && next <= '9') {
        Extended(out, static_cast<std::uint8_t>(0x78 + (next - '1')));
        return {2};
    }
    switch (next) {
    case '0':
        Extended(out, 0x81);
        return {2};
    case '-':
        Extended(out, 0x82);
        return {2};
    case '=':
        Extended(out, 0x83);
        return {2};
    case 0x7F:
    case 0x08:
        Extended(out, 0x0E);
        return {2}; // Alt+Backspace
    case 0x0D:
        Extended(out, 0x1C);
        return {2}; // Alt+Enter
    default:
        // Esc and then another key typed fast (Esc Esc, Esc Space ...): the Esc alone,
        // the other byte decoded on its own.
        out.PushChar(kEsc);
        return {1};
    }
}

// One ordinary byte, or a UTF-8 character.
Step DecodeChar(std::string_view s, bool final, pc::Keyboard& out) {
    auto b = static_cast<std::uint8_t>(s[0]);
    if (b == 0x03) { // Ctrl-C is the PC's Ctrl-Break
        out.ctrlBreak = true;
        return {1};
    }
    if (b == 0x7F) { // Backspace as most terminals send it
        out.PushChar(0x08);
        return {1};
    }
    if (b == 0x00) { // Ctrl+Space / Ctrl+@
        Extended(out, 0x03);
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
        Step st = static_cast<std::uint8_t>(rest[0]) == kEsc
                      ? DecodeEscape(rest, final, out, sink_)
                      : DecodeChar(rest, final, out);
        if (st.used == 0) break;
        rest.remove_prefix(st.used);
    }
    pending_.erase(0, pending_.size() - rest.size());
}

} // namespace hosts
