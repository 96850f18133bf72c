/*
 * Draws a slider from bitmap frames and turns mouse input into values and events. The state is
 * held twice, as m_nValue and as the thumb's x: SetValue and LayoutFor go from value to pixel with
 * PositionOf, the mouse goes from pixel to value with ValueAt. Create sets the range and SetImages
 * brings the sizes that the layout needs; until then just the background is painted. Events are
 * processed at once, so handlers run inside OnMouse.
 */
#include "popups/hor_slider.h"

#include <wx/dcbuffer.h>

#include "popups/bitmap_buttons.h"

wxIMPLEMENT_DYNAMIC_CLASS(velHorSlider, wxPanel);

namespace {
// The pointer's x at the last step of a drag; one drag at a time.
int g_nLastDragX = 0;
}  // namespace

velHorSlider::velHorSlider(wxWindow* parent, wxWindowID id, int value, int minValue, int maxValue,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name) {
    if (!Create(parent, id, value, minValue, maxValue, pos, size, style, validator, name))
        wxFAIL_MSG(
            "Create(parent, id, value, minValue, maxValue, pt, size, style, validator, name)");
}

velHorSlider::~velHorSlider() {
    if (HasCapture()) ReleaseMouse();
}

void velHorSlider::Clear() {
    m_nValue = m_minValue = m_maxValue = 0;
    m_nState = kNormal;
    m_bDragging = false;
    m_imgThumb.RemoveAll();
    m_imgTrack.RemoveAll();
    m_szThumb = m_szTrack = wxSize(0, 0);
    m_rcTrack = wxRect();
    m_nLeft = m_nRight = m_nSegments = 0;
    m_ptThumb = wxPoint(0, 0);
    m_bShowTip = true;
}

bool velHorSlider::Create(wxWindow* parent, wxWindowID id, int value, int minValue, int maxValue,
                          const wxPoint& pos, const wxSize& size, long /*style*/,
                          const wxValidator& /*validator*/, const wxString& name) {
    Clear();
    if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pt, size, 0x00080000, name)");
        return false;
    }
    // Checked after the panel exists: a false here leaves a panel with the range 0 to 0 and no
    // handlers bound.
    if (!(value >= minValue && value <= maxValue)) {
        wxFAIL_MSG("((value>=minValue)&&(value<=maxValue))");
        return false;
    }
    m_minValue = minValue;
    m_maxValue = maxValue;
    m_nValue = value;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    UpdateTip();
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &velHorSlider::OnPaint, this);
    Bind(wxEVT_MOTION, &velHorSlider::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &velHorSlider::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &velHorSlider::OnMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &velHorSlider::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &velHorSlider::OnMouse, this);
    Bind(wxEVT_SIZE, &velHorSlider::OnSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &velHorSlider::OnCaptureLost, this);
    return true;
}

bool velHorSlider::SetImages(const wxBitmap& thumb, const wxBitmap& track) {
    if (!thumb.IsOk()) {
        wxFAIL_MSG("thumb.IsOk()");
        return false;
    }
    if (!track.IsOk()) {
        wxFAIL_MSG("track.IsOk()");
        return false;
    }
    // Trial cuts into local lists, so a bad strip leaves the slider's present images in place.
    wxImageList thumbs;
    wxImageList tracks;
    CutImageStrip(thumb, 4, thumbs);
    CutImageStrip(track, 4, tracks);
    if (thumbs.GetImageCount() == 0) {
        wxFAIL_MSG("m_imgThumb.GetImageCount()");
        return false;
    }
    if (tracks.GetImageCount() == 0) {
        wxFAIL_MSG("m_imgTrack.GetImageCount()");
        return false;
    }
    // Both strips are good: only now are the lists replaced.
    CutImageStrip(thumb, 4, m_imgThumb);
    CutImageStrip(track, 4, m_imgTrack);
    // The size of one frame, which LayoutFor reads: a strip 64 wide gives a thumb 16 wide.
    m_szThumb = wxSize(thumb.GetWidth() / 4, thumb.GetHeight());
    m_szTrack = wxSize(track.GetWidth() / 4, track.GetHeight());
    LayoutFor(GetClientRect());
    // DoGetBestSize depends on the frame heights, so the cached size must go.
    InvalidateBestSize();
    return true;
}

// With limits 2 and 186 and a range of 0 to 100, value 50 lies at 2 + 184 * 50 / 100 = 94. The
// product is taken in 64 bits because it can pass the range of int.
int velHorSlider::PositionOf(int value) const {
    const long long span = static_cast<long long>(m_maxValue) - m_minValue;
    if (span <= 0 || m_nRight <= m_nLeft) return m_nLeft;
    return m_nLeft + static_cast<int>(static_cast<long long>(m_nRight - m_nLeft) *
                                      (value - m_minValue) / span);
}

// The division truncates, so the way back can lose one: with the same limits value 33 lies at x
// 62, and 62 reads as 32. SetValue and LayoutFor do not read the value back from the pixel, so
// resizing does not make it drift.
int velHorSlider::ValueAt(int x) const {
    const long long span = static_cast<long long>(m_maxValue) - m_minValue;
    if (span <= 0 || m_nRight <= m_nLeft) return m_minValue;
    return m_minValue + static_cast<int>(span * (x - m_nLeft) / (m_nRight - m_nLeft));
}

// A client 204 wide with a thumb of 16 gives a track from 2, 200 wide, and a right limit of 2 +
// 200 - 16 = 186, because m_ptThumb.x is the thumb's left edge.
void velHorSlider::LayoutFor(const wxRect& client) {
    m_rcTrack.x = client.x + 2;
    m_rcTrack.width = client.width - 4;
    if (m_imgThumb.GetImageCount() == 0 || m_imgTrack.GetImageCount() == 0) return;
    m_rcTrack.height = m_szTrack.y;
    m_rcTrack.y = client.y + (client.height - m_szTrack.y) / 2;
    m_nLeft = m_rcTrack.x;
    m_nRight = m_rcTrack.x + m_rcTrack.width - m_szThumb.x;
    // Needs both limits from above.
    m_ptThumb.x = PositionOf(m_nValue);
    m_ptThumb.y = client.y + (client.height - m_szThumb.y) / 2;
    // Counts the pieces between the two ends: a track of 200 with pieces of 8 has 25 places, less
    // 2 ends, so 23. A very narrow track gives a negative count, and the loops in OnPaint then
    // draw nothing.
    m_nSegments = m_szTrack.x > 0 ? m_rcTrack.width / m_szTrack.x - 2 : 0;
}

void velHorSlider::SetValue(int value) {
    if (!(value >= m_minValue && value <= m_maxValue)) {
        wxFAIL_MSG("((value>=m_minValue)&&(value<=m_maxValue))");
        return;
    }
    if (value == m_nValue) return;
    m_nValue = value;
    m_ptThumb.x = PositionOf(value);
    UpdateTip();
    Repaint(true);
}

// OnMouse returns at once while disabled, so no hover or press replaces the disabled frame.
bool velHorSlider::Enable(bool enable) {
    m_nState = enable ? kNormal : kDisabled;
    return wxPanel::Enable(enable);
}

wxSize velHorSlider::DoGetBestSize() const {
    wxSize best = wxPanel::DoGetBestSize();
    best.y = std::max(best.y, std::max(m_szThumb.y, m_szTrack.y) + 4);
    return best;
}

void velHorSlider::Repaint(bool erase) { Refresh(erase); }

void velHorSlider::UpdateTip() {
    if (m_bShowTip) SetToolTip(wxString::Format("%d", m_nValue));
}

void velHorSlider::Send(wxEventType type, int value) {
    if (type != wxEVT_COMMAND_SLIDER_UPDATED) {
        // The scroll events carry the same integer in their own class.
        wxScrollEvent scroll(type, GetId(), value, wxHORIZONTAL);
        scroll.SetEventObject(this);
        GetEventHandler()->ProcessEvent(scroll);
        return;
    }
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    GetEventHandler()->ProcessEvent(event);
}

wxRect velHorSlider::ThumbRect() const { return wxRect(m_ptThumb, m_szThumb); }

void velHorSlider::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(GetClientRect());
    if (m_imgThumb.GetImageCount() == 0 || m_imgTrack.GetImageCount() < 4) return;
    const int step = m_szTrack.x;
    if (step <= 0) return;
    // With the thumb at 94, the left limit at 2 and pieces of 8 this is 92 / 8 = 11: pieces 1 to
    // 11 take frame 3, 12 to 23 frame 2, and the right end is drawn at place 24.
    const int lit = (m_ptThumb.x - m_nLeft) / step;
    m_imgTrack.Draw(0, dc, m_rcTrack.x, m_rcTrack.y, wxIMAGELIST_DRAW_NORMAL);
    for (int i = 1; i <= lit && i <= m_nSegments; ++i)
        m_imgTrack.Draw(3, dc, m_rcTrack.x + i * step, m_rcTrack.y, wxIMAGELIST_DRAW_NORMAL);
    for (int i = lit + 1; i <= m_nSegments; ++i)
        m_imgTrack.Draw(2, dc, m_rcTrack.x + i * step, m_rcTrack.y, wxIMAGELIST_DRAW_NORMAL);
    m_imgTrack.Draw(1, dc, m_rcTrack.x + (m_nSegments + 1) * step, m_rcTrack.y,
                    wxIMAGELIST_DRAW_NORMAL);
    // A thumb list with fewer frames than states falls back to its last frame.
    const int frame = std::min(m_nState, m_imgThumb.GetImageCount() - 1);
    m_imgThumb.Draw(frame, dc, m_ptThumb.x, m_ptThumb.y, wxIMAGELIST_DRAW_NORMAL);
}

void velHorSlider::OnMouse(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    const wxEventType type = event.GetEventType();
    const wxPoint point = event.GetPosition();
    if (type == wxEVT_LEAVE_WINDOW) {
        // A drag goes on outside the window through the capture, so the pressed look stays.
        if (!m_bDragging) m_nState = kNormal;
        Repaint(false);
    } else if (type == wxEVT_MOTION) {
        if (!m_bDragging) {
            m_nState = ThumbRect().Contains(point) ? kHover : kNormal;
            Repaint(false);
            return;
        }
        m_nState = kPressed;
        // Moving by the pointer's difference keeps the spot where the thumb was gripped.
        m_ptThumb.x += point.x - g_nLastDragX;
        g_nLastDragX = point.x;
        if (point.x <= m_nLeft) {
            m_ptThumb.x = m_nLeft;
            // Carries the limit itself, since m_nValue is recomputed further down.
            Send(wxEVT_SCROLL_TOP, m_minValue);
        } else if (point.x >= m_nRight) {
            m_ptThumb.x = m_nRight;
            Send(wxEVT_SCROLL_BOTTOM, m_maxValue);
        } else {
            // Refresh just marks the window; painting comes later, with the clamped position set
            // below.
            Repaint(false);
        }
        // The thumb stays on the track whatever the pointer did before.
        m_ptThumb.x = std::max(m_nLeft, std::min(m_ptThumb.x, std::max(m_nLeft, m_nRight)));
        m_nValue = ValueAt(m_ptThumb.x);
        // Sent for each move of a drag, also when the value stays the same.
        Send(wxEVT_COMMAND_SLIDER_UPDATED, m_nValue);
    } else if (type == wxEVT_LEFT_DOWN) {
        if (m_bDragging) return;
        if (ThumbRect().Contains(point)) {
            CaptureMouse();
            g_nLastDragX = point.x;
            m_bDragging = true;
            m_nState = kPressed;
            Repaint(false);
            UpdateTip();
            Send(wxEVT_SCROLL_THUMBTRACK, m_nValue);
        } else if (m_rcTrack.Contains(point) && point.x >= m_nLeft && point.x <= m_nRight) {
            // The thumb's left edge jumps to the pointer; a click on the track starts no drag.
            m_ptThumb.x = point.x;
            m_nValue = ValueAt(point.x);
            Repaint(false);
            UpdateTip();
            Send(wxEVT_COMMAND_SLIDER_UPDATED, m_nValue);
        }
    } else if (type == wxEVT_LEFT_UP) {
        if (m_bDragging) {
            if (HasCapture()) ReleaseMouse();
            m_bDragging = false;
            UpdateTip();
        }
        if (ThumbRect().Contains(point)) {
            m_nState = kHover;
            Send(wxEVT_SCROLL_THUMBRELEASE, m_nValue);
        } else {
            m_nState = kNormal;
        }
        Repaint(false);
    } else {
        event.Skip();
    }
}

// The value stays and the thumb's x follows from it.
void velHorSlider::OnSize(wxSizeEvent& event) {
    LayoutFor(GetClientRect());
    Repaint(true);
    event.Skip();
}

// The capture is gone already, so nothing is released; the value reached by the drag stays.
void velHorSlider::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
    m_bDragging = false;
    m_nState = kNormal;
    Repaint(false);
}
