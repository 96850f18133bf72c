#pragma once
// A playback clock the test moves: "now" only advances by the sleeps taken on it (and
// by Advance), and each sleep is counted by its length. A sleep that is given a stop
// signal also waits a short real step on it, so that threads sleeping on this clock
// neither spin nor miss their stop.

#include <map>
#include <mutex>

#include "playback/playback_clock.h"

class FakePlaybackClock : public PlaybackClock {
public:
    explicit FakePlaybackClock(double realStepMs = 1.0) : m_fRealStepMs(realStepMs) {}

    double NowMs() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fNow;
    }

    bool SleepMs(double ms, const StopSignal* stop) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fNow += ms;
            ++m_sleeps[ms];
            ++m_nSleeps;
        }
        return stop != nullptr && stop->WaitFor(m_fRealStepMs);
    }

    void Advance(double ms) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fNow += ms;
    }

    // How many sleeps of exactly `ms` were taken; all sleeps without an argument.
    int Sleeps(double ms) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_sleeps.find(ms);
        return found == m_sleeps.end() ? 0 : found->second;
    }
    int Sleeps() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nSleeps;
    }

private:
    const double m_fRealStepMs;
    std::mutex m_mutex;  // guards everything below
    double m_fNow = 1000000.0;
    std::map<double, int> m_sleeps;
    int m_nSleeps = 0;
};
