#include "platform/x11/desktop_bar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace v7::platform {

namespace {

// Up to `limit` 32-bit items of a window's property.
std::vector<long> ReadLongs(Display* display, Window window, Atom property, Atom kind, long limit) {
    std::vector<long> values;
    if (property == None) return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, limit, False, kind, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// Ignores the errors of a window that went away between two requests.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class X11DesktopBar : public IDesktopBar {
public:
    X11DesktopBar() {
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay == nullptr) return;
        m_root = DefaultRootWindow(m_pDisplay);
        auto atom = [this](const char* name) { return XInternAtom(m_pDisplay, name, False); };
        m_supported = atom("_NET_SUPPORTED");
        m_strutPartial = atom("_NET_WM_STRUT_PARTIAL");
        m_strut = atom("_NET_WM_STRUT");
        m_workArea = atom("_NET_WORKAREA");
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_state = atom("_NET_WM_STATE");
        m_fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
        m_windowType = atom("_NET_WM_WINDOW_TYPE");
        m_dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
        XSelectInput(m_pDisplay, m_root, PropertyChangeMask);
        m_bFullScreen = ActiveIsFullScreen();
    }
    ~X11DesktopBar() override {
        if (m_pDisplay == nullptr) return;
        Unregister();
        XCloseDisplay(m_pDisplay);
    }

    bool Register(unsigned long window) override {
        if (m_pDisplay == nullptr || window == 0) return false;
        m_window = window;
        XChangeProperty(m_pDisplay, m_window, m_windowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&m_dockType), 1);
        XFlush(m_pDisplay);
        return true;
    }

    bool Reserve(int width, int height) override {
        if (m_pDisplay == nullptr || m_window == 0) return false;
        width = std::max(0, width);
        height = std::max(0, height);
        // left, right, top, bottom, then the start and end of each edge's strip.
        long partial[12] = {width, 0, 0, 0, 0, height > 0 ? height - 1 : 0, 0, 0, 0, 0, 0, 0};
        XChangeProperty(m_pDisplay, m_window, m_strutPartial, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(partial), 12);
        XChangeProperty(m_pDisplay, m_window, m_strut, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(partial), 4);
        XFlush(m_pDisplay);
        const std::vector<long> supported =
            ReadLongs(m_pDisplay, m_root, m_supported, XA_ATOM, 4096);
        return std::find(supported.begin(), supported.end(), static_cast<long>(m_strutPartial)) !=
               supported.end();
    }

    void Unregister() override {
        if (m_pDisplay == nullptr || m_window == 0) return;
        auto* former = XSetErrorHandler(IgnoreErrors);
        XDeleteProperty(m_pDisplay, m_window, m_strutPartial);
        XDeleteProperty(m_pDisplay, m_window, m_strut);
        XSync(m_pDisplay, False);
        XSetErrorHandler(former);
        m_window = 0;
    }

    BarRect Screen() override {
        BarRect screen;
        if (m_pDisplay == nullptr) return screen;
        screen.width = DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay));
        screen.height = DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay));
        return screen;
    }

    BarRect WorkArea() override {
        const BarRect screen = Screen();
        if (m_pDisplay == nullptr) return screen;
        // The first desktop's; a window manager without one leaves the whole screen.
        const std::vector<long> area = ReadLongs(m_pDisplay, m_root, m_workArea, XA_CARDINAL, 4);
        if (area.size() < 4 || area[2] <= 0 || area[3] <= 0) return screen;
        return BarRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                       static_cast<int>(area[2]), static_cast<int>(area[3])};
    }

    int TaskbarHeight() override {
        const BarRect screen = Screen();
        const BarRect area = WorkArea();
        return std::max(0, screen.height - (area.y + area.height));
    }

    bool PollFullScreen(bool& fullScreen) override {
        fullScreen = m_bFullScreen;
        if (m_pDisplay == nullptr) return false;
        bool changed = false;
        while (XPending(m_pDisplay) > 0) {
            XEvent event;
            XNextEvent(m_pDisplay, &event);
            if (event.type == PropertyNotify) changed = true;
        }
        if (!changed) return false;
        const bool now = ActiveIsFullScreen();
        if (now == m_bFullScreen) return false;
        m_bFullScreen = fullScreen = now;
        return true;
    }

private:
    // Also follows the active window's own state from now on.
    bool ActiveIsFullScreen() {
        const std::vector<long> active =
            ReadLongs(m_pDisplay, m_root, m_activeWindow, XA_WINDOW, 1);
        const Window window = active.empty() ? 0 : static_cast<Window>(active[0]);
        auto* former = XSetErrorHandler(IgnoreErrors);
        if (window != m_watched) {
            if (m_watched != 0) XSelectInput(m_pDisplay, m_watched, NoEventMask);
            if (window != 0) XSelectInput(m_pDisplay, window, PropertyChangeMask);
            m_watched = window;
        }
        bool full = false;
        if (window != 0 && window != m_window) {
            const std::vector<long> state = ReadLongs(m_pDisplay, window, m_state, XA_ATOM, 64);
            full = std::find(state.begin(), state.end(), static_cast<long>(m_fullScreen)) !=
                   state.end();
        }
        XSync(m_pDisplay, False);
        XSetErrorHandler(former);
        return full;
    }

    Display* m_pDisplay = nullptr;
    Window m_root = 0;
    Window m_window = 0;
    Window m_watched = 0;
    Atom m_supported = None;
    Atom m_strutPartial = None;
    Atom m_strut = None;
    Atom m_workArea = None;
    Atom m_activeWindow = None;
    Atom m_state = None;
    Atom m_fullScreen = None;
    Atom m_windowType = None;
    Atom m_dockType = None;
    bool m_bFullScreen = false;
};

std::atomic<DesktopBarFactory> g_factory{nullptr};

}  // namespace

std::unique_ptr<IDesktopBar> MakeX11DesktopBar() { return std::make_unique<X11DesktopBar>(); }

std::unique_ptr<IDesktopBar> MakeDesktopBar() {
    const DesktopBarFactory factory = g_factory.load();
    return factory != nullptr ? factory() : MakeX11DesktopBar();
}

void SetDesktopBarFactory(DesktopBarFactory factory) { g_factory.store(factory); }

}  // namespace v7::platform
