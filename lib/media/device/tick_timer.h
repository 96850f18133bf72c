#pragma once
// The device layer's frame clock: a thread that runs a callback every period on
// a timerfd of the steady clock. Expirations missed while a callback ran late are
// not run in a burst: the tick itself looks at how much audio is ready.
//
// A callback may end its own timer (RequestStop): the thread then ends after the
// callback returns, and the owner's next Stop or the destructor joins it. Stop
// never joins from the timer's own thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class CTickTimer {
public:
    CTickTimer() = default;
    ~CTickTimer() { Stop(); }
    CTickTimer(const CTickTimer&) = delete;
    CTickTimer& operator=(const CTickTimer&) = delete;

    // Runs `tick` every `period` from one period after now (joining first a
    // thread that its own tick ended); false when ticking already, or when no
    // timer or thread can be made.
    bool Start(std::chrono::milliseconds period, std::function<void()> tick);
    // Ends the thread and joins it; from the timer's own thread only RequestStop.
    void Stop();
    // Asks the thread to end after its current callback, without waiting.
    void RequestStop();
    // Started and not yet asked to stop.
    bool IsTicking() const { return m_thread.joinable() && !m_bStopAsked; }

private:
    void CloseFds();

    std::thread m_thread;
    int m_nTimerFd = -1;
    int m_nStopFd = -1;  // an eventfd: written to end the thread
    std::atomic<bool> m_bStopAsked{false};
};
