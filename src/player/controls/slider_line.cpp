#include "controls/slider_line.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "controls/skin_pictures.h"
#include "controls/slider_button.h"
#include "controls/slider_events.h"

namespace {

// a x b / c, or 0 when c is not positive or the result is not a finite number.
double Scale(double a, double b, double c) {
    if (!(c > 0.0)) return 0.0;
    const double result = a * b / c;
    return std::isfinite(result) ? result : 0.0;
}

int Round(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

SliderLine::SliderLine(wxWindow* parent, int kind, int value, int minimum, int maximum,
                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_dValue(value),
      m_dMinimum(minimum),
      m_nMaximum(maximum),
      m_dRightValue(maximum),
      m_nKind(kind) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel"))
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, \"panel\")");
    const wxBitmap fill = LoadSliderImage("sliderline.png");
    const wxBitmap back = LoadSliderImage("sliderlineback.png");
    if (fill.IsOk()) {
        m_fillSource = fill.ConvertToImage();
        m_nFillSourceHeight = m_fillSource.GetHeight();
    }
    if (back.IsOk()) {
        m_backSource = back.ConvertToImage();
        m_nBackSourceHeight = m_backSource.GetHeight();
        m_back = back;
    }
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    // The track is as high as its background from the start, not only once it is shown.
    if (m_nBackSourceHeight > 0) SetSize(GetSize().GetWidth(), m_nBackSourceHeight);
    Bind(wxEVT_SIZE, &SliderLine::OnSize, this);
    Bind(wxEVT_PAINT, &SliderLine::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &SliderLine::OnEraseBackground, this);
    // A quick second click is a double click to the toolkit; to the track it is a click.
    Bind(wxEVT_LEFT_DOWN, &SliderLine::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &SliderLine::OnLeftDown, this);
    UpdateFill();
}

void SliderLine::SetRange(double start, double end) {
    m_dRangeStart = start;
    m_dRangeEnd = end;
}

void SliderLine::GetRange(double& start, double& end) const {
    start = m_dRangeStart;
    end = m_dRangeEnd;
}

int SliderLine::GetUsableWidth() const {
    int width = GetSize().GetWidth();
    if (m_bThumbMode && m_pThumb) width -= m_pThumb->GetSize().GetWidth();
    return width;
}

void SliderLine::SetPixelPosition(int pixel) {
    const double usable = GetUsableWidth();
    // A track too narrow for its thumb has only position 0.
    m_dPixelPos = usable > 0 ? pixel : 0;
    double value = Scale(Span(), pixel, usable);
    m_dRangeValue = Scale(RangeSpan(), pixel, usable);
    bool atMaximum = false;
    if (value + 0.5 > m_nMaximum) {
        value = m_nMaximum;
        m_dPixelPos = std::max(0.0, usable);
        m_dRangeValue = m_dRangeEnd;
        atMaximum = true;
    }
    if (ProgressFill()) {
        m_dRightValue = value + 0.5;
        UpdateFill();
        Refresh();
    }
    // Kept half a step up so that truncating it rounds to the nearest whole value; the
    // maximum itself is kept as it is, never above it.
    m_dValue = atMaximum ? value : value + 0.5;
}

void SliderLine::SetValue(int value) {
    const double usable = std::max(0, GetUsableWidth());
    m_dValue = value;
    m_dPixelPos = Span() > 0.0 && usable > 0 ? Scale(usable, value, Span()) + 0.5 : 0.0;
    m_dRangeValue = Scale(RangeSpan(), value, Span());
    if (ProgressFill()) {
        m_dRightValue = value;
        UpdateFill();
        RefreshNow();
    }
}

void SliderLine::SetRangeValue(double position) {
    const double usable = std::max(0, GetUsableWidth());
    m_dRangeValue = position;
    double value = Scale(Span(), position, RangeSpan());
    if (value + 0.5 > m_nMaximum) value = m_nMaximum;
    m_dValue = value;
    m_dPixelPos = std::min(usable, Scale(usable, position, RangeSpan()));
    if (ProgressFill()) {
        m_dRightValue = m_dValue;
        // Playback moves the position with every picture: the line is drawn
        // again only when its fill has grown by a pixel, and in the toolkit's next
        // paint, which draws the moved thumb as well. A paint forced here would
        // draw every window under the line once more for the thumb. A pixel that
        // changes under the thumb is not seen until the thumb moves off it, and its
        // move has the uncovered part drawn anyway.
        const int before = m_nFillWidth;
        if (UpdateFill() && !ThumbHidesFillChange(before, m_nFillWidth)) Refresh();
    }
}

bool SliderLine::ThumbHidesFillChange(int before, int after) const {
    if (!m_bThumbMode || !m_pThumb || !m_fill.IsOk() || before < 0 || after < 0) return false;
    if (m_pThumb->GetParent() != GetParent() || !m_pThumb->IsShown() || ThumbUnderTrack())
        return false;
    const wxRect track = GetRect();
    const wxRect thumb = m_pThumb->GetRect();
    const int from = track.x + m_nLeftPixel + std::min(before, after);
    const int to =
        track.x + m_nLeftPixel + std::max(before, after);  // one past the last changed column
    return thumb.y <= track.y && thumb.GetBottom() >= track.GetBottom() && thumb.x <= from &&
           to <= thumb.x + thumb.width;
}

void SliderLine::SetLeftValue(double value) {
    m_dLeftValue = value;
    m_nLeftPixel = static_cast<int>(Scale(GetSize().GetWidth(), value, Span()));
    UpdateFill();
    RefreshNow();
}

void SliderLine::SetRightValue(double value) {
    m_dRightValue = value;
    m_nRightPixel = Span() > 0.0 ? Round(Scale(GetSize().GetWidth(), value, Span())) : 0;
    UpdateFill();
    RefreshNow();
}

void SliderLine::SetLeftPixel(double pixel) {
    const int width = GetSize().GetWidth();
    m_nLeftPixel = static_cast<int>(pixel);
    m_dLeftValue = width < 1 ? 0.0 : Scale(Span(), pixel, width);
    UpdateFill();
    RefreshNow();
}

void SliderLine::SetRightPixel(int pixel) {
    const int width = GetSize().GetWidth();
    m_nRightPixel = pixel;
    m_dRightValue = width < 1 ? 0.5 : Scale(Span(), pixel, width) + 0.5;
    UpdateFill();
    RefreshNow();
}

double SliderLine::GetLeftValue() const { return std::max(m_dLeftValue, m_dMinimum); }

double SliderLine::GetRightValue() const {
    return std::min(m_dRightValue, static_cast<double>(m_nMaximum));
}

int SliderLine::GetThumbX() const { return static_cast<int>(GetPosition().x + m_dPixelPos); }

void SliderLine::SetFillSpan(bool on) {
    m_bFillSpan = on;
    UpdateFill();
    RefreshNow();
}

bool SliderLine::UpdateFill() {
    const int trackWidth = GetSize().GetWidth();
    int width = 0;
    if (ProgressFill()) {
        width = Round(m_dPixelPos);
    } else {
        width = Round(Scale(m_dRightValue - m_dLeftValue, trackWidth, Span()));
    }
    if (width == m_nFillWidth && m_fill.IsOk()) return false;
    m_nFillWidth = width;
    if (!m_fillSource.IsOk()) return true;
    const int height = std::max(1, m_nFillSourceHeight);
    m_fill = wxBitmap(m_fillSource.Scale(std::max(1, width), height, wxIMAGE_QUALITY_NORMAL));
    return true;
}

void SliderLine::RefreshNow() {
    Refresh();
    Update();
}

void SliderLine::OnSize(wxSizeEvent& event) {
    const wxSize size = event.GetSize();
    if (m_nBackSourceHeight > 0 && size.GetHeight() != m_nBackSourceHeight) {
        SetSize(size.GetWidth(), m_nBackSourceHeight);
    }
    if (m_backSource.IsOk() && size.GetWidth() > 0 && m_back.GetWidth() != size.GetWidth()) {
        m_back = wxBitmap(
            m_backSource.Scale(size.GetWidth(), m_nBackSourceHeight, wxIMAGE_QUALITY_NORMAL));
    }
    SetLeftValue(m_dLeftValue);
    SetRightValue(m_dRightValue);
}

void SliderLine::OnPaint(wxPaintEvent& event) {
    // The track is drawn with the background (OnEraseBackground); GTK ends the paint
    // without a paint DC. The thumb over it is drawn in the same pass, after the track,
    // as long as it lies above it (DrawTrack sees to that): a refresh of the thumb from
    // here would mark the track under it as well, and the two would paint each other
    // again with every frame of the toolkit, for as long as the window is shown.
    if ((m_nFillWidth <= 0 || !m_fill.IsOk()) && m_bThumbMode && m_pThumb) RaiseThumbIfUnder();
    event.Skip();
}

bool SliderLine::ThumbUnderTrack() const {
    if (!m_pThumb) return false;
    GdkWindow* track = GTKGetDrawingWindow();
    GdkWindow* thumb = m_pThumb->GTKGetDrawingWindow();
    if (!track || !thumb) return false;
    GdkWindow* parent = gdk_window_get_parent(track);
    if (!parent || gdk_window_get_parent(thumb) != parent) return false;
    // The parent's list starts with the topmost window.
    for (GList* child = gdk_window_peek_children(parent); child; child = child->next) {
        if (child->data == thumb) return false;
        if (child->data == track) return true;
    }
    return false;
}

void SliderLine::RaiseThumbIfUnder() {
    // Raising marks the thumb for drawing, so that it is done only when needed: once
    // after the windows are made, or after anything that stacked the track over it.
    if (ThumbUnderTrack()) m_pThumb->Raise();
}

void SliderLine::OnEraseBackground(wxEraseEvent& event) {
    if (!m_back.IsOk() && !m_fill.IsOk()) {
        event.Skip();
        return;
    }
    if (wxDC* dc = event.GetDC()) {
        DrawTrack(*dc);
    } else {
        wxClientDC client(this);
        DrawTrack(client);
    }
}

void SliderLine::DrawTrack(wxDC& dc) {
    if (!m_back.IsOk() && !m_fill.IsOk()) return;
    const int width = GetSize().GetWidth();
    if (width <= 0) return;
    if (m_backSource.IsOk() && m_back.GetWidth() != width) {
        m_back = wxBitmap(m_backSource.Scale(width, m_nBackSourceHeight, wxIMAGE_QUALITY_NORMAL));
    }
    const int height = m_nBackSourceHeight > 0 ? m_nBackSourceHeight : GetSize().GetHeight();
    if (height <= 0) return;
    wxBitmap offscreen(width, height);
    {
        wxMemoryDC memory(offscreen);
        memory.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK));
        memory.Clear();
        if (m_back.IsOk()) memory.DrawBitmap(m_back, 0, 0, true);
        if (m_fill.IsOk() && m_nFillWidth > 0) memory.DrawBitmap(m_fill, m_nLeftPixel, 0, true);
        if (m_bThumbMode && m_pThumb) {
            const wxBitmap thumb = m_pThumb->GetCurrentImage();
            const int thumbHeight = m_pThumb->GetSize().GetHeight();
            if (thumb.IsOk() && thumbHeight >= height && thumb.GetHeight() >= height) {
                const int top = (thumb.GetHeight() - height) / 2;
                const wxBitmap band = thumb.GetSubBitmap(wxRect(0, top, thumb.GetWidth(), height));
                const int relative = m_pThumb->GetPosition().x - GetPosition().x;
                const int x = relative <= 0
                                  ? 0
                                  : std::min(relative, m_nLeftPixel + std::max(0, m_nFillWidth));
                memory.DrawBitmap(band, x, 0, true);
            }
        }
    }
    dc.DrawBitmap(offscreen, 0, 0, false);
    if (m_bThumbMode && m_pThumb) RaiseThumbIfUnder();
}

void SliderLine::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    if (!m_bClickToSeek) return;
    const wxRect screen = GetScreenRect();
    const int x = std::clamp(wxGetMousePosition().x - screen.x, 0, std::max(0, screen.width));
    SetPixelPosition(x);
    PostSliderEvent(GetParent(), ID_SLIDER_VALUE_CHANGED, 0);
}
