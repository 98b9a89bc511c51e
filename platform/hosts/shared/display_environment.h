#pragma once
// The window's start as pure functions of the environment: which of SDL's video
// drivers to try, which count as no display, and the window's title. Tested as tables.
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// What the environment says of the display.
struct DisplayEnvironment {
    const char* videoDriver = nullptr; // SDL_VIDEODRIVER
    const char* x11 = nullptr;         // DISPLAY
    const char* wayland = nullptr;     // WAYLAND_DISPLAY
    const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR, where Wayland's socket lies
    static DisplayEnvironment Current();
};

// SDL's drivers that show nothing on a screen: a run on them is invisible.
bool ShowsNoWindow(std::string_view driver);

// The drivers to try, in order: empty when the user named one in SDL_VIDEODRIVER (SDL
// takes it from there) or when nothing points at a display. Otherwise those the
// environment names, X11 first as in SDL's own order, so that SDL never falls back to
// a driver the user did not name. Wayland needs its runtime folder unless the display
// is a path (without it, libwayland only complains on standard error).
std::vector<std::string> DriversToTry(const DisplayEnvironment& env);

// Whether the window is worth trying without being asked for: a display is named, or
// the user named a driver that would show one.
bool DisplayNamed(const DisplayEnvironment& env);
// Why not, in a few words, when DisplayNamed is false.
std::string NoDisplay(const DisplayEnvironment& env);

// The local sockets the displays the environment names listen on, for a look before
// SDL is loaded: a stale DISPLAY in a re-attached terminal then costs no SDL at all.
// Names starting with '\0' are Linux's abstract sockets. Empty when the user named a
// driver, and `remote` set when a display is not local (reached over the network,
// which only SDL tries).
struct DisplaySockets {
    std::vector<std::string> paths;
    bool remote = false;
};
DisplaySockets LocalSockets(const DisplayEnvironment& env);

// Whether an X display name ([host]:display[.screen]) is this machine's own server
// reached through its local socket: no host, or "unix". A display with a host
// (ssh's forwarded "localhost:10.0" among them) is reached through a proxy or the
// network, where the server shares no memory with the program.
bool X11DisplayIsLocal(std::string_view display);

// "FOLDER — curveview": the folder the program started in, the home folder shown as
// "~", as valid UTF-8 (bytes that are not, and controls, as U+FFFD).
std::string WindowTitle(std::string_view folder, std::string_view home);

} // namespace hosts
