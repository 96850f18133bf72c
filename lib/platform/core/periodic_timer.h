#pragma once
// A periodic timer on a thread of its own, in place of the system's periodic
// multimedia timers: the callback runs every period, on deadlines of the steady
// clock (a late callback does not shift the ones after it; missed deadlines are
// skipped, not run in a burst), until Stop.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace v7::platform {

class PeriodicTimer {
public:
    PeriodicTimer() = default;
    // Stops the timer.
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Runs `callback` every `period` (the first time one period from now); false
    // when the timer runs already, the period is not positive, or no thread can
    // be started.
    bool Start(std::chrono::milliseconds period, std::function<void()> callback);
    // Ends the timer: from another thread it returns once a running callback has
    // ended and the thread is gone; from the callback itself it only marks the
    // timer ended, and the thread ends when the callback returns.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;  // the thread keeps its own reference
    std::thread m_thread;
};

}  // namespace v7::platform
