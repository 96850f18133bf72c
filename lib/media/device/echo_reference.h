#pragma once
// The frames a device played, handed from its playback tick to its capture tick,
// where the echo canceller takes them one per captured frame, oldest first. A
// capture that finds none takes silence; a reference that runs ahead by more than
// its capacity loses its oldest frames, so the two sides stay within a bound of
// each other.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CEchoReference {
public:
    explicit CEchoReference(size_t capacityFrames = 16) : m_nCapacity(capacityFrames) {}

    void Push(const uint8_t* frame, int bytes);
    // The oldest frame into `frame` (`bytes` long), or silence when none waits.
    void Pop(uint8_t* frame, int bytes);
    void Clear();

private:
    const size_t m_nCapacity;
    std::mutex m_lock;  // guards m_frames
    std::deque<std::vector<uint8_t>> m_frames;
};
