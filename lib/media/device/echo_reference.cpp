#include "media/device/echo_reference.h"

#include <algorithm>
#include <cstring>

void CEchoReference::Push(const uint8_t* frame, int bytes) {
    if (!frame || bytes <= 0) return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_frames.size() >= m_nCapacity) {
        std::vector<uint8_t> reused = std::move(m_frames.front());  // keeps its storage
        m_frames.pop_front();
        reused.assign(frame, frame + bytes);
        m_frames.push_back(std::move(reused));
        return;
    }
    m_frames.emplace_back(frame, frame + bytes);
}

void CEchoReference::Pop(uint8_t* frame, int bytes) {
    if (!frame || bytes <= 0) return;
    std::lock_guard<std::mutex> lock(m_lock);
    std::memset(frame, 0, size_t(bytes));
    if (m_frames.empty()) return;
    const std::vector<uint8_t>& oldest = m_frames.front();
    std::memcpy(frame, oldest.data(), std::min(oldest.size(), size_t(bytes)));
    m_frames.pop_front();
}

void CEchoReference::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_frames.clear();
}
