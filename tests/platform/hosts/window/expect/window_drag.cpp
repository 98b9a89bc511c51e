// Starts a drag over a window from a source window that is already gone, as a drag
// does whose program quits halfway: XdndEnter and XdndPosition naming a window this
// program made and destroyed. A window that answers the position (XdndStatus) sends
// that answer to a window that no longer exists.
// Usage: window_drag WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The message's first long names the source; `rest` is the other four.
bool Send(Display* display, Window target, const char* type, Window source, const long (&rest)[4]) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(display, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    for (int i = 0; i < 4; ++i)
        e.xclient.data.l[i + 1] = rest[i];
    return XSendEvent(display, target, False, NoEventMask, &e) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window_drag WINDOW-ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("window_drag: cannot open the display\n", stderr);
        return 1;
    }
    const auto target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);
    // Protocol version 5, one type offered in the message itself: text/uri-list.
    const long uriList = static_cast<long>(XInternAtom(display, "text/uri-list", False));
    bool sent = Send(display, target, "XdndEnter", gone, {5L << 24, uriList, 0, 0});
    // At (10, 10) of the screen, now, asking to copy.
    const long copy = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
    sent = Send(display, target, "XdndPosition", gone, {0, (10L << 16) | 10L, CurrentTime, copy}) &&
           sent;
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
