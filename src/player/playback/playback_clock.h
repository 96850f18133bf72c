#pragma once
// The time of the playback threads, the iterators and the synchroniser, behind one
// interface so that tests drive it: a monotonic "now" in milliseconds, and sleeps that
// end early when the sleeper's stop signal is raised.

#include <condition_variable>
#include <mutex>

// A flag that a thread raises to end another thread's waits at once.
class StopSignal {
public:
    void Raise();
    void Lower();
    bool IsRaised() const;
    // Waits up to `ms` real milliseconds; true when the signal is (or becomes) raised.
    bool WaitFor(double ms) const;

private:
    mutable std::mutex m_mutex;  // guards m_bRaised
    mutable std::condition_variable m_changed;
    bool m_bRaised = false;
};

class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual double NowMs() = 0;
    // Sleeps `ms` milliseconds or until `stop` (when given) is raised; true when it was.
    virtual bool SleepMs(double ms, const StopSignal* stop) = 0;
};

// The steady clock of the machine; shared by everything that is given no clock.
PlaybackClock& SystemPlaybackClock();
