#include "platform/hosts/choose.h"

#include "platform/hosts/terminal.h"
#include "platform/hosts/window.h"

#include <cstdlib>
#include <stdexcept>

namespace hosts {
namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

std::unique_ptr<pc::Host> ChooseHost(std::string& why) {
    std::string windowWhy = "no DISPLAY or WAYLAND_DISPLAY";
    if (HasDisplay()) {
        try {
            return std::make_unique<WindowHost>();
        } catch (const std::runtime_error& e) {
            windowWhy = e.what();
        }
    }
    try {
        return std::make_unique<TerminalHost>();
    } catch (const std::runtime_error& e) {
        why = "no display and no terminal to show the screen on (" + windowWhy + "; " +
              e.what() + ")";
    }
    return nullptr;
}

} // namespace hosts
