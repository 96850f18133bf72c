/*
 * Paints a segmented level bar from a value, a range and a list of colour zones. Both constructors
 * install three default zones, and Create binds the paint handlers. SetValue, SetRange and
 * ClearZones store the new state and call Refresh; the paint event that follows reaches DoDraw
 * through a buffered DC. DoDraw works everything out afresh from the members and the given
 * rectangle, so there is no cached layout to keep in step.
 */
#include "progress.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace {

const wxColour kFieldColour(200, 200, 200);
const wxColour kShadowColour(130, 130, 130);
const wxColour kDefaultLitColour(0, 192, 0);

}  // namespace

wxProgress::wxProgress() { SetDefaultZones(); }

wxProgress::wxProgress(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name) {
    SetDefaultZones();
    const bool created = Create(parent, id, range, pos, size, style, validator, name);
    wxASSERT_MSG(created, "Create(parent, id, range, pos, size, style, validator, name)");
    (void)created;
}

bool wxProgress::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                        const wxSize& size, long style, const wxValidator& validator,
                        const wxString& name) {
    m_nRange = range;
    m_nValue = 0;
    // The native border is switched off because DoDraw paints its own one-pixel edges.
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) {
        wxFAIL_MSG("wxGauge::Create(parent, id, range, pos, size, style, validator, name)");
        return false;
    }
    // The whole area is painted here; the toolkit erases nothing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The handler is empty and does not skip the event, so no default erase runs before the paint
    // and the bar does not flicker.
    Bind(wxEVT_ERASE_BACKGROUND, &wxProgress::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxProgress::OnPaint, this);
    // Components left at the default are filled in from DoGetBestSize, 100 by 14.
    SetInitialSize(size);
    return true;
}

void wxProgress::SetDefaultZones() {
    m_zones.clear();
    m_bZones = false;
    AddZone(0.5f, wxColour(0, 192, 0));
    AddZone(0.75f, wxColour(192, 192, 0));
    AddZone(1.0f, wxColour(192, 0, 0));
}

// Zones are painted in the order they were added, so fractions should rise. A zone that ends at or
// before an earlier one gets no segments.
bool wxProgress::AddZone(float fp, const wxColour& color) {
    wxCHECK_MSG(fp <= 1.0f, false, "a zone reaches at most to the end of the bar");
    wxCHECK_MSG(color.IsOk(), false, "a zone needs a colour");
    m_zones.push_back(Field{fp, color});
    m_bZones = true;
    return true;
}

void wxProgress::ClearZones() {
    m_zones.clear();
    m_bZones = false;
    Refresh(false);
}

void wxProgress::SetRange(int range) {
    m_nRange = range;
    Refresh(false);
}

void wxProgress::SetValue(int value) {
    if (value == m_nValue) return;
    m_nValue = value;
    Refresh(false);
}

wxSize wxProgress::DoGetBestSize() const { return wxSize(100, 14); }

void wxProgress::OnEraseBackground(wxEraseEvent&) {}

void wxProgress::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    DoDraw(dc, wxRect(GetClientSize()));
}

void wxProgress::DoDraw(wxDC& dc, const wxRect& rect) {
    const int w = rect.GetWidth();
    const int h = rect.GetHeight();

    // The field and its one-pixel edges are filled rectangles: a line of a
    // cairo context would be smoothed across two rows.
    const auto fillRect = [&dc](int x, int y, int width, int height, const wxColour& colour) {
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x, y, width, height);
    };
    // DrawRectangle also outlines with the current pen; without one, the one-pixel edges stay one
    // pixel thick.
    dc.SetPen(*wxTRANSPARENT_PEN);
    fillRect(0, 0, w, h, kFieldColour);
    // Dark top and left, then light bottom and right: a sunken field.
    fillRect(0, 0, w, 1, kShadowColour);
    fillRect(0, 0, 1, h, kShadowColour);
    fillRect(0, h - 1, w, 1, *wxWHITE);
    fillRect(w - 1, 0, 1, h, *wxWHITE);

    if (IsSmooth()) return;

    const int segment = h / 2;
    const int step = segment + 2;
    // A height below 2 gives segments of no width, and a width up to 2 is used up by the edges.
    if (segment <= 0 || w <= 2) return;
    // Rounded up: the last segment may be cut off at the right edge.
    const int count = (w - 2 + step - 1) / step;
    const int range = std::max(m_nRange, 1);
    // A value outside the range lights no more than every segment, nor fewer than none.
    const long long scaled = static_cast<long long>(m_nValue) * count / range;
    const int lit = static_cast<int>(std::clamp<long long>(scaled, 0, count));

    const auto fill = [&](int from, int to, const wxColour& colour) {
        for (int i = from; i < to; ++i) fillRect(2 + i * step, 2, segment, h - 4, colour);
    };
    if (m_bZones && !m_zones.empty()) {
        int start = 0;
        // At 100 by 14 a segment is 7 wide, the step 9 and the count 106 / 9 = 11. Value 60 of 100
        // lights 6: the first zone ends at 5 and colours segments 0 to 4, the second would end at
        // 8 but is cut to 6 and colours segment 5, then the loop stops.
        for (const Field& zone : m_zones) {
            const int end = std::min(static_cast<int>(count * zone.fraction), lit);
            fill(start, end, zone.colour);
            start = std::max(start, end);
            if (end >= lit) break;
        }
    } else {
        fill(0, lit, kDefaultLitColour);
    }
}
