#pragma once
// Skinned buttons drawn from one strip of four equal frames: normal, pressed
// (on), hover and disabled.

#include <wx/bmpbuttn.h>
#include <wx/imaglist.h>
#include <wx/tglbtn.h>

// The style the popups give their image buttons: borderless, drawn from the
// strip (wxBORDER_NONE | wxBU_AUTODRAW).
constexpr long kImageButtonStyle = 0x00200004;

// Cuts a strip into `count` frames of strip width / count (whole frames only).
// False for an invalid strip or one that yields no frame.
bool CutImageStrip(const wxBitmap& strip, int count, wxImageList& frames);

class wxBitmapButtonEx : public wxBitmapButton {
public:
    wxBitmapButtonEx() = default;
    wxBitmapButtonEx(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = kImageButtonStyle,
                     const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = "wxBitmapButtonEx");
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = kImageButtonStyle, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxBitmapButtonEx");
    bool SetImages(const wxBitmap& bitmap, int count);
    // The frames cut from the strip; 0 without a strip.
    [[nodiscard]] int GetFrameCount() const { return m_iFrames; }
    [[nodiscard]] const wxImageList& GetImages() const { return m_Images; }

private:
    wxImageList m_Images;
    int m_iFrames = 0;
    wxDECLARE_DYNAMIC_CLASS(wxBitmapButtonEx);
};

class wxBitmapToggleButtonEx : public wxBitmapToggleButton {
public:
    // The visual states, which are also the frame numbers.
    enum { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

    wxBitmapToggleButtonEx() = default;
    wxBitmapToggleButtonEx(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = kImageButtonStyle,
                           const wxValidator& validator = wxDefaultValidator,
                           const wxString& name = "wxBitmapToggleButtonEx");
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = kImageButtonStyle, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxBitmapToggleButtonEx");
    bool SetImages(const wxBitmap& bitmap, int count);
    // Sets the value without an event, only while the button (and its parents)
    // are enabled.
    void SetToggleState(bool on);
    bool Enable(bool enable = true) override;

    [[nodiscard]] int GetVisualState() const { return m_nState; }
    [[nodiscard]] int GetFrameCount() const { return m_iFrames; }
    [[nodiscard]] const wxImageList& GetImages() const { return m_Images; }

protected:
    virtual void DoDrawImage(wxDC& dc, const wxPoint& offset);

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxImageList m_Images;
    int m_iFrames = 0;
    int m_nState = kNormal;
    wxDECLARE_DYNAMIC_CLASS(wxBitmapToggleButtonEx);
};
