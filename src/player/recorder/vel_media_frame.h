#pragma once
// The recorder's media moves between its stages as reference-counted frames
// (CVelMediaFrame) carried by small messages (CVelMediaFrameMsg) in linked queues
// (CVelMediaFrameMsgQueue). A sink (CVelMediaSink) owns such a queue and is woken by
// each delivery; a media flow (CVelMediaFlow) is what the recorder controller drives.

#include <atomic>
#include <cstdint>
#include <mutex>

class CVelRecorderConfig;

enum VelMediaFrameType : uint16_t {
    kVelFrameAudio = 3,
    kVelFrameVideo = 27,
    kVelFrameOther1 = 32,
    kVelFrameOther2 = 33,
};

class CVelMediaFrame {
public:
    static constexpr uint32_t kTimeBase = 1000000;  // microseconds

    // Takes `data` (from malloc; freed with free when the last reference goes).
    CVelMediaFrame(uint16_t type, uint8_t* data, uint32_t length, int64_t time,
                   uint32_t durationLow, uint32_t durationHigh, bool realTime, bool key,
                   uint8_t extra);
    virtual ~CVelMediaFrame();
    CVelMediaFrame(const CVelMediaFrame&) = delete;
    CVelMediaFrame& operator=(const CVelMediaFrame&) = delete;

    void AddRef();
    // True when the last reference went: the caller then deletes the frame.
    [[nodiscard]] bool Release();
    uint16_t Refs() const;

    // `duration` in `scale` units, rounded half up; unchanged at the frame's own base.
    uint32_t RescaleDuration(uint32_t scale) const;

    uint16_t type;
    uint8_t* data;
    bool key;
    uint32_t length;
    // A capture time in microseconds when `realTime`; otherwise the producer's ready
    // sample duration in the output track's time scale.
    int64_t time;
    // Video: the frame period in microseconds; audio: samples per channel (1024 for AAC).
    uint64_t duration;
    uint32_t timeBase = kTimeBase;
    bool realTime;
    uint8_t extra;
    // A ready H.264 sample's ticks from its decoding to its presentation time, in the
    // output track's time scale (0 unless pictures are shown out of their coding order).
    int32_t compositionOffset = 0;

private:
    mutable std::mutex m_mutex;  // guards m_nRefs
    uint16_t m_nRefs = 1;
};

// Releases `frame` and deletes it when that was its last reference.
void ReleaseFrame(CVelMediaFrame* frame);

class CVelMediaFrameMsg {
public:
    enum Kind : int32_t { kFromSink = 0, kAudio = 1, kVideo = 2 };

    CVelMediaFrameMsg(CVelMediaFrame* frame, int32_t kind) : pFrame(frame), msgKind(kind) {}
    // The message does not own its frame: its consumer releases it.
    virtual ~CVelMediaFrameMsg() = default;

    CVelMediaFrameMsg* next = nullptr;
    CVelMediaFrame* pFrame;
    int32_t msgKind;
};

class CVelMediaFrameMsgQueue {
public:
    CVelMediaFrameMsgQueue() = default;
    // Deletes the messages still queued and releases their frames.
    virtual ~CVelMediaFrameMsgQueue();
    CVelMediaFrameMsgQueue(const CVelMediaFrameMsgQueue&) = delete;
    CVelMediaFrameMsgQueue& operator=(const CVelMediaFrameMsgQueue&) = delete;

    void Append(CVelMediaFrameMsg* msg);
    // The oldest message, unlinked; null at once when the queue is empty.
    CVelMediaFrameMsg* PopHead();
    // The messages whose kind is kVideo.
    int CountVideo() const;

private:
    mutable std::recursive_mutex
        m_mutex;  // guards the links; m_pHead is read alone by PopHead's test
    std::atomic<CVelMediaFrameMsg*> m_pHead{nullptr};
};

class CVelMediaSink {
public:
    CVelMediaSink() = default;
    virtual ~CVelMediaSink() = default;
    CVelMediaSink(const CVelMediaSink&) = delete;
    CVelMediaSink& operator=(const CVelMediaSink&) = delete;

    // Takes over the caller's reference to `frame` (null is ignored), queues it and
    // calls Signal.
    virtual void Deliver(CVelMediaFrame* frame);
    virtual void Signal() = 0;

protected:
    CVelMediaFrameMsgQueue m_queue;

private:
    std::recursive_mutex m_deliverMutex;  // one delivery at a time
};

class CVelMediaFlow {
public:
    CVelMediaFlow() = default;
    virtual ~CVelMediaFlow() { m_pConfig = nullptr; }
    CVelMediaFlow(const CVelMediaFlow&) = delete;
    CVelMediaFlow& operator=(const CVelMediaFlow&) = delete;

    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool OpenOutput() = 0;
    virtual bool CloseOutput() = 0;
    virtual const char* GetInfoText() = 0;
    virtual CVelRecorderConfig* SetConfig(CVelRecorderConfig* config) {
        m_pConfig = config;
        return m_pConfig;
    }
    virtual CVelRecorderConfig* GetConfig() { return m_pConfig; }

protected:
    CVelRecorderConfig* m_pConfig = nullptr;  // not owned
};
