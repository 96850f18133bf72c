#include "pages/page_icons.h"

#include <wx/dcmemory.h>

namespace player {

namespace {

// Each icon inside its 16 x 16 cell at x.
void DrawScenes(wxDC& dc, int x) {
    // A film frame with a picture in it.
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(wxColour(60, 60, 60)));
    dc.DrawRectangle(x + 1, 3, 14, 10);
    dc.SetBrush(wxBrush(wxColour(90, 170, 230)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(x + 4, 5, 8, 6);
    dc.SetBrush(*wxWHITE_BRUSH);
    for (int hole = 0; hole < 3; ++hole) {
        dc.DrawRectangle(x + 2, 4 + hole * 3, 1, 2);
        dc.DrawRectangle(x + 13, 4 + hole * 3, 1, 2);
    }
}

void DrawTitle(wxDC& dc, int x) {
    // A page with a bold heading line and two text lines.
    dc.SetPen(wxPen(wxColour(110, 110, 110)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x + 2, 1, 12, 14);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(30, 80, 160)));
    dc.DrawRectangle(x + 4, 3, 8, 3);
    dc.SetBrush(wxBrush(wxColour(150, 150, 150)));
    dc.DrawRectangle(x + 4, 8, 8, 1);
    dc.DrawRectangle(x + 4, 11, 6, 1);
}

void DrawKeywords(wxDC& dc, int x) {
    // A key.
    dc.SetPen(wxPen(wxColour(150, 110, 20), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(x + 5, 8, 3);
    dc.DrawLine(x + 8, 8, x + 15, 8);
    dc.DrawLine(x + 12, 8, x + 12, 12);
    dc.DrawLine(x + 14, 8, x + 14, 11);
}

void DrawNotes(wxDC& dc, int x) {
    // A yellow note with a folded corner.
    dc.SetPen(wxPen(wxColour(170, 140, 30)));
    dc.SetBrush(wxBrush(wxColour(250, 220, 90)));
    const wxPoint note[] = {{x + 2, 2}, {x + 14, 2}, {x + 14, 10}, {x + 10, 14}, {x + 2, 14}};
    dc.DrawPolygon(5, note);
    dc.DrawLine(x + 10, 14, x + 10, 10);
    dc.DrawLine(x + 10, 10, x + 14, 10);
}

void DrawSpare(wxDC& dc, int x) {
    dc.SetPen(wxPen(wxColour(120, 120, 120)));
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    dc.DrawCircle(x + 8, 8, 5);
}

}  // namespace

wxBitmap PageIconStrip() {
    const int width = kPageIconSize * kPageIconCount;
    wxImage blank(width, kPageIconSize);
    blank.SetRGB(wxRect(0, 0, width, kPageIconSize), 255, 0, 255);
    wxBitmap strip(blank);
    {
        wxMemoryDC dc(strip);
        DrawScenes(dc, 0);
        DrawTitle(dc, 16);
        DrawKeywords(dc, 32);
        DrawNotes(dc, 48);
        DrawSpare(dc, 64);
        dc.SelectObject(wxNullBitmap);
    }
    // Magenta is the background.
    wxImage image = strip.ConvertToImage();
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

std::unique_ptr<wxImageList> MakePageImageList() {
    auto images = std::make_unique<wxImageList>(kPageIconSize, kPageIconSize, true, kPageIconCount);
    // The index Add answers is 0, the only strip.
    (void)images->Add(PageIconStrip());
    return images;
}

}  // namespace player
