// Pictures through tmux: tmux's answer about the pane read, the place on the outer
// terminal known only where it is sure, the sequences wrapped as tmux wants them,
// and the note at the end in lines that fit 80 columns.
#include "platform/hosts/terminal/passthrough.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using hosts::NoPictures;

TEST(TmuxPassthrough, TheAnswerAboutThePaneIsRead) {
    struct Case {
        const char* name;
        const char* line;
        bool parsed;
        bool passthrough;
        int statusLines;
        bool statusTop;
    };
    const Case cases[] = {
        {"tmux 3.3, a flag", "1 1 0 0 100 39 100 40 on bottom\n", true, true, 1, false},
        {"switched off", "0 1 0 0 100 39 100 40 on bottom\n", true, false, 1, false},
        {"later tmux: on", "on 1 0 0 100 39 100 40 on bottom", true, true, 1, false},
        {"later tmux: all", "all 1 0 0 100 39 100 40 on bottom", true, true, 1, false},
        {"no status line", "1 1 0 0 100 40 100 40 off bottom", true, true, 0, false},
        {"two status lines on top", "1 1 0 0 100 38 100 40 2 top", true, true, 2, true},
        {"an option tmux 3.2 does not know: empty", " 1 0 0 100 39 100 40 on bottom", false, false,
         0, false},
        {"a negative number", "1 1 -3 0 100 39 100 40 on bottom", false, false, 0, false},
        {"a word for a number", "1 one 0 0 100 39 100 40 on bottom", false, false, 0, false},
        {"six status lines", "1 1 0 0 100 34 100 40 6 bottom", false, false, 0, false},
        {"an unknown position", "1 1 0 0 100 39 100 40 on left", false, false, 0, false},
        {"a field too many", "1 1 0 0 100 39 100 40 on bottom x", false, false, 0, false},
        {"nothing", "", false, false, 0, false},
    };
    for (const Case& c : cases) {
        const auto pane = hosts::ParseTmuxPane(c.line);
        ASSERT_EQ(pane.has_value(), c.parsed) << c.name;
        if (!pane) continue;
        EXPECT_EQ(pane->passthrough, c.passthrough) << c.name;
        EXPECT_EQ(pane->statusLines, c.statusLines) << c.name;
        EXPECT_EQ(pane->statusTop, c.statusTop) << c.name;
        EXPECT_EQ(pane->clientWidth, 100) << c.name;
        EXPECT_EQ(pane->clientHeight, 40) << c.name;
    }
    const auto split = hosts::ParseTmuxPane("1 1 12 51 100 39 100 40 on bottom");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->top, 12);
    EXPECT_EQ(split->left, 51);
    EXPECT_EQ(split->windowWidth, 100);
    EXPECT_EQ(split->windowHeight, 39);
    EXPECT_EQ(split->clients, 1);
}

TEST(TmuxPassthrough, ThePlaceOnTheTerminalIsKnownOnlyWhereItIsSure) {
    struct Case {
        const char* name;
        const char* line;
        bool known;
        int row, col;
    };
    const Case cases[] = {
        {"the whole window, status below", "1 1 0 0 100 39 100 40 on bottom", true, 0, 0},
        {"a pane at the right, below another", "1 1 20 50 100 39 100 40 on bottom", true, 20, 50},
        {"status on top: one row down", "1 1 5 0 100 39 100 40 on top", true, 6, 0},
        {"three status lines on top", "1 1 0 7 100 37 100 40 3 top", true, 3, 7},
        {"a window smaller than the terminal", "1 1 0 0 80 24 100 40 on bottom", true, 0, 0},
        {"passthrough off", "0 1 0 0 100 39 100 40 on bottom", false, 0, 0},
        {"two terminals on the session", "1 2 0 0 100 39 100 40 on bottom", false, 0, 0},
        {"no terminal at all", "1 0 0 0 100 39 100 40 on bottom", false, 0, 0},
        {"the window wider than the terminal", "1 1 0 0 120 39 100 40 on bottom", false, 0, 0},
        {"the window taller than the terminal", "1 1 0 0 100 40 100 40 on bottom", false, 0, 0},
        {"a pane outside its window", "1 1 50 0 100 39 100 40 on bottom", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto pane = hosts::ParseTmuxPane(c.line);
        ASSERT_TRUE(pane) << c.name;
        const hosts::PanePlace place = hosts::PlaceOfPane(*pane);
        EXPECT_EQ(place.known, c.known) << c.name;
        if (!c.known) continue;
        EXPECT_EQ(place.row, c.row) << c.name;
        EXPECT_EQ(place.col, c.col) << c.name;
    }
}

TEST(TmuxPassthrough, TheTerminalsShowingTheSessionAreCountedWithTheirSixel) {
    struct Case {
        const char* name;
        const char* answer;
        int listed, withSixel;
        bool show;
    };
    const std::string pane = "1 1 0 0 100 39 100 40 on bottom\n";
    const Case cases[] = {
        {"no terminal attached", "", 0, 0, false},
        {"xterm -ti vt340",
         "256,bpaste,ccolour,clipboard,cstyle,focus,margins,rectfill,sixel,title\n", 1, 1, true},
        {"sixel first", "sixel,title\n", 1, 1, true},
        {"sixel alone, no newline", "sixel", 1, 1, true},
        {"a terminal without", "bpaste,ccolour,clipboard,cstyle,focus,title\n", 1, 0, false},
        {"features tmux does not know", "\n", 1, 0, false},
        {"a name that only holds the word", "nosixel,sixels\n", 1, 0, false},
        {"one with, one without", "sixel,title\nbpaste,title\n", 2, 1, false},
        {"two with", "sixel\nfocus,sixel\n", 2, 2, true},
    };
    for (const Case& c : cases) {
        const auto p = hosts::ParseTmuxPane(pane + c.answer);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->clientsListed, c.listed) << c.name;
        EXPECT_EQ(p->clientsWithSixel, c.withSixel) << c.name;
        EXPECT_EQ(hosts::ClientsShowSixel(*p), c.show) << c.name;
        EXPECT_EQ(p->windowHeight, 39) << c.name; // the pane's line is read as before
    }
}

// Inside tmux: its own sixel only where every terminal showing the session has sixel
// (tmux 3.4 and later draw it on no other, and with none attached nowhere), else the
// outer terminal through passthrough where the place is known, else symbol art with
// the reason.
TEST(TmuxPassthrough, TheWayOfEachPictureFollowsTmuxAndItsTerminals) {
    using hosts::TmuxWay;
    constexpr const char* kOn = "on 1 0 0 100 39 100 40 on bottom\n";
    constexpr const char* kOff = "off 1 0 0 100 39 100 40 on bottom\n";
    constexpr const char* kOnDetached = "on 0 0 0 100 39 0 0 on bottom\n"; // no client sizes
    constexpr const char* kOffDetached = "off 0 0 0 100 39 0 0 on bottom\n";
    constexpr const char* kOnTwo = "on 2 0 0 100 39 100 40 on bottom\n";
    constexpr const char* kSixel = "bpaste,sixel,title\n";
    constexpr const char* kNone = "bpaste,title\n";
    struct Case {
        const char* name;
        bool tmuxSixel;
        const char* answer; // nullptr: tmux did not answer
        bool outerSixel;
        TmuxWay way;
        NoPictures why; // for symbol art
    };
    const std::string onSixel = std::string(kOn) + kSixel, onNone = std::string(kOn) + kNone;
    const std::string offSixel = std::string(kOff) + kSixel, offNone = std::string(kOff) + kNone;
    const std::string twoMixed = std::string(kOnTwo) + kSixel + kNone;
    const std::string twoSixel = std::string(kOnTwo) + kSixel + kSixel;
    const Case cases[] = {
        // tmux 3.4 and later, built with sixel.
        {"sixel tmux, a sixel terminal, passthrough off",
         true,
         offSixel.c_str(),
         false,
         TmuxWay::Sixel,
         {}},
        {"sixel tmux, a sixel terminal, passthrough on",
         true,
         onSixel.c_str(),
         true,
         TmuxWay::Sixel,
         {}},
        {"sixel tmux, two sixel terminals", true, twoSixel.c_str(), true, TmuxWay::Sixel, {}},
        {"sixel tmux, detached", true, kOffDetached, false, TmuxWay::Symbols,
         NoPictures::TmuxNoClient},
        {"sixel tmux, detached, passthrough on", true, kOnDetached, false, TmuxWay::Symbols,
         NoPictures::TmuxNoClient},
        {"sixel tmux, a terminal without, off", true, offNone.c_str(), false, TmuxWay::Symbols,
         NoPictures::TmuxClientNoSixel},
        {"sixel tmux, a terminal without, on, outer none", true, onNone.c_str(), false,
         TmuxWay::Symbols, NoPictures::TmuxClientNoSixel},
        {"sixel tmux, a terminal without, on, outer sixel",
         true,
         onNone.c_str(),
         true,
         TmuxWay::Passthrough,
         {}},
        {"sixel tmux, one of two without", true, twoMixed.c_str(), true, TmuxWay::Symbols,
         NoPictures::TmuxClientNoSixel},
        {"sixel tmux, one of two without, outer none", true, twoMixed.c_str(), false,
         TmuxWay::Symbols, NoPictures::TmuxClientNoSixel},
        {"sixel tmux, no answer from tmux", true, nullptr, false, TmuxWay::Symbols,
         NoPictures::TmuxClientNoSixel},
        // tmux 3.3, or one built without sixel: its terminals' features do not count.
        {"plain tmux, passthrough on, outer sixel",
         false,
         onSixel.c_str(),
         true,
         TmuxWay::Passthrough,
         {}},
        {"plain tmux, passthrough on, outer none", false, onNone.c_str(), false, TmuxWay::Symbols,
         NoPictures::TmuxOuterHasNone},
        {"plain tmux, passthrough off", false, offSixel.c_str(), false, TmuxWay::Symbols,
         NoPictures::TmuxClosed},
        {"plain tmux, two terminals", false, twoSixel.c_str(), true, TmuxWay::Symbols,
         NoPictures::TmuxPlaceUnknown},
        {"plain tmux, detached, passthrough on", false, kOnDetached, false, TmuxWay::Symbols,
         NoPictures::TmuxOuterHasNone},
        {"plain tmux, no answer from tmux", false, nullptr, false, TmuxWay::Symbols,
         NoPictures::TmuxClosed},
    };
    for (const Case& c : cases) {
        std::optional<hosts::TmuxPane> pane;
        if (c.answer != nullptr) {
            pane = hosts::ParseTmuxPane(c.answer);
            ASSERT_TRUE(pane) << c.name;
        }
        const hosts::TmuxChoice choice = hosts::ChooseInTmux(c.tmuxSixel, pane, c.outerSixel);
        EXPECT_EQ(choice.way, c.way) << c.name;
        if (c.way == TmuxWay::Symbols) {
            EXPECT_EQ(choice.why, c.why) << c.name;
        }
        if (c.way == TmuxWay::Passthrough) {
            EXPECT_TRUE(choice.place.known) << c.name;
            EXPECT_EQ(choice.place.row, 0) << c.name;
        }
    }
}

TEST(TmuxPassthrough, EveryEscapeIsDoubledInsideTheWrapping) {
    EXPECT_EQ(hosts::WrapForTmux("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
    EXPECT_EQ(hosts::WrapForTmux("\x1bPq#0!5~\x1b\\"), "\x1bPtmux;\x1b\x1bPq#0!5~\x1b\x1b\\\x1b\\");
    EXPECT_EQ(hosts::WrapForTmux(""), "\x1bPtmux;\x1b\\");
}

TEST(TmuxPassthrough, SixelIsTheFourInTheDeviceAttributes) {
    struct Case {
        const char* reply;
        bool sixel;
    };
    const Case cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;16;22;28c", true}, // xterm -ti vt340
        {"\x1b[?62;4c", true},
        {"\x1b[?1;2c", false},            // tmux's own answer
        {"\x1b[?64;1;2;6;14;22c", false}, // no 4: 14 is not 4
        {"\x1b[?4c", true},
        {"\x1b[?44;1c", false},
        {"\x1b[4c", false}, // not a reply to DA
        {"\x1b[?63;4", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts::AttributesSaySixel(c.reply), c.sixel) << c.reply;
}

TEST(TmuxPassthrough, TheNoteSaysWhatToDoInLinesThatFit) {
    struct Case {
        NoPictures why;
        const char* says; // what the user can do
    };
    const Case cases[] = {
        {NoPictures::Terminal, "xterm -ti vt340"},
        {NoPictures::TmuxClosed, "'tmux set -g allow-passthrough on'"},
        {NoPictures::TmuxOuterHasNone, "has no sixel"},
        {NoPictures::TmuxPlaceUnknown, "more than one terminal"},
        {NoPictures::Screen, "GNU screen"},
        {NoPictures::TmuxNoClient, "no terminal showed the tmux session"},
        {NoPictures::TmuxClientNoSixel, "only on a terminal that has sixel graphics"},
    };
    for (const Case& c : cases) {
        const std::string note = hosts::SymbolArtNote("curveview", c.why);
        ASSERT_FALSE(note.empty());
        EXPECT_EQ(note.back(), '\n');
        EXPECT_EQ(note.rfind("curveview: the drawings were shown as symbol art", 0), 0u) << note;
        // The advice may be cut across lines: looked for with the breaks undone.
        std::string joined;
        std::istringstream lines(note);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            const std::size_t start = line.find_first_not_of(' ');
            joined += (joined.empty() ? "" : " ") + line.substr(start);
        }
        EXPECT_NE(joined.find(c.says), std::string::npos) << joined;
    }
}

} // namespace
