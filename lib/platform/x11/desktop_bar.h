#pragma once
// A window docked at the left edge of the screen whose strip other windows
// keep out of, the way desktop panels are: over the window manager's EWMH
// hints (the dock window type and _NET_WM_STRUT_PARTIAL). It also tells how
// much of the screen the task bar takes at the bottom (the screen below
// _NET_WORKAREA) and whether the active window is a full-screen application
// (_NET_WM_STATE_FULLSCREEN), watched through the property changes of the
// root window and of the active window. GUI thread only.

#include <memory>

namespace v7::platform {

struct BarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class IDesktopBar {
public:
    virtual ~IDesktopBar() = default;
    // Makes the X window (not yet mapped) a dock; false without a display.
    virtual bool Register(unsigned long window) = 0;
    // Reserves the strip (0, 0, width, height) at the left edge; width 0 frees
    // it. True when the window manager accepts reservations (it lists the
    // strut among the hints it supports).
    virtual bool Reserve(int width, int height) = 0;
    // Gives up the reservation and the window.
    virtual void Unregister() = 0;
    // The screen's size and the work area the window manager gives out.
    virtual BarRect Screen() = 0;
    virtual BarRect WorkArea() = 0;
    // The height of the screen below the work area; 0 when there is none.
    virtual int TaskbarHeight() = 0;
    // Reads the property changes since the last call; true when a full-screen
    // application's presence changed, `fullScreen` then telling whether one
    // is now active.
    virtual bool PollFullScreen(bool& fullScreen) = 0;
};

// The bar over the X server of $DISPLAY (a connection of its own).
std::unique_ptr<IDesktopBar> MakeX11DesktopBar();

// The bar the program uses: a factory a test installs, else the X one.
using DesktopBarFactory = std::unique_ptr<IDesktopBar> (*)();
std::unique_ptr<IDesktopBar> MakeDesktopBar();
void SetDesktopBarFactory(DesktopBarFactory factory);

}  // namespace v7::platform
