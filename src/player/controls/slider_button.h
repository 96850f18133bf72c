#pragma once
// SliderButton: the thumb of a slider, dragged with the mouse captured. Its anchor (x
// + anchor offset) marks the value point; a thumb of kind 11404 keeps the anchor
// between its left and right limits, and once held at a limit it does not move back
// until the mouse is over it again. While dragging it posts 11105 with integer 1 to
// its parent at most about every 150 ms (a 300 ms one-shot timer reports the last
// position of a pause in the drag), and 11105 with 0 at the release of a drag that
// reported.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>

#include "controls/slider_clock.h"

class ISliderButtonMouseAction;
class SliderLine;

class SliderButton : public wxPanel {
public:
    SliderButton(int kind, const wxBitmap& bitmap);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    SliderButton(wxWindow* parent, int kind, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL);
    ~SliderButton() override;

    void SetNormalImage(const wxBitmap& image);
    void SetPressedImage(const wxBitmap& image);
    // The picture the thumb shows now: disabled, pressed or normal.
    const wxBitmap& GetCurrentImage() const;

    void SetAnchorOffset(int offset) { m_nAnchorOffset = offset; }
    int GetAnchorOffset() const { return m_nAnchorOffset; }
    bool IsPressed() const { return m_bPressed; }
    void SetLimits(int left, int right) {
        m_nLeftLimit = left;
        m_nRightLimit = right;
    }
    int GetLeftLimit() const { return m_nLeftLimit; }
    int GetRightLimit() const { return m_nRightLimit; }
    void SetMouseAction(ISliderButtonMouseAction* action) { m_pAction = action; }
    void SetLine(SliderLine* line) { m_pLine = line; }

    void MoveAnchored(const wxPoint& anchor) { Move(anchor.x - m_nAnchorOffset, anchor.y); }
    void MoveAnchoredX(int x) { Move(x - m_nAnchorOffset, GetPosition().y); }
    int GetAnchorX() const { return GetPosition().x + m_nAnchorOffset; }

    // Ends a drag as its release would. A thumb disabled while held (the playback
    // stopped under the user's drag) is let go so: it would never hear the release,
    // and its slider would ignore every later position.
    void LetGo();

protected:
    void DoEnable(bool enable) override;

private:
    void Init();
    void TakeImageSize(const wxBitmap& image);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void Release(bool buttonUp);
    void Draw(wxDC& dc);

    wxBitmap m_normal;
    wxBitmap m_pressed;
    wxBitmap m_disabled;
    bool m_bPressed = false;
    bool m_bSentDuringDrag = false;
    wxPoint m_lastMouse;
    bool m_bHeldLeft = false;
    bool m_bHeldRight = false;
    int m_nLeftLimit = 0;
    int m_nRightLimit = 0;
    int m_nAnchorOffset = 0;
    int m_nKind;
    ISliderButtonMouseAction* m_pAction = nullptr;
    SliderLine* m_pLine = nullptr;
    SliderStopWatch m_stopWatch;
    std::unique_ptr<SliderTimer> m_pTimer;
};
