/*
 * Messages lie back to back in a circular store, from the read position to the write position.
 * Push writes the length field and then the payload, and Pop and DropOldest rely on that field to
 * find where the next message starts. Positions, used bytes and message count therefore change
 * together under the lock, which the private helpers expect their caller to hold.
 */
#include "media/queue/msg_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kLengthBytes = 4;

}  // namespace

bool CMsgQueue::Open(int size, bool dropOldest, bool sizeInKiB) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bOpened) return true;
    if (size <= 0) return false;
    // Widened before multiplying, so a huge KiB count is cut to kMaxCapacity below instead of
    // overflowing.
    const int64_t bytes = sizeInKiB ? int64_t(size) * 1024 : int64_t(size);
    m_pBuffer.reset();
    m_nCapacity = int(std::min<int64_t>(bytes, kMaxCapacity));
    m_nReadPos = m_nWritePos = m_nUsed = m_nCount = 0;
    m_bDropOldest = dropOldest;
    m_pBuffer.reset(new (std::nothrow) uint8_t[size_t(m_nCapacity)]);
    if (!m_pBuffer) return false;
    // Set only once the store exists, so a failed allocation leaves the queue closed and Open can
    // be tried again.
    m_bOpened = true;
    return true;
}

void CMsgQueue::CopyIn(int position, const uint8_t* data, int length) {
    const int first = std::min(length, m_nCapacity - position);
    std::memcpy(m_pBuffer.get() + position, data, size_t(first));
    if (first < length) std::memcpy(m_pBuffer.get(), data + first, size_t(length - first));
}

void CMsgQueue::CopyOut(int position, uint8_t* data, int length) const {
    const int first = std::min(length, m_nCapacity - position);
    std::memcpy(data, m_pBuffer.get() + position, size_t(first));
    if (first < length) std::memcpy(data + first, m_pBuffer.get(), size_t(length - first));
}

// The length field, byte by byte: it may wrap anywhere.
int CMsgQueue::LengthAt(int position) const {
    uint32_t length = 0;
    for (int i = 0; i < kLengthBytes; ++i) {
        length |= uint32_t(m_pBuffer[size_t((position + i) % m_nCapacity)]) << (8 * i);
    }
    return int(length);
}

void CMsgQueue::WriteLengthAt(int position, int length) {
    for (int i = 0; i < kLengthBytes; ++i) {
        m_pBuffer[size_t((position + i) % m_nCapacity)] = uint8_t(uint32_t(length) >> (8 * i));
    }
}

// Needs at least one message, or the length read would be stale bytes. With a capacity of 100, a
// 20-byte message at 90 costs 24, and the read position moves to 14.
void CMsgQueue::DropOldest() {
    const int cost = LengthAt(m_nReadPos) + kLengthBytes;
    m_nReadPos = (m_nReadPos + cost) % m_nCapacity;
    m_nUsed -= cost;
    --m_nCount;
}

int CMsgQueue::Push(const uint8_t* data, int length) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bOpened) return 0;
    if (length <= 0 || !data) return kPushRefused;
    const int64_t cost = int64_t(length) + kLengthBytes;
    // With drop-oldest only the message itself must fit the whole store. Testing this before
    // anything is dropped keeps the queue intact on refusal, and it also ends the loop below: at
    // the latest an empty queue has room.
    const int64_t needed = m_bDropOldest ? cost : m_nUsed + cost;
    if (needed > m_nCapacity) return kPushRefused;
    while (m_nUsed + cost > m_nCapacity) DropOldest();
    WriteLengthAt(m_nWritePos, length);
    CopyIn((m_nWritePos + kLengthBytes) % m_nCapacity, data, length);
    m_nWritePos = int((m_nWritePos + cost) % m_nCapacity);
    m_nUsed += int(cost);
    ++m_nCount;
    return length;
}

bool CMsgQueue::Pop(int* length, uint8_t* destination) {
    if (!length) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bOpened) return false;
    // Zero stands for an empty queue, since Push stores no message of that length.
    const int stored = m_nCount > 0 ? LengthAt(m_nReadPos) : 0;
    if (stored <= 0 || *length < stored || !destination) {
        *length = 0;
        return false;
    }
    CopyOut((m_nReadPos + kLengthBytes) % m_nCapacity, destination, stored);
    m_nReadPos = (m_nReadPos + stored + kLengthBytes) % m_nCapacity;
    m_nUsed -= stored + kLengthBytes;
    --m_nCount;
    *length = stored;
    return true;
}

void CMsgQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_nReadPos = m_nWritePos = m_nUsed = m_nCount = 0;
}

// The counters are read under the lock too: a consumer polls them while the
// producer pushes on another thread.
int CMsgQueue::GetDataSize() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCount > 0 ? m_nUsed - kLengthBytes * m_nCount : 0;
}

int CMsgQueue::Capacity() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCapacity;
}

int CMsgQueue::UsedBytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nUsed;
}

int CMsgQueue::MessageCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCount;
}

bool CMsgQueue::IsDropOldest() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bDropOldest;
}

bool CMsgQueue::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bOpened;
}
