/*
 * Counts the references to media frames and passes frames between threads in locked linked queues.
 * A frame starts with one reference, and ReleaseFrame deletes it when the last one goes. Messages
 * only point at their frames, so whoever pops a message must release the frame and delete the
 * message too.
 */
#include "recorder/vel_media_frame.h"

#include <cstdlib>

CVelMediaFrame::CVelMediaFrame(uint16_t frameType, uint8_t* payload, uint32_t payloadLength,
                               int64_t frameTime, uint32_t durationLow, uint32_t durationHigh,
                               bool isRealTime, bool isKey, uint8_t extraByte)
    : type(frameType),
      data(payload),
      key(isKey),
      length(payloadLength),
      time(frameTime),
      duration(static_cast<uint64_t>(durationHigh) << 32 | durationLow),
      realTime(isRealTime),
      extra(extraByte) {}

CVelMediaFrame::~CVelMediaFrame() {
    std::free(data);
    data = nullptr;
}

void CVelMediaFrame::AddRef() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nRefs;
}

// Only reports the last release: deleting here would destroy m_mutex while the guard still holds
// it.
bool CVelMediaFrame::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nRefs > 0) --m_nRefs;
    return m_nRefs == 0;
}

uint16_t CVelMediaFrame::Refs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nRefs;
}

uint32_t CVelMediaFrame::RescaleDuration(uint32_t scale) const {
    if (scale == timeBase) return static_cast<uint32_t>(duration);
    const uint64_t half = timeBase / 2;
    if (half == 0) return static_cast<uint32_t>(duration);
    // Dividing by half the base leaves twice the result, whose last bit does the rounding: 33333
    // µs at scale 48000 gives 3199, then (3199 + 1) / 2 = 1600.
    return static_cast<uint32_t>((duration * scale / half + 1) / 2);
}

void ReleaseFrame(CVelMediaFrame* frame) {
    if (frame != nullptr && frame->Release()) delete frame;
}

CVelMediaFrameMsgQueue::~CVelMediaFrameMsgQueue() {
    while (CVelMediaFrameMsg* msg = PopHead()) {
        ReleaseFrame(msg->pFrame);
        delete msg;
    }
}

void CVelMediaFrameMsgQueue::Append(CVelMediaFrameMsg* msg) {
    if (msg == nullptr) return;
    msg->next = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CVelMediaFrameMsg* head = m_pHead.load();
    if (head == nullptr) {
        m_pHead.store(msg);
        return;
    }
    while (head->next != nullptr) head = head->next;
    head->next = msg;
}

CVelMediaFrameMsg* CVelMediaFrameMsgQueue::PopHead() {
    // An empty queue is left without taking the lock. The head is read again under it because
    // another consumer may take the last message in between.
    if (m_pHead.load() == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CVelMediaFrameMsg* head = m_pHead.load();
    if (head == nullptr) return nullptr;
    m_pHead.store(head->next);
    head->next = nullptr;
    return head;
}

int CVelMediaFrameMsgQueue::CountVideo() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int count = 0;
    for (const CVelMediaFrameMsg* msg = m_pHead.load(); msg != nullptr; msg = msg->next) {
        if (msg->msgKind == CVelMediaFrameMsg::kVideo) ++count;
    }
    return count;
}

void CVelMediaSink::Deliver(CVelMediaFrame* frame) {
    if (frame == nullptr) return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deliverMutex);
        // The queue's reference is taken before the caller's is dropped, so the count cannot reach
        // zero in between.
        frame->AddRef();
        m_queue.Append(new CVelMediaFrameMsg(frame, CVelMediaFrameMsg::kFromSink));
        ReleaseFrame(frame);
    }
    Signal();
}
