#include "net/pac/pac_watchdog.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

// The watchdog's state and thread; never destroyed, so that an evaluation still
// running on another thread at exit finds it intact.
class PacWatchdogThread {
public:
    static PacWatchdogThread* Get() {
        static PacWatchdogThread* const watchdog = Start();
        return watchdog;
    }

    void Add(PacWatchedRun& run) {
        std::lock_guard<std::mutex> hold(m_lock);
        run.m_pNext = m_pFirst;
        if (m_pFirst != nullptr) m_pFirst->m_pPrev = &run;
        m_pFirst = &run;
        // Only a run that ends before the current wait does would be late.
        if (run.m_deadline < m_wakeAt) m_wake.notify_one();
    }

    void Remove(PacWatchedRun& run) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (run.m_pPrev != nullptr) run.m_pPrev->m_pNext = run.m_pNext;
        if (run.m_pNext != nullptr) run.m_pNext->m_pPrev = run.m_pPrev;
        if (m_pFirst == &run) m_pFirst = run.m_pNext;
    }

private:
    // How often a stop request is repeated.
    static constexpr std::chrono::milliseconds kPoll{50};

    static PacWatchdogThread* Start() {
        auto* watchdog = new PacWatchdogThread();
        try {
            std::thread([watchdog] { watchdog->Watch(); }).detach();
        } catch (const std::exception& e) {
            V7_LOG_ERROR("pac", "no watchdog thread for the scripts: %s", e.what());
            delete watchdog;
            return nullptr;
        }
        return watchdog;
    }

    void Watch() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            const auto now = PacClock::now();
            auto next = PacClock::time_point::max();
            for (PacWatchedRun* run = m_pFirst; run != nullptr; run = run->m_pNext) {
                if (now >= run->m_deadline) {
                    run->m_bExpired = true;
                    run->m_ask(run->m_pData);
                    next = std::min(next, now + kPoll);
                } else {
                    next = std::min(next, run->m_deadline);
                }
            }
            m_wakeAt = next;
            if (next == PacClock::time_point::max()) {
                m_wake.wait(hold);
            } else {
                m_wake.wait_until(hold, next);
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    PacWatchedRun* m_pFirst = nullptr;                            // guarded by m_lock
    PacClock::time_point m_wakeAt = PacClock::time_point::max();  // guarded by m_lock
};

PacWatchedRun::PacWatchedRun(PacClock::time_point deadline, void (*ask)(void*), void* data)
    : m_deadline(deadline), m_ask(ask), m_pData(data) {
    PacWatchdogThread* watchdog = PacWatchdogThread::Get();
    if (watchdog == nullptr) return;
    watchdog->Add(*this);
    m_bWatched = true;
}

PacWatchedRun::~PacWatchedRun() {
    if (m_bWatched) PacWatchdogThread::Get()->Remove(*this);
}
