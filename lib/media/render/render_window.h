#pragma once
// The renderer's own window: a plain child window that shows the last composed
// frame when painted and passes keys and mouse events on to the host. It lives
// on the GUI thread, hidden under the render manager's parking frame while no
// host holds it.

#include <wx/window.h>

class CVideoRenderImp;

namespace v7::media {

class RenderOwnWindow : public wxWindow {
public:
    RenderOwnWindow(wxWindow* parent, CVideoRenderImp* renderer);
    // Destroyed with its parent (the parking frame at the end of the program, say) while
    // its renderer lives on: the renderer is told, so that its drawing thread stops
    // posting to it.
    ~RenderOwnWindow() override;

    // The renderer it belongs to, null once it has let go.
    void Forget() { m_renderer = nullptr; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void PassKey(wxKeyEvent& event);
    void PassMouse(wxMouseEvent& event);
    // Posts a copy of the event to the host, as if it had happened there.
    template <typename Event>
    void PassOn(Event& event);

    CVideoRenderImp* m_renderer;
};

}  // namespace v7::media
