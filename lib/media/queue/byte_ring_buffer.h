#pragma once
// CByteRingBuffer: a 64 KiB circular byte stream without message boundaries, with
// its own lock, between a producing and a consuming thread (the echo-cancelling
// device's output, the player's audio). Writes take what fits and reads give what
// is there; nothing blocks and nothing signals: the consumer polls.

#include <cstdint>
#include <memory>
#include <mutex>

class CByteRingBuffer {
public:
    static constexpr int kCapacity = 0x10000;

    CByteRingBuffer();
    ~CByteRingBuffer() = default;
    CByteRingBuffer(const CByteRingBuffer&) = delete;
    CByteRingBuffer& operator=(const CByteRingBuffer&) = delete;

    // Copies in as many of `length` bytes as the free space takes, wrapping at the
    // end: the bytes written (0 for a length of 0 or less, or no data).
    int Write(const uint8_t* data, int length);
    // Copies out at most `length` of the bytes held, oldest first: the bytes read
    // (0 when empty, for a length of 0 or less, or no destination).
    int Read(uint8_t* destination, int length);
    // The bytes held.
    int GetDataSize() const;
    // Drops everything held.
    void Clear();

private:
    mutable std::mutex m_lock;  // guards every field below
    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_nReadPos = 0;
    int m_nWritePos = 0;
    int m_nFilled = 0;
};
