#pragma once
// A level gauge drawn as a row of separate blocks in a sunken frame, lit in
// colour bands (green, yellow, red) like a sound level meter. It keeps a
// gauge's range and value and draws itself (the toolkit's native gauge cannot
// be drawn over); it sends no events. GUI thread only.

#include <wx/colour.h>
#include <wx/control.h>
#include <wx/gauge.h>

#include <vector>

class wxProgress : public wxControl {
public:
    // A band reaches up to the fraction fp (at most 1) of the whole row.
    struct Field {
        Field(float fraction, const wxColour& colour);
        float fp;
        wxColour color;
    };

    wxProgress() = default;
    wxProgress(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "wxProgress");
    bool Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxProgress");
    void SetValue(int value);
    [[nodiscard]] int GetValue() const { return m_nValue; }
    void SetRange(int range);
    [[nodiscard]] int GetRange() const { return m_nRange; }

    // The blocks of a client area w x h at a value: one colour per lit block,
    // in order. What the paint handler draws.
    struct Blocks {
        int width = 0;  // of one block
        int pitch = 0;
        int count = 0;  // in the row
        std::vector<wxColour> lit;
    };
    [[nodiscard]] Blocks BlocksFor(int width, int height, int value) const;
    [[nodiscard]] const std::vector<Field>& GetFields() const { return m_Fields; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(100, 12); }

private:
    void OnPaint(wxPaintEvent& event);

    int m_nRange = 100;
    int m_nValue = 0;

    bool m_bUseFields = false;
    std::vector<Field> m_Fields;

    wxDECLARE_DYNAMIC_CLASS(wxProgress);
};
