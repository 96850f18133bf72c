#pragma once
// CVelMediaFeeder: the threaded base of a media source. Producers queue frames from
// their own threads (Enqueue); the feeder's frame thread hands them one at a time to
// the subclass's audio and video handlers, so the handlers of one source never run at
// once. A live thread hands encoded media to two optional callbacks through a
// time-stamped queue: a consumer that falls more than 15 s behind is cut off (the queue
// is emptied, and delivery resumes with the next video key frame) instead of stalling
// the recording. The feeder also keeps the state its subclass shares: pause
// accounting, the snapshot and OCR requests and the watermark setting.
//
// Times are the system tick count (platform/tick_clock.h) in microseconds.

#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/named_pulse_event.h"
#include "recorder/auto_reset_event.h"
#include "recorder/msg_queue_time.h"
#include "recorder/vel_media_frame.h"

// Data, length, key flag, time low and high halves (capture clock, µs), user value.
using VelVideoCallback = void (*)(const uint8_t* data, uint32_t length, int key, uint32_t timeLow,
                                  uint32_t timeHigh, void* user);
// Data, length, time low and high halves, user value.
using VelAudioCallback = void (*)(const uint8_t* data, uint32_t length, uint32_t timeLow,
                                  uint32_t timeHigh, void* user);

// Receives a note when a requested snapshot picture was kept.
class IVelSnapshotObserver {
public:
    virtual ~IVelSnapshotObserver() = default;
    virtual void OnSnapshot() = 0;
};

class CVelMediaFeeder {
public:
    static constexpr uint32_t kLiveAgeLimitMs = 15000;
    static constexpr int32_t kLiveSizeLimit = 0x3200000;
    static constexpr size_t kWatermarkPathBytes = 1024;  // with its terminator
    static constexpr const char* kOcrEventName = "VelOCRImagePreparedEvent";

    // `liveClock` drives the live queue's ages (milliseconds); by default a steady clock.
    explicit CVelMediaFeeder(CMsgQueueTime::Clock liveClock = {});
    virtual ~CVelMediaFeeder();
    CVelMediaFeeder(const CVelMediaFeeder&) = delete;
    CVelMediaFeeder& operator=(const CVelMediaFeeder&) = delete;

    // What the subclass does with each frame, on the frame thread.
    virtual void HandleAudio(CVelMediaFrame* frame) = 0;
    virtual void HandleVideo(CVelMediaFrame* frame, int queuedVideo) = 0;
    virtual void HandleOther(CVelMediaFrame* frame) = 0;

    // Takes over the caller's reference to `frame`, queues it and wakes the frame thread.
    virtual void Enqueue(CVelMediaFrame* frame, int msgKind);
    // False when the threads run already, or when one cannot be started.
    virtual bool StartThreads();
    // Ends both threads (the frame thread hands on what is queued first) and waits.
    virtual void StopThreads();
    virtual void Signal();
    virtual void SetPaused(bool paused);
    virtual void SetNoBanner(int value) { m_nNoBanner = value; }
    virtual void SetSourceBusy(bool busy) { m_bSourceBusy = busy; }
    virtual void RequestSnapshot(int value);
    virtual void SetWaitForCapture(bool wait) { m_bWaitForCapture = wait; }
    // The user value is kept only when it is not null.
    virtual void SetVideoCallback(VelVideoCallback callback, void* user);
    virtual void SetAudioCallback(VelAudioCallback callback, void* user);
    // Copies at most 1023 bytes of `path`.
    virtual void SetWatermarkFile(const char* path, int position);
    virtual void SetOcrCapture(bool enabled, int intervalMs);

    bool IsRunning() const { return m_bRunning; }
    std::string WatermarkPath() {
        std::lock_guard<std::recursive_mutex> lock(m_generalLock);
        return m_szWatermarkPath;
    }
    bool IsPaused() const { return m_bPaused; }
    int64_t PausedTotal() const { return m_nPausedTotal; }
    // The video messages waiting for the frame thread.
    int QueuedVideo() const { return m_frameQueue.CountVideo(); }
    // Frames the handlers have finished with since construction.
    int64_t HandledFrames() const { return m_nHandled; }
    // The live items waiting for the live thread.
    size_t QueuedLive() const { return m_liveQueue.Count(); }

protected:
    virtual void RunFrameLoop();
    virtual void RunLiveLoop();
    // One frame to its handler; counts it by type.
    void HandleMessage(CVelMediaFrameMsg* msg, int* video, int* audio, int* other);
    // Pushes encoded media for the live callbacks and wakes the live thread.
    void PushLive(const uint8_t* data, uint32_t length, int kind, bool key, uint64_t time);
    bool HasAudioCallback() {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        return m_audioCallback != nullptr;
    }
    bool HasVideoCallback() {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        return m_videoCallback != nullptr;
    }
    // Tick count × 1000.
    static int64_t NowMicros();
    // Whether the recording was paused at `micros` (tick count × 1000): sound is gated by
    // when it was captured, not by when the frame thread reaches it.
    bool WasPausedAt(int64_t micros) const;

    std::atomic<bool> m_bRunning{false};
    std::atomic<int64_t> m_nHandled{0};
    CVelMediaFrameMsgQueue m_frameQueue;
    CAutoResetEvent m_frameEvent;
    CAutoResetEvent m_liveEvent;
    std::thread m_frameThread;
    std::thread m_liveThread;
    CMsgQueueTime m_liveQueue;
    std::recursive_mutex m_liveLock;
    std::recursive_mutex m_snapshotLock;
    std::recursive_mutex m_ocrLock;
    std::recursive_mutex m_generalLock;

    static constexpr size_t kPausesKept = 256;
    mutable std::mutex m_pauseMutex;                   // guards m_pauses
    std::deque<std::pair<int64_t, int64_t>> m_pauses;  // [start, end) in µs, the last open
    std::atomic<bool> m_bPaused{false};
    int64_t m_nPauseStart = 0;
    std::atomic<int64_t> m_nPausedTotal{0};
    std::atomic<bool> m_bHold{false};
    std::atomic<bool> m_bHeld{false};
    int32_t m_nSnapshotRequest = 0;  // under m_snapshotLock

    // Under m_ocrLock.
    bool m_bOcrEnabled = false;
    int m_nOcrInterval = 0;
    uint32_t m_nOcrLast = 0;
    std::vector<uint8_t> m_ocrPicture;
    size_t m_nOcrUsed = 0;
    bool m_bOcrTaken = true;
    int64_t m_nOcrTime = 0;
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pOcrEvent;

    std::mutex m_callbackMutex;  // guards the callbacks and their user values
    VelVideoCallback m_videoCallback = nullptr;
    void* m_pVideoUser = nullptr;
    VelAudioCallback m_audioCallback = nullptr;
    void* m_pAudioUser = nullptr;

    std::atomic<bool> m_bWatermarkOn{false};
    std::atomic<int32_t> m_nWatermarkPosition{0};
    char m_szWatermarkPath[kWatermarkPathBytes] = {};  // set before the threads start

    std::atomic<bool> m_bWaitForCapture{false};
    std::atomic<bool> m_bSourceBusy{false};
    std::atomic<int32_t> m_nNoBanner{0};
    IVelSnapshotObserver* m_pSnapshotObserver = nullptr;

public:
    void SetSnapshotObserver(IVelSnapshotObserver* observer) { m_pSnapshotObserver = observer; }
};
