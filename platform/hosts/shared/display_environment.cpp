#include "platform/hosts/shared/display_environment.h"

#include "platform/machine/cp437.h"

#include <cstdlib>

namespace hosts {
namespace {

bool Named(const char* value) {
    return value && *value;
}

} // namespace

DisplayEnvironment DisplayEnvironment::Current() {
    return {std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
            std::getenv("XDG_RUNTIME_DIR")};
}

bool ShowsNoWindow(std::string_view driver) {
    // "evdev" is the dummy driver with keyboard input from the console's devices.
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::vector<std::string> DriversToTry(const DisplayEnvironment& env) {
    std::vector<std::string> drivers;
    if (Named(env.videoDriver)) return drivers;
    if (Named(env.x11)) drivers.emplace_back("x11");
    if (Named(env.wayland) && (env.wayland[0] == '/' || Named(env.runtimeDir)))
        drivers.emplace_back("wayland");
    return drivers;
}

bool DisplayNamed(const DisplayEnvironment& env) {
    if (Named(env.videoDriver)) return !ShowsNoWindow(env.videoDriver);
    return !DriversToTry(env).empty();
}

std::string NoDisplay(const DisplayEnvironment& env) {
    if (Named(env.videoDriver))
        return "SDL_VIDEODRIVER '" + std::string(env.videoDriver) + "' shows no window";
    if (Named(env.wayland)) return "WAYLAND_DISPLAY without XDG_RUNTIME_DIR";
    return "no DISPLAY or WAYLAND_DISPLAY";
}

DisplaySockets LocalSockets(const DisplayEnvironment& env) {
    DisplaySockets sockets;
    if (Named(env.videoDriver)) return sockets;
    const std::vector<std::string> drivers = DriversToTry(env);
    for (const std::string& driver : drivers) {
        if (driver == "wayland") {
            const std::string_view name = env.wayland;
            sockets.paths.push_back(name[0] == '/'
                                        ? std::string(name)
                                        : std::string(env.runtimeDir) + "/" + std::string(name));
            continue;
        }
        // X11: the local display's socket, abstract first as Xlib tries them.
        const std::string_view display = env.x11;
        if (!X11DisplayIsLocal(display)) {
            sockets.remote = true; // or a form we do not know: SDL judges it
            continue;
        }
        std::string_view number = display.substr(display.rfind(':') + 1);
        number = number.substr(0, number.find('.'));
        const std::string path = "/tmp/.X11-unix/X" + std::string(number);
        sockets.paths.push_back(std::string(1, '\0') + path);
        sockets.paths.push_back(path);
    }
    return sockets;
}

bool X11DisplayIsLocal(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view host = display.substr(0, colon);
    if (!(host.empty() || host == "unix")) return false;
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string WindowTitle(std::string_view folder, std::string_view home) {
    std::string shown;
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    if (!home.empty() && home != "/" && folder.substr(0, home.size()) == home &&
        (folder.size() == home.size() || folder[home.size()] == '/')) {
        shown = "~";
        folder.remove_prefix(home.size());
    }
    while (!folder.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(folder);
        const bool control = step.ch && (*step.ch < 0x20 || (*step.ch >= 0x7F && *step.ch < 0xA0));
        if (step.length == 0 || !step.ch || control) {
            pc::AppendUtf8(shown, U'\uFFFD');
            folder.remove_prefix(step.length == 0 ? folder.size() : step.length);
            continue;
        }
        shown.append(folder.substr(0, step.length));
        folder.remove_prefix(step.length);
    }
    return shown + " \u2014 curveview";
}

} // namespace hosts
