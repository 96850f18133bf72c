/*
 * Keeps messages in arrival order as heap entries under one mutex, with a running byte total that
 * moves with every push and pop. Push applies the size and age limits; a stale queue stays as it
 * is until the consumer asks IsTooOld and calls Clear. Messages leave either by copy into the
 * caller's buffer or by handing over the entry itself. Methods ending in Locked expect the caller
 * to hold the mutex, which is not recursive.
 */
#include "recorder/msg_queue_time.h"

#include <cassert>
#include <chrono>
#include <cstring>

namespace {

// The count starts at an arbitrary point, so only the difference between two readings has a
// meaning.
int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CMsgQueueTime::CMsgQueueTime(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

CMsgQueueTime::~CMsgQueueTime() { Clear(); }

int64_t CMsgQueueTime::Now() const { return m_clock(); }

int CMsgQueueTime::Push(const uint8_t* data, int length, int kind, int key, uint32_t timeLow,
                        uint32_t timeHigh) {
    // Of the refusals, this is the one that leaves a text for LastError; the limit checks below
    // return 0 silently.
    if (length <= 0 || data == nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strLastError = "length < 0 \r\n";
        return 0;
    }
    {
        // The limits are checked before the copy, so a refused message costs no allocation, and
        // the lock is free while the bytes are copied.
        std::lock_guard<std::mutex> lock(m_mutex);
        // With a limit of 16384, a queue holding exactly 16384 bytes still accepts a message; at
        // 16385 it refuses.
        if (m_nBytes > m_nSizeLimit) return 0;
        if (OldestAgeLocked() > static_cast<int64_t>(m_nAgeLimit)) return 0;
    }
    auto entry = std::make_unique<Entry>();
    entry->data.assign(data, data + length);
    // The extra zero is counted neither in the entry's length nor in the queued bytes.
    entry->data.push_back(0);
    entry->length = length;
    entry->kind = kind;
    entry->key = key;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 5
    // give 4294967301.
    entry->time = (static_cast<uint64_t>(timeHigh) << 32) | timeLow;
    entry->stamp = Now();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
    // Capped below the sign: many messages just under the limit cannot wrap the count.
    const int64_t bytes = static_cast<int64_t>(m_nBytes) + length;
    m_nBytes = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    return length;
}

int CMsgQueueTime::UnsupportedOperation(const void*, int, int) {
    assert(0);
    return 0;
}

int CMsgQueueTime::PushData(const uint8_t* data, int length) {
    return Push(data, length, 0, 0, 0, 0);
}

void CMsgQueueTime::LowerBytesLocked(int32_t length) {
    m_nBytes -= length;
    // Push caps the total at INT32_MAX, so the lengths taken off later can add up to more than was
    // counted; the floor keeps the count from going negative.
    if (m_nBytes < 0) m_nBytes = 0;
}

bool CMsgQueueTime::PopInto(int* capacity, uint8_t* destination, int* tag) {
    std::unique_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty()) {
            *capacity = 0;
            return false;
        }
        // The needed length goes back through the same variable, so the caller can enlarge its
        // buffer and call again.
        if (*capacity < m_entries.front()->length) {
            *capacity = m_entries.front()->length;
            return false;
        }
        // Moving the entry out under the lock lets the copy below run without holding up
        // producers.
        entry = std::move(m_entries.front());
        m_entries.pop_front();
        LowerBytesLocked(entry->length);
    }
    const uint8_t* bytes = entry->data.data();
    // The length test comes first because bytes 20 to 23 are read next. A word of 0x14 there gives
    // tag 5, and the mask keeps the tag within 0 to 63.
    if (entry->length >= 24 && (bytes[4] == 2 || bytes[4] == 3) && tag != nullptr) {
        const uint32_t word = uint32_t(bytes[20]) | uint32_t(bytes[21]) << 8 |
                              uint32_t(bytes[22]) << 16 | uint32_t(bytes[23]) << 24;
        *tag = static_cast<int>((word >> 2) & 0x3F);
    }
    std::memcpy(destination, bytes, static_cast<size_t>(entry->length));
    *capacity = entry->length;
    return true;
}

std::unique_ptr<CMsgQueueTime::Entry> CMsgQueueTime::PopItem() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.empty()) return nullptr;
    std::unique_ptr<Entry> entry = std::move(m_entries.front());
    m_entries.pop_front();
    LowerBytesLocked(entry->length);
    return entry;
}

// The clock is called with the mutex held, so a clock handed in must not call back into the queue.
int64_t CMsgQueueTime::OldestAgeLocked() const {
    if (m_entries.empty()) return 0;
    return Now() - m_entries.front()->stamp;
}

int64_t CMsgQueueTime::OldestAge() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return OldestAgeLocked();
}

bool CMsgQueueTime::IsTooOld() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An age equal to the limit is not yet too old, the same boundary as in Push.
    return static_cast<int64_t>(m_nAgeLimit) < OldestAgeLocked();
}

void CMsgQueueTime::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_nBytes = 0;
}

void CMsgQueueTime::SetAgeLimit(uint32_t milliseconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (milliseconds < kMinAgeLimitMs) milliseconds = kMinAgeLimitMs;
    if (milliseconds > kMaxAgeLimitMs) milliseconds = kMaxAgeLimitMs;
    m_nAgeLimit = milliseconds;
}

void CMsgQueueTime::SetSizeLimit(int32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes > kMaxSizeLimit) bytes = kMaxSizeLimit;
    if (bytes < kMinSizeLimit) bytes = kMinSizeLimit;
    m_nSizeLimit = bytes;
}

uint32_t CMsgQueueTime::AgeLimit() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nAgeLimit;
}

int32_t CMsgQueueTime::SizeLimit() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSizeLimit;
}

int32_t CMsgQueueTime::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nBytes;
}

size_t CMsgQueueTime::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

std::string CMsgQueueTime::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLastError;
}
