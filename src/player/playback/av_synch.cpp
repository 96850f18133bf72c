/*
 * Passes the master's media time from the subject to its observers, where each is compared with
 * the observer's own time. The master calls SetTime on the subject, which forwards the value
 * through SetMasterTime; an observer's thread sets its own time and then asks for the delay. Zero
 * doubles as "not set" on both sides.
 */
#include "playback/av_synch.h"

#include "playback/av_thread_map.h"

void AbsSychObserver::SetTime(int ms) {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_nOwnTime = ms;
}

int AbsSychObserver::ComputeDelay() {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    if (m_nOwnTime == 0) return 0;
    // Positive when the observer is behind: master 1000 and own time 960 give 40, own time 1040
    // gives -40.
    m_nDelay = m_nMasterTime - m_nOwnTime;
    return m_nDelay;
}

int AbsSychObserver::GetCurrentTime() {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    return m_nOwnTime;
}

void AbsSychObserver::ResetDelay() {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_nDelay = 0;
}

void AbsSychObserver::ResetTimes(int ms) {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_nOwnTime = m_nMasterTime = ms;
}

bool AbsSychObserver::CheckLag(int*) { return false; }

int AbsSychObserver::GetMasterTime() {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    return m_nMasterTime;
}

void AbsSychObserver::SetBusy(bool busy) {
    std::lock_guard<std::mutex> lock(m_busyMutex);
    m_bBusy = busy;
}

bool AbsSychObserver::IsBusy() {
    std::lock_guard<std::mutex> lock(m_busyMutex);
    return m_bBusy;
}

void AbsSychObserver::SetMasterTime(int ms) {
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_nMasterTime = ms;
}

AVSynchrSbuject::AVSynchrSbuject(PlaybackClock* clock)
    : m_pClock(clock != nullptr ? clock : &SystemPlaybackClock()) {}

AVSynchrSbuject::~AVSynchrSbuject() {
    for (auto& [key, observer] : m_observers) delete observer;
    m_nMasterTime = 0;
}

bool AVSynchrSbuject::AddObserver(AbsSychObserver* observer, int key) {
    if (observer == nullptr) return false;
    return m_observers.emplace(key, observer).second;
}

void AVSynchrSbuject::SetTime(int ms) {
    double elapsed = 0.0;
    // A report that finds master time 0 only starts the stopwatch; elapsed stays 0, so the
    // observers do not hear it.
    if (m_nMasterTime == 0) {
        m_fStopwatchStart = m_pClock->NowMs();
    } else {
        elapsed = m_pClock->NowMs() - m_fStopwatchStart;
    }
    m_nMasterTime = ms;
    // The time is measured from the start, not from the last notification, so after 20 ms each
    // report goes through.
    if (elapsed < kNotifyIntervalMs) return;
    for (auto& [key, observer] : m_observers) observer->SetMasterTime(ms);
}

bool AVSynchrSbuject::CheckLag(int* lag) {
    auto found = m_observers.find(kSecondaryVideoPlayKey);
    if (found == m_observers.end()) return false;
    // With the master at 1000, an own time of 880 is a lag of 120 and is reported; 950 gives 50,
    // which returns false and leaves *lag untouched.
    const int behind = m_nMasterTime - found->second->GetCurrentTime();
    if (behind < kLagLimitMs) return false;
    *lag = behind;
    return true;
}

bool AVSynchrSbuject::IsBusy() {
    for (auto& [key, observer] : m_observers) {
        if (observer->IsBusy()) return true;
    }
    return false;
}
