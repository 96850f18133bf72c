#pragma once
// The native window of a child window that another component draws into:
// on X11 the window id of its own X window (made native on first use).

class wxWindow;

// Null when the window has no X window (not realised, or not on X11).
void* NativeDrawingWindow(wxWindow* window);
