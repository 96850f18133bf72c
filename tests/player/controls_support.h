#pragma once
// What the tests of the player's sliders and toolbar share: a clock the test moves by
// hand whose timers fire when the test says, the slider events a control passed on,
// and the pointer driven through the X test extension.

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/slider_clock.h"

namespace player_test {

class ManualClock : public SliderClock {
public:
    ManualClock() { SetSliderClock(this); }
    ~ManualClock() override { SetSliderClock(nullptr); }
    long long NowMs() override { return m_nNow; }
    void StartOnce(wxTimer& timer, int milliseconds) override {
        m_armed.insert(&timer);
        m_nLastDelay = milliseconds;
    }
    void Stop(wxTimer& timer) override { m_armed.erase(&timer); }
    void Forget(wxTimer& timer) override { m_armed.erase(&timer); }
    // Fires every armed timer once; how many fired.
    int Fire() {
        const std::set<wxTimer*> armed = std::move(m_armed);
        m_armed.clear();
        for (wxTimer* timer : armed) timer->Notify();
        return static_cast<int>(armed.size());
    }
    bool IsArmed(const wxTimer* timer) const { return m_armed.count(const_cast<wxTimer*>(timer)) > 0; }
    size_t ArmedCount() const { return m_armed.size(); }

    long long m_nNow = 100000;
    int m_nLastDelay = 0;

private:
    std::set<wxTimer*> m_armed;
};

// The slider events (type, integer) that reached a window, in order.
struct SliderEvents {
    std::vector<std::pair<int, int>> list;
    void Watch(wxWindow* window);
    std::vector<std::pair<int, int>> Of(int type) const;
};

// The pointer, moved and pressed through the X test extension; each step waits until
// the window under the pointer has been told.
class Pointer {
public:
    // Moves to the screen point and waits until `window` has seen a motion there.
    void MoveTo(wxWindow* window, const wxPoint& screen);
    void Press(wxWindow* window);
    void Release(wxWindow* window);
    void Click(wxWindow* window, const wxPoint& screen);
    // Lets the button go where no window may hear it (a disabled one).
    void ReleaseAnywhere();

private:
    wxUIActionSimulator m_simulator;
};

// The middle of a window on the screen.
wxPoint ScreenCentre(wxWindow* window);

// A top-level frame for the controls, which go on its panel (a frame would stretch a
// lone child over its whole client area).
class HostFrame : public wxFrame {
public:
    HostFrame() : wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxSize(600, 200)) {
        m_pPanel = new wxPanel(this, wxID_ANY);
    }
    wxPanel* Panel() const { return m_pPanel; }

private:
    wxPanel* m_pPanel;
};

// Shows the frame and waits until it is on the screen and active, so that the pointer's
// first press goes to its windows; false when it is not by then.
bool ShowAndSettle(wxFrame* frame);

}  // namespace player_test
