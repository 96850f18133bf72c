#pragma once
// Buttons drawn wholly by themselves on a plain panel, from a strip of frames
// with one frame index per visual state (normal, pressed, hover, disabled).
// The frame is stretched over the whole client area when the sizes differ.
// Unlike the native buttons they act on a release inside the button after a
// press in it; they do not capture the mouse, so a press that leaves the
// button is dropped. GUI thread only; made by class name too.

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/panel.h>

// What the two classes share: the strip, the per-state frame indices, the
// painting and the repaint count.
class wxPanelButtonBase : public wxPanel {
public:
    // The visual states.
    enum { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

    // Cuts the image into `count` frames; no repaint. False for an invalid image.
    bool SetImages(const wxImage& image, int count);
    // The frame `index` for one state; an index without a frame keeps the old one.
    void SetImageNormal(int index, bool refresh = true);
    void SetImagePressed(int index, bool refresh = true);
    void SetImageHovering(int index, bool refresh = true);
    void SetImageDisabled(int index, bool refresh = true);
    // True and nothing else when the button already has that enabled state
    // (with its parents); otherwise the state follows at once.
    bool Enable(bool enable = true) override;

    // Draws the frame of the current state over rect (stretched when the sizes differ).
    virtual void OnCustomDraw(wxDC& dc, const wxRect& rect);

    [[nodiscard]] int GetVisualState() const { return m_nState; }
    // The frame index shown in the current state.
    [[nodiscard]] int GetShownImage() const;
    // A list never given a strip has no size, and asking it for its count would assert.
    [[nodiscard]] int GetFrameCount() const {
        return m_Images.GetSize() == wxSize(0, 0) ? 0 : m_Images.GetImageCount();
    }

protected:
    wxPanelButtonBase() = default;
    bool CreateBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    long style, const wxString& name);
    void Repaint();
    [[nodiscard]] bool IsInside(const wxMouseEvent& event) const {
        return GetClientRect().Contains(event.GetPosition());
    }
    // Sends a command event of the type with the button's id, at once.
    void Send(wxEventType type, int value);
    virtual void OnMouse(wxMouseEvent& event) = 0;

    int m_nState = kNormal;
    wxImageList m_Images;
    int m_nImgNormal = 0;
    int m_nImgPressed = 1;
    int m_nImgHovering = 2;
    int m_nImgDisabled = 3;

private:
    void SetImageIndex(int& slot, int index, bool refresh);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event) { OnMouse(event); }
};

// A push button: wxEVT_BUTTON on a release inside after a press inside.
class wxPanelButton : public wxPanelButtonBase {
public:
    wxPanelButton() = default;
    wxPanelButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                  const wxString& name = "wxPanelButton");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxPanelButton");

protected:
    void OnMouse(wxMouseEvent& event) override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxPanelButton);
};

// A two-state button: flips and sends wxEVT_TOGGLEBUTTON (integer the new
// value) on a release inside after a press inside.
class wxPanelToggleButton : public wxPanelButtonBase {
public:
    wxPanelToggleButton() = default;
    wxPanelToggleButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                        const wxString& name = "wxPanelToggleButton");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxPanelToggleButton");
    // Sets the value without an event.
    void SetToggled(bool on, bool refresh = true);
    [[nodiscard]] bool IsToggled() const { return m_bToggled; }

protected:
    void OnMouse(wxMouseEvent& event) override;

private:
    bool m_bToggled = false;
    wxDECLARE_DYNAMIC_CLASS(wxPanelToggleButton);
};
