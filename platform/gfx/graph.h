#pragma once
// The graphics library over the emulated adapters. Driver numbers: 0 detect,
// 1 CGA, 2 MCGA, 3 EGA, 4 EGA 64, 5 EGA monochrome, 6 IBM 8514, 7 Hercules,
// 8 ATT 400, 9 VGA, 10 PC 3270; their modes are in platform/gfx/adapters.h. The
// adapter present is pc::TheMachine().adapter.
// States: closed, open in graphics mode, open in text mode.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

constexpr std::int16_t grNotDetected = -2;
constexpr std::int16_t grFileNotFound = -3;  // a driver number without a driver (6, 8)
constexpr std::int16_t grInvalidDriver = -4; // a number that names no driver at all

// PutImage operations: the image replaces, or is combined with, the screen pixels.
constexpr std::int16_t CopyPut = 0;
constexpr std::int16_t XorPut = 1;
constexpr std::int16_t OrPut = 2;
constexpr std::int16_t AndPut = 3;
constexpr std::int16_t NotPut = 4;

// Back to the closed state with every setting at its start value (start of a run).
void ResetGraph();

void RegisterFont(std::string_view name);
void RegisterDriver(std::string_view name);
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
void GetModeRange(std::int16_t driver, std::int16_t& lowMode, std::int16_t& highMode);
void SetGraphMode(std::int16_t mode);
void RestoreCrtMode();
void CloseGraph();
std::int16_t GetMaxX();
std::int16_t GetMaxY();
void PutImage(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> image, std::int16_t op);
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t charSize);
void SetUserCharSize(std::int16_t multX, std::int16_t divX, std::int16_t multY, std::int16_t divY);
std::int16_t TextHeight(std::string_view text);
std::int16_t TextWidth(std::string_view text);
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

// Drawing operations the sample generator uses (the viewer does not).
void SetColor(std::uint8_t colour);
std::uint8_t GetMaxColor();
void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
std::uint8_t GetPixel(std::int16_t x, std::int16_t y);
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The image capture of the rectangle with corners (x1, y1) and (x2, y2).
std::vector<std::uint8_t> GetImage(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                   std::int16_t y2);

// Introspection for tests and tools.
enum class State { Closed, Graphics, Text };
State CurrentState();
std::int16_t OpenedDriver(); // driver the library is open with (or last asked for)
std::int16_t OpenedMode();   // mode last set
std::int16_t CurrentFont();  // 0 bitmap, 1 triplex
std::uint8_t CurrentColor();
std::int16_t CurrentDirection();
std::int16_t CurrentCharSize();
// The names registered so far, in the order of registration.
const std::vector<std::string>& RegisteredFonts();
const std::vector<std::string>& RegisteredDrivers();

// Called as each mode call is made, with "InitGraph " and the driver asked for,
// "SetGraphMode " and the mode, "RestoreCrtMode" or "CloseGraph": the screen alone
// cannot tell a close and reopen from a plain mode set. None by default; it
// outlives ResetGraph.
void SetTraceHook(std::function<void(std::string_view)> hook);

} // namespace gfx
