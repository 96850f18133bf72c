/*
 * Walks the registered threads to run, pause, resume or stop them, under one recursive lock held
 * for the whole walk. The walks call into threads that may unregister on the same call stack, so
 * they iterate over a copy and look an entry up again where it may have gone. StopAll and
 * RemoveThread work as a pair: the first sends its requests and then sleeps until the second has
 * emptied the map.
 */
#include "playback/av_thread_map.h"

#include <algorithm>

namespace {

// The play threads, the sound ones (the master clock) first.
constexpr int kPlayKeys[] = {kPrimaryAudioPlayKey, kSecondaryAudioPlayKey, kPrimaryVideoPlayKey,
                             kSecondaryVideoPlayKey};

bool IsPlayKey(int key) {
    return std::find(std::begin(kPlayKeys), std::end(kPlayKeys), key) != std::end(kPlayKeys);
}

constexpr double kAcknowledgeLimitMs = 1000.0;

}  // namespace

AVThreadMap::AVThreadMap(PlaybackClock* clock)
    : m_pClock(clock != nullptr ? clock : &SystemPlaybackClock()) {}

AVThreadMap::~AVThreadMap() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_bStopping = false;
    }
    RequestStopAll();
}

bool AVThreadMap::AddThread(int key, AbsAVThread* thread) {
    if (thread == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_threads.emplace(key, thread).second;
}

AbsAVThread* AVThreadMap::FindThread(int key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto found = m_threads.find(key);
    return found == m_threads.end() ? nullptr : found->second;
}

void AVThreadMap::RemoveThread(AbsAVThread* thread) {
    // Other threads wait here while StopAll is sending. The predicate is checked again on each
    // wake, so StopAll has to clear m_bStopping and notify before these threads can go on.
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // The thread sending the stop requests may be this one (a thread that unregisters
    // from inside RequestStop): it must not wait for itself.
    m_changed.wait(lock,
                   [this] { return !m_bStopping || m_stopper == std::this_thread::get_id(); });
    for (auto entry = m_threads.begin(); entry != m_threads.end(); ++entry) {
        if (entry->second == thread) {
            m_threads.erase(entry);
            break;
        }
    }
    // Wakes StopAll, whose last wait ends when the map is empty.
    m_changed.notify_all();
}

bool AVThreadMap::IsEmpty() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_threads.empty();
}

size_t AVThreadMap::Size() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_threads.size();
}

std::vector<std::pair<int, AbsAVThread*>> AVThreadMap::Snapshot() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A copy, because erasing an entry while a loop stands on it would invalidate the loop's
    // iterator.
    return {m_threads.begin(), m_threads.end()};
}

void AVThreadMap::RunAll() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& [key, thread] : Snapshot()) {
        // A thread that does not run never posts; its owner waits for nothing from it.
        if (!thread->HasStarted()) (void)thread->Run();
    }
}

void AVThreadMap::PauseAll(bool wait) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto threads = Snapshot();
    for (int key : kPlayKeys) {
        auto found = m_threads.find(key);
        if (found != m_threads.end()) found->second->Pause();
    }
    for (const auto& [key, thread] : threads) {
        if (!IsPlayKey(key)) thread->Pause();
    }
    if (!wait) return;
    for (const auto& [key, thread] : threads) {
        // A thread that already unregistered is not waited for (nor touched again).
        auto found = m_threads.find(key);
        if (found == m_threads.end() || found->second != thread) continue;
        // The limit runs on the thread's own paused time, not on this loop: a thread paused 300 ms
        // ago gets about 700 ms more. The lock stays held while sleeping, so a thread that ends
        // meanwhile blocks in RemoveThread and its entry stays until the walk is over.
        while (thread->IsPaused() && !thread->IsWaiting() &&
               thread->GetPausedDuration() < kAcknowledgeLimitMs) {
            m_pClock->SleepMs(1, nullptr);
        }
    }
}

void AVThreadMap::ResumeAll() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto threads = Snapshot();
    for (int key : kPlayKeys) {
        auto found = m_threads.find(key);
        if (found != m_threads.end()) found->second->Resume();
    }
    for (const auto& [key, thread] : threads) {
        if (!IsPlayKey(key) && thread->IsAlive()) thread->Resume();
    }
}

// Only sends the request; the entry stays until the thread unregisters itself.
void AVThreadMap::StopThread(int key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto found = m_threads.find(key);
    if (found != m_threads.end()) found->second->RequestStop();
}

// Must not be called from a registered running thread, which would wait for its own exit, nor with
// m_mutex already held: the final wait releases one level of the recursive lock, and the others
// could then not unregister.
void AVThreadMap::StopAll() {
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (m_threads.empty()) return;
    m_bStopping = true;
    m_stopper = std::this_thread::get_id();
    for (const auto& [key, thread] : Snapshot()) {
        thread->RequestStop();
        // Never started: it has no exit handling that would unregister it.
        if (!thread->HasStarted()) {
            // Looked up again by key, since RequestStop may already have erased the entry from
            // inside the call.
            auto found = m_threads.find(key);
            if (found != m_threads.end() && found->second == thread) m_threads.erase(found);
        }
    }
    // Cleared before the wait below: the exiting threads are held in RemoveThread while it is set,
    // so the map would not become empty.
    m_bStopping = false;
    m_stopper = std::thread::id();
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_threads.empty(); });
}

void AVThreadMap::RequestStopAll() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& [key, thread] : Snapshot()) thread->RequestStop();
}
