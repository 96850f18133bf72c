#include "platform/x11/input_injection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/log.h"

namespace v7::platform {

namespace {

// Windows virtual-key codes as X key symbols; 0 for a code without one.
KeySym KeySymOfVirtualKey(uint16_t vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    static const std::map<uint16_t, KeySym> table = {
        {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0D, XK_Return},
        {0x10, XK_Shift_L},     {0x11, XK_Control_L},    {0x12, XK_Alt_L},
        {0x13, XK_Pause},       {0x14, XK_Caps_Lock},    {0x1B, XK_Escape},
        {0x20, XK_space},       {0x21, XK_Prior},        {0x22, XK_Next},
        {0x23, XK_End},         {0x24, XK_Home},         {0x25, XK_Left},
        {0x26, XK_Up},          {0x27, XK_Right},        {0x28, XK_Down},
        {0x2C, XK_Print},       {0x2D, XK_Insert},       {0x2E, XK_Delete},
        {0x5B, XK_Super_L},     {0x5C, XK_Super_R},      {0x5D, XK_Menu},
        {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},       {0x6D, XK_KP_Subtract},
        {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},
        {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},
        {0xA2, XK_Control_L},   {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},
        {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},    {0xBB, XK_equal},
        {0xBC, XK_comma},       {0xBD, XK_minus},        {0xBE, XK_period},
        {0xBF, XK_slash},       {0xC0, XK_grave},        {0xDB, XK_bracketleft},
        {0xDC, XK_backslash},   {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
    };
    const auto found = table.find(vk);
    return found == table.end() ? 0 : found->second;
}

// How far up the window tree the focus is followed to its top-level window.
constexpr int kMaxWindowDepth = 64;

// 0-65535 over the size as a pixel, at most size - 1.
int ToPixel(int32_t value, int size) {
    const long pixel =
        std::lround(static_cast<double>(std::clamp<int32_t>(value, 0, 65535)) * size / 65535.0);
    return static_cast<int>(std::clamp<long>(pixel, 0, std::max(size - 1, 0)));
}

class XTestInputInjector : public IInputInjector {
public:
    XTestInputInjector() {
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay == nullptr) {
            V7_LOG_WARN("input injection", "no X display, remote input is not replayed");
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_pDisplay, &event, &error, &major, &minor)) {
            V7_LOG_WARN("input injection",
                        "the X server has no XTest extension, remote input is not replayed");
            XCloseDisplay(m_pDisplay);
            m_pDisplay = nullptr;
        }
    }
    ~XTestInputInjector() override {
        if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    }
    XTestInputInjector(const XTestInputInjector&) = delete;
    XTestInputInjector& operator=(const XTestInputInjector&) = delete;

    bool ScreenSize(int& width, int& height) override {
        if (m_pDisplay == nullptr) return false;
        const int screen = DefaultScreen(m_pDisplay);
        width = DisplayWidth(m_pDisplay, screen);
        height = DisplayHeight(m_pDisplay, screen);
        return width > 0 && height > 0;
    }

    size_t Send(const std::vector<InputEntry>& entries) override {
        int width = 0, height = 0;
        if (!ScreenSize(width, height)) return 0;
        size_t sent = 0;
        for (const InputEntry& entry : entries)
            if (entry.type == InputEntry::kKeyboard ? SendKey(entry)
                                                    : SendPointer(entry, width, height))
                ++sent;
        XFlush(m_pDisplay);
        return sent;
    }

private:
    bool FocusedWindowArea(int& x, int& y, int& width, int& height) override {
        if (m_pDisplay == nullptr) return false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_pDisplay, &focus, &revert);
        if (focus == None || focus == PointerRoot) return false;
        // Up to the window that is a child of the root: the top-level one.
        const Window root = DefaultRootWindow(m_pDisplay);
        Window window = focus;
        for (int depth = 0; depth < kMaxWindowDepth; ++depth) {
            Window parent = 0;
            Window rootReturn = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_pDisplay, window, &rootReturn, &parent, &children, &count))
                return false;
            if (children != nullptr) XFree(children);
            if (parent == root || parent == 0) break;
            window = parent;
        }
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_pDisplay, window, &attributes)) return false;
        Window child = 0;
        if (!XTranslateCoordinates(m_pDisplay, window, root, 0, 0, &x, &y, &child)) return false;
        width = attributes.width;
        height = attributes.height;
        return width > 0 && height > 0;
    }

    bool SendKey(const InputEntry& entry) {
        const KeySym symbol = KeySymOfVirtualKey(entry.virtualKey);
        const KeyCode code = symbol != 0 ? XKeysymToKeycode(m_pDisplay, symbol) : 0;
        if (code == 0) return false;
        return XTestFakeKeyEvent(m_pDisplay, code,
                                 (entry.flags & InputEntry::kKeyUp) ? False : True,
                                 CurrentTime) != 0;
    }

    bool SendPointer(const InputEntry& entry, int width, int height) {
        bool ok = true;
        if (entry.flags & InputEntry::kAbsolute)
            ok = XTestFakeMotionEvent(m_pDisplay, -1, ToPixel(entry.dx, width),
                                      ToPixel(entry.dy, height), CurrentTime) != 0;
        const auto button = [&](unsigned int number, bool down) {
            ok = XTestFakeButtonEvent(m_pDisplay, number, down ? True : False, CurrentTime) != 0 &&
                 ok;
        };
        if (entry.flags & InputEntry::kLeftDown) button(1, true);
        if (entry.flags & InputEntry::kLeftUp) button(1, false);
        if (entry.flags & InputEntry::kMiddleDown) button(2, true);
        if (entry.flags & InputEntry::kMiddleUp) button(2, false);
        if (entry.flags & InputEntry::kRightDown) button(3, true);
        if (entry.flags & InputEntry::kRightUp) button(3, false);
        if ((entry.flags & InputEntry::kWheel) && entry.mouseData != 0) {
            // One click of button 4 (up) or 5 (down) per notch, a few at most.
            const unsigned int number = entry.mouseData > 0 ? 4 : 5;
            const int notches =
                std::clamp(std::abs(entry.mouseData) / InputEntry::kWheelDelta, 1, 16);
            for (int i = 0; i < notches; ++i) {
                button(number, true);
                button(number, false);
            }
        }
        return ok;
    }

    Display* m_pDisplay = nullptr;
};

std::unique_ptr<IInputInjector>& Installed() {
    static std::unique_ptr<IInputInjector> injector;
    return injector;
}

}  // namespace

std::unique_ptr<IInputInjector> MakeXTestInputInjector() {
    return std::make_unique<XTestInputInjector>();
}

IInputInjector& CurrentInputInjector() {
    std::unique_ptr<IInputInjector>& injector = Installed();
    // Made once: without XTest the failure is traced once, not per batch.
    if (!injector) injector = MakeXTestInputInjector();
    return *injector;
}

std::unique_ptr<IInputInjector> InstallInputInjector(std::unique_ptr<IInputInjector> injector) {
    std::unique_ptr<IInputInjector> previous = std::move(Installed());
    Installed() = std::move(injector);
    return previous;
}

// ---- The recording fake ----------------------------------------------------------------------

bool RecordingInputInjector::FocusedWindowArea(int& x, int& y, int& width, int& height) {
    if (focusWidth <= 0 || focusHeight <= 0) return false;
    x = focusX;
    y = focusY;
    width = focusWidth;
    height = focusHeight;
    return true;
}

bool RecordingInputInjector::ScreenSize(int& width, int& height) {
    width = m_nWidth;
    height = m_nHeight;
    return width > 0 && height > 0;
}

size_t RecordingInputInjector::Send(const std::vector<InputEntry>& entries) {
    if (failing) return 0;
    calls.push_back(entries);
    return entries.size();
}

size_t RecordingInputInjector::EntryCount() const {
    size_t count = 0;
    for (const auto& call : calls) count += call.size();
    return count;
}

std::vector<std::string> RecordingInputInjector::HeldDown() const {
    std::map<std::string, int> down;
    for (const auto& call : calls)
        for (const InputEntry& entry : call) {
            if (entry.type == InputEntry::kKeyboard) {
                down["key " + std::to_string(entry.virtualKey)] =
                    (entry.flags & InputEntry::kKeyUp) ? 0 : 1;
                continue;
            }
            const auto set = [&](uint32_t downFlag, uint32_t upFlag, const char* name) {
                if (entry.flags & downFlag) down[name] = 1;
                if (entry.flags & upFlag) down[name] = 0;
            };
            set(InputEntry::kLeftDown, InputEntry::kLeftUp, "left");
            set(InputEntry::kRightDown, InputEntry::kRightUp, "right");
            set(InputEntry::kMiddleDown, InputEntry::kMiddleUp, "middle");
        }
    std::vector<std::string> held;
    for (const auto& [name, state] : down)
        if (state != 0) held.push_back(name);
    return held;
}

}  // namespace v7::platform
