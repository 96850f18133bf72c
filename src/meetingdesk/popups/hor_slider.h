#pragma once
// A horizontal slider drawn from two strips of four frames: the thumb (normal,
// pressed, hover, disabled) and the track (left end, right end, the piece
// right of the thumb, the piece left of it). A user change sends
// wxEVT_COMMAND_SLIDER_UPDATED with the new value in the integer; SetValue
// sends nothing. GUI thread only.

#include <wx/imaglist.h>
#include <wx/panel.h>

class velHorSlider : public wxPanel {
public:
    enum { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

    velHorSlider() = default;
    velHorSlider(wxWindow* parent, wxWindowID id, int value, int minValue, int maxValue,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "velHorSlider");
    ~velHorSlider() override;

    // The panel always takes tab traversal; the validator is not used. False
    // for a value outside the range.
    bool Create(wxWindow* parent, wxWindowID id, int value, int minValue, int maxValue,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "velHorSlider");
    // Cuts both strips into four frames each and lays the slider out; no repaint.
    bool SetImages(const wxBitmap& thumb, const wxBitmap& track);
    // Outside the range or unchanged: nothing. No event.
    void SetValue(int value);
    [[nodiscard]] int GetValue() const { return m_nValue; }
    [[nodiscard]] int GetMin() const { return m_minValue; }
    [[nodiscard]] int GetMax() const { return m_maxValue; }
    bool Enable(bool enable = true) override;

    // The geometry, for the tests and the owner's placement.
    [[nodiscard]] int GetThumbLeftLimit() const { return m_nLeft; }
    [[nodiscard]] int GetThumbRightLimit() const { return m_nRight; }
    [[nodiscard]] wxPoint GetThumbPosition() const { return m_ptThumb; }
    [[nodiscard]] wxRect GetTrackRect() const { return m_rcTrack; }
    [[nodiscard]] int GetSegmentCount() const { return m_nSegments; }
    [[nodiscard]] int GetState() const { return m_nState; }

    // The thumb's x for a value and the value for a thumb x. A range without
    // width (minimum equal to maximum) or a track no wider than the thumb has
    // one place only: the left end, which stands for the minimum.
    [[nodiscard]] int PositionOf(int value) const;
    [[nodiscard]] int ValueAt(int x) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void Clear();
    void LayoutFor(const wxRect& client);
    void Repaint(bool erase);
    void UpdateTip();
    void Send(wxEventType type, int value);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    [[nodiscard]] wxRect ThumbRect() const;

    int m_nValue = 0;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_nState = kNormal;
    bool m_bDragging = false;
    wxImageList m_imgThumb;
    wxImageList m_imgTrack;
    wxSize m_szThumb{0, 0};
    wxSize m_szTrack{0, 0};
    wxRect m_rcTrack;
    int m_nLeft = 0;
    int m_nRight = 0;
    wxPoint m_ptThumb{0, 0};
    int m_nSegments = 0;
    bool m_bShowTip = true;

    wxDECLARE_DYNAMIC_CLASS(velHorSlider);
};
