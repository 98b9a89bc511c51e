// The window's start: SDL's video on a display the environment names, the window's
// size, and its icon.
#include "platform/hosts/window/window.h"

#include "platform/hosts/shared/display_environment.h"
#include "platform/hosts/window/icon.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/x11_errors.h"
#include "platform/render/png.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace hosts {

// A window of 4:3 that fits the desktop with its frame (see layout.h).
void WindowHost::StartSize(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    const Size size =
        hosts::StartSize(usable.w, usable.h, driver && std::strcmp(driver, "wayland") == 0);
    w = size.w;
    h = size.h;
}

namespace {

// What a driver tried was, for the line that says why no window could be had.
std::string Tried(const DisplayEnvironment& env, const std::string& driver) {
    if (driver.empty()) return std::string("SDL_VIDEODRIVER '") + env.videoDriver + "'";
    if (driver == "x11") return std::string("the X display '") + env.x11 + "'";
    if (driver == "wayland") return std::string("the Wayland display '") + env.wayland + "'";
    return "SDL's " + driver + " driver";
}

} // namespace

// Whether the driver SDL started shows a window whose pixels can be had, with the hints
// for them set; else why not, added to `why`.
bool WindowHost::TakeDriver(const DisplayEnvironment& env, std::string& why) {
    const char* name = SDL_GetCurrentVideoDriver();
    if (!name || ShowsNoWindow(name)) {
        why += std::string(": SDL chose '") + (name ? name : "") + "', which shows no window";
        return false;
    }
    // X11 gives the window pixels of its own; SDL's other drivers (Wayland) give
    // none, and the window's pixels are then a texture drawn by OpenGL ES.
    if (std::strcmp(name, "x11") == 0) {
        // A server reached through ssh's forwarding or the network refuses
        // shared-memory pictures, and SDL 2.26 asks for them all the same and
        // takes the refusal for a fatal error: there the pixels are a texture,
        // drawn by the server's OpenGL (GLX), unless the user says otherwise.
        forwardedX_ = !X11DisplayIsLocal(env.x11 ? env.x11 : "");
        if (!forwardedX_) return true;
        // Without OpenGL SDL would fall back to those very pictures.
        if (SDL_GL_LoadLibrary(nullptr) == 0) {
            SDL_GL_UnloadLibrary();
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
            return true;
        }
        why += std::string(" (forwarded, and no OpenGL, SDL: ") + SDL_GetError() + ")";
        return false;
    }
    // SDL 2.32 crashes in SDL_GetWindowSurface under Wayland where EGL has no
    // driver (libglvnd with no vendor), instead of failing: EGL is loaded and
    // its display opened here first, so that such a display is no display.
    if (SDL_GL_LoadLibrary(nullptr) == 0) {
        SDL_GL_UnloadLibrary();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "opengles2");
        return true;
    }
    why += std::string(" (no OpenGL ES, SDL: ") + SDL_GetError() + ")";
    return false;
}

// SDL tries the drivers the environment points at, and none of its invisible ones: a
// display that leads nowhere is no display, and the chooser goes on to the terminal.
void WindowHost::StartVideo() {
    // The window's pixels are its own, not a texture of a GL renderer (which SDL would
    // pick on Linux, loading the graphics driver), where the driver has such pixels; a
    // user's SDL_FRAMEBUFFER_ACCELERATION still wins. Where GL is used all the same
    // (Wayland, or asked for), Mesa keeps no shader cache on disk, unless the user says
    // otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // With no session bus named, libdbus (which SDL asks for the screensaver and input
    // methods) would start one through dbus-launch: a program run, and its address
    // written under ~/.dbus. Where the user has no bus, SDL goes without one.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    const DisplayEnvironment env = DisplayEnvironment::Current();
    const bool userDriver = env.videoDriver && *env.videoDriver;
    std::vector<std::string> drivers = DriversToTry(env);
    if (userDriver) drivers.emplace_back(); // SDL takes it from SDL_VIDEODRIVER
    if (drivers.empty()) {
        // Asked for a window with no display named: SDL's drivers that need none, such
        // as the console's own (KMSDRM).
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name != "x11" && name != "wayland" && !ShowsNoWindow(name)) drivers.push_back(name);
        }
    }
    if (drivers.empty())
        throw std::runtime_error("cannot open a window: no DISPLAY or WAYLAND_DISPLAY");
    if (env.x11 && *env.x11) LetXErrorsPass();
    std::string why;
    for (const std::string& driver : drivers) {
        if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (!why.empty()) why += "; ";
        why += Tried(env, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why += std::string(" (SDL: ") + SDL_GetError() + ")";
            continue;
        }
        if (TakeDriver(env, why)) return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Quit();
    throw std::runtime_error("cannot open a window on " + why);
}

void WindowHost::SetIcon() {
    const render::Picture icon = render::DecodePng(WindowIconPng());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) Fail("cannot make the icon");
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

} // namespace hosts
