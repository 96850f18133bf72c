#pragma once
// The window of this process behind a native window the client hands the
// engine to draw into: on X11 the id of the window's own X window. The
// engine's renderers attach to windows of the toolkit, so the engine looks the
// toolkit window up again; on the GUI thread only.

class wxWindow;

// Null when no window of this process has that X window.
wxWindow* FindHostWindow(void* nativeWindow);
