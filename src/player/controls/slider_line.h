#pragma once
// SliderLine: the track of a slider. It paints a background picture and a fill, and
// converts between three scales: the value (minimum to maximum), the range the owner
// talks in (range start to range end, seconds for a time slider; the start is not
// subtracted) and pixels along the track. The fill either grows with the value
// (progress fill) or covers the span between a left and a right value (span fill).
// Every division by a span, a range or a width maps a zero or negative divisor to 0,
// so a medium shorter than a second or a track not yet laid out gives position 0.

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

class SliderButton;

class SliderLine : public wxPanel {
public:
    SliderLine(wxWindow* parent, int kind, int value, int minimum, int maximum,
               wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void SetRange(double start, double end);
    void GetRange(double& start, double& end) const;
    double GetRangeEnd() const { return m_dRangeEnd; }
    double GetRangeValue() const { return m_dRangeValue; }
    double GetValue() const { return m_dValue; }
    int GetMaximum() const { return m_nMaximum; }
    int GetMinimum() const { return static_cast<int>(m_dMinimum); }

    void SetPixelPosition(int pixel);
    void SetValue(int value);
    void SetRangeValue(double position);

    void SetLeftValue(double value);
    void SetRightValue(double value);
    void SetLeftPixel(double pixel);
    void SetRightPixel(int pixel);
    double GetLeftValue() const;
    double GetRightValue() const;

    // The value point in the parent's coordinates.
    int GetThumbX() const;
    double GetPixelPosition() const { return m_dPixelPos; }
    int GetLeftPixel() const { return m_nLeftPixel; }
    int GetFillWidth() const { return m_nFillWidth; }
    // The width the value spreads over: the track's, less the thumb's in thumb mode.
    int GetUsableWidth() const;

    void SetThumb(SliderButton* thumb) { m_pThumb = thumb; }
    SliderButton* GetThumb() const { return m_pThumb; }
    void SetClickToSeek(bool on) { m_bClickToSeek = on; }
    void SetFillSpan(bool on);
    void SetFillFollowsValue(bool on) { m_bFillFollowsValue = on; }
    void SetThumbMode(bool on) { m_bThumbMode = on; }
    bool IsThumbMode() const { return m_bThumbMode; }

private:
    double Span() const { return static_cast<double>(m_nMaximum) - m_dMinimum; }
    double RangeSpan() const { return m_dRangeEnd - m_dRangeStart; }
    bool ProgressFill() const { return m_bFillFollowsValue && !m_bFillSpan; }
    // True when the fill changed (and the line must be drawn again).
    bool UpdateFill();
    void RefreshNow();
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void DrawTrack(wxDC& dc);
    // Whether the thumb's window lies under the track's, where the track would hide it.
    bool ThumbUnderTrack() const;
    void RaiseThumbIfUnder();
    // Whether the fill's columns between the widths `before` and `after` all lie under
    // the thumb, above the track, where a change of them cannot be seen.
    bool ThumbHidesFillChange(int before, int after) const;

    double m_dRangeStart = 0.0;
    double m_dRangeEnd = 100.0;
    double m_dPixelPos = 0.0;
    double m_dValue = 0.0;
    double m_dMinimum = 0.0;
    int m_nMaximum = 100;
    double m_dRangeValue = 0.0;
    wxImage m_fillSource;
    wxBitmap m_fill;
    wxImage m_backSource;
    wxBitmap m_back;
    int m_nFillSourceHeight = 0;
    int m_nBackSourceHeight = 0;
    int m_nFillWidth = -1;
    SliderButton* m_pThumb = nullptr;
    int m_nLeftPixel = 0;
    int m_nRightPixel = 0;
    double m_dLeftValue = 0.0;
    double m_dRightValue = 0.0;
    bool m_bFillFollowsValue = true;
    bool m_bClickToSeek = true;
    bool m_bThumbMode = false;
    bool m_bFillSpan = false;
    [[maybe_unused]] int m_nKind;
};
