// TEMPORARY minimal graphics library, only so that this branch links and the
// viewer's start and end can run. Deleted when the real library lands.
#include "platform/bgi/graph.h"

#include "platform/machine/machine.h"

namespace bgi {
namespace {

struct StubState {
    State state = State::Closed;
    std::int16_t driver = 0;
    std::int16_t mode = 0;
};
StubState g;

struct Size {
    int w, h;
};

// Pixel size of each driver's modes, enough for the screen model.
Size ModeSize(std::int16_t driver, std::int16_t mode) {
    switch (driver) {
    case 1:
    case 2:
    case 8:
        if (mode <= 3) return {320, 200};
        if (mode == 4) return {640, 200};
        return {640, driver == 2 ? 480 : 400};
    case 3:
    case 4:
    case 9:
        if (mode == 0) return {640, 200};
        if (mode == 1) return {640, 350};
        return {640, 480};
    case 5:
        return {640, 350};
    case 6:
        return mode == 0 ? Size{640, 480} : Size{1024, 768};
    case 7:
        return {720, 348};
    case 10:
        return {720, 350};
    default:
        return {0, 0};
    }
}

bool HasDriver(std::int16_t d) {
    return d == 1 || d == 2 || d == 3 || d == 4 || d == 5 || d == 7 || d == 9 || d == 10;
}

} // namespace

void ResetGraph() {
    g = StubState{};
}

void RegisterBGIfont(std::string_view) {}
void RegisterBGIdriver(std::string_view) {}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view) {
    if (driver == 0) driver = static_cast<std::int16_t>(pc::TheMachine().adapter);
    if (!HasDriver(driver)) {
        driver = grNotDetected;
        return;
    }
    std::int16_t low = 0, high = 0;
    GetModeRange(driver, low, high);
    if (mode < low || mode > high) mode = high;
    g.driver = driver;
    g.state = State::Text;
    SetGraphMode(mode);
}

void GetModeRange(std::int16_t driver, std::int16_t& lowMode, std::int16_t& highMode) {
    lowMode = 0;
    switch (driver) {
    case 1:
        highMode = 4;
        break;
    case 2:
    case 8:
        highMode = 5;
        break;
    case 3:
    case 4:
    case 6:
        highMode = 1;
        break;
    case 5:
        lowMode = highMode = 3;
        break;
    case 7:
    case 10:
        highMode = 0;
        break;
    case 9:
        highMode = 2;
        break;
    default:
        lowMode = highMode = -1;
    }
}

void SetGraphMode(std::int16_t mode) {
    if (g.state == State::Closed) return;
    std::int16_t low = 0, high = 0;
    GetModeRange(g.driver, low, high);
    if (mode < low || mode > high) return;
    const Size size = ModeSize(g.driver, mode);
    pc::EnterGraphics(pc::TheMachine().screen, size.w, size.h, g.driver, mode);
    g.mode = mode;
    g.state = State::Graphics;
}

void RestoreCrtMode() {
    if (g.state == State::Closed) return;
    pc::EnterText(pc::TheMachine().screen);
    g.state = State::Text;
}

void CloseGraph() {
    if (g.state == State::Closed) return;
    if (g.state == State::Graphics) pc::EnterText(pc::TheMachine().screen);
    g.state = State::Closed;
}

std::int16_t GetMaxX() {
    return static_cast<std::int16_t>(ModeSize(g.driver, g.mode).w - 1);
}
std::int16_t GetMaxY() {
    return static_cast<std::int16_t>(ModeSize(g.driver, g.mode).h - 1);
}

void PutImage(std::int16_t, std::int16_t, std::span<const std::uint8_t>, std::int16_t) {}
void SetTextStyle(std::int16_t, std::int16_t, std::int16_t) {}
void SetUserCharSize(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
std::int16_t TextHeight(std::string_view) {
    return 0;
}
std::int16_t TextWidth(std::string_view) {
    return 0;
}
void OutTextXY(std::int16_t, std::int16_t, std::string_view) {}
void SetColor(std::uint8_t) {}
std::uint8_t GetMaxColor() {
    return 0;
}
void PutPixel(std::int16_t, std::int16_t, std::uint8_t) {}
std::uint8_t GetPixel(std::int16_t, std::int16_t) {
    return 0;
}
void Line(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
std::vector<std::uint8_t> GetImage(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {
    return {};
}

State CurrentState() {
    return g.state;
}
std::int16_t OpenDriver() {
    return g.driver;
}
std::int16_t OpenMode() {
    return g.mode;
}
std::int16_t CurrentFont() {
    return 0;
}
std::uint8_t CurrentColor() {
    return 0;
}

} // namespace bgi
