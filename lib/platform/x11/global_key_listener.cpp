#include "platform/x11/global_key_listener.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace v7::platform {

namespace {

constexpr int kVkShiftLeft = 160;
constexpr int kVkEscape = 27;
constexpr int kVkAlt = 18;

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

}  // namespace

int GlobalKeyListener::VirtualKeyOfKeysym(unsigned long keysym) {
    if (keysym >= XK_F1 && keysym <= XK_F12) return 112 + static_cast<int>(keysym - XK_F1);
    if (keysym >= XK_0 && keysym <= XK_9) return 48 + static_cast<int>(keysym - XK_0);
    if (keysym >= XK_a && keysym <= XK_z) return 65 + static_cast<int>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z) return 65 + static_cast<int>(keysym - XK_A);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return 96 + static_cast<int>(keysym - XK_KP_0);
    switch (keysym) {
        case XK_Escape:
            return kVkEscape;
        case XK_Shift_L:
            return kVkShiftLeft;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return kVkAlt;
        case XK_Left:
            return 37;
        case XK_Up:
            return 38;
        case XK_Right:
            return 39;
        case XK_Down:
            return 40;
        // The keypad's digits without Num Lock.
        case XK_KP_Insert:
            return 96;
        case XK_KP_End:
            return 97;
        case XK_KP_Down:
            return 98;
        case XK_KP_Next:
            return 99;
        case XK_KP_Left:
            return 100;
        case XK_KP_Begin:
            return 101;
        case XK_KP_Right:
            return 102;
        case XK_KP_Home:
            return 103;
        case XK_KP_Up:
            return 104;
        case XK_KP_Prior:
            return 105;
        default:
            return -1;
    }
}

GlobalKeyListener::~GlobalKeyListener() { Stop(); }

bool GlobalKeyListener::Start(Filter filter, Sink sink, std::string* why) {
    Stop();
    auto fail = [&](const char* reason) {
        if (why != nullptr) *why = reason;
        if (m_display != nullptr) XCloseDisplay(AsDisplay(m_display));
        m_display = nullptr;
        return false;
    };
    // Xlib is used from two threads of the program (the toolkit's and this one).
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return fail("no X display");
    m_display = display;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &m_xiOpcode, &event, &error))
        return fail("the X server has no XInput extension");
    int major = 2;
    int minor = 1;  // raw events reach every client from 2.1 on
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1))
        return fail("the X server's XInput is older than 2.1");
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask eventMask{};
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof mask;
    eventMask.mask = mask;
    if (XISelectEvents(display, DefaultRootWindow(display), &eventMask, 1) != Success)
        return fail("raw key events could not be selected");
    // Waits until the server has taken the selection: a key typed once Start has returned is
    // heard, whichever client's requests the server reads first.
    XSync(display, False);
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) return fail("no pipe for the listener");
    m_filter = std::move(filter);
    m_sink = std::move(sink);
    m_thread = std::thread(&GlobalKeyListener::Run, this);
    return true;
}

void GlobalKeyListener::Stop() {
    if (m_thread.joinable()) {
        const char byte = 1;
        // A full pipe holds a stop byte already.
        ssize_t ignored = ::write(m_stopPipe[1], &byte, 1);
        (void)ignored;
        m_thread.join();
    }
    for (int& fd : m_stopPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (m_display != nullptr) XCloseDisplay(AsDisplay(m_display));
    m_display = nullptr;
}

void GlobalKeyListener::Run() {
    Display* display = AsDisplay(m_display);
    bool shiftDown = false;
    bool escDown = false;
    bool altDown = false;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode) continue;
            if (!XGetEventData(display, cookie)) continue;
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                const KeySym keysym =
                    XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0);
                const int key = VirtualKeyOfKeysym(keysym);
                const bool pressed = cookie->evtype == XI_RawKeyPress;
                if (pressed) {
                    if (key == kVkShiftLeft) shiftDown = true;
                    if (key == kVkEscape) escDown = true;
                    if (key == kVkAlt) altDown = true;
                } else if (key >= 0) {
                    const int code = m_filter ? m_filter(key, shiftDown, escDown, altDown) : -1;
                    if (key == kVkShiftLeft) shiftDown = false;
                    if (key == kVkEscape) escDown = false;
                    if (key == kVkAlt) altDown = false;
                    if (code >= 0 && m_sink) m_sink(code);
                }
            }
            XFreeEventData(display, cookie);
        }
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        // The server went away: nothing more will come.
        if ((fds[1].revents & (POLLERR | POLLHUP)) != 0) return;
    }
}

}  // namespace v7::platform
