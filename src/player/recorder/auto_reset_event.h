#pragma once
// An event that one waiter takes: Set leaves it signalled until one Wait returns
// with it, which clears it again. Within one process only.

#include <chrono>
#include <condition_variable>
#include <mutex>

class CAutoResetEvent {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bSignalled = true;
        }
        m_wake.notify_one();
    }
    // True when the event was set within `timeoutMs` (and is now clear again).
    bool Wait(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return m_bSignalled; }))
            return false;
        m_bSignalled = false;
        return true;
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = false;
    }

private:
    std::mutex m_mutex;  // guards m_bSignalled
    std::condition_variable m_wake;
    bool m_bSignalled = false;
};
