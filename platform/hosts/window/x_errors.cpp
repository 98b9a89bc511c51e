#include "platform/hosts/window/x_errors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

namespace hosts {
namespace {

bool g_said = false;

int SayXError(Display*, XErrorEvent* e) {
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

void KeepXErrorsFromEnding() {
    // SDL loads libX11 itself, at run time: the one it loaded is taken, not a second.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(SayXError);
    dlclose(xlib); // the reference NOLOAD took; SDL's own keeps the library
}

} // namespace hosts
