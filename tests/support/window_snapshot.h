#pragma once
// Pictures of a test's own windows for a person to look at, drawn by the toolkit
// into memory: other windows on the same display (tests run side by side on one
// virtual screen) never show through.

#include <string>

class wxWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

namespace v7test {

// Draws the window and its children as the toolkit paints them and writes a PNG,
// once the toolkit has realised the shown window and laid it out (within
// kWindowStateMs). Returns false (and writes nothing) when it has not by then or
// the file cannot be written.
bool SaveWindowSnapshot(wxWindow* window, const std::string& pngPath);

// One paint of the widget into `cr`, after the size allocation that its window
// may still wait for (GTK draws no widget whose size is pending): when the window's
// size has changed, the toolkit's events run until the X server's answer is laid
// out (within kWindowStateMs).
void DrawLaidOut(GtkWidget* widget, cairo_t* cr);

}  // namespace v7test
