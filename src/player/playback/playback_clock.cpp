/*
 * Provides a stop flag with timed waits, and a steady clock whose sleeps end on that flag.
 */
#include "playback/playback_clock.h"

#include <chrono>
#include <thread>

void StopSignal::Raise() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so a waiter between its test and its sleep cannot miss the
        // notification.
        m_bRaised = true;
    }
    m_changed.notify_all();
}

void StopSignal::Lower() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRaised = false;
}

bool StopSignal::IsRaised() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bRaised;
}

bool StopSignal::WaitFor(double ms) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto limit = std::chrono::duration<double, std::milli>(ms < 0 ? 0 : ms);
    // Returns at once if already raised, and false when the time runs out; negative times count as
    // 0.
    return m_changed.wait_for(lock, limit, [this] { return m_bRaised; });
}

namespace {

class SteadyPlaybackClock final : public PlaybackClock {
public:
    double NowMs() override {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }

    bool SleepMs(double ms, const StopSignal* stop) override {
        if (stop != nullptr) return stop->WaitFor(ms);
        // Without a signal nothing can cut the sleep short.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms < 0 ? 0 : ms));
        return false;
    }
};

}  // namespace

PlaybackClock& SystemPlaybackClock() {
    static SteadyPlaybackClock clock;
    return clock;
}
