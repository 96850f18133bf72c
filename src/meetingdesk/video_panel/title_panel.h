#pragma once
// The title bar of a video window: the user's name and bit rate, centred, on
// the bar's background. A bar marked to blink (the highlighted user's) shows
// a 5-pixel green frame on every second repaint; the video panel repaints
// blinking bars on its timer. The pens, the brush and the blink toggle are
// shared by every bar, so all blinking bars blink together.

#include <wx/panel.h>

class wxDC;
class wxPaintEvent;

class wxTitlePanel : public wxPanel {
public:
    wxTitlePanel() = default;
    wxTitlePanel(wxWindow* parent, const wxString& title);
    bool Create(wxWindow* parent, const wxString& title);

    // Sets the label as the panel does, then repaints.
    void SetLabel(const wxString& label) override;

    [[nodiscard]] bool IsBlinking() const { return m_bBlink; }
    void SetBlink(bool on) { m_bBlink = on; }

    // The frame colour of a blinking bar's visible phase.
    static const wxColour& BlinkColour();

protected:
    wxSize DoGetBestSize() const override { return wxSize(-1, 20); }

private:
    void OnPaint(wxPaintEvent& event);
    void DoPaint(wxDC& dc);

    bool m_bBlink = false;
    wxDECLARE_DYNAMIC_CLASS(wxTitlePanel);
};
