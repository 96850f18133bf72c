/*
 * Finds the X window id of a wx child window through its GTK widget, realising the widget first
 * where it can; the result is an id widened to pointer size, not an address to dereference.
 */
#include "popups/native_window.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <cstdint>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

void* NativeDrawingWindow(wxWindow* window) {
    if (window == nullptr) return nullptr;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (widget == nullptr) return nullptr;
    // Its X window exists once the widget is realised, which needs a
    // top-level window above it.
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // For an unparented widget GTK returns the widget itself as its toplevel, hence the second
    // test.
    if (!gtk_widget_get_realized(widget) && top != nullptr && gtk_widget_is_toplevel(top))
        gtk_widget_realize(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow == nullptr) return nullptr;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(gdkWindow) && gdk_window_ensure_native(gdkWindow))
        return reinterpret_cast<void*>(static_cast<uintptr_t>(gdk_x11_window_get_xid(gdkWindow)));
#endif
    return nullptr;
}
