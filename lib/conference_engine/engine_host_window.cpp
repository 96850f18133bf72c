/*
 * Walks the tree of each top-level window to find the one that owns a given X window; a build
 * without X11 support finds none.
 */
#include "conference_engine/engine_host_window.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstdint>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

#ifdef GDK_WINDOWING_X11
// Whether `window` owns the X window `xid`: its widget has a window of its own
// and that window is native with that id.
bool Owns(wxWindow* window, unsigned long xid) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    // A widget without a window of its own reports its parent's, so without this test a child
    // could answer to its parent's id.
    if (widget == nullptr || !gtk_widget_get_has_window(widget)) return false;
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    // The native test comes before the id is read because asking GDK for the id can make a window
    // native.
    return gdkWindow != nullptr && GDK_IS_X11_WINDOW(gdkWindow) &&
           gdk_window_has_native(gdkWindow) && gdk_x11_window_get_xid(gdkWindow) == xid;
}

wxWindow* Search(wxWindow* window, unsigned long xid) {
    if (Owns(window, xid)) return window;
    for (wxWindow* child : window->GetChildren())
        if (wxWindow* found = Search(child, xid)) return found;
    return nullptr;
}
#endif

}  // namespace

wxWindow* FindHostWindow(void* nativeWindow) {
    if (nativeWindow == nullptr) return nullptr;
#ifdef GDK_WINDOWING_X11
    const auto xid = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(nativeWindow));
    for (wxWindow* top : wxTopLevelWindows)
        if (wxWindow* found = Search(top, xid)) return found;
#endif
    return nullptr;
}
