#pragma once
// One thread for the whole process that watches the running proxy script
// evaluations: when one's time is up it asks that evaluation to stop, and asks
// again every 50 ms until the evaluation has ended (the engine looks at the request only at its own
// check points). One thread for all of them, so that starting an evaluation
// costs a lock and a list entry, not a thread.

#include <atomic>
#include <chrono>

using PacClock = std::chrono::steady_clock;

class PacWatchedRun {
public:
    // Calls ask(data) from the watchdog thread once the deadline has passed,
    // until the run is destroyed.
    PacWatchedRun(PacClock::time_point deadline, void (*ask)(void*), void* data);
    ~PacWatchedRun();
    PacWatchedRun(const PacWatchedRun&) = delete;
    PacWatchedRun& operator=(const PacWatchedRun&) = delete;

    [[nodiscard]] PacClock::time_point Deadline() const { return m_deadline; }
    // Whether the watchdog found the time up (readable from any thread).
    [[nodiscard]] bool Expired() const { return m_bExpired.load(); }
    // Whether the watchdog runs at all; when it could not be started no
    // evaluation may go ahead unbounded.
    [[nodiscard]] bool Watched() const { return m_bWatched; }

private:
    friend class PacWatchdogThread;
    PacClock::time_point m_deadline;
    void (*m_ask)(void*);
    void* m_pData;
    std::atomic<bool> m_bExpired{false};
    bool m_bWatched = false;
    PacWatchedRun* m_pNext = nullptr;  // guarded by the watchdog's lock
    PacWatchedRun* m_pPrev = nullptr;  // guarded by the watchdog's lock
};
