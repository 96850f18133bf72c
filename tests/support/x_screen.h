#pragma once
// A virtual screen of a test's own (Xvfb), managed by openbox so that the
// close box, minimising, maximising and full screen take effect, with the X
// tools that look at it and type into it.
//
// Tests that start programs or type into windows use one of these rather than
// the display the whole run shares: the keyboard focus of a shared display
// does not stay with one test, a picture of it may show another test's
// windows, and a tool that holds the server (a screen grab that never ends)
// would stall every other window test of the run. Every tool run here has a
// time limit for the same reason.

#include <gtest/gtest.h>

#include "child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace v7test {

struct WindowGeometry {
    int x = 0;  // of the client area, on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

struct XScreenOptions {
    int width = 1280;
    int height = 1024;
    // Without access control, so that a process of another local user can draw.
    bool openToEveryone = false;
    // Without one, windows are placed and focused only as the program asks.
    bool windowManager = true;
    // Without the GLX extension: a display that offers no OpenGL.
    bool withoutOpenGl = false;
};

class XScreen {
public:
    XScreen() = default;
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Starts the screen and its window manager; false with a reason when the
    // tools are missing or do not come up.
    [[nodiscard]] bool Start(std::string& error, const XScreenOptions& options = {});
    // ":N", for the DISPLAY of the programs shown on this screen; empty until started.
    [[nodiscard]] const std::string& Display() const { return m_strDisplay; }
    [[nodiscard]] int Width() const { return m_options.width; }
    [[nodiscard]] int Height() const { return m_options.height; }

    // Runs a shell command with this screen as its display, ended after
    // `limitSeconds`; its standard output (standard error is dropped).
    std::string Run(const std::string& command, int limitSeconds = 20) const;

    // The X window whose title is exactly `title` (a hex id), or empty. Where a
    // window manager runs, only a window it manages counts: the toolkit's
    // hidden windows may carry the same name.
    [[nodiscard]] std::string FindWindow(const std::string& title) const;
    [[nodiscard]] bool Geometry(const std::string& window, WindowGeometry& geometry) const;
    // Whether the window is mapped with all its ancestors. A new window the window
    // manager frames sits in its frame at the screen's corner until it is placed, and
    // the frame is mapped only after that: a place read before proves nothing.
    [[nodiscard]] bool IsShown(const std::string& window) const;
    // The window's _NET_WM_STATE atoms as the window manager set them.
    [[nodiscard]] std::string State(const std::string& window) const;
    // Client windows bottom to top, as the window manager stacks them.
    [[nodiscard]] std::vector<std::string> Stacking() const;
    [[nodiscard]] bool IsAbove(const std::string& upper, const std::string& lower) const;
    // Whether the window manager has made the window (a hex or a decimal id)
    // the active one: it holds the keyboard focus, and keys typed from now on
    // reach the program after it has heard so.
    [[nodiscard]] bool IsActive(const std::string& window) const;

    // Gives the window the focus, then types the keys as a keyboard would.
    void Key(const std::string& window, const std::string& keys) const;
    // Where an OCR of a region of the screen (read at twice its size, as one block of text)
    // finds the word: the middle of each box it reads as exactly that word, on the screen,
    // in the order it reads them (line by line, from the top).
    [[nodiscard]] std::vector<std::pair<int, int>> FindWords(const std::string& word,
                                                             const WindowGeometry& area) const;
    // The colour shown at a point of the screen, "#RRGGBB".
    [[nodiscard]] std::string ColourAt(int x, int y) const;
    // A picture of one window ("root" for the whole screen); false when none
    // was written.
    bool Picture(const std::string& window, const std::string& pngPath) const;
    bool Screenshot(const std::string& pngPath) const { return Picture("root", pngPath); }

    // The window manager stopped (SIGSTOP) until this goes: one slow to answer, as on a loaded
    // machine. Nothing is framed, placed or focused meanwhile; the X server still answers.
    class WindowManagerPause {
    public:
        explicit WindowManagerPause(pid_t pid);
        ~WindowManagerPause();
        WindowManagerPause(const WindowManagerPause&) = delete;
        WindowManagerPause& operator=(const WindowManagerPause&) = delete;

    private:
        pid_t m_pid;
    };
    [[nodiscard]] std::unique_ptr<WindowManagerPause> PauseWindowManager() const;

private:
    ChildProcess m_xvfb;
    ChildProcess m_wm;
    std::unique_ptr<TempDir> m_wmLog;
    std::string m_strDisplay;
    XScreenOptions m_options;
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

// `text` quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);

// Whether two ids, in hex ("0x400003", as xwininfo and xprop write them) or
// in decimal (as xdotool does), name one window.
bool SameWindow(const std::string& one, const std::string& other);

// Options for a screen without a window manager, where windows are placed and
// focused only as the program asks.
XScreenOptions ScreenWithoutWindowManager(int width = 1280, int height = 1024);

// A screen for the whole test program, started before anything opens the
// display and made its DISPLAY: for tests whose windows live in the test
// process and depend on the screen's size or on keeping the keyboard focus.
// Register it before the toolkit's environment (environments end in reverse
// order, so the toolkit lets go of the display first).
class XScreenEnvironment : public ::testing::Environment {
public:
    explicit XScreenEnvironment(const XScreenOptions& options = {}) : m_options(options) {}
    void SetUp() override;
    void TearDown() override { m_screen.reset(); }

private:
    XScreenOptions m_options;
    std::unique_ptr<XScreen> m_screen;
};

}  // namespace v7test
