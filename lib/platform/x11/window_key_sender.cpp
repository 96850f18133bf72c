#include "platform/x11/window_key_sender.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <initializer_list>

namespace v7::platform {

namespace {
bool g_failed = false;
// A window that went away meanwhile must not end the program (Xlib's default).
int NoteError(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}
}  // namespace

unsigned long KeysymOfVirtualKey(int virtualKey) {
    switch (virtualKey) {
        case 0x21:
            return XK_Prior;
        case 0x22:
            return XK_Next;
        case 0x23:
            return XK_End;
        case 0x24:
            return XK_Home;
        case 0x25:
            return XK_Left;
        case 0x26:
            return XK_Up;
        case 0x27:
            return XK_Right;
        case 0x28:
            return XK_Down;
        default:
            return 0;
    }
}

bool SendKeyToXWindow(unsigned long window, int virtualKey) {
    const KeySym keysym = KeysymOfVirtualKey(virtualKey);
    if (window == 0 || keysym == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // On the GUI thread, on a connection of its own: the handler sees only these events' errors.
    g_failed = false;
    XErrorHandler previous = XSetErrorHandler(NoteError);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    bool sent = code != 0;
    for (int type : {KeyPress, KeyRelease}) {
        if (!sent) break;
        XKeyEvent event{};
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow(display);
        event.subwindow = None;
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = code;
        event.state = 0;
        const long mask = type == KeyPress ? KeyPressMask : KeyReleaseMask;
        sent = XSendEvent(display, window, True, mask, reinterpret_cast<XEvent*>(&event)) != 0;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return sent && !g_failed;
}

}  // namespace v7::platform
