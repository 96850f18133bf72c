#pragma once
// The conference client's hot keys as command events for the main frame.
// Installed, the hook listens to the whole X display (XInput 2 raw key
// events on a thread of its own): the keys work whichever program has the
// focus and still reach that program. Without X11 or XInput 2 the hook stays
// uninstalled and the keys work while one of the client's windows has the
// focus, through the application's key filter (PostKey).

#include <memory>

class wxEvtHandler;
class wxKeyEvent;

// The value posted for a released key, -1 for none. `leftShiftDown`,
// `escDown` and `altDown` are the keys held at the moment of the release.
// Virtual-key numbering: Esc 27, left Shift 160, F2-F12 113-123, Alt 18,
// arrows 37-40, digits 48-57, letters 65-90, keypad digits 96-105.
int HotKeyValue(int virtualKey, bool leftShiftDown, bool escDown, bool altDown);

// The virtual key of a toolkit key code, -1 for keys without a hot key.
int VirtualKeyOfKeyCode(int keyCode);

namespace v7::platform {
class GlobalKeyListener;
}

class KeyboardHookLinuxImpl {
public:
    KeyboardHookLinuxImpl();
    ~KeyboardHookLinuxImpl();
    // Starts the display-wide listener; false (logged) when it cannot run.
    bool Install();
    // Ends the listener within a second; false when none ran.
    bool Uninstall();
    [[nodiscard]] bool IsListening() const;

private:
    std::unique_ptr<v7::platform::GlobalKeyListener> m_pListener;
};

class KeyboardHook : public KeyboardHookLinuxImpl {
public:
    // The command id of the frame's hot-key events.
    static constexpr int kFrameCommandId = 10105;

    KeyboardHook() = default;
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    bool Install();
    bool Uninstall();
    void SetTarget(wxEvtHandler* target, int commandId);
    [[nodiscard]] wxEvtHandler* GetTarget() const;
    [[nodiscard]] int GetCommandId() const;
    // The focus-bound route: posts the table's value for a released key to
    // the target (queued); false when the table gives nothing, there is no
    // target or the display-wide listener runs (it has seen the key already).
    bool PostKey(int virtualKey, bool leftShiftDown, bool escDown, bool altDown) const;
    // A key release of one of the client's windows, through PostKey.
    bool PostKeyEvent(const wxKeyEvent& event) const;
};
