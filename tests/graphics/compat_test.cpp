#include "graphics/compat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Row d: may a drawing of driver d be shown on detected drivers 0 to 12 ('#' yes, '.' no).
//                                          detected: 0123456789012
const std::vector<std::string> kCompatibility = {
    ".............", // 0: no adapter
    "#######.#####", // 1 CGA: all but Hercules, 0 and above 10 included
    "..####...#...", // 2 MCGA
    "...###...#...", // 3 EGA
    "...###...#...", // 4 EGA 64
    "...###...#...", // 5 EGA monochrome
    "......#......", // 6 IBM 8514
    ".......#.....", // 7 Hercules
    "........#....", // 8 ATT 400
    ".........#...", // 9 VGA
    "..........#..", // 10 PC 3270
    ".............", // 11
    ".............", // 12
};

TEST(IsCompatible, MatchesTheTableForEveryDrawingAndDetectedDriver) {
    for (int drawing = 0; drawing <= 12; ++drawing)
        for (int detected = 0; detected <= 12; ++detected) {
            const bool expected = kCompatibility[drawing][detected] == '#';
            EXPECT_EQ(graphics::IsCompatible(static_cast<std::uint8_t>(drawing),
                                             static_cast<std::uint8_t>(detected)),
                      expected)
                << "drawing driver " << drawing << " on detected driver " << detected;
        }
}

TEST(IsCompatible, DrawingsShownOnEachAdapterThatDetectionReports) {
    const struct {
        int detected;
        std::vector<int> shown;
    } cases[] = {
        {1, {1}},
        {2, {1, 2}},
        {3, {1, 2, 3, 4, 5}},
        {4, {1, 2, 3, 4, 5}},
        {5, {1, 2, 3, 4, 5}},
        {7, {7}},
        {9, {1, 2, 3, 4, 5, 9}},
        {10, {1, 10}},
    };
    for (const auto& c : cases) {
        std::vector<int> shown;
        for (int drawing = 0; drawing <= 255; ++drawing)
            if (graphics::IsCompatible(static_cast<std::uint8_t>(drawing),
                                       static_cast<std::uint8_t>(c.detected)))
                shown.push_back(drawing);
        EXPECT_EQ(shown, c.shown) << "detected driver " << c.detected;
    }
}

TEST(IsCompatible, ExtremeEightBitNumbers) {
    EXPECT_TRUE(graphics::IsCompatible(1, 255));
    EXPECT_FALSE(graphics::IsCompatible(255, 255));
    EXPECT_FALSE(graphics::IsCompatible(255, 1));
}

TEST(AdapterName, KnownAndUnknownNumbers) {
    const struct {
        std::int16_t driver;
        const char* name;
    } cases[] = {
        {1, "CGA"},
        {2, "MCGA"},
        {3, "EGA"},
        {4, "EGA 64"},
        {5, "EGA Monocromatica"},
        {6, "IBM 8514"},
        {7, "Hercules"},
        {8, "ATT 400"},
        {9, "VGA"},
        {10, "PC 3270"},
        {0, "sconosciuta al momento"},
        {11, "sconosciuta al momento"},
        {-2, "sconosciuta al momento"},
        {265, "sconosciuta al momento"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphics::AdapterName(c.driver), c.name) << "driver " << c.driver;
}

} // namespace
