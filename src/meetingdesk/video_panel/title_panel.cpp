/*
 * Draws a video window's title bar from the window's own label, font and colours. Create binds
 * OnPaint, which passes its DC to DoPaint; SetLabel only has to store the text and ask for a
 * repaint. DoPaint makes the shared pens and brush on first use and advances the shared blink
 * phase whenever it draws a blinking bar.
 */
#include "video_panel/title_panel.h"

#include <wx/dcclient.h>
#include <wx/debug.h>

#include <memory>

namespace {

// Made on the first paint of any bar; the brush takes that bar's background.
struct SharedTools {
    wxPen transparent{*wxTRANSPARENT_PEN};
    wxPen green{wxTitlePanel::BlinkColour(), 5, wxPENSTYLE_SOLID};
    wxBrush background;
};
// Starts empty and is filled by DoPaint, since wx pens and brushes should not be made before the
// application is running.
std::unique_ptr<SharedTools>& Tools() {
    static std::unique_ptr<SharedTools> tools;
    return tools;
}
// Flips on every repaint of a blinking bar.
bool g_bBlinkOn = true;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxTitlePanel, wxPanel);

const wxColour& wxTitlePanel::BlinkColour() {
    static const wxColour colour(128, 255, 128);
    return colour;
}

wxTitlePanel::wxTitlePanel(wxWindow* parent, const wxString& title) {
    const bool created = Create(parent, title);
    wxASSERT_MSG(created, "Create(parent, title)");
    (void)created;
}

bool wxTitlePanel::Create(wxWindow* parent, const wxString& title) {
    // Blinking starts off, so SetBlink has an effect only when called after Create.
    m_bBlink = false;
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                         wxString("wxTitlePanel:") + title)) {
        wxFAIL_MSG(
            "wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "
            "L\"wxTitlePanel:\"+title)");
        return false;
    }
    wxPanel::SetLabel(title);
    Bind(wxEVT_PAINT, &wxTitlePanel::OnPaint, this);
    return true;
}

void wxTitlePanel::SetLabel(const wxString& label) {
    wxPanel::SetLabel(label);
    Refresh();
}

void wxTitlePanel::OnPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    DoPaint(dc);
}

void wxTitlePanel::DoPaint(wxDC& dc) {
    std::unique_ptr<SharedTools>& tools = Tools();
    if (!tools) {
        tools = std::make_unique<SharedTools>();
        tools->background = wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID);
    }
    if (m_bBlink) {
        dc.SetPen(g_bBlinkOn ? tools->green : tools->transparent);
        // Flipped after the pen is chosen: the first blinking repaint shows the green frame, the
        // next one does not.
        g_bBlinkOn = !g_bBlinkOn;
    } else {
        dc.SetPen(tools->transparent);
    }
    dc.SetBrush(tools->background);
    const wxSize size = GetClientSize();
    // One call does both jobs: the brush fills the bar and the pen draws the frame or nothing.
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxString label = GetLabel();
    // An unnamed bar still has its background and frame by now.
    if (label.empty()) return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxSize text = dc.GetTextExtent(label);
    // Text wider than the bar gets a negative x and is cut at both ends: 140 pixels in a bar of
    // 100 start at -20.
    dc.DrawText(label, (size.x - text.x) / 2, (size.y - text.y) / 2);
}
