#pragma once
// SliderCaptureButton: a range marker below a slider's track, a small triangle the
// user drags to mark the start (kind 11406) or the end (kind 11407) of a span. The
// start marker points at the track with its right edge, the end marker with its left
// edge; both point at the same place when they touch. A marker stays within its
// bounds and never passes its partner: a drag that would, stops it at the bound or
// against the partner.

#include <wx/panel.h>

class ISliderCaptureButtonMouseAction;

class SliderCaptureButton : public wxPanel {
public:
    SliderCaptureButton(wxWindow* parent, wxWindowID id, int kind, double value, double minimum,
                        double maximum, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(10, 10), long style = wxTAB_TRAVERSAL);

    // Moves the marker's window to x (the parent's coordinates); the value follows.
    void SetPixelX(double x);
    // Puts the marker at the value; x follows.
    void SetValue(double value);
    double GetValue() const { return m_dValue; }
    double GetPixelX() const { return m_dX; }
    bool IsPressed() const { return m_bPressed; }
    bool IsStart() const { return m_nKind == kStartKind; }
    int GetKind() const { return m_nKind; }
    void SetBounds(double left, double right) {
        m_dLeftBound = left;
        m_dRightBound = right;
    }
    double GetLeftBound() const { return m_dLeftBound; }
    double GetRightBound() const { return m_dRightBound; }
    // The track the value spreads over: its left end (the parent's coordinates) and width.
    void SetTrackLeft(double left) { m_dTrackLeft = left; }
    void SetTrackWidth(double width) { m_dTrackWidth = width; }
    void SetPartner(SliderCaptureButton* partner) { m_pPartner = partner; }
    void SetMarkerListener(ISliderCaptureButtonMouseAction* listener) { m_pListener = listener; }

private:
    static constexpr int kStartKind = 11406;
    double Span() const { return m_dMaximum - m_dMinimum; }
    // The point on the track the marker shows, less the track's left end.
    double ReferenceOffset() const { return IsStart() ? GetSize().GetWidth() : 0.0; }
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent&) {}
    void OnCaptureLost(wxMouseCaptureLostEvent&) {}
    void Release();

    int m_nKind;
    double m_dX = 0.0;
    double m_dValue;
    double m_dMinimum;
    double m_dMaximum;
    double m_dLeftBound = 0.0;
    double m_dRightBound = 0.0;
    double m_dTrackLeft = 0.0;
    double m_dTrackWidth = 0.0;
    bool m_bPressed = false;
    bool m_bMoved = false;
    bool m_bHeldLeft = false;
    bool m_bHeldRight = false;
    wxPoint m_lastMouse;
    ISliderCaptureButtonMouseAction* m_pListener = nullptr;
    SliderCaptureButton* m_pPartner = nullptr;
};
