#pragma once
// The queue of packets between one extraction thread (or the engine's command worker
// during a seek) and one play thread. It has no bound: the producer throttles itself.

#include <cstddef>
#include <deque>
#include <mutex>

#include "playback/av_sample_packet.h"

class AVPacketQueue {
public:
    AVPacketQueue() = default;
    ~AVPacketQueue() { Clear(); }
    AVPacketQueue(const AVPacketQueue&) = delete;
    AVPacketQueue& operator=(const AVPacketQueue&) = delete;

    size_t Size() const;
    void PushBack(const AVSamplePacket& packet);
    // Puts a packet taken too early back in front of the others.
    void PushFront(const AVSamplePacket& packet);
    // The oldest packet, removed; an empty packet when there is none.
    AVSamplePacket PopFront();
    // A copy of the newest packet (still owned by the queue); an empty packet when empty.
    AVSamplePacket Back() const;
    // Drops every packet, freeing the buffers of sample packets.
    void Clear();

private:
    mutable std::mutex m_mutex;  // guards m_packets
    std::deque<AVSamplePacket> m_packets;
};
