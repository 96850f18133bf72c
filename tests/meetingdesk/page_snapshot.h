#pragma once
// A web view's page as the web engine draws it, for the screenshots of the
// page windows.

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <cstdint>
#include <set>
#include <string>

#include "popup_test_env.h"

namespace page_test {

// The page as the web engine draws it (the toolkit's own drawing of the window
// leaves the web view's area empty), written as a PNG; the number of distinct
// colours in it, 0 when there is no picture.
inline size_t SavePageSnapshotOnce(wxWebView* view, const std::string& path) {
    struct Snapshot {
        bool done = false;
        bool abandoned = false;
        cairo_surface_t* surface = nullptr;
    };
    auto* snapshot = new Snapshot();
    webkit_web_view_get_snapshot(
        static_cast<WebKitWebView*>(view->GetNativeBackend()), WEBKIT_SNAPSHOT_REGION_VISIBLE,
        WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<Snapshot*>(data);
            pending->surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            pending->done = true;
            if (pending->abandoned) {
                if (pending->surface) cairo_surface_destroy(pending->surface);
                delete pending;
            }
        },
        snapshot);
    if (!popup_test::RunEventsUntil([snapshot] { return snapshot->done; }, 20000)) {
        snapshot->abandoned = true;  // the late answer frees it
        return 0;
    }
    cairo_surface_t* surface = snapshot->surface;
    delete snapshot;
    if (surface == nullptr) return 0;
    size_t colours = 0;
    if (cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                       cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        std::set<uint32_t> seen;
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
                seen.insert(reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x]);
        cairo_surface_destroy(image);
        colours = seen.size();
    }
    cairo_surface_destroy(surface);
    return colours;
}

// The same, once the web process has drawn the page: a busy machine may leave a
// page just laid out (after a resize, say) blank for a while.
inline size_t SavePageSnapshot(wxWebView* view, const std::string& path) {
    size_t colours = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        colours = SavePageSnapshotOnce(view, path);
        if (colours > 1) break;
        popup_test::RunEvents(250);
    }
    return colours;
}

}  // namespace page_test
