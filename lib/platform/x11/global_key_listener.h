#pragma once
// Keys released anywhere on the X display, whichever program has the focus:
// XInput 2 raw key events on the root window, read on a connection and a
// thread of the listener's own. The listener is passive: the keys still reach
// the focused program. It keeps the state of left Shift, Esc and Alt and
// hands each released key, in Windows virtual-key numbering, to a filter;
// only the filter's codes (not negative) reach the sink, so no other key
// leaves the listener. Nothing about the keys is logged.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace v7::platform {

class GlobalKeyListener {
public:
    // The code for a released key (-1: none), given the keys held at that moment.
    using Filter =
        std::function<int(int virtualKey, bool leftShiftDown, bool escDown, bool altDown)>;
    // Called on the listener's thread.
    using Sink = std::function<void(int code)>;

    GlobalKeyListener() = default;
    ~GlobalKeyListener();
    GlobalKeyListener(const GlobalKeyListener&) = delete;
    GlobalKeyListener& operator=(const GlobalKeyListener&) = delete;

    // Connects to $DISPLAY and starts listening. False, with the reason in
    // `why`, without a display or without XInput 2.1 (nothing runs then).
    bool Start(Filter filter, Sink sink, std::string* why);
    // Ends the listener; returns once its thread has ended (well within a second).
    void Stop();
    [[nodiscard]] bool IsRunning() const { return m_thread.joinable(); }

    // The virtual key of an X key symbol, -1 for keys the hot keys never use.
    static int VirtualKeyOfKeysym(unsigned long keysym);

private:
    void Run();

    void* m_display = nullptr;  // the listener's own Display
    int m_stopPipe[2] = {-1, -1};
    int m_xiOpcode = 0;
    Filter m_filter;
    Sink m_sink;
    std::thread m_thread;
};

}  // namespace v7::platform
