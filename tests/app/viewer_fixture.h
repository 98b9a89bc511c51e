#pragma once
// A machine and a headless host with the viewer's console state ready, as the
// program has it after start-up.
#include "app/viewer.h"
#include "console/keys.h"
#include "console/text.h"
#include "graphics/adapter.h"
#include "platform/dos/console.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace viewer_test {

// Rows 1 to 5: the help line and the framed menu, the same before and after any request.
inline const char* const kMenuRows =
    R"(       →,↑,↓,← per scegliere, <Enter> per confermare, <Esc> per finire
    ╔════════════════════════════════════════════════════════════════════╗
    ║  ELENCO CONICHE          ELENCO CUBICHE          ELENCO QUARTICHE  ║
    ║  ELENCO FILE DI NOMI     VEDERE I DISEGNI        CAMBIARE DRIVE    ║
    ╚════════════════════════════════════════════════════════════════════╝
)";

using Pos = std::pair<int, int>; // 1-based screen column, row

inline std::string RowText(const pc::Screen& s, int row, int from = 1, int to = 80) {
    std::string out;
    for (int col = from; col <= to; ++col)
        out.push_back(static_cast<char>(s.Cell(col - 1, row - 1).ch));
    return out;
}

inline std::string Lines(const std::string& screenText, int first, int last) {
    std::string out;
    std::size_t pos = 0;
    for (int row = 1; row <= last; ++row) {
        const std::size_t end = screenText.find('\n', pos);
        if (row >= first) out += screenText.substr(pos, end - pos + 1);
        pos = end + 1;
    }
    return out;
}

// The first cell whose attribute differs from `want`, as "col,row: attr", or "".
inline std::string FirstAttrOtherThan(const pc::Screen& s, std::uint8_t want, int firstRow = 1,
                                      int lastRow = 25) {
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 1; col <= 80; ++col)
            if (s.Cell(col - 1, row - 1).attr != want)
                return std::to_string(col) + "," + std::to_string(row) + ": " +
                       std::to_string(s.Cell(col - 1, row - 1).attr);
    return "";
}

class ViewerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app::BeginRun(machine, host);
        app::StartUp();
    }
    Pos Cursor() const { return {machine.screen.cursorCol + 1, machine.screen.cursorRow + 1}; }
    std::string Row(int row, int from = 1, int to = 80) const {
        return RowText(machine.screen, row, from, to);
    }

    pc::Machine machine;
    hosts::HeadlessHost host;
};

} // namespace viewer_test
