#pragma once
// CVelSoundDevice: what both devices of the layer share over a sound back end:
// the device data, enumeration into device records, the buffer sizes, the two
// 20 ms tick timers with Start, Stop and the one-direction stops, and both ticks.
// CVelDirectSound and CVelDirectMediaObjectSound open their streams through it
// and differ in what they do with each captured frame.
//
// Threads: the caller's thread enumerates, opens, starts and stops; each
// direction ticks on its own timer thread. The streams and frame buffers are
// made by Open before the timers start and released by Close after they are
// joined; the flags the ticks read are atomics. A tick that finds its device
// stopped (a failed write marks it so) ends its own timer; the owner's next Stop,
// Start or Close joins the thread.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "media/device/audio_backend.h"
#include "media/device/audio_device.h"
#include "media/device/tick_timer.h"

class CVelSoundDevice : public IVelWinAudio {
public:
    // Frames the playback tick keeps queued beyond what the device is playing.
    static constexpr int kFramesAhead = 2;

    explicit CVelSoundDevice(std::shared_ptr<IAudioBackend> backend);
    // Derived devices Close in their own destructors, while their parts exist.
    ~CVelSoundDevice() override;

    bool GetCaptureDevices(short* count, AudioDeviceInfo* records) override;
    bool GetPlaybackDevices(short* count, AudioDeviceInfo* records) override;
    bool Close() override;
    bool Start() override;
    bool Stop() override;
    bool Reopen(const char* captureId, const char* playbackId) override;
    bool OnCaptureTick() override;
    bool OnPlaybackTick() override;
    bool StopCapture() override;
    bool StopPlayback() override;
    bool SetEchoCancel(bool on) override;
    bool SetAutoGain(bool on) override;

    // What the last Open worked out.
    int SampleRate() const { return m_nRate; }
    int SamplesPerFrame() const { return m_nSamplesPerFrame; }
    int BytesPerFrame() const { return m_nBytesPerFrame; }
    int CaptureBufferBytes() const { return m_nCaptureBufferBytes; }
    int PlaybackBufferBytes() const { return m_nPlaybackBufferBytes; }
    bool IsCaptureOpen() const { return m_bCaptureOpen; }
    bool IsPlaybackOpen() const { return m_bPlaybackOpen; }
    bool IsRunning() const { return m_bRunning; }
    IAudioBackend& Backend() { return *m_pBackend; }

    // The most frames a tick handles before it skips to the newest: 1 for frames
    // of up to 7 bytes, a quarter of the frame's bytes below 400, else 100.
    static int FrameLimit(int bytesPerFrame);
    // Device buffer bytes for frames of `bytesPerFrame` holding `samplesPerFrame`
    // at `rate`: the minimum latency in whole frames plus one (two at least).
    static int BufferBytes(int rate, int samplesPerFrame, int bytesPerFrame);

protected:
    // Open's shared part. The flags and sizes follow the arguments; the streams
    // of the directions named are released, and opened again on the endpoints
    // given (empty: the default) when their direction is present and wanted.
    // False for arguments out of range, no id at all, or a stream that will not open.
    bool OpenStreams(const char* captureId, const char* playbackId, int rate, int frameMs,
                     bool useCapture, bool usePlayback, const std::string& captureEndpoint,
                     const std::string& playbackEndpoint);
    // What Open found after its shared part: the frame buffers, the open flags.
    void FinishOpen(bool captureId, bool playbackId);
    // Works out the frame format of an Open (legacy mode: 22,050 Hz, 1,024
    // samples); false for a rate or frame length out of range.
    bool SetFormat(int rate, int frameMs);

    // A captured frame of BytesPerFrame: hands it on (by default to the session).
    virtual void OnCapturedFrame(uint8_t* frame) { CaptureFrameToSession(frame, m_nBytesPerFrame); }
    // A frame that is about to be played.
    virtual void OnPlayedFrame(const uint8_t* /*frame*/) {}
    // The playback tick checks the running flag (the plain device) or only needs
    // its stream (the echo-cancelling one).
    bool m_bPlaybackTickNeedsRunning = true;

    // The id of the default playback endpoint that the last playback enumeration found.
    std::string m_defaultPlaybackId;

    // The device data.
    bool m_bCapturePresent = false;  // an enumeration found a capture device
    bool m_bPlaybackPresent = false;
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nEchoCancel{0};
    std::atomic<int> m_nAutoGain{0};
    bool m_bNoiseSuppression = true;
    int m_nRate = 16000;
    int m_nFrameMs = 20;
    int m_nSamplesPerFrame = 320;
    int m_nBytesPerFrame = 640;
    int m_nPlaybackBufferBytes = 0;
    int m_nCaptureBufferBytes = 0;
    std::vector<uint8_t> m_captureFrame;   // the capture tick's
    std::vector<uint8_t> m_playbackFrame;  // the playback tick's
    std::atomic<bool> m_bCaptureOpen{false};
    std::atomic<bool> m_bPlaybackOpen{false};

    std::unique_ptr<IAudioStream> m_pCaptureStream;
    std::unique_ptr<IAudioStream> m_pPlaybackStream;

private:
    bool Enumerate(AudioDirection direction, short* count, AudioDeviceInfo* records);
    bool StartTimer(CTickTimer& timer, bool capture);
    // One direction stops; the device stops with it when the other is not open.
    bool StopDirection(std::atomic<bool>& open, const std::atomic<bool>& other, CTickTimer& timer);
    void JoinTimers();

    std::shared_ptr<IAudioBackend> m_pBackend;
    CTickTimer m_captureTimer;
    CTickTimer m_playbackTimer;
};

// Copies `text` into a device record's field: at most 511 bytes, cut before a
// partial UTF-8 character, always NUL-terminated.
void CopyDeviceText(char (&field)[512], const std::string& text);
