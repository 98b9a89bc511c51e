#include "platform/gfx/adapters.h"

#include <initializer_list>

namespace gfx {
namespace {

using drawing::RowFamily;

constexpr pc::Rgb kBlack{0, 0, 0};
constexpr pc::Rgb kWhite{255, 255, 255};

// Colours 0 to 3 of a four-colour palette, repeated over 16 entries: higher numbers
// never reach the screen (pixels are masked to two bits), but the palette is whole.
constexpr Palette FourColours(pc::Rgb c1, pc::Rgb c2, pc::Rgb c3) {
    const pc::Rgb four[] = {kBlack, c1, c2, c3};
    Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = four[i & 3];
    return p;
}

constexpr Palette TwoColours() {
    Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = (i & 1) ? kWhite : kBlack;
    return p;
}

// The monochrome monitor sees video (plane 0) and intensity (plane 2) only.
constexpr Palette EgaMonochrome() {
    Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto seen = i & 5;
        p[i] = seen == 0 ? kBlack : seen == 1 ? pc::kMonoNormal : pc::kMonoIntense;
    }
    return p;
}

// The four-colour palettes C0 to C3 of the 320 x 200 modes.
constexpr Palette kC0 = FourColours({85, 255, 85}, {255, 85, 85}, {255, 255, 85});
constexpr Palette kC1 = FourColours({85, 255, 255}, {255, 85, 255}, {255, 255, 255});
constexpr Palette kC2 = FourColours({0, 170, 0}, {170, 0, 0}, {170, 85, 0});
constexpr Palette kC3 = FourColours({0, 170, 170}, {170, 0, 170}, {170, 170, 170});
constexpr Palette kTwo = TwoColours();
constexpr Palette kEgaMono = EgaMonochrome();
const Palette* const kEga = &pc::kEgaColours;

constexpr ModeInfo Mode(int driver, int mode, int w, int h, std::uint8_t maxColour, RowFamily f,
                        const Palette* palette) {
    const auto maxX = static_cast<std::int16_t>(w - 1), maxY = static_cast<std::int16_t>(h - 1);
    return {driver,
            mode,
            w,
            h,
            maxColour,
            f,
            palette,
            pc::TubePixelAspect(w, h),
            PromptStyleFor(maxY, CharSizeFactor(maxX), CharSizeFactor(maxY))};
}

// Every mode of every driver that is part of the library. 6 (IBM 8514) and 8 (ATT 400)
// have mode ranges but no driver here, so no modes.
const ModeInfo kModes[] = {
    Mode(1, 0, 320, 200, 3, RowFamily::TwoBit, &kC0),
    Mode(1, 1, 320, 200, 3, RowFamily::TwoBit, &kC1),
    Mode(1, 2, 320, 200, 3, RowFamily::TwoBit, &kC2),
    Mode(1, 3, 320, 200, 3, RowFamily::TwoBit, &kC3),
    Mode(1, 4, 640, 200, 1, RowFamily::OneBit, &kTwo),
    Mode(2, 0, 320, 200, 3, RowFamily::TwoBit, &kC0),
    Mode(2, 1, 320, 200, 3, RowFamily::TwoBit, &kC1),
    Mode(2, 2, 320, 200, 3, RowFamily::TwoBit, &kC2),
    Mode(2, 3, 320, 200, 3, RowFamily::TwoBit, &kC3),
    Mode(2, 4, 640, 200, 1, RowFamily::OneBit, &kTwo),
    Mode(2, 5, 640, 480, 1, RowFamily::OneBit, &kTwo),
    Mode(3, 0, 640, 200, 15, RowFamily::FourPlane, kEga),
    Mode(3, 1, 640, 350, 15, RowFamily::FourPlane, kEga),
    Mode(4, 0, 640, 200, 15, RowFamily::FourPlane, kEga),
    Mode(4, 1, 640, 350, 15, RowFamily::FourPlane, kEga),
    Mode(5, 3, 640, 350, 15, RowFamily::FourPlane, &kEgaMono),
    Mode(7, 0, 720, 348, 1, RowFamily::OneBit, &kTwo),
    Mode(9, 0, 640, 200, 15, RowFamily::FourPlane, kEga),
    Mode(9, 1, 640, 350, 15, RowFamily::FourPlane, kEga),
    Mode(9, 2, 640, 480, 15, RowFamily::FourPlane, kEga),
    Mode(10, 0, 720, 350, 1, RowFamily::OneBit, &kTwo),
};

constexpr std::uint16_t Drivers(std::initializer_list<int> numbers) {
    std::uint16_t bits = 0;
    for (int n : numbers)
        bits = static_cast<std::uint16_t>(bits | (1u << n));
    return bits;
}
constexpr std::uint16_t kAllDrivers = Drivers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

using pc::Monitor;
// driver, name, option, mode range, through CGA, shown on, and above 10, monitor.
constexpr AdapterInfo kAdapters[] = {
    // CGA modes are emulated by every adapter but Hercules, unknown numbers included.
    {1, "CGA", "cga", 0, 4, false, kAllDrivers & ~Drivers({7}), true, Monitor::Colour},
    {2, "MCGA", "mcga", 0, 5, false, Drivers({2, 3, 4, 5, 9}), false, Monitor::Colour},
    {3, "EGA", "ega", 0, 1, true, Drivers({3, 4, 5, 9}), false, Monitor::Colour},
    {4, "EGA 64", "ega64", 0, 1, true, Drivers({3, 4, 5, 9}), false, Monitor::Colour},
    {5, "EGA Monocromatica", "egamono", 3, 3, true, Drivers({3, 4, 5, 9}), false,
     Monitor::Monochrome},
    {6, "IBM 8514", "", 0, 1, true, Drivers({6}), false, Monitor::Colour},
    {7, "Hercules", "hercules", 0, 0, false, Drivers({7}), false, Monitor::Monochrome},
    {8, "ATT 400", "", 0, 5, false, Drivers({8}), false, Monitor::Colour},
    {9, "VGA", "vga", 0, 2, true, Drivers({9}), false, Monitor::Colour},
    {10, "PC 3270", "pc3270", 0, 0, true, Drivers({10}), false, Monitor::Colour},
};

} // namespace

std::span<const ModeInfo> Modes() {
    return kModes;
}

std::span<const AdapterInfo> Adapters() {
    return kAdapters;
}

const ModeInfo* ModeOf(int driver, int mode) {
    for (const ModeInfo& m : kModes)
        if (m.driver == driver && m.mode == mode) return &m;
    return nullptr;
}

const AdapterInfo* AdapterOf(int driver) {
    for (const AdapterInfo& a : kAdapters)
        if (a.driver == driver) return &a;
    return nullptr;
}

bool Detectable(int driver) {
    const AdapterInfo* a = AdapterOf(driver);
    return a && !a->option.empty();
}

const AdapterInfo* AdapterNamed(std::string_view option) {
    for (const AdapterInfo& a : kAdapters)
        if (!a.option.empty() && a.option == option) return &a;
    return nullptr;
}

std::string AdapterNames() {
    std::string names;
    for (const AdapterInfo& a : kAdapters) {
        if (a.option.empty()) continue;
        if (!names.empty()) names += ", ";
        names += a.option;
    }
    return names;
}

void InstallAdapter(pc::Machine& machine, int driver) {
    machine.adapter = driver;
    const AdapterInfo* a = AdapterOf(driver);
    machine.screen.monitor = a ? a->monitor : pc::Monitor::Colour;
}

} // namespace gfx
