#pragma once
// What the toolkit paints of a window, drawn into memory through its own
// paint handler: for pixel probes of owner-drawn panels.

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/colour.h>
#include <wx/window.h>

#include <cstdint>
#include <vector>

#include "window_snapshot.h"
#include "wx_test_app.h"

namespace video_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    wxColour At(int x, int y) const {
        const uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
        return wxColour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// Waits until the window is realised and allocated; then pending work runs.
inline bool Realised(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    const bool ok = v7test::RunUntil([widget] {
        return gtk_widget_get_realized(widget) && gtk_widget_get_allocated_width(widget) > 1 &&
               gtk_widget_get_allocated_height(widget) > 1;
    });
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return ok;
}

// One paint of the window, without running the event loop.
inline Picture Draw(wxWindow* window) {
    Picture picture;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    picture.width = gtk_widget_get_allocated_width(widget);
    picture.height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = cairo_create(surface);
    v7test::DrawLaidOut(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.argb.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.argb[size_t(y) * size_t(picture.width) + size_t(x)] =
                *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) +
                                                   size_t(x) * 4);
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace video_test
