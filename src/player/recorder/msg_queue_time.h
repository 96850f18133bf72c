#pragma once
// CMsgQueueTime: a first-in, first-out queue of byte messages, each copied on entry
// and stamped with the time it came in. It guards its consumer against backlog: a
// producer is refused while the oldest waiting message is older than the age limit
// or the queued bytes are above the size limit, and the consumer can ask whether the
// queue has gone stale and empty it.
//
// The clock is a millisecond clock that runs while the process sleeps (steady time,
// not processor time, which hardly moves while the producer waits on a device);
// tests hand in their own.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMsgQueueTime {
public:
    // Milliseconds of a clock that only goes forward.
    using Clock = std::function<int64_t()>;

    static constexpr uint32_t kDefaultAgeLimitMs = 15000;
    static constexpr uint32_t kMinAgeLimitMs = 100;
    static constexpr uint32_t kMaxAgeLimitMs = 600000;
    static constexpr int32_t kMaxSizeLimit = 0x40000000;  // 1 GiB, also the default
    static constexpr int32_t kMinSizeLimit = 16384;

    struct Entry {
        int64_t stamp = 0;          // the clock when it was pushed
        std::vector<uint8_t> data;  // the message and one spare zero byte
        int32_t length = 0;         // > 0
        int32_t key = 0;            // the recorder: 1 for a video key frame
        int32_t kind = 0;           // the recorder: 1 video, 0 audio
        uint64_t time = 0;          // the recorder: presentation time in microseconds
    };

    explicit CMsgQueueTime(Clock clock = {});
    virtual ~CMsgQueueTime();
    CMsgQueueTime(const CMsgQueueTime&) = delete;
    CMsgQueueTime& operator=(const CMsgQueueTime&) = delete;

    // Copies the message in: `length`, or 0 when it is refused (a length below 1, the
    // queue above its size limit or its oldest message above the age limit). The size
    // check counts what is queued before this message, so one message may take the
    // queue past the limit.
    virtual int Push(const uint8_t* data, int length, int kind, int key, uint32_t timeLow,
                     uint32_t timeHigh);
    // An operation this queue does not support: its three arguments are not looked at, a
    // debug build stops at an assertion, and the result is 0 (nothing pushed).
    virtual int UnsupportedOperation(const void*, int, int);
    // Push with kind, key and time 0.
    virtual int PushData(const uint8_t* data, int length);
    // Copies the oldest message into `destination` and removes it: true. False with
    // `*capacity` 0 when the queue is empty, and false with `*capacity` the message's
    // length when it does not fit (the message stays at the head). A message of at least
    // 24 bytes whose byte 4 is 2 or 3 puts bits 2..7 of its little-endian word at byte
    // 20 into `*tag`; otherwise `*tag` is left alone.
    virtual bool PopInto(int* capacity, uint8_t* destination, int* tag);
    // The oldest entry, handed to the caller; null when empty.
    virtual std::unique_ptr<Entry> PopItem();
    // True when the oldest message is older than the age limit.
    virtual bool IsTooOld() const;
    // Milliseconds since the oldest message came in; 0 when empty.
    virtual int64_t OldestAge() const;

    void Clear();
    // 100 .. 600000 ms; values outside are clamped.
    void SetAgeLimit(uint32_t milliseconds);
    // 16384 .. 1 GiB; values outside are clamped.
    void SetSizeLimit(int32_t bytes);

    uint32_t AgeLimit() const;
    int32_t SizeLimit() const;
    int32_t QueuedBytes() const;
    size_t Count() const;
    std::string LastError() const;

private:
    int64_t Now() const;
    int64_t OldestAgeLocked() const;
    void LowerBytesLocked(int32_t length);

    Clock m_clock;
    mutable std::mutex m_mutex;                   // guards everything below
    std::list<std::unique_ptr<Entry>> m_entries;  // oldest first
    int32_t m_nBytes = 0;
    uint32_t m_nAgeLimit = kDefaultAgeLimitMs;
    int32_t m_nSizeLimit = kMaxSizeLimit;
    std::string m_strLastError;
};
