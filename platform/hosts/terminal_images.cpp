#include "platform/hosts/terminal_images.h"

#include "platform/render/png.h"

#include <algorithm>
#include <cerrno>
#include <chafa.h>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace hosts {
namespace {

std::string_view Get(const Environment& env, std::string_view name) {
    for (const std::string& e : env) {
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0)
            return std::string_view(e).substr(name.size() + 1);
    }
    return {};
}

bool Has(const Environment& env, std::string_view name) {
    for (const std::string& e : env) {
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0)
            return true;
    }
    return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// What libchafa's terminal database makes of the environment.
struct ChafaFinds {
    bool kitty = false, sixel = false, iterm2 = false;
};
ChafaFinds DetectWithChafa(const Environment& env) {
    std::vector<gchar*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env)
        envp.push_back(const_cast<gchar*>(e.c_str()));
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
    ChafaFinds f;
    if (info != nullptr) {
        f.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
        f.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        f.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
        chafa_term_info_unref(info);
    }
    return f;
}

// A CSI's parameters as numbers ("?64;1;4" gives 64 1 4).
std::vector<int> Numbers(std::string_view params) {
    std::vector<int> out;
    int n = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (c - '0');
            if (n > 1000000) n = 1000000; // an absurd answer must not overflow
        } else if (c == ';') {
            out.push_back(n < 0 ? 0 : n);
            n = -1;
        }
    }
    if (n >= 0) out.push_back(n);
    return out;
}

constexpr std::size_t kChunk = 4096; // the most base64 one kitty escape may carry

} // namespace

const char* ProtocolName(ImageProtocol p) {
    switch (p) {
    case ImageProtocol::Kitty:
        return "kitty";
    case ImageProtocol::Sixel:
        return "sixel";
    case ImageProtocol::Iterm2:
        return "iterm2";
    case ImageProtocol::Symbols:
        break;
    }
    return "symbols";
}

Environment CurrentEnvironment() {
    Environment env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        env.emplace_back(*e);
    return env;
}

bool InsideMultiplexer(const Environment& env) {
    std::string_view term = Get(env, "TERM");
    return Has(env, "TMUX") || Has(env, "STY") || StartsWith(term, "screen") ||
           StartsWith(term, "tmux");
}

std::string TerminalQueries(const Environment& env) {
    std::string_view term = Get(env, "TERM");
    // The Linux console has no images and may print what it does not understand.
    if (term.empty() || term == "dumb" || StartsWith(term, "linux")) return {};
    std::string q;
    // A multiplexer would swallow or garble the kitty query; its own answers are
    // what counts there.
    if (!InsideMultiplexer(env)) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    // The cell size, the largest sixel picture (xterm draws none beyond it), then the
    // attributes.
    q += "\x1b[16t\x1b[?2;1S\x1b[c";
    return q;
}

TerminalAnswers ParseAnswers(std::string_view in, std::string& typed) {
    TerminalAnswers a;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '\x1b' || i + 1 >= in.size()) {
            typed += in[i++];
            continue;
        }
        if (in[i + 1] == '_') { // an APC: the kitty graphics reply
            std::size_t end = in.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break; // cut off: drop it
            std::string_view body = in.substr(i + 2, end - i - 2);
            if (StartsWith(body, "G") && body.find(";OK") != std::string_view::npos)
                a.kittyGraphics = true;
            i = end + 2;
            continue;
        }
        if (in[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < in.size() && in[j] >= 0x30 && in[j] <= 0x3F)
                ++j;
            if (j >= in.size()) {
                // Cut off: a reply of ours (drop it), or keys to keep.
                if (i + 2 < in.size() && in[i + 2] == '?') break;
                typed.append(in.substr(i));
                break;
            }
            std::string_view params = in.substr(i + 2, j - i - 2);
            char final = in[j];
            if (final == 'c' && StartsWith(params, "?")) {
                a.deviceAttributesSeen = true;
                a.deviceAttributes = Numbers(params.substr(1));
                i = j + 1;
                continue;
            }
            if (final == 'S' && StartsWith(params, "?")) {
                // "? 2 ; 0 ; width ; height": the sixel limit; other items or statuses say
                // nothing of it.
                std::vector<int> n = Numbers(params.substr(1));
                if (n.size() == 4 && n[0] == 2 && n[1] == 0) {
                    a.sixelMaxWidth = n[2];
                    a.sixelMaxHeight = n[3];
                }
                i = j + 1;
                continue;
            }
            if (final == 't') {
                std::vector<int> n = Numbers(params);
                if (n.size() == 3 && n[0] == 6) {
                    a.cellHeight = n[1];
                    a.cellWidth = n[2];
                    i = j + 1;
                    continue;
                }
            }
        }
        typed += in[i++];
    }
    return a;
}

TerminalAnswers QueryTerminal(int inFd, int outFd, const Environment& env, int deadlineMs,
                              std::string& typed) {
    std::string q = TerminalQueries(env);
    if (q.empty()) return {};
    termios saved{};
    if (tcgetattr(inFd, &saved) != 0) return {};
    // No echo of the replies, and bytes as they come.
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSANOW, &raw);

    std::string in;
    TerminalAnswers a;
    std::size_t sent = 0;
    while (sent < q.size()) {
        ssize_t n = write(outFd, q.data() + sent, q.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (sent == q.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        pollfd p{inFd, POLLIN, 0};
        int rc = poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0 || !(p.revents & POLLIN)) break;
        char buf[512];
        ssize_t n = read(inFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        std::string scratch;
        if (ParseAnswers(in, scratch).deviceAttributesSeen) break;
    }
    tcsetattr(inFd, TCSANOW, &saved);
    a = ParseAnswers(in, typed);
    return a;
}

ImageProtocol ChooseProtocol(const Environment& env, const TerminalAnswers& answers) {
    const bool sixelAnswer =
        std::find(answers.deviceAttributes.begin(), answers.deviceAttributes.end(), 4) !=
        answers.deviceAttributes.end();
    // tmux 3.3 and screen pass no images through; a multiplexer built with sixel
    // support says so itself and draws them in its own panes.
    if (InsideMultiplexer(env)) return sixelAnswer ? ImageProtocol::Sixel : ImageProtocol::Symbols;
    ChafaFinds chafa = DetectWithChafa(env);
    if (answers.kittyGraphics || chafa.kitty) return ImageProtocol::Kitty;
    if (sixelAnswer || chafa.sixel) return ImageProtocol::Sixel;
    if (chafa.iterm2) return ImageProtocol::Iterm2;
    return ImageProtocol::Symbols;
}

Placement FitPicture(ImageProtocol p, int termCols, int termRows, int cellWidth, int cellHeight) {
    Placement out;
    if (termCols <= 0 || termRows <= 1 || cellWidth <= 0 || cellHeight <= 0) return out;
    // Terminal sizes are bounded by the kernel's 16-bit winsize, cells by sane fonts,
    // so these products stay far inside int.
    cellWidth = std::min(cellWidth, 1000);
    cellHeight = std::min(cellHeight, 1000);
    if (p == ImageProtocol::Symbols) {
        out.cols = std::min(termCols, termRows * cellHeight * 4 / (3 * cellWidth));
        out.cols = std::max(out.cols, 1);
        out.rows =
            std::clamp((out.cols * cellWidth * 3 + 2 * cellHeight) / (4 * cellHeight), 1, termRows);
        out.width = out.cols * cellWidth;
        out.height = out.rows * cellHeight;
        return out;
    }
    const int availW = termCols * cellWidth;
    const int availH = (termRows - 1) * cellHeight;
    out.width = std::min(availW, availH * 4 / 3);
    out.height = std::min(availH, (out.width * 3 + 2) / 4);
    out.cols = (out.width + cellWidth - 1) / cellWidth;
    out.rows = (out.height + cellHeight - 1) / cellHeight;
    return out;
}

Placement LimitPicture(Placement where, int maxWidth, int maxHeight, int cellWidth,
                       int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) return where;
    int w = where.width;
    if (maxWidth > 0) w = std::min(w, maxWidth);
    if (maxHeight > 0) w = std::min(w, maxHeight * 4 / 3);
    if (w >= where.width) return where;
    where.width = std::max(w, 0);
    where.height = (where.width * 3 + 2) / 4;
    if (maxHeight > 0) where.height = std::min(where.height, maxHeight);
    where.cols = (where.width + cellWidth - 1) / cellWidth;
    where.rows = (where.height + cellHeight - 1) / cellHeight;
    return where;
}

namespace {
// The source positions one target position looks at: its centre first (as
// render::Scale samples), then, when shrinking, the rest of what it covers.
std::vector<std::vector<std::size_t>> Footprints(int from, int to) {
    std::vector<std::vector<std::size_t>> out(static_cast<std::size_t>(to));
    for (int t = 0; t < to; ++t) {
        auto& f = out[static_cast<std::size_t>(t)];
        const auto centre =
            static_cast<std::size_t>((2 * static_cast<long long>(t) + 1) * from / (2LL * to));
        f.push_back(centre);
        if (from <= to) continue;
        const auto lo = static_cast<std::size_t>(static_cast<long long>(t) * from / to);
        const auto hi = static_cast<std::size_t>((static_cast<long long>(t) + 1) * from / to);
        for (std::size_t i = lo; i < hi; ++i)
            if (i != centre) f.push_back(i);
    }
    return out;
}
} // namespace

IndexedPicture ScaleScreen(const pc::Screen& s, int w, int h) {
    if (!s.graphics || s.width <= 0 || s.height <= 0 ||
        s.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height))
        throw std::invalid_argument("terminal: no consistent graphics frame to show");
    if (w <= 0 || h <= 0) throw std::invalid_argument("terminal: empty picture size");
    IndexedPicture p;
    p.width = w;
    p.height = h;
    p.palette = s.palette;
    p.indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Shrunk, a one-pixel curve would lose the rows and columns that fall between
    // samples: a target pixel takes any drawn (non-background, colour 0 is the
    // background) pixel it covers. Not shrunk, it is exactly render::Scale.
    const auto xs = Footprints(s.width, w);
    const auto ys = Footprints(s.height, h);
    const auto sw = static_cast<std::size_t>(s.width);
    std::uint8_t* dst = p.indices.data();
    for (const auto& fy : ys) {
        for (const auto& fx : xs) {
            std::uint8_t c = s.pixels[fy[0] * sw + fx[0]];
            for (std::size_t i = 0; c == 0 && i < fy.size(); ++i)
                for (std::size_t j = 0; c == 0 && j < fx.size(); ++j)
                    c = s.pixels[fy[i] * sw + fx[j]];
            *dst++ = static_cast<std::uint8_t>(c & 15);
        }
    }
    return p;
}

std::string EncodeSixel(const IndexedPicture& p) {
    std::string out;
    const std::size_t w = static_cast<std::size_t>(p.width);
    out.reserve(w * static_cast<std::size_t>(p.height) / 4 + 256);
    // P2 = 1: pixels no register paints keep what is behind; we paint every one.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(p.width) + ";" + std::to_string(p.height);
    std::array<bool, 16> used{};
    for (std::uint8_t c : p.indices)
        used[c & 15] = true;
    for (int c = 0; c < 16; ++c) {
        if (!used[static_cast<std::size_t>(c)]) continue;
        const pc::Rgb& rgb = p.palette[static_cast<std::size_t>(c)];
        auto pct = [](std::uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
        // Appended piece by piece: GCC 12's -Wrestrict misfires on the chained form.
        out += '#';
        out += std::to_string(c);
        out += ";2;";
        out += pct(rgb.r);
        out += ';';
        out += pct(rgb.g);
        out += ';';
        out += pct(rgb.b);
    }
    // One band: for each colour, the six-bit column masks across the width.
    std::vector<std::uint8_t> bits(16 * w);
    for (int top = 0; top < p.height; top += 6) {
        std::fill(bits.begin(), bits.end(), 0);
        std::array<bool, 16> inBand{};
        const int rows = std::min(6, p.height - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = p.indices.data() + static_cast<std::size_t>(top + r) * w;
            for (std::size_t x = 0; x < w; ++x) {
                const std::size_t c = row[x] & 15u;
                bits[c * w + x] |= static_cast<std::uint8_t>(1u << r);
                inBand[c] = true;
            }
        }
        bool firstColour = true;
        for (std::size_t c = 0; c < 16; ++c) {
            if (!inBand[c]) continue;
            if (!firstColour) out += '$'; // back to the band's start for the next colour
            firstColour = false;
            out += '#';
            out += std::to_string(c);
            const std::uint8_t* m = bits.data() + c * w;
            std::size_t end = w;
            while (end > 0 && m[end - 1] == 0) // trailing blanks need not be sent
                --end;
            for (std::size_t x = 0; x < end;) {
                std::size_t run = 1;
                while (x + run < end && m[x + run] == m[x])
                    ++run;
                const char ch = static_cast<char>('?' + m[x]);
                if (run > 3) {
                    out += '!';
                    out += std::to_string(run);
                    out += ch;
                } else {
                    out.append(run, ch);
                }
                x += run;
            }
        }
        if (top + 6 < p.height) out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16u) | (bytes[i + 1] << 8u) | bytes[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const unsigned v = (bytes[i] << 16u) | (i + 1 < bytes.size() ? bytes[i + 1] << 8u : 0u);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {
std::vector<std::uint8_t> Png(const IndexedPicture& p) {
    return render::EncodePalettePng(p.indices, p.width, p.height, p.palette);
}
} // namespace

std::string EncodeKitty(const IndexedPicture& p, std::uint32_t id) {
    const std::string data = Base64(Png(p));
    std::string out;
    out.reserve(data.size() + (data.size() / kChunk + 1) * 16 + 64);
    for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
        const bool last = at + kChunk >= data.size();
        out += "\x1b_G";
        if (at == 0) out += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,";
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
        if (data.empty()) break;
    }
    return out;
}

std::string DeleteKitty(std::uint32_t id) {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

std::string EncodeIterm2(const IndexedPicture& p) {
    const std::vector<std::uint8_t> png = Png(p);
    return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(p.width) + "px;height=" + std::to_string(p.height) +
           "px;preserveAspectRatio=0:" + Base64(png) + "\a";
}

std::string EncodeImage(ImageProtocol protocol, const IndexedPicture& p, std::uint32_t kittyId) {
    switch (protocol) {
    case ImageProtocol::Kitty:
        return EncodeKitty(p, kittyId);
    case ImageProtocol::Sixel:
        return EncodeSixel(p);
    case ImageProtocol::Iterm2:
        return EncodeIterm2(p);
    case ImageProtocol::Symbols:
        break;
    }
    throw std::logic_error("terminal: symbols are drawn in cells, not encoded");
}

} // namespace hosts
