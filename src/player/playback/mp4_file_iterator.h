#pragma once
// Sample iterators: each walks one track of an MP4FileContext sample by sample and
// turns each sample into a packet of its queue. The video iterator rewrites samples into
// the start-code form the decoder takes, with the parameter sets in front of every sync
// sample.
//
// An iterator never blocks on its queue: whenever the queue holds more packets than the
// limit (100, or a seek's count until that is first exceeded) it sleeps one sample
// duration, so a queue with a consumer at playing speed settles a little above 100. A
// sample that cannot be read becomes a gap packet, and the end-of-stream packet still
// follows the last sample. Used by one thread at a time: the extraction thread, or the
// engine's command worker while that thread is paused.

#include <cstdint>
#include <vector>

#include "playback/av_packet_queue.h"
#include "playback/mp4_file_context.h"
#include "playback/playback_clock.h"

class MP4FileIterator {
public:
    virtual ~MP4FileIterator() = default;
    virtual bool HasMore() = 0;
    // Reads the next sample into the queue; false when it could not be read (a gap
    // packet was queued) or there is none left.
    virtual bool GetNextSample() = 0;
    // Repositions so that the queue holds `count` packets from `sampleId` on; false for id 0.
    virtual bool Seek(uint32_t sampleId, uint32_t count) = 0;
    // Queues sample 1 prepared as a sync sample (video only).
    virtual void AddFirstVideoSample() = 0;
    // The throttling sleeps end early once `stop` is raised (the extraction thread's).
    virtual void SetStopSignal(const StopSignal* stop) = 0;
};

constexpr uint32_t kIteratorQueueLimit = 100;

// What both iterators share: the walk, the throttling, gap and end packets, Seek.
class MP4SampleIterator : public MP4FileIterator {
public:
    bool HasMore() override { return m_nCurrentId < m_nSampleCount; }
    bool GetNextSample() override;
    bool Seek(uint32_t sampleId, uint32_t count) override;
    void AddFirstVideoSample() override {}
    void SetStopSignal(const StopSignal* stop) override { m_pStop = stop; }

    uint32_t GetCurrentId() const { return m_nCurrentId; }
    uint32_t GetQueueLimit() const { return m_nQueueLimit; }

protected:
    // `clock` (not owned) paces the throttling; the system clock when null.
    MP4SampleIterator(MP4FileContext* context, AVPacketQueue* queue, uint32_t sampleCount,
                      PlaybackClock* clock);

    // Reads and prepares sample `sampleId` into `packet`; false when it cannot be read.
    virtual bool ReadPacket(uint32_t sampleId, AVSamplePacket* packet) = 0;
    // The packet queued in place of a sample that could not be read.
    virtual AVSamplePacket GapPacket(uint32_t sampleId) = 0;
    virtual uint32_t TimeScale() = 0;
    // Whether the read of the next sample is already served by AddFirstVideoSample.
    virtual bool TakeFirstSampleQueued() { return false; }
    virtual bool FirstSampleQueued() { return false; }

    // Milliseconds of `ticks` in `timeScale`; 0 for a time scale of 0.
    static uint64_t ToMilliseconds(uint64_t ticks, uint32_t timeScale);
    // The packet that owns the read's bytes, its duration in milliseconds.
    AVSamplePacket SamplePacket(const MP4SampleRead& sample, uint32_t sampleId);
    void QueueSample(const AVSamplePacket& packet);
    // Queues the end-of-stream packet when the current id is the last sample's.
    void QueueEndIfLast();

    MP4FileContext* m_pContext;
    AVPacketQueue* m_pQueue;
    uint32_t m_nSampleCount;
    uint32_t m_nCurrentId = 0;  // 0 before the first read
    uint32_t m_nQueueLimit = kIteratorQueueLimit;
    int64_t m_nTrackStart = 0;  // ticks, by the track's edit list: added to each packet's offset

private:
    PlaybackClock* m_pClock;
    const StopSignal* m_pStop = nullptr;
};

class VideoIterator : public MP4SampleIterator {
public:
    VideoIterator(MP4FileContext* context, AVPacketQueue* queue, PlaybackClock* clock = nullptr);
    ~VideoIterator() override = default;

    void AddFirstVideoSample() override;
    uint32_t GetFrameInterval() const { return m_nFrameInterval; }

protected:
    bool ReadPacket(uint32_t sampleId, AVSamplePacket* packet) override;
    AVSamplePacket GapPacket(uint32_t sampleId) override;
    uint32_t TimeScale() override { return m_nTimeScale; }
    bool TakeFirstSampleQueued() override;
    bool FirstSampleQueued() override { return m_bFirstSample; }

private:
    uint32_t m_nTimeScale;
    uint32_t m_nFrameInterval;      // ms; 40 when the track's frame rate reads as 0
    int m_nLengthSize = 0;          // bytes of each unit's length field
    std::vector<uint8_t> m_header;  // the parameter sets behind start codes
    bool m_bHeaderMalformed = false;
    bool m_bFirstSample = false;  // sample 1 was queued by AddFirstVideoSample
};

class AudioIterator : public MP4SampleIterator {
public:
    AudioIterator(MP4FileContext* context, AVPacketQueue* queue, PlaybackClock* clock = nullptr);
    ~AudioIterator() override = default;

protected:
    bool ReadPacket(uint32_t sampleId, AVSamplePacket* packet) override;
    AVSamplePacket GapPacket(uint32_t sampleId) override;
    uint32_t TimeScale() override { return m_nTimeScale; }

private:
    uint32_t m_nTimeScale;
};
