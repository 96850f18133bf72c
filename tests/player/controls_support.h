#pragma once
// What the tests of the player's sliders and toolbar share: a clock the test moves by
// hand whose timers fire when the test says, the slider events a control passed on,
// and the pointer driven through the X test extension.

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <algorithm>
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
        Disarm(&timer);
        m_armed.push_back(&timer);
        m_nLastDelay = milliseconds;
    }
    void Stop(wxTimer& timer) override { Disarm(&timer); }
    void Forget(wxTimer& timer) override { Disarm(&timer); }
    // Fires every armed timer once, in the order they were armed (a timer armed again
    // counts from its last arming); how many fired. What a timer arms while it fires
    // waits for the next call, and a timer that one stops does not fire.
    int Fire() {
        m_firing = std::move(m_armed);
        m_armed.clear();
        int fired = 0;
        while (!m_firing.empty()) {
            wxTimer* timer = m_firing.front();
            m_firing.erase(m_firing.begin());
            ++fired;
            timer->Notify();
        }
        return fired;
    }
    bool IsArmed(const wxTimer* timer) const {
        return std::find(m_armed.begin(), m_armed.end(), timer) != m_armed.end();
    }
    size_t ArmedCount() const { return m_armed.size(); }

    long long m_nNow = 100000;
    int m_nLastDelay = 0;

private:
    void Disarm(const wxTimer* timer) {
        for (std::vector<wxTimer*>* list : {&m_armed, &m_firing})
            list->erase(std::remove(list->begin(), list->end(), timer), list->end());
    }
    std::vector<wxTimer*> m_armed;
    std::vector<wxTimer*> m_firing;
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
