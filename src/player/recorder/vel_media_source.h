#pragma once
// CVelMediaSource: where audio and video enter a recording. It takes raw media (16-bit
// PCM and uncompressed pictures from a capture program) or ready-encoded media (AAC
// frames and H.264 samples), encodes raw media (AAC, H.264), stamps the frames with
// their times, holds them back until the recording has begun at a video key frame and
// while it is paused, lays an optional watermark over the pictures, and delivers the
// frames to its sink (the MP4 recorder) and to the feeder's live callbacks. One source
// serves audio and video when both are recorded.
//
// Raw video is timed on the audio clock when there is sound: a picture's time is the
// start of the sound plus the samples received, plus the time since the last sound
// came in (at most that sound's length), so pictures between two large sound chunks
// keep their places.

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/picture/format_convertor.h"
#include "media/queue/byte_ring_buffer.h"
#include "platform/process/named_pulse_event.h"
#include "recorder/vel_audio_encoder.h"
#include "recorder/vel_media_feeder.h"
#include "recorder/vel_watermark.h"

class CVideoEncoder;

class CVelMediaSource : public CVelMediaFeeder {
public:
    static constexpr const char* kIndexEventName = "VelIndexImagePreparedEvent";
    static constexpr const char* kTwoVideosEventName = "VelTwoVideosCapturingDataEvent";
    static constexpr const char* kSingleVideoEventName = "VelSingleVideoCapturingDataEvent";
    static constexpr const char* kPreVideoEventName = "VelPreVideoCapturingDataEvent";

    explicit CVelMediaSource(CMsgQueueTime::Clock liveClock = {});
    ~CVelMediaSource() override;

    // A raw picture (`encode`) or an encoded H.264 sample whose `time` is its duration
    // in the output track's scale.
    virtual void PushVideo(const uint8_t* data, uint32_t length, bool encode, bool key,
                           int64_t time, uint8_t extra);
    // An encoded H.264 sample of `duration` ticks presented `compositionOffset` ticks
    // after its decoding time (both in the output track's scale).
    virtual void PushReadyVideo(const uint8_t* data, uint32_t length, bool key, int64_t duration,
                                int32_t compositionOffset);
    // `pcm`: `length` 16-bit samples; otherwise `length` bytes of one AAC frame.
    virtual void PushAudio(const uint8_t* data, uint32_t length, bool pcm);

    void HandleAudio(CVelMediaFrame* frame) override;
    void HandleVideo(CVelMediaFrame* frame, int queuedVideo) override;
    void HandleOther(CVelMediaFrame*) override {}

    // The watermark's place for a configured position: 1 top right, 2 bottom left, 3
    // bottom right, 4 centre, any other top left (the overlay kinds of the watermark).
    static int WatermarkKind(int position);

    // Codes the last frame of sound that the encoder still holds (it looks one frame
    // ahead), in order behind what is queued; waits at most `wait` for the frame thread.
    // True when done.
    virtual bool FinishRecording(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

    virtual void SetTwoVideoMode(bool on) { m_bTwoVideoMode = on; }
    static void SetRunningVideoCount(int count);
    static int RunningVideoCount();
    virtual void SetHold(bool hold);
    virtual bool IsHeld() const { return m_bHeld; }
    virtual void DropQueuedVideo();
    virtual void SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                  size_t ppsLength);
    virtual void SetAudioConfig(const uint8_t* data, size_t length);
    virtual void GetAudioConfig(const uint8_t** data, size_t* length) const;
    virtual void SetRecording(bool on);
    virtual bool IsRecording() const { return m_bRecording; }
    virtual void ReleaseResources();
    virtual void SetSink(CVelMediaSink* sink);
    virtual void ClearSink() { SetSink(nullptr); }
    // False (and no audio encoder) when it has no frame size.
    virtual bool SetAudioEncoder(CVelAudioEncoder* encoder);
    // False (and no video encoder) when it is not open with a size and format.
    virtual bool SetVideoEncoder(CVideoEncoder* encoder);
    virtual bool SetConversion(bool enabled, int srcWidth, int srcHeight, int srcFormat,
                               int dstWidth, int dstHeight, int dstFormat);
    // A copy of the last snapshot picture (the caller frees it with free): false when none
    // is waiting.
    virtual bool GetSnapshotEx(uint8_t** copy, uint32_t* length, int* format, int* width,
                               int* height);
    virtual bool GetSnapshot(uint8_t** copy, uint32_t* length, int* format);
    virtual void SetFrameRate(int rate);
    virtual int64_t VideoTimeAt(int64_t frames) const;
    virtual int64_t SamplesToMicros(int64_t samples) const;
    // A copy of the last OCR picture (freed with free) and its time (ms since the start).
    virtual bool GetOcrPicture(uint8_t** copy, uint32_t* length, int64_t* time);

    CVelMediaSink* Sink() const { return m_pSink; }
    std::recursive_mutex& DeliveryMutex() { return m_deliveryMutex; }
    int FramePeriod() const { return m_nFramePeriod; }
    int FrameRate() const { return m_nFrameRate; }
    // Counters, for the owner and the tests.
    int64_t AllSamples() const { return m_nAllSamples; }
    int64_t RecordedSamples() const { return m_nRecordedSamples; }
    int64_t EncodedSamples() const { return m_nEncodedSamples; }
    int64_t DeliveredSamples() const { return m_nDeliveredSamples; }

private:
    void SetEvent(std::unique_ptr<v7::platform::CNamedPulseEvent>& event);
    void DeliverFrame(CVelMediaFrame* frame);
    void EncodeAudioFrame();
    void FinishAudio();
    static constexpr uint8_t kFinishMark = 0xF1;
    bool HaveAudioEncoder() const { return m_pAudioEncoder != nullptr && !m_pcmFrame.empty(); }

    std::atomic<CVelMediaSink*> m_pSink{nullptr};
    std::recursive_mutex m_deliveryMutex;

    CVelAudioEncoder* m_pAudioEncoder = nullptr;
    int m_nSampleRate = 16000;
    int m_nAudioFrameSamples = 0;
    std::vector<int16_t> m_pcmFrame;
    CByteRingBuffer m_pcmRing;
    std::atomic<int64_t> m_nAllSamples{0};
    std::atomic<int64_t> m_nRecordedSamples{0};
    std::atomic<int64_t> m_nEncodedSamples{0};
    std::atomic<int64_t> m_nDeliveredSamples{0};
    int64_t m_nAudioStart = 0;
    int64_t m_nRecordStart = 0;
    int64_t m_nEncodedAudioFrames = 0;
    std::atomic<int64_t> m_nFinishes{0};
    // For each frame inside the encoder: whether its sound was captured while recording.
    std::deque<bool> m_frameCounted;
    // When the last sound came in (capture clock, µs) and how long it was (µs).
    int64_t m_nLastAudioArrival = 0;
    int64_t m_nLastAudioLength = 0;

    CVideoEncoder* m_pVideoEncoder = nullptr;
    std::vector<uint8_t> m_videoOutput;
    int m_nFrameRate = 15;
    int m_nFramePeriod = 66667;
    int m_nKeyRate = 0;
    int m_nBitRate = 0;
    int64_t m_nLastVideoTime = 0;
    int64_t m_nVideoClockStart = 0;
    bool m_bVideoClockSet = false;

    std::vector<uint8_t> m_sps;
    std::vector<uint8_t> m_pps;
    std::vector<uint8_t> m_audioConfig;

    bool m_bConvert = false;
    CFormatConvertor m_convertor;
    std::vector<uint8_t> m_converted;
    int m_nSrcWidth = 0;
    int m_nSrcHeight = 0;
    int m_nSrcFormat = 0;
    int m_nDstWidth = 0;
    int m_nDstHeight = 0;
    int m_nDstFormat = 0;

    std::unique_ptr<CVelWaterMarkFromFile> m_pWatermark;

    // Under the general lock.
    std::vector<uint8_t> m_snapshot;
    bool m_bSnapshotWaiting = false;
    int m_nSnapshotFormat = 0;
    int m_nSnapshotWidth = 0;
    int m_nSnapshotHeight = 0;

    std::atomic<bool> m_bRecordArmed{false};
    std::atomic<bool> m_bRecording{false};
    bool m_bDroppedWhileGated = false;
    std::atomic<bool> m_bPreCaptureSignalled{false};
    std::atomic<bool> m_bAudioSignalled{false};
    std::atomic<bool> m_bWaitingFirstSecond{false};
    uint32_t m_nFirstPictureTick = 0;
    std::atomic<bool> m_bTwoVideoMode{false};
    std::atomic<bool> m_bCounted{false};

    int32_t m_nNeedDiscardTimes = 0;
    int32_t m_nCurrentDiscardTimes = 0;

    std::mutex m_eventMutex;  // guards the events' handles
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pIndexEvent;
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pTwoVideosEvent;
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pSingleVideoEvent;
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pPreVideoEvent;
};
