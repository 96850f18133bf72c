#pragma once
// The desktop's "show desktop" switch of the window manager (EWMH's
// _NET_SHOWING_DESKTOP): hides every window to show the desktop, or brings
// them back. GUI thread only.

namespace v7::platform {

// Flips the window manager's showing-desktop state. False when there is no
// display or the window manager does not support the switch.
bool ToggleShowingDesktop();

}  // namespace v7::platform
