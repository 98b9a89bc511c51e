// The terminal's graphics: the protocol chosen from environments and answers, the
// answers told apart from typed keys, the picture's place, and the encoders' output
// decoded again (sixel by ImageMagick, kitty and iTerm2 PNGs by libpng) against the
// picture given, and the picture given to the renderer's own.
#include "platform/hosts/terminal_images.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace {

using hosts::ImageProtocol;

// A drawing-like screen: a flat background, one-pixel lines in every other colour
// (rare colours are what a quantising encoder gets wrong), and a corner with a
// different colour in every pixel.
pc::Screen Drawing(int w, int h) {
    pc::Screen s;
    pc::EnterGraphics(s, w, h, pc::TubePixelAspect(w, h));
    std::fill(s.pixels.begin(), s.pixels.end(), std::uint8_t{1});
    for (int c = 0; c < 16; ++c) {
        if (c == 1) continue;
        const int y = 5 + c * (h - 10) / 16;
        for (int x = 0; x < w; ++x)
            s.Pixel(x, y) = static_cast<std::uint8_t>(c);
        s.Pixel(c * 3 + 1, h - 1 - c) = static_cast<std::uint8_t>(c);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            s.Pixel(w - 24 + x, y) = static_cast<std::uint8_t>((x + 3 * y) % 16);
    return s;
}

// The first differing pixel, or "" when every channel is within `tolerance`.
std::string Compare(const render::Picture& want, const render::Picture& got, int tolerance) {
    if (want.width != got.width || want.height != got.height) {
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    for (std::size_t i = 0; i < want.rgba.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(want.rgba[i + k] - got.rgba[i + k]) > tolerance) {
                const std::size_t px = i / 4;
                std::ostringstream o;
                o << "pixel (" << px % static_cast<std::size_t>(want.width) << ","
                  << px / static_cast<std::size_t>(want.width) << ") is " << int(got.rgba[i]) << ","
                  << int(got.rgba[i + 1]) << "," << int(got.rgba[i + 2]) << ", want "
                  << int(want.rgba[i]) << "," << int(want.rgba[i + 1]) << ","
                  << int(want.rgba[i + 2]);
                return o.str();
            }
        }
    }
    return "";
}

std::vector<std::uint8_t> FromBase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue; // padding
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

// The indexed picture through its palette: what a decoder must give back.
render::Picture Rgba(const hosts::IndexedPicture& p) {
    render::Picture out;
    out.width = p.width;
    out.height = p.height;
    for (std::uint8_t c : p.indices) {
        const pc::Rgb& rgb = p.palette[c & 15];
        out.rgba.insert(out.rgba.end(), {rgb.r, rgb.g, rgb.b, 255});
    }
    return out;
}

struct Size {
    int screenW, screenH, w, h;
};
// 640 x 480 and 640 x 350 at sizes terminals ask for, heights that do and do not fill
// the last six-row band.
const Size kSizes[] = {
    {640, 480, 640, 480}, {640, 350, 589, 442}, {640, 350, 640, 480}, {640, 480, 101, 77}};

TEST(TerminalImages, SixelDecodesToThePictureGiven) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "no ImageMagick";
    const std::string dir = testing::TempDir();
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.screenW) + "x" + std::to_string(z.screenH) + " at " +
                     std::to_string(z.w) + "x" + std::to_string(z.h));
        pc::Screen s = Drawing(z.screenW, z.screenH);
        // A palette that is not the default: the registers must follow the mode's own.
        s.palette[5] = pc::Rgb{200, 30, 90};
        const hosts::IndexedPicture pic = hosts::ScaleScreen(s, z.w, z.h);
        const std::string six = hosts::EncodeSixel(pic);
        const std::string in = dir + "/pic.six", out = dir + "/pic.png";
        std::ofstream(in, std::ios::binary) << six;
        ASSERT_EQ(std::system(("convert sixel:" + in + " png:" + out).c_str()), 0);
        // Sixel colours are whole percents: within one percent step, the right register.
        EXPECT_EQ(Compare(Rgba(pic), render::ReadPng(out), 2), "");
    }
}

TEST(TerminalImages, SixelIsRunLengthCodedAndSmall) {
    const pc::Screen s = Drawing(640, 480);
    const std::string six = hosts::EncodeSixel(hosts::ScaleScreen(s, 640, 480));
    // 80 bands, each mostly one run of background: far less than a byte per column.
    EXPECT_LT(six.size(), 80u * 16u * 40u) << six.size();
    EXPECT_NE(six.find("!640~"), std::string::npos); // a band of background only
    EXPECT_EQ(six.substr(0, 2), "\x1bP");
    EXPECT_EQ(six.substr(six.size() - 2), "\x1b\\");
}

// Every kitty escape: its keys and its payload.
struct KittyChunk {
    std::string keys, payload;
};
std::vector<KittyChunk> KittyChunks(const std::string& s) {
    std::vector<KittyChunk> out;
    std::size_t at = 0;
    while ((at = s.find("\x1b_G", at)) != std::string::npos) {
        std::size_t end = s.find("\x1b\\", at);
        std::string body = s.substr(at + 3, end - at - 3);
        std::size_t semi = body.find(';');
        out.push_back(
            {body.substr(0, semi), semi == std::string::npos ? "" : body.substr(semi + 1)});
        at = end + 2;
    }
    return out;
}

TEST(TerminalImages, KittyPayloadDecodesToThePictureGivenInChunks) {
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        pc::Screen s = Drawing(z.screenW, z.screenH);
        s.palette[5] = pc::Rgb{201, 31, 93};
        const hosts::IndexedPicture pic = hosts::ScaleScreen(s, z.w, z.h);
        const std::string k = hosts::EncodeKitty(pic, 77);
        std::vector<KittyChunk> chunks = KittyChunks(k);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks[0].keys,
                  "a=T,f=100,i=77,q=2,C=1," + std::string(chunks.size() > 1 ? "m=1" : "m=0"));
        std::string data;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_LE(chunks[i].payload.size(), 4096u) << "chunk " << i;
            if (i + 1 < chunks.size()) {
                EXPECT_EQ(chunks[i].payload.size() % 4, 0u) << i;
            }
            const std::string more = i + 1 < chunks.size() ? "m=1" : "m=0";
            if (i > 0) {
                EXPECT_EQ(chunks[i].keys, more) << "chunk " << i;
            }
            data += chunks[i].payload;
        }
        const render::Picture got = render::DecodePng(FromBase64(data));
        EXPECT_EQ(Compare(Rgba(pic), got, 0), "");
    }
    EXPECT_EQ(hosts::DeleteKitty(77), "\x1b_Ga=d,d=I,i=77,q=2\x1b\\");
}

TEST(TerminalImages, Iterm2PngDecodesToThePictureGiven) {
    const pc::Screen s = Drawing(640, 350);
    const hosts::IndexedPicture pic = hosts::ScaleScreen(s, 589, 442);
    const std::string it = hosts::EncodeIterm2(pic);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_EQ(it.substr(0, head.size()), head);
    ASSERT_EQ(it.back(), '\a');
    const std::size_t colon = it.find(':');
    const std::string keys = it.substr(head.size(), colon - head.size());
    const std::vector<std::uint8_t> png = FromBase64(it.substr(colon + 1, it.size() - colon - 2));
    EXPECT_EQ(keys, std::to_string(png.size()) + ";width=589px;height=442px;preserveAspectRatio=0");
    EXPECT_EQ(Compare(Rgba(pic), render::DecodePng(png), 0), "");
}

// Not shrunk, the picture is the renderer's own at that size.
TEST(TerminalImages, ScaledUpPictureIsTheRenderersPicture) {
    const Size sizes[] = {{640, 480, 640, 480}, {640, 350, 640, 480}, {640, 200, 1280, 960}};
    for (const Size& z : sizes) {
        pc::Screen s = Drawing(z.screenW, z.screenH);
        s.palette[5] = pc::Rgb{201, 31, 93};
        EXPECT_EQ(Compare(render::Scale(render::RenderScreen(s), z.w, z.h),
                          Rgba(hosts::ScaleScreen(s, z.w, z.h)), 0),
                  "")
            << z.screenW << "x" << z.screenH << " at " << z.w << "x" << z.h;
    }
}

// Shrunk, one-pixel lines on the background stay whole lines, and nothing else shows.
TEST(TerminalImages, ShrunkPictureKeepsOnePixelLines) {
    const Size sizes[] = {{640, 480, 589, 442}, {640, 480, 101, 77}, {640, 350, 512, 300}};
    for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(z.screenH) + " at " + std::to_string(z.w) + "x" +
                     std::to_string(z.h));
        pc::Screen s;
        pc::EnterGraphics(s, z.screenW, z.screenH, pc::TubePixelAspect(z.screenW, z.screenH));
        std::vector<int> rows(16), cols(16);
        for (int c = 1; c < 16; ++c) {
            rows[c] = c * (z.screenH / 2 - 2) / 16; // the top half: no crossings
            cols[c] = c * (z.screenW - 1) / 16;
            for (int x = 0; x < z.screenW / 2; ++x)
                s.Pixel(x, rows[c]) = static_cast<std::uint8_t>(c);
            for (int y = z.screenH / 2; y < z.screenH; ++y)
                s.Pixel(cols[c], y) = static_cast<std::uint8_t>(c);
        }
        const hosts::IndexedPicture p = hosts::ScaleScreen(s, z.w, z.h);
        auto at = [&](int x, int y) { return int(p.indices[std::size_t(y) * p.width + x]); };
        for (int c = 1; c < 16; ++c) {
            // The target row and column that cover the line's.
            int ty = 0, tx = 0;
            while ((ty + 1) * z.screenH / z.h <= rows[c])
                ++ty;
            while ((tx + 1) * z.screenW / z.w <= cols[c])
                ++tx;
            for (int x = 0; x < (z.w / 2) - 1; ++x)
                ASSERT_EQ(at(x, ty), c) << "row line " << c << " at x " << x;
            for (int y = (z.h / 2) + 1; y < z.h; ++y)
                ASSERT_EQ(at(tx, y), c) << "column line " << c << " at y " << y;
        }
        // The top-right quarter is empty on the screen, and so in the picture.
        for (int y = 0; y < z.h / 2 - 1; ++y)
            for (int x = z.w / 2 + 1; x < z.w; ++x)
                ASSERT_EQ(at(x, y), 0) << x << "," << y;
    }
}

TEST(TerminalImages, ScaleRefusesAScreenWithoutAFrame) {
    pc::Screen text;
    EXPECT_THROW(hosts::ScaleScreen(text, 10, 10), std::invalid_argument);
    pc::Screen shortBuffer = Drawing(64, 48);
    shortBuffer.pixels.pop_back();
    EXPECT_THROW(hosts::ScaleScreen(shortBuffer, 10, 10), std::invalid_argument);
    EXPECT_THROW(hosts::ScaleScreen(Drawing(64, 48), 0, 10), std::invalid_argument);
}

TEST(TerminalImages, ProtocolChoice) {
    hosts::TerminalAnswers none;
    hosts::TerminalAnswers vt340; // xterm -ti vt340
    vt340.deviceAttributesSeen = true;
    vt340.deviceAttributes = {63, 1, 2, 3, 4, 6, 9, 15, 16, 29};
    hosts::TerminalAnswers xterm;
    xterm.deviceAttributesSeen = true;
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

TEST(TerminalImages, QueriesAskOnlyWhatTheTerminalCanBeAsked) {
    const std::string kittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    EXPECT_EQ(hosts::TerminalQueries({"TERM=xterm-256color"}),
              kittyQuery + "\x1b[16t\x1b[?2;1S\x1b[c");
    // Inside a multiplexer, no kitty query: only its own answers count.
    EXPECT_EQ(hosts::TerminalQueries({"TERM=screen", "TMUX=/tmp/t,1,0"}),
              "\x1b[16t\x1b[?2;1S\x1b[c");
    EXPECT_EQ(hosts::TerminalQueries({"TERM=linux"}), "");
    EXPECT_EQ(hosts::TerminalQueries({"TERM=dumb"}), "");
    EXPECT_EQ(hosts::TerminalQueries({}), "");
}

TEST(TerminalImages, AnswersAreToldApartFromTypedKeys) {
    struct Case {
        std::string in;
        bool kitty, seen;
        std::vector<int> attributes;
        int cellW, cellH;
        std::string typed;
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c", true, true, {62, 4, 22}, 8, 16, ""},
        {"a\x1b[A\x1b[?1;2c", false, true, {1, 2}, 0, 0, "a\x1b[A"},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?64;1c", false, true, {64, 1}, 0, 0, ""},
        {"x\x1b[6;20;10t", false, false, {}, 10, 20, "x"},
        {"\x1b[?62;4", false, false, {}, 0, 0, ""},                      // cut off: dropped
        {"\x1b_Gi=31;O", false, false, {}, 0, 0, ""},                    // cut off: dropped
        {"\x1b[?63;4c\x1bOP\r", false, true, {63, 4}, 0, 0, "\x1bOP\r"}, // keys after
        {"\x1b[", false, false, {}, 0, 0, "\x1b["},
    };
    for (const Case& c : cases) {
        std::string typed;
        hosts::TerminalAnswers a = hosts::ParseAnswers(c.in, typed);
        EXPECT_EQ(a.kittyGraphics, c.kitty) << c.in;
        EXPECT_EQ(a.deviceAttributesSeen, c.seen) << c.in;
        EXPECT_EQ(a.deviceAttributes, c.attributes) << c.in;
        EXPECT_EQ(a.cellWidth, c.cellW) << c.in;
        EXPECT_EQ(a.cellHeight, c.cellH) << c.in;
        EXPECT_EQ(typed, c.typed) << c.in;
    }
}

TEST(TerminalImages, SixelLimitIsReadFromItsAnswerOnly) {
    struct Case {
        std::string in;
        int maxW, maxH;
        std::string typed;
    };
    const Case cases[] = {
        {"\x1b[?2;0;1000;1000S\x1b[?63;4c", 1000, 1000, ""}, // xterm's own limit
        {"\x1b[?2;0;4096;2048Sk", 4096, 2048, "k"},
        {"\x1b[?2;3;0;0S", 0, 0, ""},                     // failure status: no limit known
        {"\x1b[?1;0;256S", 0, 0, ""},                     // colour registers, not the size
        {"\x1b[?2;0;99999999;5S", 1000000, 5, ""},        // absurd, but bounded
        {"\x1b[2;0;800;600S", 0, 0, "\x1b[2;0;800;600S"}, // no "?": not our answer
    };
    for (const Case& c : cases) {
        std::string typed;
        hosts::TerminalAnswers a = hosts::ParseAnswers(c.in, typed);
        EXPECT_EQ(a.sixelMaxWidth, c.maxW) << c.in;
        EXPECT_EQ(a.sixelMaxHeight, c.maxH) << c.in;
        EXPECT_EQ(typed, c.typed) << c.in;
    }
}

TEST(TerminalImages, PictureStaysInsideTheSixelLimitAtFourToThree) {
    struct Case {
        hosts::Placement in;
        int maxW, maxH, cw, ch;
        hosts::Placement want;
    };
    const Case cases[] = {
        // xterm at 200 x 80 cells of 6 x 13: 1368 x 1026 would exceed its 1000 x 1000.
        {{1368, 1026, 228, 79}, 1000, 1000, 6, 13, {1000, 750, 167, 58}},
        // Only the height limits.
        {{1368, 1026, 228, 79}, 4096, 600, 6, 13, {800, 600, 134, 47}},
        // Inside the limit, or none known: unchanged.
        {{589, 442, 99, 34}, 1000, 1000, 6, 13, {589, 442, 99, 34}},
        {{1368, 1026, 228, 79}, 0, 0, 6, 13, {1368, 1026, 228, 79}},
    };
    for (const Case& c : cases) {
        hosts::Placement got = hosts::LimitPicture(c.in, c.maxW, c.maxH, c.cw, c.ch);
        const std::string where = std::to_string(c.maxW) + "x" + std::to_string(c.maxH);
        EXPECT_EQ(got.width, c.want.width) << where;
        EXPECT_EQ(got.height, c.want.height) << where;
        EXPECT_EQ(got.cols, c.want.cols) << where;
        EXPECT_EQ(got.rows, c.want.rows) << where;
    }
}

// A pseudo-terminal as the terminal: the far side reads the queries and answers or not.
class Pty {
  public:
    Pty() { openpty(&master_, &slave_, nullptr, nullptr, nullptr); }
    ~Pty() {
        close(master_);
        close(slave_);
    }
    int master_ = -1, slave_ = -1;
};

std::string ReadAll(int fd) {
    std::string out;
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

TEST(TerminalImages, QueryNeverWaitsPastTheDeadline) {
    Pty pty;
    ASSERT_GE(pty.master_, 0);
    const hosts::Environment env = {"TERM=xterm-256color"};
    std::string typed;
    const auto start = std::chrono::steady_clock::now();
    hosts::TerminalAnswers a = hosts::QueryTerminal(pty.slave_, pty.slave_, env, 250, typed);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_FALSE(a.deviceAttributesSeen);
    EXPECT_GE(ms, 240);
    // Past the deadline only by what a busy machine adds; never waiting for the answer.
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(ReadAll(pty.master_), hosts::TerminalQueries(env));
}

TEST(TerminalImages, QueryEndsAtTheAttributesAndKeepsTypedKeys) {
    Pty pty;
    ASSERT_GE(pty.master_, 0);
    // The answers are there before the question: the terminal was quick, the user too.
    const std::string answer = "q\x1b[6;13;6t\x1b[?63;1;4c";
    ASSERT_EQ(write(pty.master_, answer.data(), answer.size()),
              static_cast<ssize_t>(answer.size()));
    std::string typed;
    const auto start = std::chrono::steady_clock::now();
    hosts::TerminalAnswers a =
        hosts::QueryTerminal(pty.slave_, pty.slave_, {"TERM=xterm"}, 30000, typed);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_LT(ms, 15000) << "it ended at the answer, not at the 30 s deadline";
    EXPECT_TRUE(a.deviceAttributesSeen);
    EXPECT_EQ(a.cellWidth, 6);
    EXPECT_EQ(a.cellHeight, 13);
    EXPECT_EQ(typed, "q");
    EXPECT_EQ(hosts::ChooseProtocol({"TERM=xterm"}, a), ImageProtocol::Sixel);
}

TEST(TerminalImages, PictureFitsAtFourToThree) {
    struct Case {
        ImageProtocol p;
        int cols, rows, cw, ch;
        hosts::Placement want;
    };
    const Case cases[] = {
        // Images keep off the last row: 24 rows of 16 pixels give 384, so 512 wide.
        {ImageProtocol::Sixel, 80, 25, 8, 16, {512, 384, 64, 24}},
        // xterm's 6 x 13 cells, 100 x 35: 442 rows of pixels, 589 across.
        {ImageProtocol::Sixel, 100, 35, 6, 13, {589, 442, 99, 34}},
        // A wide window: the height limits.
        {ImageProtocol::Kitty, 200, 50, 10, 20, {1306, 980, 131, 49}},
        // A tall one: the width limits.
        {ImageProtocol::Iterm2, 80, 60, 8, 16, {640, 480, 80, 30}},
        // Symbols use every row: 66 cells of 8 across 25 of 16 is 528 x 400.
        {ImageProtocol::Symbols, 80, 25, 8, 16, {528, 400, 66, 25}},
        {ImageProtocol::Symbols, 100, 40, 8, 16, {800, 608, 100, 38}},
        {ImageProtocol::Sixel, 0, 25, 8, 16, {0, 0, 0, 0}},
        {ImageProtocol::Symbols, 80, 25, 0, 16, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        hosts::Placement got = hosts::FitPicture(c.p, c.cols, c.rows, c.cw, c.ch);
        std::string where = std::string(hosts::ProtocolName(c.p)) + " " + std::to_string(c.cols) +
                            "x" + std::to_string(c.rows);
        EXPECT_EQ(got.width, c.want.width) << where;
        EXPECT_EQ(got.height, c.want.height) << where;
        EXPECT_EQ(got.cols, c.want.cols) << where;
        EXPECT_EQ(got.rows, c.want.rows) << where;
    }
}

} // namespace
