#pragma once
// The wizard's level meter: a horizontal gauge drawn by the program itself as
// a row of small segments on a sunken grey field, the lit segments coloured by
// how far along the bar they lie (green, then yellow, then red).
//
// GTK's native gauge paints itself, so the meter is a control of its own that
// offers the gauge's operations (range, value, the smooth style that draws no
// segments); a new value repaints it.

#include <wx/colour.h>
#include <wx/control.h>
#include <wx/gauge.h>

#include <vector>

class wxDC;

class wxProgress : public wxControl {
public:
    // One zone of the bar: the segments up to `fraction` of the bar (at most
    // 1.0) are lit in `colour`.
    struct Field {
        float fraction = 0.0f;
        wxColour colour;
    };

    wxProgress();
    wxProgress(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxGaugeNameStr);

    bool Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxGaugeNameStr);

    virtual void SetRange(int range);
    virtual int GetRange() const { return m_nRange; }
    virtual void SetValue(int value);
    virtual int GetValue() const { return m_nValue; }
    bool IsSmooth() const { return HasFlag(wxGA_SMOOTH); }

    // Appends a zone; a fraction above 1.0 or an invalid colour is reported as
    // a debug assertion and not taken (false).
    bool AddZone(float fp, const wxColour& color);
    void ClearZones();
    const std::vector<Field>& GetZones() const { return m_zones; }

    // Paints the meter into `dc` over `rect` (from the control's top-left corner).
    virtual void DoDraw(wxDC& dc, const wxRect& rect);

protected:
    wxSize DoGetBestSize() const override;

private:
    void SetDefaultZones();
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    int m_nRange = 100;
    int m_nValue = 0;
    bool m_bZones = false;
    std::vector<Field> m_zones;
};
