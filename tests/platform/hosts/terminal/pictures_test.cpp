// The terminal's pictures: their place in the cells, inside the terminal's limits, and
// the encoders' output decoded again (sixel by ImageMagick, kitty and iTerm2 PNGs by
// libpng) against the picture given.
#include "platform/hosts/terminal/pictures.h"
#include "platform/render/picture_fixture.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

using hosts::ImageProtocol;
using picture_fixture::Compare;
using picture_fixture::Drawing;
using picture_fixture::Rgba;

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

struct Size {
    int screenW, screenH, w, h;
};
// 640 x 480 and 640 x 350 at sizes terminals ask for, heights that do and do not fill
// the last six-row band.
const Size kSizes[] = {
    {640, 480, 640, 480}, {640, 350, 589, 442}, {640, 350, 640, 480}, {640, 480, 101, 77}};

TEST(TerminalImages, SixelDecodesToThePictureGiven) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "no ImageMagick";
    // A folder of its own: other test programs run at the same time, and /tmp is theirs too.
    char name[] = "/tmp/curveview-sixel-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    for (const Size& z : kSizes) {
        SCOPED_TRACE(std::to_string(z.screenW) + "x" + std::to_string(z.screenH) + " at " +
                     std::to_string(z.w) + "x" + std::to_string(z.h));
        pc::Screen s = Drawing(z.screenW, z.screenH);
        // A palette that is not the default: the registers must follow the mode's own.
        s.palette[5] = pc::Rgb{200, 30, 90};
        const render::IndexedPicture pic = render::ScaleFrame(s, z.w, z.h);
        const std::string six = hosts::EncodeSixel(pic);
        const std::string in = dir + "/pic.six", out = dir + "/pic.png";
        std::ofstream(in, std::ios::binary) << six;
        ASSERT_EQ(std::system(("convert sixel:" + in + " png:" + out).c_str()), 0);
        // Sixel colours are whole percents: within one percent step, the right register.
        EXPECT_EQ(Compare(Rgba(pic), render::ReadPng(out), 2), "");
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
    rmdir(dir.c_str());
}

TEST(TerminalImages, SixelIsRunLengthCodedAndSmall) {
    const pc::Screen s = Drawing(640, 480);
    const std::string six = hosts::EncodeSixel(render::ScaleFrame(s, 640, 480));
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
        const render::IndexedPicture pic = render::ScaleFrame(s, z.w, z.h);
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
    const render::IndexedPicture pic = render::ScaleFrame(s, 589, 442);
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
        hosts::Placement got = hosts::PlacePicture(c.p, c.cols, c.rows, c.cw, c.ch);
        std::string where = std::string(hosts::ProtocolName(c.p)) + " " + std::to_string(c.cols) +
                            "x" + std::to_string(c.rows);
        EXPECT_EQ(got.width, c.want.width) << where;
        EXPECT_EQ(got.height, c.want.height) << where;
        EXPECT_EQ(got.cols, c.want.cols) << where;
        EXPECT_EQ(got.rows, c.want.rows) << where;
    }
}

} // namespace
