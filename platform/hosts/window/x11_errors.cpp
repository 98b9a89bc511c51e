#include "platform/hosts/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdio>

namespace hosts {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
bool g_said = false;

extern "C" int OnXError(Display*, XErrorEvent* e) {
    // Nobody is there to receive it, so nothing was lost.
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    if (!g_said) {
        g_said = true;
        std::fprintf(stderr,
                     "curveview: window: the X server refused request %d.%d (error %d); "
                     "going on\n",
                     e->request_code, e->minor_code, e->error_code);
    }
    return 0;
}

} // namespace

void LetXErrorsPass() {
    static bool installed = false;
    if (installed) return;
    // The library SDL loads for its X11 driver, loaded first: the same copy serves both,
    // and the program is not linked to it (no X11 where a run has only Wayland).
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!xlib) return;
    using SetHandler = ErrorHandler (*)(ErrorHandler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!set) return;
    set(OnXError);
    installed = true; // the library stays loaded: its handler is ours
}

} // namespace hosts
