/*
 * Keeps a held flag under a mutex that is locked only briefly, so waiting for the picture lock can
 * have a limit. A thread that locks twice waits for itself.
 */
#include "playback/picture_lock.h"

#include <atomic>

#include "platform/core/log.h"

namespace {
std::atomic<int> g_nDropped{0};
}

void PictureLock::lock() {
    std::unique_lock<std::mutex> guard(m_mutex);
    m_released.wait(guard, [this] { return !m_bHeld; });
    m_bHeld = true;
}

bool PictureLock::try_lock() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bHeld) return false;
    m_bHeld = true;
    return true;
}

bool PictureLock::try_lock_for(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_mutex);
    // On timeout the flag is tested once more, so a lock released at the last moment is still
    // taken.
    if (!m_released.wait_for(guard, limit, [this] { return !m_bHeld; })) return false;
    m_bHeld = true;
    return true;
}

void PictureLock::unlock() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bHeld = false;
    }
    // One waiter is enough, as only one can take the lock.
    m_released.notify_one();
}

PictureLock& GetPictureLock() {
    static PictureLock lock;
    return lock;
}

int GetDroppedPictureCount() { return g_nDropped; }

void CountDroppedPicture() {
    const int count = ++g_nDropped;
    V7_LOG_WARN("player", "picture lock not had within %d ms: picture dropped (%d so far)",
                int(kPictureLockWait.count()), count);
}
