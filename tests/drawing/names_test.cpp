#include "drawing/image.h"
#include "drawing/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DrawingNames, DriverAndModeFromTheLastTwoCharacters) {
    const struct {
        const char* name;
        int driver;
        int mode;
    } cases[] = {
        {"ELLISSE.C92", 9, 2},
        {"X.C9A", 9, 0}, // a non-digit mode gives 0
        {"X.CA1", 0, 1}, // a non-digit driver gives 0: never shown
        {"X.Q31", 3, 1},
        {"X.FI", 0, 0},           // "F" and "I" are no digits
        {"NODOT12", 1, 2},        // no dot needed: only the last two characters count
        {"ABCDEFGH.C9234", 9, 2}, // cut to 12: characters 11 and 12 are "9" and "2"
        {"ABCDEFGH.C9", 0, 9},
        {"7", 0, 7}, // a missing second-last character gives 0
        {"", 0, 0},
        {"X.C/:", 0, 0}, // the characters on either side of the digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawing::DriverFromName(c.name), c.driver) << c.name;
        EXPECT_EQ(drawing::ModeFromName(c.name), c.mode) << c.name;
    }
}

TEST(DrawingNames, CutNameKeepsTwelveCharacters) {
    EXPECT_EQ(drawing::CutName("ABCDEFGH.C9234"), "ABCDEFGH.C92");
    EXPECT_EQ(drawing::CutName("ABCDEFGH.C92"), "ABCDEFGH.C92");
    EXPECT_EQ(drawing::CutName("A.C1"), "A.C1");
    EXPECT_EQ(drawing::CutName(""), "");
}

TEST(DrawingNames, NameListRule) {
    const struct {
        const char* name;
        bool list;
    } cases[] = {
        {"LISTA.fil", true},
        {"LISTA.Fil", true},
        {"LISTA.FIL", true},
        {"LISTA.FILX", true},
        {".fIl", true},
        {"ABCDEFGH.FIL", true},
        {"LISTA.FI", false},
        {"LISTA", false},
        {"FIL", false},
        {"A.B.FIL", false},
        {"A. FIL", false},
        {"A.FLI", false},
        {"LISTA.C92", false},
        {"", false},
        {"ABCDEFGHIJKL.FIL", false}, // cut to 12 it has no dot
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawing::IsNameList(c.name), c.list) << '"' << c.name << '"';
}

TEST(DrawingNames, DrawingExtensions) {
    const struct {
        const char* ext;
        bool drawing;
    } cases[] = {
        {"C92", true},   {"B00", true}, {"Q19", true},  {"c92", false},
        {"X92", false},  {"C9", false}, {"C9A", false}, {"CA2", false},
        {"C920", false}, {"", false},   {"FIL", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawing::IsDrawingExtension(c.ext), c.drawing) << '"' << c.ext << '"';
}

TEST(DrawingNames, ListingPatternsPerMenuCode) {
    using V = std::vector<std::string>;
    EXPECT_EQ(drawing::ListingPatterns(1), (V{"*.C0?", "*.C1?", "*.C2?", "*.C3?", "*.C4?", "*.C5?",
                                              "*.C6?", "*.C7?", "*.C8?", "*.C9?"}));
    EXPECT_EQ(drawing::ListingPatterns(2), (V{"*.B0?", "*.B1?", "*.B2?", "*.B3?", "*.B4?", "*.B5?",
                                              "*.B6?", "*.B7?", "*.B8?", "*.B9?"}));
    EXPECT_EQ(drawing::ListingPatterns(3), (V{"*.Q0?", "*.Q1?", "*.Q2?", "*.Q3?", "*.Q4?", "*.Q5?",
                                              "*.Q6?", "*.Q7?", "*.Q8?", "*.Q9?"}));
    EXPECT_EQ(drawing::ListingPatterns(4), V{"*.fil"});
    for (int code : {0, 5, 6, 255})
        EXPECT_TRUE(drawing::ListingPatterns(static_cast<std::uint8_t>(code)).empty()) << code;
}

} // namespace
