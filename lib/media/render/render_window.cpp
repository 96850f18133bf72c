/*
 * Puts composed frames on the screen and passes input back to the host. A new frame arrives
 * through PresentNow, which first tries PresentShared, where the X server reads the rows from
 * shared memory, and otherwise copies the image with cairo into an X surface kept between frames.
 * When neither works the caller invalidates the window, and OnPaint draws the renderer's last
 * shown frame through the toolkit. OnSize records the new client size in the renderer and asks for
 * a repaint, while keys and mouse events are copied and posted to the host. The cached surface and
 * graphics context each belong to one X window id and are made again when that id changes.
 */
#include "media/render/render_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/shm.h>
#include <wx/dcclient.h>

#include <mutex>
#include <type_traits>

#include "media/render/render_cairo.h"
#include "media/render/video_render_imp.h"
#include "platform/core/debug_trace.h"

namespace v7::media {

RenderOwnWindow::RenderOwnWindow(wxWindow* parent, CVideoRenderImp* renderer)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(640, 480),
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_renderer(renderer) {
    // Background style paint: the toolkit erases nothing before OnPaint, which therefore has to
    // cover the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RenderOwnWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &RenderOwnWindow::OnSize, this);
    for (auto type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        Bind(type, &RenderOwnWindow::PassKey, this);
    for (auto type :
         {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
          wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOUSEWHEEL})
        Bind(type, &RenderOwnWindow::PassMouse, this);
}

// When the renderer takes the window down itself it calls Forget first, so the last step is
// skipped. When a parent is destroyed instead, OwnWindowGone clears the renderer's pointer under
// its frame lock.
RenderOwnWindow::~RenderOwnWindow() {
    if (m_target) cairo_surface_destroy(m_target);
    GdkDisplay* display = gdk_display_get_default();
    if (m_pSharedGc && display && GDK_IS_X11_DISPLAY(display))
        XFreeGC(GDK_DISPLAY_XDISPLAY(display), static_cast<GC>(m_pSharedGc));
    ReleaseSharedRows();
    if (m_renderer) m_renderer->OwnWindowGone();
}

// Only segments whose frames have already let go are reached, so the renderer replaces both its
// composed frames before calling this.
void RenderOwnWindow::ReleaseSharedRows() {
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) ReleaseRetiredRows(GDK_DISPLAY_XDISPLAY(display));
}

bool RenderOwnWindow::PresentShared(ComposedFrame& frame, unsigned long xid) {
    SharedRows& rows = frame.shared;
    GdkWindow* window = GTKGetDrawingWindow();
    if (m_bSharedRefused || !rows.Rows() || frame.alpha || !window) return false;
    GdkDisplay* gdkDisplay = gdk_window_get_display(window);
    Display* display = GDK_WINDOW_XDISPLAY(window);
    GdkVisual* gdkVisual = gdk_window_get_visual(window);
    Visual* visual = GDK_VISUAL_XVISUAL(gdkVisual);
    // RGB24 rows as cairo keeps them are the server's own pixels only for a 24-bit
    // true-colour visual in 32-bit little-endian words.
    if (gdk_visual_get_depth(gdkVisual) != 24 || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff ||
        ImageByteOrder(display) != LSBFirst || !XShmQueryExtension(display)) {
        // The refusal lasts as long as this window: later frames go straight to the cairo copy
        // without asking the server again.
        m_bSharedRefused = true;
        return false;
    }
    XShmSegmentInfo info{};
    info.shmid = rows.Id();
    info.shmaddr = reinterpret_cast<char*>(rows.Rows());
    info.readOnly = True;
    // A segment is attached once per display and its handle kept with the rows, so a reused frame
    // skips the round trip below.
    info.shmseg = rows.ServerSegment(display);
    if (info.shmseg == 0) {
        // XShmAttach only queues a request; a refusal comes back later as an X error. The sync
        // makes it arrive while the trap is in place, instead of in the toolkit's error handler.
        gdk_x11_display_error_trap_push(gdkDisplay);
        const Status attached = XShmAttach(display, &info);
        XSync(display, False);
        const bool failed = gdk_x11_display_error_trap_pop(gdkDisplay) != 0 || !attached;
        if (failed) {
            // A server on another machine, say: it cannot see this memory.
            m_bSharedRefused = true;
            return false;
        }
        rows.Attached(display, info.shmseg);
    }
    XImage* image = XShmCreateImage(display, visual, 24, ZPixmap, info.shmaddr, &info,
                                    unsigned(frame.width), unsigned(frame.height));
    if (!image) return false;
    // The server's row layout must match the composed rows exactly: 640 pixels must take 2560
    // bytes, with no padding.
    if (image->bits_per_pixel != 32 || image->bytes_per_line != frame.width * 4) {
        XDestroyImage(image);
        m_bSharedRefused = true;
        return false;
    }
    if (!m_pSharedGc || m_nSharedGcWindow != xid) {
        if (m_pSharedGc) XFreeGC(display, static_cast<GC>(m_pSharedGc));
        m_pSharedGc = XCreateGC(display, xid, 0, nullptr);
        m_nSharedGcWindow = xid;
    }
    gdk_x11_display_error_trap_push(gdkDisplay);
    XShmPutImage(display, xid, static_cast<GC>(m_pSharedGc), image, 0, 0, 0, 0,
                 unsigned(frame.width), unsigned(frame.height), False);
    // Once the server answers it has copied the rows: the drawing thread may compose
    // the next frame into them.
    XSync(display, False);
    const bool failed = gdk_x11_display_error_trap_pop(gdkDisplay) != 0;
    XDestroyImage(image);  // the header only: the rows are the segment's
    // A failed put does not set the refusal: cairo copies this frame and the next one tries shared
    // memory again.
    return !failed;
}

// PresentComposed calls this holding the lock on the shown frame, so the drawing thread cannot
// swap the frame away while it is read.
bool RenderOwnWindow::PresentNow(ComposedFrame& composed) {
    cairo_surface_t* frame = composed.surface;
    GdkWindow* window = GTKGetDrawingWindow();
    if (!frame || !window || !GDK_IS_X11_WINDOW(window) || !IsShownOnScreen()) return false;
    // A child window may share an ancestor's X window; drawing at 0, 0 would then land at the
    // ancestor's corner.
    if (!gdk_window_has_native(window) && !gdk_window_ensure_native(window)) return false;
    const int width = cairo_image_surface_get_width(frame);
    const int height = cairo_image_surface_get_height(frame);
    if (width <= 0 || height <= 0) return false;
    const unsigned long xid = GDK_WINDOW_XID(window);
    ReleaseRetiredRows(GDK_WINDOW_XDISPLAY(window));
    if (PresentShared(composed, xid)) return true;
    if (!m_target || xid != m_nTargetWindow) {
        if (m_target) cairo_surface_destroy(m_target);
        m_target = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), xid,
                                             GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
                                             width, height);
        m_nTargetWindow = xid;
        m_nTargetWidth = width;
        m_nTargetHeight = height;
    } else if (width != m_nTargetWidth || height != m_nTargetHeight) {
        // A change of size alone, say 640 × 480 to 800 × 600, keeps the surface and only tells
        // cairo the new bounds.
        cairo_xlib_surface_set_size(m_target, width, height);
        m_nTargetWidth = width;
        m_nTargetHeight = height;
    }
    // A cairo surface keeps its error for good, so it is dropped here and the next frame makes a
    // new one.
    if (cairo_surface_status(m_target) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_target);
        m_target = nullptr;
        return false;
    }
    cairo_t* cr = cairo_create(m_target);
    // Source replaces the window's pixels, alpha included, instead of blending over the previous
    // frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m_target);
    return true;
}

void RenderOwnWindow::OnPaint(wxPaintEvent&) {
    // Made before any early return: a paint handler must create its paint DC even when it draws
    // nothing.
    wxPaintDC dc(this);
    CVideoRenderImp* renderer = m_renderer;
    if (!renderer) return;
    if (!renderer->GuardsIntact()) {
        v7::platform::DebugTrace("WndProc memory crash\r\n");
        return;
    }
    renderer->RequestRepaint();
    auto* cr = static_cast<cairo_t*>(dc.GetHandle());
    if (!cr) return;
    // This lock is not recursive, and Update can run this handler at once; PresentComposed lets go
    // of it before calling Update.
    std::lock_guard<std::mutex> guard(renderer->m_shownLock);
    const ComposedFrame* shown = renderer->m_shown.get();
    // Black before the first frame, and for OpenGL frames, whose surface holds only the overlay
    // and not the picture.
    if (!shown || !shown->surface || shown->drawnWithGl) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return;
    }
    cairo_set_source_surface(cr, shown->surface, 0, 0);
    cairo_paint(cr);
}

void RenderOwnWindow::OnSize(wxSizeEvent& event) {
    if (m_renderer && m_renderer->GuardsIntact()) {
        const wxSize size = GetClientSize();
        m_renderer->m_nClientWidth = size.GetWidth();
        m_renderer->m_nClientHeight = size.GetHeight();
        m_renderer->RequestRepaint();
    }
    event.Skip();
}

template <typename Event>
void RenderOwnWindow::PassOn(Event& event) {
    wxWindow* host = m_renderer ? m_renderer->GetHostWindow() : nullptr;
    // Without a host the event is skipped, so the toolkit's own handling goes on.
    if (!host) return event.Skip();
    Event copy(event);
    copy.SetEventObject(host);
    copy.SetId(host->GetId());
    if constexpr (std::is_same_v<Event, wxMouseEvent>) {
        // The position in the host's coordinates (the own window covers its client area).
        copy.SetPosition(host->ScreenToClient(ClientToScreen(event.GetPosition())));
    }
    // Posting queues a clone, so the host handles it later from the event loop, not inside this
    // handler.
    wxPostEvent(host->GetEventHandler(), copy);
}

void RenderOwnWindow::PassKey(wxKeyEvent& event) { PassOn(event); }

void RenderOwnWindow::PassMouse(wxMouseEvent& event) { PassOn(event); }

}  // namespace v7::media
