/*
 * Bytes enter at the write position and leave at the read position, both circling one fixed store.
 * The filled count tells full from empty, as the two positions are equal in both cases, and it
 * changes under the same lock as they do.
 */
#include "media/queue/byte_ring_buffer.h"

#include <algorithm>
#include <cstring>

CByteRingBuffer::CByteRingBuffer() : m_pBuffer(new uint8_t[kCapacity]) {}

int CByteRingBuffer::Write(const uint8_t* data, int length) {
    if (!data || length <= 0) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    const int n = std::min(length, kCapacity - m_nFilled);
    // The part before the end of the store: at position 65000, 1000 bytes split into 536 here and
    // 464 at the start, and the position becomes 464.
    const int first = std::min(n, kCapacity - m_nWritePos);
    std::memcpy(m_pBuffer.get() + m_nWritePos, data, size_t(first));
    std::memcpy(m_pBuffer.get(), data + first, size_t(n - first));
    m_nFilled += n;
    m_nWritePos = (m_nWritePos + n) % kCapacity;
    return n;
}

int CByteRingBuffer::Read(uint8_t* destination, int length) {
    if (!destination || length <= 0) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    const int n = std::min(length, m_nFilled);
    const int first = std::min(n, kCapacity - m_nReadPos);
    std::memcpy(destination, m_pBuffer.get() + m_nReadPos, size_t(first));
    std::memcpy(destination + first, m_pBuffer.get(), size_t(n - first));
    m_nFilled -= n;
    m_nReadPos = (m_nReadPos + n) % kCapacity;
    return n;
}

int CByteRingBuffer::GetDataSize() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nFilled;
}

void CByteRingBuffer::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_nReadPos = m_nWritePos = m_nFilled = 0;
}
