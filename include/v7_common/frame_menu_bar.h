#pragma once
// A frame's menu bar, given so that GTK can always lay it out. A frame that the
// toolkit first realizes when it is shown under a window manager (while it waits
// for the manager's frame extents) is laid out once at 2x1 pixels, less than its
// menu bar needs, and GTK reports a critical for it; realized together with its
// menu bar, the frame is laid out at its own size from the start.

#include <wx/frame.h>
#include <wx/menu.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace v7::common {

inline void SetFrameMenuBar(wxFrame& frame, wxMenuBar* bar) {
    frame.SetMenuBar(bar);
#ifdef __WXGTK__
    if (GtkWidget* widget = frame.GetHandle()) gtk_widget_realize(widget);
#endif
}

}  // namespace v7::common
