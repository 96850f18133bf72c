/*
 * Runs a callback on a worker thread that waits on a condition variable until the next deadline or
 * a stop request. Start gives the worker its own reference to the lock, wake-up and flag, so they
 * outlive the timer object when Stop detaches the thread from inside the callback. The worker's
 * loop touches no member of the timer itself.
 */
#include "platform/core/periodic_timer.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/core/log.h"

namespace v7::platform {

struct PeriodicTimer::Shared {
    std::mutex lock;  // guards stop
    std::condition_variable wake;
    bool stop = false;
};

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(std::chrono::milliseconds period, std::function<void()> callback) {
    if (m_thread.joinable() || period.count() <= 0 || !callback) return false;
    auto shared = std::make_shared<Shared>();
    try {
        m_thread = std::thread([shared, period, callback = std::move(callback)] {
            auto deadline = std::chrono::steady_clock::now() + period;
            std::unique_lock<std::mutex> lock(shared->lock);
            while (!shared->wake.wait_until(lock, deadline, [&] { return shared->stop; })) {
                // Stop takes this lock to set the flag, so holding it during the callback would
                // deadlock a callback that calls Stop.
                lock.unlock();
                callback();
                lock.lock();
                const auto now = std::chrono::steady_clock::now();
                // With a period of 10 and a deadline of 100, a callback that ends at 125 moves the
                // deadline to 130; 110 and 120 are dropped.
                do {
                    deadline += period;
                } while (deadline <= now);
            }
        });
    } catch (const std::system_error& e) {
        V7_LOG_ERROR("platform", "no thread for a periodic timer: %s", e.what());
        return false;
    }
    m_pShared = std::move(shared);
    return true;
}

void PeriodicTimer::Stop() {
    if (!m_thread.joinable()) return;
    {
        // Set under the lock, so the worker cannot miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_pShared->lock);
        m_pShared->stop = true;
    }
    m_pShared->wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();  // the thread holds what it needs and ends after its callback
    } else {
        m_thread.join();
    }
    m_pShared.reset();
}

}  // namespace v7::platform
