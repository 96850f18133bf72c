#include "updater_state.h"

#include <algorithm>
#include <utility>

void CUpdaterState::Stop() {
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    m_bStopping = true;
}

bool CUpdaterState::IsStopping() {
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_bStopping;
}

void CUpdaterState::QueuePatchEvent(bool success, int number) {
    if (m_fnSink) m_fnSink(success, number);
}

void CUpdaterState::QueueFinalPatchEvent(bool success, int number) {
    // Under the lock, so that a dialog that has begun to stop gets no list.
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_bStopping && m_fnSink) m_fnSink(success, number);
}

bool CUpdaterState::RunUnlessStopping(const std::function<void()>& queue) {
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_bStopping) return false;
    queue();
    return true;
}

void CUpdaterState::QueueRetry(int row) {
    const std::lock_guard<std::mutex> lock(m_retryMutex);
    if (std::find(m_retryQueue.begin(), m_retryQueue.end(), row) == m_retryQueue.end())
        m_retryQueue.push_back(row);
}

std::vector<int> CUpdaterState::TakeRetries() {
    const std::lock_guard<std::mutex> lock(m_retryMutex);
    return std::exchange(m_retryQueue, {});
}
