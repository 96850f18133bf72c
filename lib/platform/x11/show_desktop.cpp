#include "platform/x11/show_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <chrono>

namespace v7::platform {

namespace {

// Whether the window manager lists the atom among those it supports.
bool Supported(Display* display, Window root, Atom wanted) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (supported == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return found;
}

bool ShowingNow(Display* display, Window root, Atom showing) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool on = false;
    if (XGetWindowProperty(display, root, showing, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        on = *reinterpret_cast<const long*>(data) != 0;
    if (data != nullptr) XFree(data);
    return on;
}

// Reads the root window's events until its showing-desktop state is `wanted`
// or the deadline has passed.
bool WaitForState(Display* display, Window root, Atom showing, bool wanted,
                  std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
        }
        if (ShowingNow(display, root, showing) == wanted) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // An event read in with the property's reply waits in the queue, not on the socket.
        if (XQLength(display) > 0) continue;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (::poll(&connection, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace

DesktopToggle ToggleShowingDesktop(std::chrono::milliseconds answerLimit) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return DesktopToggle::kUnsupported;
    const Window root = DefaultRootWindow(display);
    const Atom showing = XInternAtom(display, "_NET_SHOWING_DESKTOP", False);
    DesktopToggle result = DesktopToggle::kUnsupported;
    if (Supported(display, root, showing)) {
        // Listening before asking: the window manager's answer is a change of the
        // root window's property, which may come before the request has returned.
        XSelectInput(display, root, PropertyChangeMask);
        const bool wanted = !ShowingNow(display, root, showing);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = root;
        event.xclient.message_type = showing;
        event.xclient.format = 32;
        event.xclient.data.l[0] = wanted ? 1 : 0;
        const auto deadline = std::chrono::steady_clock::now() + answerLimit;
        if (XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event) != 0) {
            XFlush(display);
            result = WaitForState(display, root, showing, wanted, deadline)
                         ? DesktopToggle::kAnswered
                         : DesktopToggle::kUnanswered;
        }
    }
    XCloseDisplay(display);
    return result;
}

}  // namespace v7::platform
