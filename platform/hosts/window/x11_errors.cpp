#include "platform/hosts/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace hosts {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler g_previous = nullptr;

extern "C" int OnXError(Display* display, XErrorEvent* e) {
    // Nobody is there to receive it, so nothing was lost.
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    return g_previous ? g_previous(display, e) : 0;
}

} // namespace

void LetEventsToGoneWindowsPass() {
    static bool installed = false;
    if (installed) return;
    // The library SDL loads for its X11 driver, loaded first: the same copy serves both,
    // and the program is not linked to it (no X11 where a run has only Wayland).
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!xlib) return;
    using SetHandler = ErrorHandler (*)(ErrorHandler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!set) return;
    g_previous = set(OnXError);
    installed = true; // the library stays loaded: its handler is ours
}

} // namespace hosts
