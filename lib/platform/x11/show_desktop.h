#pragma once
// The desktop's "show desktop" switch of the window manager (EWMH's
// _NET_SHOWING_DESKTOP): hides every window to show the desktop, or brings
// them back. GUI thread only.

#include <chrono>

namespace v7::platform {

enum class DesktopToggle {
    kUnsupported,  // no display, or the window manager has no such switch: nothing sent
    kAnswered,     // the window manager shows the state asked for
    kUnanswered,   // asked, but the state had not changed when the limit passed
};

// Flips the window manager's showing-desktop state, whatever it is now, and
// waits up to `answerLimit` for the window manager to set the new state.
DesktopToggle ToggleShowingDesktop(std::chrono::milliseconds answerLimit);

}  // namespace v7::platform
