#include "platform/hosts/shared/graphics_words.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace hosts {

std::vector<PlacedWords> LayOutGraphicsText(const pc::Screen& s, int cols, int rows, int lineCols) {
    std::vector<PlacedWords> out;
    if (!s.graphics || s.width <= 0 || s.height <= 0 || cols <= 0 || rows <= 0) return out;
    lineCols = std::max(lineCols, cols);
    // Each row's cells taken, as [from, to) ranges.
    std::vector<std::vector<std::pair<int, int>>> taken(static_cast<std::size_t>(rows));
    const auto isFree = [&](int row, int from, int to) {
        for (const auto& [a, b] : taken[static_cast<std::size_t>(row)])
            if (from < b && a < to) return false;
        return true;
    };
    for (const pc::GraphicsText& t : s.graphicsText) {
        const auto cellCol = [&](long px) {
            return static_cast<int>(std::clamp(px * cols / s.width, 0L, long{cols - 1}));
        };
        const auto cellRow = [&](long px) {
            return static_cast<int>(std::clamp(px * rows / s.height, 0L, long{rows - 1}));
        };
        const long middle = long{t.y} + t.height / 2;
        const int row0 = cellRow(middle), col = cellCol(t.x);
        const int length = std::min(static_cast<int>(t.bytes.size()), lineCols - col);
        if (length <= 0) continue;
        // The row itself, then one below, one above, two below ...
        for (int step = 0; step < 2 * rows; ++step) {
            const int row = row0 + (step % 2 ? (step + 1) / 2 : -(step / 2));
            if (row < 0 || row >= rows || !isFree(row, col, col + length)) continue;
            taken[static_cast<std::size_t>(row)].push_back({col, col + length});
            out.push_back({col,
                           row,
                           {t.bytes.begin(), t.bytes.begin() + length},
                           t.colour,
                           col,
                           cellRow(t.y),
                           cellCol(long{t.x} + t.width - 1),
                           cellRow(long{t.y} + t.height - 1)});
            break;
        }
    }
    return out;
}

} // namespace hosts
