/*
 * Keeps one position in step across three scales: pixels on the track, the control's value, and
 * range units such as seconds. The line holds that position: one set by the owner goes to the line
 * first and the thumb is then placed from it, while a drag goes from the thumb to the line. Marker
 * moves reach the action listener at once, but the events posted for them are rate limited. The
 * children exist only once Create has run Init; until then the value getters return 0.
 */
#include "controls/slider_ctrl.h"

#include <algorithm>
#include <cmath>

#include "controls/slider_button.h"
#include "controls/slider_capture_button.h"
#include "controls/slider_line.h"

namespace {

// A marker move is posted at once when more than 150 ms have passed since the last one so posted.
// Otherwise it waits for a 300 ms timer, which a further held-back move restarts.
constexpr int kImmediateMarkerEventMs = 150;
constexpr int kTrailingMarkerEventMs = 300;

// Rule of three: Scale(25, 200, 100) is 50. A zero, negative or NaN divisor gives 0, so an empty
// range or value span never divides by zero.
double Scale(double a, double b, double c) {
    if (!(c > 0.0)) return 0.0;
    const double result = a * b / c;
    return std::isfinite(result) ? result : 0.0;
}

}  // namespace

// The event is only queued, so its handlers run later from the event loop and not inside the
// caller's drag code. wxQueueEvent takes ownership, which is why nothing is deleted here.
void PostSliderEvent(wxEvtHandler* target, int id, int value) {
    if (!target) return;
    auto* event = new wxCommandEvent(id, id);
    event->SetInt(value);
    wxQueueEvent(target, event);
}

SliderCtrl::SliderCtrl(wxWindow* parent, int kind, int value, int minimum, int maximum,
                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_nKind(kind), m_nValue(value), m_nMinimum(minimum), m_nMaximum(maximum) {
    if (!Create(parent, id, pos, size, style)) wxFAIL_MSG("Create(parent, id, pos, size, style)");
}

// Stores the settings only. No window exists until Create is called, which leaves time to set the
// margin and the tops that Init and the layout read.
SliderCtrl::SliderCtrl(int kind, int value, int minimum, int maximum, const wxBitmap& thumb)
    : m_thumbBitmap(thumb),
      m_nKind(kind),
      m_nValue(value),
      m_nMinimum(minimum),
      m_nMaximum(maximum) {}

bool SliderCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                        long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    Init();
    return true;
}

SliderCtrl::~SliderCtrl() = default;

void SliderCtrl::Init() {
    m_pMarkerTimer = std::make_unique<SliderTimer>(this, ID_SLIDER_MARKER_PRESSED);
    m_markerWatch.Restart();
    // The children belong to this window, which destroys them with itself, so the plain pointers
    // need no cleanup.
    m_pThumb = new SliderButton(m_nKind, m_thumbBitmap);
    if (!m_pThumb->Create(this, wxID_ANY)) wxFAIL_MSG("m_pThumb->Create(this, wxID_ANY)");
    m_pLine = new SliderLine(this, m_nKind, m_nValue, m_nMinimum, m_nMaximum, wxID_ANY);
    m_pThumb->SetMouseAction(this);
    m_pThumb->SetLine(m_pLine);
    m_pThumb->MoveAnchored(wxPoint(m_pLine->GetThumbX(), m_nThumbTop));
    m_pThumb->SetLimits(m_pLine->GetPosition().x,
                        GetSize().GetWidth() - 2 * m_nMargin - m_pThumb->GetSize().GetWidth());
    m_pLine->SetThumb(m_pThumb);
    // The thumb lies over the track from the start, not only once the track has painted.
    m_pThumb->Raise();
    SetRangeValue(m_nValue);
    for (int id : {ID_SLIDER_VALUE_CHANGED, ID_SLIDER_START_MARKER_MOVED,
                   ID_SLIDER_END_MARKER_MOVED, ID_SLIDER_MARKER_PRESSED}) {
        Bind(SliderEventType(id), &SliderCtrl::OnPassOn, this, id);
    }
    Bind(wxEVT_SIZE, &SliderCtrl::OnSize, this);
    Bind(wxEVT_TIMER, &SliderCtrl::OnMarkerTimer, this, ID_SLIDER_MARKER_PRESSED);
    Bind(wxEVT_PAINT, [](wxPaintEvent& event) { event.Skip(); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent& event) { event.Skip(); });
}

void SliderCtrl::DoEnable(bool enable) {
    wxPanel::DoEnable(enable);
    // There is no thumb before Init has run.
    if (!enable && m_pThumb) m_pThumb->LetGo();
}

void SliderCtrl::OnPassOn(wxCommandEvent& event) { event.Skip(); }

void SliderCtrl::SetThumbMode(bool on) {
    if (m_pLine) m_pLine->SetThumbMode(on);
}

void SliderCtrl::SetRange(double start, double end) {
    if (m_pLine) m_pLine->SetRange(start, end);
}

double SliderCtrl::GetRangeEnd() const { return m_pLine ? m_pLine->GetRangeEnd() : 0.0; }

double SliderCtrl::RangeSpan() const {
    if (!m_pLine) return 0.0;
    double start = 0.0;
    double end = 0.0;
    m_pLine->GetRange(start, end);
    return end - start;
}

bool SliderCtrl::AnythingPressed() const {
    return (m_pThumb && m_pThumb->IsPressed()) || (m_pStartMarker && m_pStartMarker->IsPressed()) ||
           (m_pEndMarker && m_pEndMarker->IsPressed());
}

// Places the thumb from the line's position; callers have checked both pointers. In thumb mode x
// is capped so that the thumb stays on the track: with the track at 1, 200 wide, and a thumb 20
// wide, the cap is 201 - 20 + 1 = 182, the same right limit the layout gives the thumb.
void SliderCtrl::PlaceThumb() {
    int x = m_pLine->GetThumbX();
    if (m_pLine->IsThumbMode()) {
        const int right = m_pLine->GetPosition().x + m_pLine->GetSize().GetWidth();
        x = std::min(x, right - m_pThumb->GetSize().GetWidth() + 1);
    }
    m_pThumb->MoveAnchoredX(x);
}

void SliderCtrl::SetRangeValue(double position) {
    if (!m_pLine || !m_pThumb || AnythingPressed()) return;
    // The line has to take the position first, because PlaceThumb reads the thumb's x back from
    // it.
    m_pLine->SetRangeValue(position);
    PlaceThumb();
}

double SliderCtrl::GetRangeValue() const { return m_pLine ? m_pLine->GetRangeValue() : 0.0; }

double SliderCtrl::GetValue() const { return m_pLine ? m_pLine->GetValue() : 0.0; }

// Changes the line's fill only; the start marker keeps its place.
void SliderCtrl::SetLeftValue(int value) {
    if (m_pLine) m_pLine->SetLeftValue(value);
}
void SliderCtrl::SetRightValue(int value) {
    if (m_pLine) m_pLine->SetRightValue(value);
}
double SliderCtrl::GetLeftValue() const { return m_pLine ? m_pLine->GetLeftValue() : 0.0; }
double SliderCtrl::GetRightValue() const { return m_pLine ? m_pLine->GetRightValue() : 0.0; }

// The top is remembered as well, since each layout places the thumb anew with it.
void SliderCtrl::SetThumbTop(int y) {
    m_nThumbTop = y;
    if (m_pThumb) m_pThumb->Move(m_pThumb->GetPosition().x, y);
}

// The record is usually a temporary of the caller, so a listener must copy what it wants to keep
// after the call.
void SliderCtrl::Tell(const SliderActionRecord& record, int kind) {
    if (m_pActionListener) m_pActionListener->OnSliderAction(&record, kind);
}

// The anchor is in this control's coordinates and the line counts from its own left edge: an
// anchor at 61 over a track at 11 is pixel 50. The line must take the pixel before its value is
// read for the listener.
void SliderCtrl::OnThumbMoved(const wxPoint& anchor) {
    if (!m_pLine) return;
    const int x = anchor.x - m_pLine->GetPosition().x;
    m_pLine->SetPixelPosition(x);
    if (m_pActionListener) {
        const double value = m_pLine->GetValue();
        Tell({value, x, anchor.y, Scale(value, RangeSpan(), Span())}, kSliderActionThumb);
    }
}

void SliderCtrl::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_pLine || !m_pThumb || m_bInLayout) return;
    // Layout can resize this control and so raise another size event; the flag keeps that one from
    // starting a second layout inside the first.
    m_bInLayout = true;
    if (m_pStartMarker && m_pEndMarker) {
        LayoutWithMarkers(event.GetSize());
    } else {
        const int w = event.GetSize().GetWidth();
        m_pLine->SetSize(m_nMargin, m_nTrackTop, std::max(0, w - 2 * m_nMargin),
                         m_pLine->GetSize().GetHeight());
        // The pixel positions still belong to the old width, so the values are set again to work
        // them out anew. The cast drops the half step a drag adds: 42.5 becomes 42.
        m_pLine->SetRightValue(m_pLine->GetRightValue());
        m_pLine->SetValue(static_cast<int>(m_pLine->GetValue()));
        m_pThumb->MoveAnchored(wxPoint(m_pLine->GetThumbX(), m_nThumbTop));
        PlaceThumb();
        const int trackWidth = m_pLine->GetSize().GetWidth();
        m_pThumb->SetLimits(m_nMargin,
                            m_pLine->IsThumbMode()
                                ? m_nMargin + trackWidth - m_pThumb->GetSize().GetWidth() + 1
                                : m_nMargin + trackWidth);
    }
    m_bInLayout = false;
}

void SliderCtrl::LayoutWithMarkers(const wxSize& size) {
    const int trackHeight = m_pLine->GetSize().GetHeight();
    // With the default space and top of 10 each, markers 10 high and a track 8 high, the least
    // height is max(20, 10) + 8 = 28.
    const int least =
        std::max(m_nMarkerSpace + m_nTrackTop, m_pStartMarker->GetSize().GetHeight()) + trackHeight;
    if (size.GetHeight() < least) {
        SetSize(size.GetWidth(), least);
        SetMinSize(wxSize(GetMinSize().GetWidth(), least));
    }
    const int startWidth = m_pStartMarker->GetSize().GetWidth();
    const int endWidth = m_pEndMarker->GetSize().GetWidth();
    // The track is inset by a marker's width at both ends, which leaves room for the markers
    // beside it. A control 222 wide with margin 1 and markers 10 wide gets a track at 11 that is
    // 222 - 2 - 20 = 200 wide.
    const int x0 = m_nMargin + startWidth;
    const int trackWidth = std::max(0, size.GetWidth() - 2 * m_nMargin - startWidth - endWidth);
    m_pLine->SetSize(x0, m_nTrackTop, trackWidth, trackHeight);
    m_pLine->SetRightValue(m_pLine->GetRightValue());
    m_pLine->SetValue(static_cast<int>(m_pLine->GetValue()));
    m_pThumb->MoveAnchored(wxPoint(m_pLine->GetThumbX(), m_nThumbTop));
    PlaceThumb();
    m_pThumb->SetLimits(x0, m_pLine->IsThumbMode()
                                ? x0 + trackWidth - m_pThumb->GetSize().GetWidth() + 1
                                : x0 + trackWidth);
    const int y = m_pLine->GetPosition().y + trackHeight + 1;
    for (SliderCaptureButton* marker : {m_pStartMarker, m_pEndMarker}) {
        marker->Move(static_cast<int>(marker->GetPixelX()), y);
    }
    // In the same example the start marker may go from 1 to 201 and the end marker from 21 to 211.
    // At 1 the start marker's right edge touches the track's left end.
    m_pStartMarker->SetBounds(x0 - startWidth, x0 + trackWidth - endWidth);
    m_pEndMarker->SetBounds(x0 + startWidth, x0 + trackWidth);
    for (SliderCaptureButton* marker : {m_pStartMarker, m_pEndMarker}) {
        marker->SetTrackLeft(x0);
        marker->SetTrackWidth(trackWidth);
        // Set last, once the marker has the bounds and the track's new left and width.
        marker->SetValue(marker->GetValue());
    }
}

// Markers.

void SliderCtrl::CreateMarkers() {
    // A second call changes nothing. The new markers get their places with the next size event,
    // when OnSize finds them and takes the marker layout.
    if (m_pStartMarker || m_pEndMarker) return;
    m_pStartMarker = new SliderCaptureButton(this, wxID_ANY, kSliderKindStartMarker, 0, 0, 100);
    m_pEndMarker = new SliderCaptureButton(this, wxID_ANY, kSliderKindEndMarker, 100, 0, 100);
    for (SliderCaptureButton* marker : {m_pStartMarker, m_pEndMarker}) {
        marker->SetMarkerListener(this);
        marker->SetSize(10, 10);
        // The trailing report of a drag goes with its release: the owner hears 0 last.
        marker->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
            // Without this the marker's other handlers for the release would not run.
            event.Skip();
            m_pMarkerTimer->StopVia();
        });
    }
    m_pStartMarker->SetPartner(m_pEndMarker);
    m_pEndMarker->SetPartner(m_pStartMarker);
}

void SliderCtrl::SetStartMarkerValue(int value) {
    if (m_pStartMarker) m_pStartMarker->SetValue(value);
}
void SliderCtrl::SetEndMarkerValue(int value) {
    if (m_pEndMarker) m_pEndMarker->SetValue(value);
}
void SliderCtrl::SetStartMarkerPixel(int x) {
    if (m_pStartMarker) m_pStartMarker->SetPixelX(x);
}
void SliderCtrl::SetEndMarkerPixel(int x) {
    if (m_pEndMarker) m_pEndMarker->SetPixelX(x);
}

// Tells the listener of each move, updates the matching end of the line's fill, then posts or
// holds back the owner's event. The x passed in is not used; the marker's own value counts.
void SliderCtrl::OnMarkerMoved(SliderCaptureButton* marker, double) {
    if (!marker || !m_pLine) return;
    const bool start = marker == m_pStartMarker;
    const double value = marker->GetValue();
    if (m_pActionListener) {
        // Only the listener's copy is clamped here. The line gets the raw value and clamps it in
        // its own getters.
        const double v =
            start ? std::max(value, 0.0) : std::min(value, static_cast<double>(m_nMaximum));
        Tell({v, static_cast<int32_t>(marker->GetPixelX()), 0, Scale(v, RangeSpan(), Span())},
             start ? kSliderActionStart : kSliderActionEnd);
    }
    if (start) {
        m_pLine->SetLeftValue(value);
    } else {
        m_pLine->SetRightValue(value);
    }
    const int type = start ? ID_SLIDER_START_MARKER_MOVED : ID_SLIDER_END_MARKER_MOVED;
    if (m_markerWatch.ElapsedMs() > kImmediateMarkerEventMs) {
        PostSliderEvent(this, type, 1);
        m_markerWatch.Restart();
    } else {
        // There is one slot, so the latest held-back move decides which marker the timer reports.
        m_nPendingMarkerEvent = type;
        m_pMarkerTimer->StartOnceVia(kTrailingMarkerEventMs);
    }
}

void SliderCtrl::OnMarkerTimer(wxTimerEvent&) { PostSliderEvent(this, m_nPendingMarkerEvent, 1); }

// Turns range units into the control's value: position 50 in a range of 200 with a value span of
// 100 gives 25. The listener hears the position as it was passed, not one worked back from the
// value.
void SliderCtrl::SetRangeStart(double position) {
    if (!m_pStartMarker) return;
    m_pStartMarker->SetValue(Scale(Span(), position, RangeSpan()));
    Tell({m_pStartMarker->GetValue(), static_cast<int32_t>(m_pStartMarker->GetPixelX()), 0,
          position},
         kSliderActionStart);
    if (m_pLine && m_pThumb) {
        const int anchor = m_pThumb->GetAnchorX();
        m_pLine->SetLeftPixel(anchor - m_pLine->GetPosition().x);
        // The start marker's right edge meets the thumb's anchor: an anchor at 61 puts a marker 10
        // wide at 51.
        m_pStartMarker->SetPixelX(anchor - m_pStartMarker->GetSize().GetWidth());
    }
}

void SliderCtrl::SetRangeEnd(double position) {
    if (!m_pEndMarker) return;
    m_pEndMarker->SetValue(Scale(Span(), position, RangeSpan()));
    Tell({m_pEndMarker->GetValue(), static_cast<int32_t>(m_pEndMarker->GetPixelX()), 0, position},
         kSliderActionEnd);
    if (m_pLine && m_pThumb) {
        const int anchor = m_pThumb->GetAnchorX();
        m_pLine->SetRightPixel(anchor - m_pLine->GetPosition().x);
        // The end marker begins at the anchor, so no width is taken off as for the start marker.
        m_pEndMarker->SetPixelX(anchor);
    }
}

// The start lies 0.3 range units before the current position, so 12.5 gives 12.2; the end takes
// the position unchanged.
void SliderCtrl::MarkStartAtPosition() { SetRangeStart(GetRangeValue() - 0.3); }

void SliderCtrl::MarkEndAtPosition() { SetRangeEnd(GetRangeValue()); }
