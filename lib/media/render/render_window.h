#pragma once
// The renderer's own window: a plain child window that shows the last composed
// frame when painted and passes keys and mouse events on to the host. It lives
// on the GUI thread, hidden under the render manager's parking frame while no
// host holds it.
//
// A new frame is put into the window at once, into a native X window of its own:
// through the toolkit's paint cycle every frame would first have the window's
// parents (the host's splitter and frame) paint their backgrounds under it.

#include <wx/window.h>

class CVideoRenderImp;
typedef struct _cairo_surface cairo_surface_t;

namespace v7::media {

struct ComposedFrame;

class RenderOwnWindow : public wxWindow {
public:
    RenderOwnWindow(wxWindow* parent, CVideoRenderImp* renderer);
    // Destroyed with its parent (the parking frame at the end of the program, say) while
    // its renderer lives on: the renderer is told, so that its drawing thread stops
    // posting to it.
    ~RenderOwnWindow() override;

    // The renderer it belongs to, null once it has let go.
    void Forget() { m_renderer = nullptr; }

    // Puts `frame` (an image of the client size) into the window now; false where
    // the window is not on screen or has no X window to draw into, and the caller
    // has it painted the toolkit's way instead. Rows in shared memory go to the X
    // server as they are; the server has read them when this returns.
    bool PresentNow(ComposedFrame& frame);
    // Has the X server let go of the shared rows of frames that are gone.
    void ReleaseSharedRows();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // The frame's shared rows straight into the X window `xid`; false when the
    // server or the window's visual cannot take them, and cairo copies the frame.
    bool PresentShared(ComposedFrame& frame, unsigned long xid);
    void PassKey(wxKeyEvent& event);
    void PassMouse(wxMouseEvent& event);
    // Posts a copy of the event to the host, as if it had happened there.
    template <typename Event>
    void PassOn(Event& event);

    CVideoRenderImp* m_renderer;
    // The X window drawn into by PresentNow, and its size; made at the first
    // frame, made again when the window or its size changes.
    cairo_surface_t* m_target = nullptr;
    unsigned long m_nTargetWindow = 0;
    int m_nTargetWidth = 0;
    int m_nTargetHeight = 0;
    // The graphics context for PresentShared on the X window of that id; made with
    // the first shared frame. Refused: the server or the visual does not take them.
    void* m_pSharedGc = nullptr;
    unsigned long m_nSharedGcWindow = 0;
    bool m_bSharedRefused = false;
};

}  // namespace v7::media
