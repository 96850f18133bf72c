#pragma once
// The conference client's hot keys as command events for the main frame.
// Linux has no system-wide low-level keyboard hook that a client may install,
// so this variant keeps the hook's shape (install, target, uninstall) and
// hooks nothing: the hot keys work while one of the client's windows has the
// focus, through the key table below.

class wxEvtHandler;

// The value posted for a released key, -1 for none. `leftShiftDown`,
// `escDown` and `altDown` are the keys held at the moment of the release.
// Virtual-key numbering: Esc 27, left Shift 160, F2-F12 113-123, Alt 18,
// arrows 37-40, digits 48-57, letters 65-90, keypad digits 96-105.
int HotKeyValue(int virtualKey, bool leftShiftDown, bool escDown, bool altDown);

class KeyboardHookLinuxImpl {
public:
    bool Install() { return false; }
    bool Uninstall() { return false; }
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
    // Posts the table's value for a released key to the target (queued);
    // false when the table gives nothing or there is no target.
    bool PostKey(int virtualKey, bool leftShiftDown, bool escDown, bool altDown) const;
};
