#include "account/ui/school_group_dialog_icons.h"

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

namespace {

constexpr int kFrames = 25;
constexpr int kFrame = 16;
const wxColour kTransparent(255, 0, 255);

wxColour StateColour(int state) {
    switch (state) {
        case kStateHover:
            return wxColour(30, 110, 220);
        case kStatePressed:
            return wxColour(10, 60, 140);
        case kStateDisabled:
            return wxColour(180, 180, 180);
        case kStateFocused:
            return wxColour(30, 110, 220);
        default:
            return wxColour(70, 70, 70);
    }
}

// A triangle pointing left or right inside the 16 x 16 frame at x0.
void Triangle(wxDC& dc, int x0, int dy, int left, bool pointsLeft) {
    wxPoint points[3];
    if (pointsLeft) {
        points[0] = wxPoint(x0 + left, 8 + dy);
        points[1] = wxPoint(x0 + left + 5, 3 + dy);
        points[2] = wxPoint(x0 + left + 5, 13 + dy);
    } else {
        points[0] = wxPoint(x0 + left + 5, 8 + dy);
        points[1] = wxPoint(x0 + left, 3 + dy);
        points[2] = wxPoint(x0 + left, 13 + dy);
    }
    dc.DrawPolygon(3, points);
}

void DrawFrame(wxDC& dc, int column, int state) {
    const int x0 = (5 * state + column) * kFrame;
    const int dy = state == kStatePressed ? 1 : 0;
    wxColour colour = StateColour(state);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    switch (column) {
        case kPageGo:  // an arrow: shaft and head
            dc.DrawRectangle(x0 + 2, 7 + dy, 7, 3);
            Triangle(dc, x0, dy, 8, false);
            break;
        case kPageFirst:
            dc.DrawRectangle(x0 + 3, 3 + dy, 2, 11);
            Triangle(dc, x0, dy, 6, true);
            break;
        case kPagePrevious:
            Triangle(dc, x0, dy, 5, true);
            break;
        case kPageNext:
            Triangle(dc, x0, dy, 6, false);
            break;
        case kPageLast:
            Triangle(dc, x0, dy, 4, false);
            dc.DrawRectangle(x0 + 11, 3 + dy, 2, 11);
            break;
    }
    if (state == kStateFocused) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(x0, 0, kFrame, kFrame);
    }
}

}  // namespace

wxBitmap CreatePageButtonStrip() {
    wxBitmap strip(kFrames * kFrame, kFrame, 24);
    {
        wxMemoryDC dc(strip);
        dc.SetBackground(wxBrush(kTransparent));
        dc.Clear();
        for (int state = 0; state < 5; ++state) {
            for (int column = 0; column < 5; ++column) {
                DrawFrame(dc, column, state);
            }
        }
    }
    strip.SetMask(new wxMask(strip, kTransparent));
    return strip;
}

wxBitmap PageButtonFrame(const wxBitmap& strip, int column, int state) {
    const int width = strip.GetWidth() / kFrames;
    return strip.GetSubBitmap(wxRect((5 * state + column) * width, 0, width, strip.GetHeight()));
}
