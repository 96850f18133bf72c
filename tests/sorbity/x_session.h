#pragma once
// A virtual screen of a test's own, 1280 x 1024, managed by openbox so that
// maximising and full screen take effect, with the X tools that look at it
// and type into it. Nothing else runs on it, so a picture of the whole screen
// shows only the test's windows.

#include "child_process.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sorbity_test {

struct WindowGeometry {
    int x = 0;  // of the client area, on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

class XSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the screen and its window manager; false with a reason when the
    // tools are missing or do not come up.
    [[nodiscard]] bool Start(std::string& error);
    // ":N", for the DISPLAY of the programs shown on this screen.
    [[nodiscard]] const std::string& Display() const { return m_strDisplay; }

    // Runs a shell command with this screen as its display; its standard output.
    std::string Run(const std::string& command) const;

    // The X window whose title is exactly `title` (a hex id), or empty.
    [[nodiscard]] std::string FindWindow(const std::string& title) const;
    [[nodiscard]] bool Geometry(const std::string& window, WindowGeometry& geometry) const;
    // The window's _NET_WM_STATE atoms as the window manager set them.
    [[nodiscard]] std::string State(const std::string& window) const;
    // Client windows bottom to top, as the window manager stacks them.
    [[nodiscard]] std::vector<std::string> Stacking() const;
    [[nodiscard]] bool IsAbove(const std::string& upper, const std::string& lower) const;

    // Gives the window the focus, then types the keys as a keyboard would.
    void Key(const std::string& window, const std::string& keys) const;
    // The colour shown at a point of the screen, "#RRGGBB".
    [[nodiscard]] std::string ColourAt(int x, int y) const;
    // A picture of the whole screen.
    bool Screenshot(const std::string& pngPath) const;

private:
    v7test::ChildProcess m_xvfb;
    v7test::ChildProcess m_wm;
    std::string m_strDisplay;
};

// Polls `ready` every 50 ms until it holds or `timeoutMs` has passed.
template <typename Ready>
bool WaitFor(Ready ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// One line of a program's trace file that holds `text`, within `timeoutMs`.
bool WaitForTraceLine(const std::string& tracePath, const std::string& text, int timeoutMs);

}  // namespace sorbity_test
