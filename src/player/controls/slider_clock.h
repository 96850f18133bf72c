#pragma once
// The time the sliders and the toolbar measure their rate limits and waits by, and the
// one-shot timers those limits start. The process has one; tests put a clock of their
// own in its place, so that they count events instead of timing them, and fire the
// timers it was asked to start when they choose.

#include <wx/timer.h>

class SliderClock {
public:
    virtual ~SliderClock() = default;
    // Milliseconds of a steady clock.
    virtual long long NowMs();
    // Starts `timer` to fire once after `milliseconds`; a later start restarts it.
    virtual void StartOnce(wxTimer& timer, int milliseconds) { timer.StartOnce(milliseconds); }
    virtual void Stop(wxTimer& timer) { timer.Stop(); }
    // Forgets a timer that is about to be destroyed.
    virtual void Forget(wxTimer&) {}
};

// The process's clock (a steady clock unless one was set). GUI thread only.
SliderClock& GetSliderClock();
// Null returns to the steady clock. The caller keeps the clock alive while it is set.
void SetSliderClock(SliderClock* clock);

// A one-shot wxTimer whose starts and stops go through the process's clock.
class SliderTimer : public wxTimer {
public:
    SliderTimer(wxEvtHandler* owner, int id) : wxTimer(owner, id) {}
    ~SliderTimer() override { GetSliderClock().Forget(*this); }
    void StartOnceVia(int milliseconds) { GetSliderClock().StartOnce(*this, milliseconds); }
    void StopVia() { GetSliderClock().Stop(*this); }
};

// Milliseconds since the last Restart (or construction), on the process's clock.
class SliderStopWatch {
public:
    SliderStopWatch() { Restart(); }
    void Restart() { m_nStart = GetSliderClock().NowMs(); }
    long long ElapsedMs() const { return GetSliderClock().NowMs() - m_nStart; }

private:
    long long m_nStart = 0;
};
