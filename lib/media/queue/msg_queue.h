#pragma once
// CMsgQueue: a bounded queue of byte messages between a producing and a consuming
// thread (capture and encoding, received streams and playback), kept in one
// circular byte store with its own lock.
//
// Every message is stored as a 4-byte little-endian length n and then its n bytes;
// both parts may wrap from the end of the store to its start, the length field
// included, so a message costs n + 4 bytes of the capacity. Nothing signals new
// data: the consumer polls. No allocation happens after Open, and every call is at
// most two block copies.

#include <cstdint>
#include <memory>
#include <mutex>

class CMsgQueue {
public:
    // The largest store Open makes, in bytes (2 MiB).
    static constexpr int kMaxCapacity = 0x200000;
    // What Push answers when a message cannot be stored.
    static constexpr int kPushRefused = -3;

    CMsgQueue() = default;
    virtual ~CMsgQueue() = default;
    CMsgQueue(const CMsgQueue&) = delete;
    CMsgQueue& operator=(const CMsgQueue&) = delete;

    // Makes the store: `size` bytes, or KiB when `sizeInKiB`, at most kMaxCapacity.
    // With `dropOldest` a message that does not fit pushes out the oldest ones.
    // True at once (and nothing changes) when the queue is open already; false for
    // a size of 0 or less and when the store cannot be allocated (the queue stays
    // closed).
    bool Open(int size, bool dropOldest, bool sizeInKiB);

    // Appends one message of `length` bytes: `length` on success, 0 before Open,
    // kPushRefused for a length of 0 or less (an empty message would stand at the
    // head for good), for a message longer than the capacity less its length
    // field, and, without drop-oldest, when it does not fit in the free space.
    // A refused message changes nothing.
    int Push(const uint8_t* data, int length);

    // Takes the oldest message into `destination` when `*length` (the room there)
    // can hold it: `*length` becomes its size and the result is true. Otherwise
    // (empty, or the message longer than the room) `*length` becomes 0, the result
    // is false and the message stays for a call with more room. Before Open: false,
    // `*length` untouched.
    bool Pop(int* length, uint8_t* destination);

    // Drops every message; the store stays.
    void Clear();

    // The payload bytes waiting (the used bytes less 4 per message); 0 when empty.
    int GetDataSize() const;

    // The store's size in bytes (64 KiB until Open sets it).
    int Capacity() const;
    // Bytes taken by the messages with their length fields.
    int UsedBytes() const;
    int MessageCount() const;
    bool IsDropOldest() const;
    bool IsOpen() const;

private:
    // Copies between the store at `position` and outside, wrapping at the end.
    void CopyIn(int position, const uint8_t* data, int length);
    void CopyOut(int position, uint8_t* data, int length) const;
    int LengthAt(int position) const;
    void WriteLengthAt(int position, int length);
    void DropOldest();

    mutable std::mutex m_lock;  // guards every field below
    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_nCapacity = 0x10000;
    int m_nReadPos = 0;
    int m_nWritePos = 0;
    int m_nUsed = 0;
    int m_nCount = 0;
    bool m_bDropOldest = false;
    bool m_bOpened = false;
};
