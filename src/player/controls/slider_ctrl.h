#pragma once
// SliderCtrl: the player's horizontal slider drawn from pictures: a track
// (SliderLine) with a thumb (SliderButton) above it and, once CreateMarkers was
// called, two range markers (SliderCaptureButton) below it. It lays its children out,
// turns the thumb's and the markers' moves into the track's scales, tells its action
// listener, and lets the events 11105 to 11108 its children post pass on to its
// owner's handlers and its parent (slider_events.h).

#include <wx/panel.h>

#include <memory>

#include "controls/slider_clock.h"
#include "controls/slider_events.h"

class SliderButton;
class SliderCaptureButton;
class SliderLine;

class SliderCtrl : public wxPanel,
                   public ISliderButtonMouseAction,
                   public ISliderCaptureButtonMouseAction {
public:
    SliderCtrl(wxWindow* parent, int kind, int value, int minimum, int maximum,
               wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    SliderCtrl(int kind, int value, int minimum, int maximum, const wxBitmap& thumb);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~SliderCtrl() override;

    SliderButton* GetThumb() const { return m_pThumb; }
    SliderLine* GetLine() const { return m_pLine; }
    SliderCaptureButton* GetStartMarker() const { return m_pStartMarker; }
    SliderCaptureButton* GetEndMarker() const { return m_pEndMarker; }

    void SetThumbMode(bool on);
    void SetRange(double start, double end);
    double GetRangeEnd() const;
    // Ignored while the thumb or a marker is pressed, so that the owner's position
    // updates never fight the user's drag.
    void SetRangeValue(double position);
    double GetRangeValue() const;
    // The track's value (value scale).
    double GetValue() const;
    void SetLeftValue(int value);
    void SetRightValue(int value);
    double GetLeftValue() const;
    double GetRightValue() const;

    void SetMargin(int margin) { m_nMargin = margin; }
    void SetMarkerSpace(int space) { m_nMarkerSpace = space; }
    void SetTrackTop(int top) { m_nTrackTop = top; }
    void SetThumbTop(int y);
    void SetActionListener(ISliderCtrlAction* listener) { m_pActionListener = listener; }

    // Markers.
    void CreateMarkers();
    void SetStartMarkerValue(int value);
    void SetEndMarkerValue(int value);
    void SetStartMarkerPixel(int x);
    void SetEndMarkerPixel(int x);
    void SetRangeStart(double position);
    void SetRangeEnd(double position);
    void MarkStartAtPosition();
    void MarkEndAtPosition();

    // ISliderButtonMouseAction
    void OnThumbMoved(const wxPoint& anchor) override;
    // ISliderCaptureButtonMouseAction
    void OnMarkerMoved(SliderCaptureButton* marker, double x) override;

protected:
    // Disabled, the control lets its thumb go (SliderButton::LetGo).
    void DoEnable(bool enable) override;

private:
    void Init();
    double Span() const { return static_cast<double>(m_nMaximum) - m_nMinimum; }
    double RangeSpan() const;
    bool AnythingPressed() const;
    void PlaceThumb();
    void OnSize(wxSizeEvent& event);
    void LayoutWithMarkers(const wxSize& size);
    void OnPassOn(wxCommandEvent& event);
    void OnMarkerTimer(wxTimerEvent& event);
    void Tell(const SliderActionRecord& record, int kind);

    wxBitmap m_thumbBitmap;
    SliderButton* m_pThumb = nullptr;
    SliderLine* m_pLine = nullptr;
    SliderCaptureButton* m_pStartMarker = nullptr;
    SliderCaptureButton* m_pEndMarker = nullptr;
    ISliderCtrlAction* m_pActionListener = nullptr;
    int m_nThumbTop = 0;
    int m_nKind;
    int m_nValue;
    int m_nMinimum;
    int m_nMaximum;
    int m_nMargin = 1;
    int m_nTrackTop = 10;
    int m_nMarkerSpace = 10;
    SliderStopWatch m_markerWatch;
    std::unique_ptr<SliderTimer> m_pMarkerTimer;
    int m_nPendingMarkerEvent = ID_SLIDER_START_MARKER_MOVED;
    bool m_bInLayout = false;
};
