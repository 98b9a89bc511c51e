// PutImage in every driver and mode over any image bytes: the first bytes choose the adapter,
// driver, mode, position and operation, the rest is the image buffer. Whatever the buffer
// says, only the pixels of the image rectangle that lies on the screen change, each as the
// operation combines it with the decoded colour, and nothing outside the screen is touched.
#include "drawing/image.h"
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "platform/machine/program_end.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using fuzz::Check;

constexpr int kAdapters[] = {1, 2, 3, 4, 5, 7, 9, 10, -2};

std::uint8_t Combined(std::uint8_t screen, std::uint8_t image, std::int16_t op) {
    switch (op) {
    case gfx::XorPut:
        return static_cast<std::uint8_t>(screen ^ image);
    case gfx::OrPut:
        return static_cast<std::uint8_t>(screen | image);
    case gfx::AndPut:
        return static_cast<std::uint8_t>(screen & image);
    case gfx::NotPut:
        return static_cast<std::uint8_t>(~image);
    default:
        return image;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    pc::Machine& m = fuzz::FreshMachine();
    gfx::InstallAdapter(m, kAdapters[in.Byte() % std::size(kAdapters)]);
    std::int16_t driver = static_cast<std::int16_t>(in.Byte() % 12); // 0 detects, 11 is none
    std::int16_t mode = static_cast<std::int16_t>(in.Byte() % 8);
    const std::int16_t setMode = static_cast<std::int16_t>(static_cast<std::int8_t>(in.Byte()));
    const std::int16_t x = in.Word();
    const std::int16_t y = in.Word();
    const auto op = static_cast<std::int16_t>(in.Byte() % 6); // 5: a number the library lacks
    const std::uint8_t fill = in.Byte();
    const auto image = in.Rest();

    gfx::InitGraph(driver, mode, "");
    if (driver < 0) {
        // Not opened: drawing an image is the closed library's report, exit code 1.
        Check(gfx::CurrentState() == gfx::State::Closed, "a failed InitGraph left it open");
        try {
            gfx::PutImage(x, y, image, op);
            fuzz::Fail("PutImage on a closed library went on");
        } catch (const pc::ProgramEnd& end) {
            Check(end.exitCode == 1, "closed library report's exit code", end.exitCode);
        }
        return 0;
    }
    gfx::SetGraphMode(setMode); // a mode the driver lacks is refused and changes nothing
    Check(gfx::CurrentState() == gfx::State::Graphics, "not in graphics after InitGraph");
    pc::Screen& s = m.screen;
    Check(s.graphics && s.width == gfx::GetMaxX() + 1 && s.height == gfx::GetMaxY() + 1,
          "screen size differs from GetMaxX/GetMaxY", s.width, s.height);
    const std::uint8_t maxColour = gfx::GetMaxColor();

    // A screen where neighbouring pixels differ, so a pixel drawn in the wrong place shows.
    // Kept from input to input while the mode and fill stay: filling costs as much as drawing.
    static std::vector<std::uint8_t> pattern;
    static std::uint64_t patternKey = ~0ull;
    const std::uint64_t key = static_cast<std::uint64_t>(s.width) << 40 |
                              static_cast<std::uint64_t>(s.height) << 16 |
                              static_cast<std::uint64_t>(maxColour) << 8 | fill;
    if (key != patternKey || pattern.size() != s.pixels.size()) {
        pattern.resize(s.pixels.size());
        for (int py = 0; py < s.height; ++py)
            for (int px = 0; px < s.width; ++px)
                pattern[static_cast<std::size_t>(py) * s.width + px] =
                    static_cast<std::uint8_t>((px * 7 + py * 13 + fill) & maxColour);
        patternKey = key;
    }
    s.pixels.assign(pattern.begin(), pattern.end());
    const std::vector<std::uint8_t> before(s.pixels.begin(), s.pixels.end());

    gfx::PutImage(x, y, image, op);
    Check(s.graphics && s.pixels.size() == before.size() &&
              s.pixels.size() == static_cast<std::size_t>(s.width) * s.height,
          "PutImage changed the screen's size");

    // What must have been drawn: the rectangle at (x, y) when it starts on the screen and its
    // right edge fits; rows below the screen and rows the buffer does not hold are left out.
    int right = -1, bottom = -1;
    std::optional<drawing::ImageHeader> header;
    const gfx::ModeInfo* open = gfx::ModeOf(gfx::OpenedDriver(), gfx::OpenedMode());
    Check(open != nullptr, "an open mode that is not in the table", gfx::OpenedDriver(),
          gfx::OpenedMode());
    const drawing::RowFamily family = open->family;
    header = drawing::ReadHeader(image, family);
    if (header && x >= 0 && y >= 0 && x + header->width - 1 <= s.width - 1) {
        right = x + header->width - 1;
        bottom = y + std::min(header->height, drawing::CompleteRows(image, *header)) - 1;
        bottom = std::min(bottom, s.height - 1);
    }
    // Outside the rectangle whole rows and row ends compare as blocks; inside, pixel by pixel.
    const auto* now = s.pixels.data();
    const auto* was = before.data();
    for (int py = 0; py < s.height; ++py) {
        const std::size_t row = static_cast<std::size_t>(py) * s.width;
        const bool drawn = py >= y && py <= bottom;
        const int from = drawn ? x : s.width, to = drawn ? right + 1 : s.width;
        if (std::memcmp(now + row, was + row, static_cast<std::size_t>(from)) != 0 ||
            std::memcmp(now + row + to, was + row + to, static_cast<std::size_t>(s.width - to)) !=
                0)
            fuzz::Fail("a pixel outside the image changed", py);
        for (int px = from; px < to; ++px) {
            const auto v = drawing::PixelAt(image, *header, family, px - x, py - y);
            const auto want = static_cast<std::uint8_t>(Combined(was[row + px], v, op) & maxColour);
            if (now[row + px] != want) fuzz::Fail("pixel differs", px, py);
        }
    }
    return 0;
}
