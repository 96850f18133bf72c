#pragma once
// The bytes of one direction of a codec that did not make a whole frame yet,
// kept for the next call: a fixed 32,000-byte buffer and the count it holds.

#include <cstdint>
#include <memory>

namespace v7::media {

class StagingBuffer {
public:
    static constexpr int kCapacity = 32000;

    // Allocates the buffer, empty; false when memory is short.
    bool Allocate();
    // Frees it with what it held.
    void Free();
    int Held() const { return m_nHeld; }

    // The bytes to code in this call, in `*begin` and `*total`: when bytes are held,
    // `data` is copied behind them and the buffer is coded; otherwise `data` itself
    // is. -2 (and nothing changes) when the held bytes and `data` together exceed
    // the capacity, -1 when the buffer is not allocated; 0 otherwise.
    int Take(const uint8_t* data, int bytes, const uint8_t** begin, int* total);
    // Keeps the `rest` bytes at `from` (the tail of what Take gave) for the next
    // call; an empty rest leaves nothing held.
    void Keep(const uint8_t* from, int rest);
    void Drop() { m_nHeld = 0; }

private:
    std::unique_ptr<uint8_t[]> m_pBytes;
    int m_nHeld = 0;
};

}  // namespace v7::media
