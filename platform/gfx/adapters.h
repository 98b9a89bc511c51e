#pragma once
// The adapters and their graphics modes, in one table. The library opens, detects and
// draws by it; the viewer's graphics state, compatibility rule and adapter names, the
// start of the emulated PC and the tools read it. Nothing else lists a mode.
#include "drawing/image.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

using Palette = std::array<pc::Rgb, 16>;

// (n + 1) / 10 as a real division, rounded half away from zero, with the 16-bit sum
// wrapping: the character-size factor of a screen whose largest coordinate is n.
constexpr std::int16_t CharSizeFactor(std::int16_t maxCoordinate) {
    const int sum = static_cast<std::int16_t>(maxCoordinate + 1);
    return static_cast<std::int16_t>(sum >= 0 ? (sum + 5) / 10 : -((-sum + 5) / 10));
}

// The drawing prompt's font: the 8 x 8 bitmap one on a screen whose largest y is at
// most 200 (a signed comparison), else triplex scaled by the character-size factors
// over 96 across and over 60 down.
struct PromptStyle {
    std::int16_t font = 0; // 0 bitmap, 1 triplex
    std::int16_t multX = 1, divX = 1, multY = 1, divY = 1;
    friend bool operator==(const PromptStyle&, const PromptStyle&) = default;
};
constexpr bool UsesBitmapPromptFont(std::int16_t maxY) {
    return maxY <= 200;
}
constexpr PromptStyle PromptStyleFor(std::int16_t maxY, std::int16_t charSizeX,
                                     std::int16_t charSizeY) {
    if (UsesBitmapPromptFont(maxY)) return {};
    return {1, charSizeX, 96, charSizeY, 60};
}

struct ModeInfo {
    int driver = 0;
    int mode = 0;
    int width = 0;
    int height = 0;
    std::uint8_t maxColour = 0;
    drawing::RowFamily family = drawing::RowFamily::FourPlane;
    const Palette* palette = nullptr; // the default palette a mode set puts in
    double pixelAspect = 1.0;         // shown height / width of one pixel
    PromptStyle prompt;               // the drawing prompt's font on this screen
};

struct AdapterInfo {
    int driver = 0;
    std::string_view name;   // in Italian, as the viewer's messages name the adapter
    std::string_view option; // its name for --adapter; empty when the PC cannot have it
    std::int16_t lowMode = -1, highMode = -1; // the driver's mode range
    // The viewer opens this driver only after the CGA driver in its mode 1.
    bool opensThroughCga = false;
    // The detected adapters on which a drawing made with this one may be shown: bit n
    // for driver number n up to 10, and whether numbers above 10 count too.
    std::uint16_t shownOn = 0;
    bool shownOnHigher = false;
    pc::Monitor monitor = pc::Monitor::Colour;
};

std::span<const ModeInfo> Modes();
std::span<const AdapterInfo> Adapters(); // drivers 1 to 10, in order

// None when the driver lacks the mode, or has no driver here (6, 8, unknown numbers).
const ModeInfo* ModeOf(int driver, int mode);
// None for 0 (detection) and the numbers that name no adapter.
const AdapterInfo* AdapterOf(int driver);
// Detection reports only the adapters a PC can have here: those with an option name.
bool Detectable(int driver);

// The adapter of an --adapter name (exact, lower case), none for another name.
const AdapterInfo* AdapterNamed(std::string_view option);
// The --adapter names in the table's order, joined by ", ".
std::string AdapterNames();

// Gives the emulated PC the adapter: detection reports it, and its text screen is
// that of the adapter's monitor.
void InstallAdapter(pc::Machine& machine, int driver);

} // namespace gfx
