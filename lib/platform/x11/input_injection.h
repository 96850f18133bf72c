#pragma once
// Replays input on the local desktop as if the user had typed or moved the
// pointer. Entries are those of the Windows input call the remote side
// speaks: pointer entries carry absolute positions scaled to 0-65535 over the
// whole screen, key entries a Windows virtual-key code. Two injectors: the
// X server's test extension (XTest), which turns the entries into pixels and
// X key codes, and a recording fake for tests. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace v7::platform {

struct InputEntry {
    enum Type : uint32_t { kMouse = 0, kKeyboard = 1 };
    // Pointer flags.
    static constexpr uint32_t kMove = 0x0001;
    static constexpr uint32_t kLeftDown = 0x0002;
    static constexpr uint32_t kLeftUp = 0x0004;
    static constexpr uint32_t kRightDown = 0x0008;
    static constexpr uint32_t kRightUp = 0x0010;
    static constexpr uint32_t kMiddleDown = 0x0020;
    static constexpr uint32_t kMiddleUp = 0x0040;
    static constexpr uint32_t kWheel = 0x0800;
    static constexpr uint32_t kVirtualDesk = 0x4000;
    // The position is dx, dy; without it the pointer stays where it is.
    static constexpr uint32_t kAbsolute = 0x8000;
    // Key flags.
    static constexpr uint32_t kExtendedKey = 0x0001;
    static constexpr uint32_t kKeyUp = 0x0002;
    static constexpr int32_t kWheelDelta = 120;

    Type type = kMouse;
    int32_t dx = 0;           // pointer: 0-65535 over the screen width
    int32_t dy = 0;           // pointer: 0-65535 over the screen height
    int32_t mouseData = 0;    // pointer: wheel rotation, multiples of kWheelDelta
    uint16_t virtualKey = 0;  // key: Windows virtual-key code
    uint32_t flags = 0;
    uint32_t time = 0;
};

class IInputInjector {
public:
    virtual ~IInputInjector() = default;
    // The screen's size in pixels; false when there is no screen to inject into.
    virtual bool ScreenSize(int& width, int& height) = 0;
    // Injects the entries in order; the number actually injected (0 when the
    // injector cannot inject at all).
    virtual size_t Send(const std::vector<InputEntry>& entries) = 0;
    // The screen rectangle of the top-level window that holds the keyboard
    // focus, where injected keys go; false when no window holds it.
    virtual bool FocusedWindowArea(int& x, int& y, int& width, int& height) = 0;
};

// The injector over the X server of $DISPLAY. Without a display or without the
// XTest extension it injects nothing, reports failure and says so once on the
// trace.
std::unique_ptr<IInputInjector> MakeXTestInputInjector();

// The injector the program uses: the one installed, else one XTest injector
// made on first use. Returns null never.
IInputInjector& CurrentInputInjector();
// Installs an injector (null: back to XTest); returns the previous one.
std::unique_ptr<IInputInjector> InstallInputInjector(std::unique_ptr<IInputInjector> injector);

// Notes every call; tells which keys and buttons a sequence left down.
class RecordingInputInjector : public IInputInjector {
public:
    RecordingInputInjector(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    bool ScreenSize(int& width, int& height) override;
    size_t Send(const std::vector<InputEntry>& entries) override;
    bool FocusedWindowArea(int& x, int& y, int& width, int& height) override;

    // One vector per Send call.
    std::vector<std::vector<InputEntry>> calls;
    size_t EntryCount() const;
    // Keys (virtual-key codes) and buttons ("left", "right", "middle") held down
    // after the calls so far.
    std::vector<std::string> HeldDown() const;
    // When set, Send injects nothing and answers 0.
    bool failing = false;
    // The focused window's rectangle it reports; no focus while its width is 0.
    int focusX = 0, focusY = 0, focusWidth = 0, focusHeight = 0;

private:
    int m_nWidth;
    int m_nHeight;
};

}  // namespace v7::platform
