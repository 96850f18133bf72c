#include "controls/slider_capture_button.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <cmath>

#include "controls/slider_events.h"

SliderCaptureButton::SliderCaptureButton(wxWindow* parent, wxWindowID id, int kind, double value,
                                         double minimum, double maximum, const wxPoint& pos,
                                         const wxSize& size, long style)
    : m_nKind(kind), m_dValue(value), m_dMinimum(minimum), m_dMaximum(maximum) {
    // No bounds before the first layout: x is 0.
    m_dX = Span() > 0.0 ? value / Span() * (m_dRightBound - m_dLeftBound) : 0.0;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel"))
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, \"panel\")");
    Bind(wxEVT_LEFT_DOWN, &SliderCaptureButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &SliderCaptureButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &SliderCaptureButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &SliderCaptureButton::OnMotion, this);
    Bind(wxEVT_PAINT, &SliderCaptureButton::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &SliderCaptureButton::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &SliderCaptureButton::OnSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SliderCaptureButton::OnCaptureLost, this);
}

void SliderCaptureButton::SetPixelX(double x) {
    m_dX = x;
    if (!(m_dTrackWidth > 0.0)) {
        m_dValue = 0.0;
    } else {
        const double value = Span() * (x + ReferenceOffset() - m_dTrackLeft) / m_dTrackWidth;
        m_dValue = std::isfinite(value) ? value : 0.0;
    }
    Move(static_cast<int>(x), GetPosition().y);
}

void SliderCaptureButton::SetValue(double value) {
    m_dValue = value;
    const double offset = Span() > 0.0 ? m_dTrackWidth * value / Span() : 0.0;
    m_dX = m_dTrackLeft + (std::isfinite(offset) ? offset : 0.0) - ReferenceOffset();
    Move(static_cast<int>(m_dX), GetPosition().y);
}

void SliderCaptureButton::OnLeftDown(wxMouseEvent&) {
    PostSliderEvent(GetParent(), ID_SLIDER_MARKER_PRESSED, 0);
    m_bPressed = true;
    m_lastMouse = wxGetMousePosition();
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void SliderCaptureButton::OnMotion(wxMouseEvent& event) {
    if (!m_bPressed) return;
    if (!event.LeftIsDown()) {
        Release();
        return;
    }
    if (!HasCapture()) CaptureMouse();
    const wxPoint mouse = wxGetMousePosition();
    const wxRect screen = GetScreenRect();
    if ((m_bHeldRight && mouse.x >= screen.GetRight() + 1) ||
        (m_bHeldLeft && mouse.x <= screen.GetLeft())) {
        m_lastMouse = mouse;
    }
    double x = m_dX - m_lastMouse.x + mouse.x;
    m_bHeldLeft = m_bHeldRight = false;
    if (x <= m_dLeftBound) {
        x = m_dLeftBound;
        m_bHeldLeft = true;
    } else if (x >= m_dRightBound) {
        x = m_dRightBound;
        m_bHeldRight = true;
    }
    m_lastMouse = mouse;
    if (!m_pPartner) return;
    // Against the partner the marker stops where the two reference edges meet.
    if (IsStart()) {
        const double limit = m_pPartner->GetPixelX() - GetSize().GetWidth();
        if (x >= limit) {
            x = limit;
            m_bHeldRight = true;
        }
    } else {
        const double limit = m_pPartner->GetPixelX() + m_pPartner->GetSize().GetWidth();
        if (x <= limit) {
            x = limit;
            m_bHeldLeft = true;
        }
    }
    if (x == m_dX) return;
    SetPixelX(x);
    if (m_pListener) m_pListener->OnMarkerMoved(this, x);
    m_bMoved = true;
}

void SliderCaptureButton::OnLeftUp(wxMouseEvent&) {
    if (m_bPressed) Release();
}

void SliderCaptureButton::Release() {
    m_bPressed = false;
    m_bHeldLeft = m_bHeldRight = false;
    if (m_bMoved) {
        PostSliderEvent(GetParent(),
                        IsStart() ? ID_SLIDER_START_MARKER_MOVED : ID_SLIDER_END_MARKER_MOVED, 0);
        m_bMoved = false;
    }
    if (HasCapture()) ReleaseMouse();
    Refresh();
}

void SliderCaptureButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const int w = GetSize().GetWidth();
    const int h = GetSize().GetHeight();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    if (IsStart()) {
        const wxPoint corners[3] = {{w - 2, 2}, {2, h - 2}, {w - 2, h - 2}};
        dc.DrawPolygon(3, corners);
    } else {
        const wxPoint corners[3] = {{2, 2}, {2, h - 2}, {w - 2, h - 2}};
        dc.DrawPolygon(3, corners);
    }
}

void SliderCaptureButton::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    wxClientDC client(this);
    if (!dc) dc = &client;
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc->DrawRectangle(wxPoint(0, 0), GetSize());
}
