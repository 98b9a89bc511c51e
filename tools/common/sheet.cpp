#include "tools/common/sheet.h"

#include "platform/fonts/fonts.h"
#include "platform/gfx/graph.h"
#include "platform/render/render.h"
#include "tools/common/render_drawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tools {

namespace {

// The sheet's own colours, numbers of the EGA palette that opens the sheet's colours.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBackground = 8;  // dark grey
constexpr std::uint8_t kModeText = 7;    // light grey
constexpr std::uint8_t kReasonText = 12; // light red
constexpr std::uint8_t kNameText = 15;   // white

constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;
constexpr int kLabelGap = 4; // between the screen's area and the first line beneath

std::vector<pc::Rgb> SheetColours(DrawingRenderer& renderer) {
    std::vector<pc::Rgb> colours(pc::kEgaColours.begin(), pc::kEgaColours.end());
    for (std::int16_t driver = 1; driver <= 10; ++driver) {
        std::int16_t low = 0, high = -1;
        gfx::GetModeRange(driver, low, high);
        for (int mode = low; mode <= high; ++mode) {
            const auto palette = renderer.PaletteOf(driver, mode);
            if (!palette) continue;
            for (const pc::Rgb& c : *palette)
                if (std::find(colours.begin(), colours.end(), c) == colours.end())
                    colours.push_back(c);
        }
    }
    if (colours.size() > 256) throw std::runtime_error("the modes have more than 256 colours");
    return colours;
}

// One line of code page 437 text, cut to `maxChars`, its dots in `colour`.
void DrawText(std::uint8_t* at, std::size_t stride, std::string_view text, std::size_t maxChars,
              std::uint8_t colour) {
    const fonts::BitmapFont& font = fonts::TextFont8x16();
    const std::size_t n = std::min(text.size(), maxChars);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* glyph = font.Glyph(static_cast<std::uint8_t>(text[i]));
        std::uint8_t* cell = at + i * kCharWidth;
        for (int y = 0; y < kLineHeight; ++y) {
            const unsigned bits = glyph[y];
            std::uint8_t* out = cell + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < kCharWidth; ++x)
                if (bits & (0x80u >> x)) out[x] = colour;
        }
    }
}

// The text broken at blanks into lines of at most `width` characters; a word longer
// than a line is cut across lines.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        for (; word.size() > width; word.remove_prefix(width))
            lines.emplace_back(word.substr(0, width));
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace

SheetLayout LayOutSheet(std::size_t count, int columns, int tile) {
    if (count == 0 || columns <= 0 || tile < kCharWidth)
        throw std::invalid_argument("a sheet of no tiles, no columns or too narrow tiles");
    SheetLayout l;
    l.columns = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(columns)));
    const std::size_t rows =
        (count + static_cast<std::size_t>(l.columns) - 1) / static_cast<std::size_t>(l.columns);
    l.tile = tile;
    l.pictureHeight = static_cast<int>(std::lround(tile * 3.0 / 4.0));
    l.cellHeight = l.pictureHeight + kLabelGap + 2 * kLineHeight;
    l.width = kSheetGap + l.columns * (tile + kSheetGap);
    const long long height = kSheetGap + static_cast<long long>(rows) * (l.cellHeight + kSheetGap);
    // The PNG format's limit, refused before any drawing is done.
    constexpr long long kMostRows = 0x7FFFFFFFLL;
    if (height > kMostRows) {
        const long long most = (kMostRows - kSheetGap) / (l.cellHeight + kSheetGap) * l.columns;
        throw std::runtime_error(
            "a sheet of " + std::to_string(count) + " drawings would be " + std::to_string(height) +
            " pixels tall, more than a PNG holds (2,147,483,647); at " + std::to_string(l.columns) +
            " columns of tiles " + std::to_string(tile) + " wide it holds " + std::to_string(most));
    }
    l.rows = static_cast<int>(rows);
    l.height = static_cast<int>(height);
    return l;
}

TileFit FitScreen(int screenWidth, int screenHeight, double pixelAspect, int tile,
                  int pictureHeight) {
    const double shown = screenHeight * pixelAspect;
    const double room = std::min(tile / static_cast<double>(screenWidth), pictureHeight / shown);
    // Whole steps of the screen's own pixels where the tile holds them.
    const double scale = room + 1e-9 >= 1 ? std::floor(room + 1e-9) : room;
    TileFit fit;
    fit.width = std::clamp(static_cast<int>(std::lround(screenWidth * scale)), 1, tile);
    fit.height = std::clamp(static_cast<int>(std::lround(shown * scale)), 1, pictureHeight);
    return fit;
}

SheetWriter::SheetWriter(const std::string& path, std::size_t count, int columns, int tile,
                         DrawingRenderer& renderer)
    : layout_(LayOutSheet(count, columns, tile)), colours_(SheetColours(renderer)), count_(count),
      row_(static_cast<std::size_t>(layout_.width) *
               static_cast<std::size_t>(layout_.cellHeight + kSheetGap),
           kBackground),
      rowStride_(static_cast<std::size_t>(layout_.width)),
      png_(path, layout_.width, layout_.height, colours_) {
    // The gap above the first row.
    const std::span<const std::uint8_t> gapRow(row_.data(), rowStride_);
    for (int y = 0; y < kSheetGap; ++y)
        png_.WriteRow(gapRow);
}

std::array<std::uint8_t, 16> SheetWriter::MapOf(const std::array<pc::Rgb, 16>& palette) const {
    std::array<std::uint8_t, 16> map{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto at = std::find(colours_.begin(), colours_.end(), palette[i]);
        if (at == colours_.end()) throw std::logic_error("a mode colour the sheet lacks");
        map[i] = static_cast<std::uint8_t>(at - colours_.begin());
    }
    return map;
}

void SheetWriter::Add(const Tile& tile) {
    if (added_ >= count_) throw std::logic_error("more tiles than the sheet was laid out for");
    const int column = static_cast<int>(added_ % static_cast<std::size_t>(layout_.columns));
    std::uint8_t* cell =
        row_.data() + static_cast<std::size_t>(kSheetGap) +
        static_cast<std::size_t>(column) * static_cast<std::size_t>(layout_.tile + kSheetGap);
    const auto w = static_cast<std::size_t>(layout_.tile);
    for (int y = 0; y < layout_.pictureHeight; ++y)
        std::fill_n(cell + static_cast<std::size_t>(y) * rowStride_, w, kBlack);
    const std::size_t chars = w / kCharWidth;

    if (tile.screen) {
        const pc::Screen& s = *tile.screen;
        const TileFit fit =
            FitScreen(s.width, s.height, s.pixelAspect, layout_.tile, layout_.pictureHeight);
        std::uint8_t* at =
            cell + static_cast<std::size_t>((layout_.pictureHeight - fit.height) / 2) * rowStride_ +
            static_cast<std::size_t>((layout_.tile - fit.width) / 2);
        Resample(s.pixels.data(), s.width, s.height, static_cast<std::size_t>(s.width), at,
                 fit.width, fit.height, rowStride_, MapOf(s.palette));
    } else {
        const std::vector<std::string> lines = Wrap(tile.why, chars);
        const int shown =
            std::min(static_cast<int>(lines.size()), layout_.pictureHeight / kLineHeight);
        int y = (layout_.pictureHeight - shown * kLineHeight) / 2;
        for (int i = 0; i < shown; ++i, y += kLineHeight) {
            const std::string& line = lines[static_cast<std::size_t>(i)];
            const std::size_t x = (w - line.size() * kCharWidth) / 2;
            DrawText(cell + static_cast<std::size_t>(y) * rowStride_ + x, rowStride_, line, chars,
                     kReasonText);
        }
    }
    std::uint8_t* below =
        cell + static_cast<std::size_t>(layout_.pictureHeight + kLabelGap) * rowStride_;
    DrawText(below, rowStride_, tile.name, chars, kNameText);
    DrawText(below + kLineHeight * rowStride_, rowStride_, tile.mode, chars, kModeText);

    ++added_;
    if (column == layout_.columns - 1 || added_ == count_) FlushRow();
}

void SheetWriter::FlushRow() {
    const int lines = layout_.cellHeight + kSheetGap;
    for (int y = 0; y < lines; ++y)
        png_.WriteRow(std::span<const std::uint8_t>(
            row_.data() + static_cast<std::size_t>(y) * rowStride_, rowStride_));
    std::fill(row_.begin(), row_.end(), kBackground);
}

void SheetWriter::Finish() {
    if (added_ != count_) throw std::logic_error("the sheet ends before its last tile");
    png_.Finish();
}

} // namespace tools
