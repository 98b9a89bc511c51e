// Asking the terminal: the queries sent, the answers told apart from typed keys
// whenever they come (through the key decoder, as the host reads them), the sixel
// limit asked only of a terminal that has sixel, and the protocol chosen.
#include "platform/hosts/terminal/key_decoder.h"
#include "platform/hosts/terminal/query.h"

#include "platform/hosts/terminal/feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hosts::ImageProtocol;
using Bytes = std::vector<std::uint8_t>;

// What the host hears: `in` read as the terminal sent it (whole, or a byte at a time),
// the answers taken by the query, the keys typed, and what the query sends in reply.
struct Heard {
    hosts::TerminalAnswers answers;
    Bytes keys;
    bool ctrlBreak = false;
    std::string sent;
    bool done = false;
};
Heard Hear(const std::string& in, bool oneByteAtATime,
           const hosts::Environment& env = {"TERM=xterm"}) {
    hosts::TerminalQuery query;
    Heard h;
    h.sent = query.Begin(env, false);
    hosts::KeyDecoder decoder;
    decoder.OnAnswer([&](std::string_view a) { h.sent += query.Take(a); });
    pc::Keyboard k;
    terminal_test::Feed(decoder, in, k, oneByteAtATime);
    h.answers = query.Answers();
    h.keys.assign(k.bytes.begin(), k.bytes.end());
    h.ctrlBreak = k.ctrlBreak;
    h.done = query.Done();
    return h;
}

TEST(TerminalQuery, ProtocolChoice) {
    hosts::TerminalAnswers none;
    hosts::TerminalAnswers vt340; // xterm -ti vt340
    vt340.deviceAttributesReplies = 1;
    vt340.deviceAttributes = {63, 1, 2, 3, 4, 6, 9, 15, 16, 29};
    hosts::TerminalAnswers xterm;
    xterm.deviceAttributesReplies = 1;
    xterm.deviceAttributes = {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28};
    hosts::TerminalAnswers kitty = xterm;
    kitty.kittyGraphics = true;
    hosts::TerminalAnswers kittyAndSixel = vt340;
    kittyAndSixel.kittyGraphics = true;

    struct Case {
        const char* what;
        hosts::Environment env;
        hosts::TerminalAnswers answers;
        ImageProtocol want;
    };
    const Case cases[] = {
        {"kitty by name", {"TERM=xterm-kitty"}, none, ImageProtocol::Kitty},
        {"kitty by its answer", {"TERM=xterm-256color"}, kitty, ImageProtocol::Kitty},
        {"kitty before sixel", {"TERM=xterm-256color"}, kittyAndSixel, ImageProtocol::Kitty},
        {"xterm -ti vt340 by its attributes", {"TERM=xterm"}, vt340, ImageProtocol::Sixel},
        {"foot", {"TERM=foot"}, none, ImageProtocol::Sixel},
        {"mlterm", {"TERM=mlterm"}, none, ImageProtocol::Sixel},
        {"iTerm2", {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, xterm, ImageProtocol::Iterm2},
        {"plain xterm", {"TERM=xterm-256color"}, xterm, ImageProtocol::Symbols},
        {"no answer at all", {"TERM=xterm-256color"}, none, ImageProtocol::Symbols},
        {"the Linux console", {"TERM=linux"}, none, ImageProtocol::Symbols},
        {"tmux in kitty",
         {"TERM=screen-256color", "TMUX=/tmp/tmux-0/default,1,0", "KITTY_WINDOW_ID=1"},
         xterm,
         ImageProtocol::Symbols},
        {"tmux in iTerm2",
         {"TERM=tmux-256color", "TMUX=/tmp/t,1,0", "TERM_PROGRAM=iTerm.app"},
         xterm,
         ImageProtocol::Symbols},
        {"tmux with its own sixel",
         {"TERM=tmux-256color", "TMUX=/tmp/t,1,0"},
         vt340,
         ImageProtocol::Sixel},
        {"screen in foot", {"TERM=screen", "STY=1.pts-0.host"}, none, ImageProtocol::Symbols},
        {"screen by TERM alone", {"TERM=screen.xterm-256color"}, none, ImageProtocol::Symbols},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hosts::ProtocolName(hosts::ChooseProtocol(c.env, c.answers)),
                  std::string(hosts::ProtocolName(c.want)))
            << c.what;
    }
}

// The start asks for kitty's graphics (not inside a multiplexer), the cell size, the
// cursor's style when the terminal has styles, and the attributes last; the sixel
// limit only once the attributes say sixel, and not when kitty's graphics answered.
TEST(TerminalQuery, AsksOnlyWhatTheTerminalCanAnswer) {
    const std::string kittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    const std::string sixelQuery = "\x1b[?2;1S\x1b[c";
    struct Case {
        const char* what;
        hosts::Environment env;
        bool cursorStyles;
        std::string first;
    };
    const Case starts[] = {
        {"xterm", {"TERM=xterm-256color"}, false, kittyQuery + "\x1b[16t\x1b[c"},
        {"with cursor styles",
         {"TERM=xterm-256color"},
         true,
         kittyQuery + "\x1b[16t\x1bP$q q\x1b\\\x1b[c"},
        {"inside tmux", {"TERM=screen", "TMUX=/tmp/t,1,0"}, false, "\x1b[16t\x1b[c"},
        {"the Linux console", {"TERM=linux"}, true, ""},
        {"dumb", {"TERM=dumb"}, false, ""},
        {"no TERM", {}, false, ""},
    };
    for (const Case& c : starts) {
        hosts::TerminalQuery q;
        EXPECT_EQ(q.Begin(c.env, c.cursorStyles), c.first) << c.what;
        EXPECT_EQ(q.Done(), c.first.empty()) << c.what;
    }

    struct Reply {
        const char* what;
        std::string answers;
        std::string thenSent; // after the start's queries
        bool done;
    };
    const Reply replies[] = {
        {"no sixel: done at the attributes", "\x1b[?64;1;2;6;22c", "", true},
        {"sixel: its limit asked, awaited", "\x1b[?63;1;2;4;6c", sixelQuery, false},
        {"sixel, then the limit's batch answered", "\x1b[?63;4c\x1b[?2;0;1000;1000S\x1b[?63;4c",
         sixelQuery, true},
        {"kitty's graphics come first: no sixel query", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", "", true},
        {"nothing yet", "", "", false},
        {"a second attributes reply asks nothing again", "\x1b[?62;4c\x1b[?62;4c\x1b[?62;4c",
         sixelQuery, true},
    };
    for (const Reply& r : replies) {
        const Heard h = Hear(r.answers, false, {"TERM=xterm-256color"});
        EXPECT_EQ(h.sent, kittyQuery + "\x1b[16t\x1b[c" + r.thenSent) << r.what;
        EXPECT_EQ(h.done, r.done) << r.what;
    }
}

TEST(TerminalQuery, AnswersAreToldApartFromTypedKeys) {
    struct Case {
        std::string in;
        bool kitty;
        int replies;
        std::vector<int> attributes;
        int cellW, cellH;
        Bytes keys;
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c", true, 1, {62, 4, 22}, 8, 16, {}},
        {"a\x1b[A\x1b[?1;2c", false, 1, {1, 2}, 0, 0, {'a', 0, 0x48}},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?64;1c", false, 1, {64, 1}, 0, 0, {}},
        {"x\x1b[6;20;10t", false, 0, {}, 10, 20, {'x'}},
        {"\x1b[?62;4", false, 0, {}, 0, 0, {}},                            // cut off: dropped
        {"\x1b_Gi=31;O", false, 0, {}, 0, 0, {}},                          // cut off: dropped
        {"\x1b[?63;4c\x1bOP\r", false, 1, {63, 4}, 0, 0, {0, 0x3B, 0x0D}}, // keys after
        {"\x1b[", false, 0, {}, 0, 0, {0x1B, '['}},
        // xterm's own attributes are longer than any key's sequence.
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cq",
         false,
         1,
         {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28},
         0,
         0,
         {'q'}},
        // Late, at any time, between keys: the kitty answer that once quit the menu.
        {"ab\x1b_Gi=31;OK\x1b\\\r", true, 0, {}, 0, 0, {'a', 'b', 0x0D}},
        // DCS answers (the cursor style, a version) and a stray string end.
        {"\x1bP1$r2 q\x1b\\\x1bP>|xterm(379)\x1b\\z\x1b\\", false, 0, {}, 0, 0, {'z'}},
        // A key breaks an answer off and is itself: Ctrl-C and Enter are never lost.
        {"\x1b_Gi=31\r", false, 0, {}, 0, 0, {0x0D}},
        // Alt+P and Alt+Shift+P stay keys.
        {"\x1bp\x1bP", false, 0, {}, 0, 0, {0, 0x19, 0, 0x19}},
    };
    for (const Case& c : cases) {
        for (bool split : {false, true}) {
            const Heard h = Hear(c.in, split);
            const std::string what = testing::PrintToString(c.in) + (split ? " split" : "");
            EXPECT_EQ(h.answers.kittyGraphics, c.kitty) << what;
            EXPECT_EQ(h.answers.deviceAttributesReplies, c.replies) << what;
            EXPECT_EQ(h.answers.deviceAttributes, c.attributes) << what;
            EXPECT_EQ(h.answers.cellWidth, c.cellW) << what;
            EXPECT_EQ(h.answers.cellHeight, c.cellH) << what;
            EXPECT_EQ(h.keys, c.keys) << what;
        }
    }
    EXPECT_TRUE(Hear("\x1b_Gi=31;OK\x1b\\\x03", false).ctrlBreak);
    EXPECT_TRUE(Hear("\x1b_Gi=31;O\x03K", false).ctrlBreak);
}

TEST(TerminalQuery, SixelLimitAndCursorStyleAreReadFromTheirAnswersOnly) {
    struct Case {
        std::string in;
        int maxW, maxH, cursorStyle;
        Bytes keys;
    };
    const Case cases[] = {
        {"\x1b[?2;0;1000;1000S\x1b[?63;4c", 1000, 1000, -1, {}}, // xterm's own limit
        {"\x1b[?2;0;4096;2048Sk", 4096, 2048, -1, {'k'}},
        {"\x1b[?2;3;0;0S", 0, 0, -1, {}},              // failure status: no limit known
        {"\x1b[?1;0;256S", 0, 0, -1, {}},              // colour registers, not the size
        {"\x1b[?2;0;99999999;5S", 1000000, 5, -1, {}}, // absurd, but bounded
        {"\x1b[2;0;800;600S", 0, 0, -1, {0, 0x3E}},    // no "?": not an answer, but F4
        {"\x1bP1$r4 q\x1b\\", 0, 0, 4, {}},            // xterm's valid reply
        {"\x1bP0$r2 q\x1b\\", 0, 0, 2, {}},            // the other validity digit
        {"\x1bP0$r\x1b\\", 0, 0, -1, {}},              // not supported
        {"\x1bP1$r9 q\x1b\\", 0, 0, -1, {}},           // no such style
    };
    for (const Case& c : cases) {
        const Heard h = Hear(c.in, false);
        EXPECT_EQ(h.answers.sixelMaxWidth, c.maxW) << testing::PrintToString(c.in);
        EXPECT_EQ(h.answers.sixelMaxHeight, c.maxH) << testing::PrintToString(c.in);
        EXPECT_EQ(h.answers.cursorStyle, c.cursorStyle) << testing::PrintToString(c.in);
        EXPECT_EQ(h.keys, c.keys) << testing::PrintToString(c.in);
    }
}

} // namespace
