/*
 * Opens a short-lived X connection of its own, checks that the window manager supports the switch,
 * reads the present state and asks for the opposite. The state is not written here: the request
 * goes to the root window as a client message, and the window manager acts on it.
 */
#include "platform/show_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace v7::platform {

namespace {

// Whether the window manager lists the atom among those it supports.
bool Supported(Display* display, Window root, Atom wanted) {
    // True means "do not create": when no client has ever named this atom, there is no list to
    // read.
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (supported == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands out format 32 items as longs, also where a long has 64 bits, so Atom is the
        // right element type and uint32_t would not be.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

// A missing property comes back with format 0 and counts as off, so the first toggle asks to show
// the desktop.
bool ShowingNow(Display* display, Window root, Atom showing) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool on = false;
    if (XGetWindowProperty(display, root, showing, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        on = *reinterpret_cast<const long*>(data) != 0;
    if (data != nullptr) XFree(data);
    return on;
}

}  // namespace

bool ToggleShowingDesktop() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Window root = DefaultRootWindow(display);
    const Atom showing = XInternAtom(display, "_NET_SHOWING_DESKTOP", False);
    bool sent = false;
    if (Supported(display, root, showing)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = root;
        event.xclient.message_type = showing;
        event.xclient.format = 32;
        event.xclient.data.l[0] = ShowingNow(display, root, showing) ? 0 : 1;
        // These two masks deliver the message to the window manager, which selects them on the
        // root window. A non-zero result says only that the event was sent, not that the desktop
        // changed.
        sent = XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
        XFlush(display);
    }
    XCloseDisplay(display);
    return sent;
}

}  // namespace v7::platform
