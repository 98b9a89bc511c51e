#pragma once
// The emulated PC's screen: the one hand-off between the PC side and the hosts.
// The PC side (dos, gfx) writes it; hosts only read it.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace pc {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct TextCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07; // bits 0-3 text colour, 4-6 background, 7 blink
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// Memory for the graphics screen's pixels that comes zeroed from calloc, which takes
// fresh pages from the system without writing them: a mode entered and left without
// a picture (the adapter's detection at start-up) never touches its 300 KB, whose
// page faults cost more than the rest of the start. A value-initialised element is
// left as calloc made it, so a buffer is only ever sized when it is made
// (EnterGraphics makes a new one); copies and insertions write as usual.
template <class T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U> void construct(U*) noexcept {}
    template <class U, class A, class... More> void construct(U* p, A&& a, More&&... more) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<More>(more)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) = default;
};
using PixelBuffer = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// The 16 colours of the EGA/VGA default palette, also those of the colour text mode.
extern const std::array<Rgb, 16> kEgaColours;

// The shades of a monochrome monitor: lit at normal intensity, and intense.
constexpr Rgb kMonoNormal{170, 170, 170};
constexpr Rgb kMonoIntense{255, 255, 255};

// The monitor the adapter drives. A monochrome one shows text in 9 x 14 cells and
// reads the attribute as normal, intense, underlined, reverse or nothing at all.
enum class Monitor { Colour, Monochrome };

// Every screen of these PCs filled the same 4:3 tube: the shown height of one pixel
// over its width when a w x h picture fills it (640 x 350 gives 1.3714).
constexpr double TubePixelAspect(int w, int h) {
    return w > 0 && h > 0 ? (w * 3.0 / 4.0) / h : 1.0;
}

// How a monochrome monitor shows a text attribute: as the colour attribute that looks
// the same on the colour screen (07h normal, 0Fh intense, 70h reverse, 00h nothing,
// bit 7 kept), and whether the character is underlined.
struct MonochromeLook {
    std::uint8_t attr = 0x07;
    bool underline = false;
    friend bool operator==(const MonochromeLook&, const MonochromeLook&) = default;
};
MonochromeLook ShownOnMonochrome(std::uint8_t attr);

// Text the graphics library wrote on a graphics screen, as long as its pixels stand:
// what symbol art and a screen reader show as words.
struct GraphicsText {
    // The pixel box the text's font gives it, from its top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
    std::uint8_t colour = 0; // colour number, of the screen's palette
    int font = 0;            // 0 the 8 x 8 bitmap font, 1 the stroked triplex font
    int direction = 0;       // 0 left to right, 1 upward
    int charSize = 1;
    std::vector<std::uint8_t> bytes; // code page 437, as written
    friend bool operator==(const GraphicsText&, const GraphicsText&) = default;
};

// A range of text cells on one row: the highlighted item of a menu.
struct TextFocus {
    int col = 0, row = 0, length = 0;
    friend bool operator==(const TextFocus&, const TextFocus&) = default;
};

struct Screen {
    static constexpr int kTextCols = 80;
    static constexpr int kTextRows = 25;

    // Text mode. Kept while a graphics mode is shown (the hosts show the pixels then).
    std::array<TextCell, kTextCols * kTextRows> cells{};
    int cursorCol = 0; // 0-based screen column of the hardware cursor
    int cursorRow = 0; // 0-based screen row
    // Video BIOS cursor shape, CX of int 10h function 01h: CH start line, CL end line.
    std::uint16_t cursorShape = 0x0607;
    bool blinkAttribute = true; // bit 7 blinks (true) or selects a bright background

    // Graphics mode: indexed pixels at the mode's own resolution.
    bool graphics = false;
    int width = 0;
    int height = 0;
    PixelBuffer pixels;                        // width * height colour numbers
    std::array<Rgb, 16> palette = kEgaColours; // colour number -> RGB for the mode in force
    double pixelAspect = 1.0; // shown height / width of a pixel of the graphics mode

    // What the graphics library wrote on this graphics screen, oldest first; an entry
    // goes when a pixel write overlaps its box, all go on a mode change.
    std::vector<GraphicsText> graphicsText;

    // The text cells of the item a menu highlights, while it does; a host points a
    // screen reader (or its cursor) there.
    std::optional<TextFocus> focus;

    // The adapter's monitor, for the text screen; it stays through every mode change.
    Monitor monitor = Monitor::Colour;

    // Bumped on every change, so hosts present only when something changed.
    std::uint64_t version = 0;

    bool CursorVisible() const { return (cursorShape & 0x2000) == 0; }
    TextCell& Cell(int col, int row) {
        return cells[static_cast<std::size_t>(row * kTextCols + col)];
    }
    const TextCell& Cell(int col, int row) const {
        return cells[static_cast<std::size_t>(row * kTextCols + col)];
    }
    std::uint8_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    // Whether (x, y) is a pixel of the graphics screen.
    bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Touch() { ++version; }
};

// Blank every text cell with the given attribute.
void ClearText(Screen& s, std::uint8_t attr);

// Switch the model to a graphics frame of w x h pixels, all colour 0, each shown
// pixelAspect times as tall as it is wide.
void EnterGraphics(Screen& s, int w, int h, double pixelAspect);

// Back to the 80 x 25 colour text mode, blank (as a BIOS mode set leaves it).
void EnterText(Screen& s);

// Records text written on the graphics screen, after forgetting what it covers.
void RecordGraphicsText(Screen& s, GraphicsText text);

// Forgets the text whose box overlaps the pixels x..x+w-1, y..y+h-1 (about to change).
void ForgetGraphicsText(Screen& s, int x, int y, int w, int h);

// The text cells (of the 80 x 25 grid laid over the graphics screen) that a text's
// box covers: first column and row, last column and row, all clamped to the grid.
struct CellBox {
    int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
    friend bool operator==(const CellBox&, const CellBox&) = default;
};
CellBox CellsOf(const Screen& s, const GraphicsText& text);

// The menu's highlighted item: set on the cells it stands on, or none.
void SetFocus(Screen& s, int col, int row, int length);
void ClearFocus(Screen& s);

// One text row as code page 437 bytes (for tests and diagnostics).
std::vector<std::uint8_t> RowBytes(const Screen& s, int row);

} // namespace pc
