/*
 * Turns raw mouse events on a plain panel into clicks and toggles, and paints the frame that
 * matches the current state. Call Create first, then SetImages, and only then the index setters,
 * because an index is checked against the frames already cut. Mouse events go through one shared
 * handler to the subclass's OnMouse, which moves m_nState, may send a command event and asks for a
 * repaint. The paint event later maps m_nState to a frame through GetShownImage. The toggle
 * button's mouse handling also uses the pressed state to show that it is on.
 */
#include "popups/panel_buttons.h"

#include <wx/dcbuffer.h>
#include <wx/tglbtn.h>

#include "popups/bitmap_buttons.h"

// Registers the class for creation by name, which uses the default constructor and leaves Create
// to the caller. The base named is wxPanel, since wxPanelButtonBase declares no class information
// of its own.
wxIMPLEMENT_DYNAMIC_CLASS(wxPanelButton, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(wxPanelToggleButton, wxPanel);

bool wxPanelButtonBase::CreateBase(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name) {
    m_nState = kNormal;
    // The default strip order: normal, pressed, hover, disabled. A strip in another order, or with
    // fewer frames, needs the index setters.
    m_nImgNormal = 0;
    m_nImgPressed = 1;
    m_nImgHovering = 2;
    m_nImgDisabled = 3;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    // With this style and the empty erase handler nothing is cleared before painting, which avoids
    // flicker; OnPaint must therefore fill the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &wxPanelButtonBase::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxPanelButtonBase::OnPaint, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxPanelButtonBase::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &wxPanelButtonBase::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DOWN, &wxPanelButtonBase::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &wxPanelButtonBase::OnMouseEvent, this);
    return true;
}

bool wxPanelButtonBase::SetImages(const wxImage& image, int count) {
    wxCHECK_MSG(image.IsOk(), false, "img.IsOk()");
    return CutImageStrip(wxBitmap(image), count, m_Images);
}

// The slot is a reference to one of the four index fields. With three frames, index 3 asserts and
// leaves the field as it was.
void wxPanelButtonBase::SetImageIndex(int& slot, int index, bool refresh) {
    const bool exists = index >= 0 && index < GetFrameCount() && m_Images.GetBitmap(index).IsOk();
    wxCHECK_RET(exists, "bmp.IsOk()");
    slot = index;
    if (refresh) Repaint();
}

void wxPanelButtonBase::SetImageNormal(int index, bool refresh) {
    SetImageIndex(m_nImgNormal, index, refresh);
}
void wxPanelButtonBase::SetImagePressed(int index, bool refresh) {
    SetImageIndex(m_nImgPressed, index, refresh);
}
void wxPanelButtonBase::SetImageHovering(int index, bool refresh) {
    SetImageIndex(m_nImgHovering, index, refresh);
}
void wxPanelButtonBase::SetImageDisabled(int index, bool refresh) {
    SetImageIndex(m_nImgDisabled, index, refresh);
}

bool wxPanelButtonBase::Enable(bool enable) {
    if (IsEnabled() == enable) return true;
    m_nState = enable ? kNormal : kDisabled;
    Repaint();
    return wxPanel::Enable(enable);
}

int wxPanelButtonBase::GetShownImage() const {
    switch (m_nState) {
        case kPressed:
            return m_nImgPressed;
        case kHover:
            return m_nImgHovering;
        case kDisabled:
            return m_nImgDisabled;
        default:
            return m_nImgNormal;
    }
}

void wxPanelButtonBase::Repaint() { Refresh(); }

// The handlers run before this returns, so whatever they may read from the button has to be set
// before the call.
void wxPanelButtonBase::Send(wxEventType type, int value) {
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    GetEventHandler()->ProcessEvent(event);
}

void wxPanelButtonBase::OnCustomDraw(wxDC& dc, const wxRect& rect) {
    // Without a strip the button shows only its background.
    if (GetFrameCount() == 0) return;
    const int index = GetShownImage();
    // The default indices reach 3, so a shorter strip can lead to an index without a frame. It
    // becomes an invalid bitmap, and the check below stops before drawing.
    wxBitmap frame = index >= 0 && index < GetFrameCount() ? m_Images.GetBitmap(index) : wxBitmap();
    wxCHECK_RET(frame.IsOk(), "bmp.IsOk()");
    // An image cannot be scaled to an empty size, which a collapsed panel would ask for.
    if (rect.width <= 0 || rect.height <= 0) return;
    if (frame.GetSize() != rect.GetSize())
        frame =
            wxBitmap(frame.ConvertToImage().Scale(rect.width, rect.height, wxIMAGE_QUALITY_NORMAL));
    dc.DrawBitmap(frame, 0, 0, false);
}

void wxPanelButtonBase::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this);
    const wxRect client = GetClientRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(client);
    OnCustomDraw(dc, client);
}

wxPanelButton::wxPanelButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    // A constructor cannot return the failure, so it only asserts; default construction followed
    // by Create lets the caller test the result.
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

bool wxPanelButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    return CreateBase(parent, id, pos, size, style, name);
}

void wxPanelButton::OnMouse(wxMouseEvent& event) {
    // Without this, a mouse event would overwrite the disabled state.
    if (!IsEnabled()) return;
    const bool inside = IsInside(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        m_nState = kNormal;
    } else if (type == wxEVT_MOTION) {
        // Dragging a press outside turns the state to normal, and coming back gives only hover, so
        // the release that follows sends nothing.
        m_nState = inside ? (m_nState == kPressed ? kPressed : kHover) : kNormal;
    } else if (type == wxEVT_LEFT_DOWN) {
        m_nState = kPressed;
    } else if (type == wxEVT_LEFT_UP) {
        if (inside) {
            // Read before the state changes to hover, because Send runs the handlers at once and
            // they should find the button already released.
            const bool pressed = m_nState == kPressed;
            m_nState = kHover;
            if (pressed) Send(wxEVT_BUTTON, 0);
        } else {
            m_nState = kNormal;
        }
    }
    Repaint();
}

wxPanelToggleButton::wxPanelToggleButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

bool wxPanelToggleButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name) {
    m_bToggled = false;
    return CreateBase(parent, id, pos, size, style, name);
}

void wxPanelToggleButton::SetToggled(bool on, bool refresh) {
    if (on == m_bToggled) return;
    m_bToggled = on;
    if (refresh) Repaint();
}

void wxPanelToggleButton::OnMouse(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    const bool inside = IsInside(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        // The value decides the look once the pointer is gone: an on button stays pressed.
        m_nState = m_bToggled ? kPressed : kNormal;
    } else if (type == wxEVT_MOTION) {
        // A press that is still over the button stays a press, so that a
        // pointer that trembles between press and release still flips an off
        // button, as it does an on one.
        m_nState = m_bToggled || (inside && m_nState == kPressed) ? kPressed : kHover;
    } else if (type == wxEVT_LEFT_DOWN) {
        m_nState = kPressed;
    } else if (type == wxEVT_LEFT_UP) {
        if (!inside) {
            // A release outside never flips the value; the state merely goes back to what the
            // value shows.
            m_nState = m_bToggled ? kPressed : kNormal;
        } else {
            if (m_nState == kPressed) {
                // Flipped before sending, so a handler that calls IsToggled sees the new value.
                // From off, a press and a release inside send 1 and the button stays pressed; the
                // next pair sends 0 and leaves it at hover.
                m_bToggled = !m_bToggled;
                Send(wxEVT_TOGGLEBUTTON, m_bToggled ? 1 : 0);
            }
            // Worked out after Send, so it also follows a value that a handler has just changed
            // with SetToggled.
            m_nState = m_bToggled ? kPressed : kHover;
        }
    }
    Repaint();
}
