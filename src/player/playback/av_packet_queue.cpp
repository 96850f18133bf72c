/*
 * Hands packets from one thread to another under a single mutex. Each method takes the lock by
 * itself, so a Size followed by a PopFront is two steps. A push stores a shallow copy, and the
 * buffer's ownership leaves again with PopFront.
 */
#include "playback/av_packet_queue.h"

size_t AVPacketQueue::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets.size();
}

void AVPacketQueue::PushBack(const AVSamplePacket& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.push_back(packet);
}

void AVPacketQueue::PushFront(const AVSamplePacket& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.push_front(packet);
}

AVSamplePacket AVPacketQueue::PopFront() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_packets.empty()) return AVSamplePacket();
    AVSamplePacket packet = m_packets.front();
    m_packets.pop_front();
    return packet;
}

AVSamplePacket AVPacketQueue::Back() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets.empty() ? AVSamplePacket() : m_packets.back();
}

void AVPacketQueue::Clear() {
    std::deque<AVSamplePacket> packets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap keeps the lock short: the buffers are freed after it is released.
        packets.swap(m_packets);
    }
    for (AVSamplePacket& packet : packets) packet.FreeData();
}
