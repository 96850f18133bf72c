#include "window_snapshot.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include "wx_test_app.h"

namespace v7test {

namespace {

void CountAllocation(GtkWidget*, GdkRectangle*, gpointer count) { ++*static_cast<int*>(count); }

gboolean CountConfigure(GtkWidget*, GdkEvent*, gpointer count) {
    ++*static_cast<int*>(count);
    return FALSE;
}

// Waits until the widget's top-level window is laid out with nothing pending, running the
// toolkit's events meanwhile; nothing runs when it is laid out already. A layout pass of a window
// whose size must change asks the X server (or the window manager) for the size and allocates
// nothing: the window is laid out only at the answer, and is not drawn before (a critical
// warning, fatal in the tests). A pass with nothing to do allocates nothing either, and the pass
// after one that asked allocates the window at the size it still has. So two passes in a row
// that allocate nothing mean that nothing is pending; a pass that allocates after one that
// allocated nothing means a size was asked for, and its answer is awaited.
bool WaitLaidOut(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (!GTK_IS_WINDOW(top) || !gtk_widget_get_visible(top)) {
        if (GTK_IS_CONTAINER(top)) gtk_container_check_resize(GTK_CONTAINER(top));
        return true;
    }
    int allocations = 0;
    int configures = 0;
    bool awaiting = false;
    const gulong allocated =
        g_signal_connect(top, "size-allocate", G_CALLBACK(CountAllocation), &allocations);
    const gulong configured =
        g_signal_connect(top, "configure-event", G_CALLBACK(CountConfigure), &configures);
    const bool laidOut = RunUntil([&] {
        if (awaiting && configures == 0) return false;
        awaiting = false;
        bool idlePass = false;
        for (int pass = 0; pass < 4; ++pass) {
            allocations = 0;
            gtk_container_check_resize(GTK_CONTAINER(top));
            if (allocations == 0) {
                if (idlePass) return true;
                idlePass = true;
            } else if (idlePass) {
                awaiting = true;
                configures = 0;
                return false;
            }
        }
        return false;
    });
    g_signal_handler_disconnect(top, allocated);
    g_signal_handler_disconnect(top, configured);
    return laidOut;
}

}  // namespace

bool SaveWindowSnapshot(wxWindow* window, const std::string& pngPath) {
    if (window == nullptr) return false;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (widget == nullptr) return false;
    // A window shown a moment ago is realised and given its size by the
    // toolkit's next passes.
    if (!RunUntil([widget] {
            return gtk_widget_get_realized(widget) && gtk_widget_get_allocated_width(widget) > 1 &&
                   gtk_widget_get_allocated_height(widget) > 1;
        })) {
        return false;
    }
    // A top-level window whose size was changed asks the window manager first and
    // is laid out again only at its answer; drawing it before that is refused (a
    // critical warning, fatal in the tests). So the client area's allocation must
    // have caught up with the size asked for.
    if (window->IsTopLevel() && window->m_wxwindow != nullptr) {
        GtkWidget* client = window->m_wxwindow;
        // Drawn anyway at the size it has when it never gets the one asked for.
        RunUntil(
            [&] {
                return gtk_widget_get_allocated_width(client) == window->GetClientSize().x &&
                       gtk_widget_get_allocated_height(client) == window->GetClientSize().y;
            },
            5000);
    }
    window->Update();
    // Let pending size allocations and paints run, so the picture shows the laid-out window.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // What ran just now may have changed the window's size again (an idle handler, a timer).
    if (!WaitLaidOut(widget)) return false;
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    DrawLaidOut(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

void DrawLaidOut(GtkWidget* widget, cairo_t* cr) {
    // A layout pass alone would ask for a changed size and leave the window's allocation
    // pending, and GTK refuses to draw it then (a critical warning, fatal in the tests).
    WaitLaidOut(widget);
    gtk_widget_draw(widget, cr);
}

}  // namespace v7test
