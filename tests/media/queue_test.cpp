// The byte queues: CMsgQueue's capacity, drop-oldest, refusals and wrapping,
// and CByteRingBuffer's limits and wrapping.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "audio_signal.h"
#include "media/queue/byte_ring_buffer.h"
#include "media/queue/msg_queue.h"

namespace {

using v7test::Bytes;

// Checks both queues by storing runs of counting bytes and comparing what comes back, so that a
// lost or shifted byte shows. Message counts up from `first` and goes on from 255 to 0; Push and
// Pop wrap CMsgQueue's pointer and length calls. CMsgQueue keeps message boundaries and spends 4
// more bytes on each message for its length, so two 4-byte messages fill a 16-byte store.
// CByteRingBuffer keeps no boundaries and may take or give part of what is asked.
Bytes Message(size_t size, uint8_t first) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Hands the queue's result on unchanged: the length stored, 0 from a queue that is not open, or
// kPushRefused.
int Push(CMsgQueue& queue, const Bytes& message) {
    return queue.Push(message.data(), int(message.size()));
}

// The next message when it fits in `room`; empty otherwise.
Bytes Pop(CMsgQueue& queue, int room = 4096) {
    // The extra byte keeps the buffer from being empty even for a room of 0.
    Bytes out(size_t(room) + 1);
    // In: the room offered. Out: the length of the message taken.
    int length = room;
    if (!queue.Pop(&length, out.data())) return {};
    out.resize(size_t(length));
    return out;
}

TEST(MsgQueue, OpenSizesTheStore) {
    const struct {
        int size;
        bool kib;
        bool opens;
        int capacity;
    } rows[] = {
        {0x300000, false, true, 0x200000},  // clamped to 2 MiB
        {128, true, true, 131072},
        {3000, true, true, 0x200000},        // KiB clamped too
        {0x7FFFFFFF, true, true, 0x200000},  // without overflowing on the way
        {0x80000, false, true, 0x80000},
        {0, false, false, 0x10000},  // refused: the queue stays closed
        {-16, true, false, 0x10000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + (row.kib ? " KiB" : " bytes"));
        CMsgQueue queue;
        EXPECT_EQ(queue.Open(row.size, true, row.kib), row.opens);
        EXPECT_EQ(queue.IsOpen(), row.opens);
        // A refused Open leaves the capacity at 65,536, so only IsOpen tells whether the queue can
        // be used.
        EXPECT_EQ(queue.Capacity(), row.capacity);
        EXPECT_EQ(Push(queue, Message(8, 0)), row.opens ? 8 : 0);
    }
}

TEST(MsgQueue, ASecondOpenChangesNothing) {
    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(64, false, false));
    ASSERT_EQ(Push(queue, Message(10, 1)), 10);
    // The second Open returns true although its size and flags are ignored, so its result does not
    // tell a caller that they took effect.
    EXPECT_TRUE(queue.Open(128, true, true));
    EXPECT_EQ(queue.Capacity(), 64);
    EXPECT_FALSE(queue.IsDropOldest());
    EXPECT_EQ(queue.MessageCount(), 1);
    EXPECT_EQ(Pop(queue), Message(10, 1));
}

TEST(MsgQueue, DropOldestKeepsTheNewestThatFit) {
    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(16, true, false));
    // Each message takes 4 + 4 bytes. The third would need 24 of the 16, so the one starting with
    // 0 is dropped and those starting with 10 and 20 stay.
    for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(Push(queue, Message(4, uint8_t(10 * i))), 4);
    EXPECT_EQ(queue.MessageCount(), 2);
    EXPECT_EQ(queue.UsedBytes(), 16);
    // Payload only: 2 x 4 bytes, where UsedBytes counts the length fields as well.
    EXPECT_EQ(queue.GetDataSize(), 8);
    EXPECT_EQ(Pop(queue), Message(4, 10));
    EXPECT_EQ(Pop(queue), Message(4, 20));
    EXPECT_TRUE(Pop(queue).empty());
    // Even with drop-oldest a message must fit beside its length field.
    EXPECT_EQ(Push(queue, Message(13, 0)), CMsgQueue::kPushRefused);
    // 12 + 4 bytes fill the store exactly.
    EXPECT_EQ(Push(queue, Message(12, 0)), 12);
}

TEST(MsgQueue, RefusedPushesChangeNothing) {
    CMsgQueue closed;
    EXPECT_EQ(Push(closed, Message(4, 0)), 0);  // before Open
    int length = 16;
    uint8_t out[16];
    EXPECT_FALSE(closed.Pop(&length, out));
    EXPECT_EQ(length, 16);  // untouched before Open

    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(16, false, false));
    ASSERT_EQ(Push(queue, Message(4, 1)), 4);
    ASSERT_EQ(Push(queue, Message(4, 2)), 4);
    // A valid address, so that the rows using it can be refused for their length alone.
    const uint8_t byte = 7;
    const Bytes another = Message(4, 3);
    const struct {
        const char* what;
        const uint8_t* data;
        int length;
    } rows[] = {
        {"no room without drop-oldest", another.data(), 4},
        {"an empty message", &byte, 0},
        {"a negative length", &byte, -5},
        {"no data", nullptr, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(queue.Push(row.data, row.length), CMsgQueue::kPushRefused);
        EXPECT_EQ(queue.MessageCount(), 2);
        EXPECT_EQ(queue.UsedBytes(), 16);
    }
    EXPECT_EQ(Pop(queue), Message(4, 1));
    EXPECT_EQ(Pop(queue), Message(4, 2));
    // A zero-length message would have stood at the head for good: none was stored.
    EXPECT_EQ(queue.MessageCount(), 0);
    EXPECT_EQ(Push(queue, Message(4, 9)), 4);
    EXPECT_EQ(Pop(queue), Message(4, 9));
}

// A 16-byte store whose write position is moved to `start` first: the length
// field and the payload wrap at every place past the end.
TEST(MsgQueue, MessagesAcrossTheEndReadBackIntact) {
    // A first message of start - 4 bytes takes `start` bytes with its length field. From 5 the
    // second message's last payload byte wraps to 0; from 12 the field ends exactly at the end and
    // the payload starts at 0; from 13 the field itself is split, three bytes before the end and
    // one after.
    for (int start = 5; start <= 15; ++start) {
        SCOPED_TRACE(start);
        CMsgQueue queue;
        ASSERT_TRUE(queue.Open(16, false, false));
        ASSERT_EQ(Push(queue, Message(size_t(start - 4), 0)), start - 4);
        ASSERT_EQ(Pop(queue).size(), size_t(start - 4));
        ASSERT_EQ(Push(queue, Message(8, 100)), 8);
        EXPECT_EQ(queue.GetDataSize(), 8);
        EXPECT_EQ(Pop(queue), Message(8, 100));
        EXPECT_EQ(queue.GetDataSize(), 0);
    }
}

TEST(MsgQueue, PopWithTooLittleRoomKeepsTheMessage) {
    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(64, false, false));
    ASSERT_EQ(Push(queue, Message(12, 5)), 12);
    uint8_t out[12] = {};
    int length = 10;
    EXPECT_FALSE(queue.Pop(&length, out));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(queue.MessageCount(), 1);
    // The failed Pop set the length to 0, so the room has to be given again before each new try.
    length = 12;
    EXPECT_TRUE(queue.Pop(&length, out));
    EXPECT_EQ(length, 12);
    EXPECT_EQ(Bytes(out, out + 12), Message(12, 5));
    length = 12;
    EXPECT_FALSE(queue.Pop(&length, out));  // empty
    EXPECT_EQ(length, 0);
}

TEST(MsgQueue, ClearDropsTheMessagesAndKeepsTheStore) {
    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(32, false, false));
    ASSERT_EQ(Push(queue, Message(20, 0)), 20);
    queue.Clear();
    EXPECT_EQ(queue.GetDataSize(), 0);
    EXPECT_EQ(queue.MessageCount(), 0);
    EXPECT_EQ(Push(queue, Message(28, 3)), 28);  // the whole store is free again
    EXPECT_EQ(Pop(queue), Message(28, 3));
}

TEST(ByteRingBuffer, TakesWhatFitsAndGivesWhatIsThere) {
    CByteRingBuffer ring;
    uint8_t none[4] = {};
    EXPECT_EQ(ring.Read(none, 4), 0);  // empty
    const Bytes big = Message(70000, 0);
    // Unlike CMsgQueue, the ring stores the part that fits and returns its size, so a caller must
    // compare the result with what it offered.
    EXPECT_EQ(ring.Write(big.data(), int(big.size())), 65536);
    EXPECT_EQ(ring.GetDataSize(), 65536);
    EXPECT_EQ(ring.Write(big.data(), 1), 0);  // full
    Bytes out(70000);
    EXPECT_EQ(ring.Read(out.data(), int(out.size())), 65536);
    out.resize(65536);
    EXPECT_EQ(out, Bytes(big.begin(), big.begin() + 65536));

    // Negative lengths move nothing either way.
    ASSERT_EQ(ring.Write(big.data(), 100), 100);
    EXPECT_EQ(ring.Write(big.data(), -1), 0);
    // 100 bytes are waiting here, so the 0 comes from the negative length and not from an empty
    // ring.
    EXPECT_EQ(ring.Read(out.data(), -1), 0);
    EXPECT_EQ(ring.GetDataSize(), 100);
    ring.Clear();
    EXPECT_EQ(ring.GetDataSize(), 0);
}

TEST(ByteRingBuffer, WrapsAtTheEnd) {
    CByteRingBuffer ring;
    const Bytes first = Message(60000, 1);
    ASSERT_EQ(ring.Write(first.data(), int(first.size())), 60000);
    Bytes out(60000);
    // Reading everything back empties the ring but leaves both positions at 60,000, which is what
    // makes the next write wrap.
    ASSERT_EQ(ring.Read(out.data(), 60000), 60000);
    const Bytes second = Message(10000, 7);  // 5,536 bytes before the end, the rest from the start
    ASSERT_EQ(ring.Write(second.data(), int(second.size())), 10000);
    Bytes back(10000);
    // The first read ends at 64,000, before the end; the second takes the last 1,536 bytes there
    // and 4,464 from the start, so the wrap falls inside one read.
    EXPECT_EQ(ring.Read(back.data(), 4000), 4000);
    EXPECT_EQ(ring.Read(back.data() + 4000, 6000), 6000);
    EXPECT_EQ(back, second);
}

}  // namespace
