#include "window_snapshot.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include "wx_test_app.h"

namespace v7test {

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
        // Drawn anyway when the answer does not come: the warning then says why.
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
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_CONTAINER(top)) gtk_container_check_resize(GTK_CONTAINER(top));
    gtk_widget_draw(widget, cr);
}

}  // namespace v7test
