#include "platform/hosts/terminal/pictures.h"

#include "platform/render/png.h"

#include <algorithm>
#include <stdexcept>

namespace hosts {
namespace {

constexpr std::size_t kChunk = 4096; // the most base64 one kitty escape may carry

} // namespace

Placement PlacePicture(ImageProtocol p, int termCols, int termRows, int cellWidth, int cellHeight) {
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

std::string EncodeSixel(const render::IndexedPicture& p) {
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
std::vector<std::uint8_t> Png(const render::IndexedPicture& p) {
    return render::EncodePalettePng(p.indices, p.width, p.height, p.palette);
}
} // namespace

std::string EncodeKitty(const render::IndexedPicture& p, std::uint32_t id) {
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

std::string EncodeIterm2(const render::IndexedPicture& p) {
    const std::vector<std::uint8_t> png = Png(p);
    return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(p.width) + "px;height=" + std::to_string(p.height) +
           "px;preserveAspectRatio=0:" + Base64(png) + "\a";
}

std::string EncodePicture(ImageProtocol protocol, const render::IndexedPicture& p,
                          std::uint32_t kittyId) {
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
