#pragma once
// The audio device layer: moves 16-bit mono PCM between the sound devices and one
// audio session, one frame (20 ms) at a time, on a tick per direction.
//
// IVelWinAudio is the interface a session drives (its slots in order below) and
// the part every device shares: the device data, the attached session and the
// device lock around each call into it. CreateWinAudioDevice makes the device of
// a session: CVelDirectMediaObjectSound (echo cancelling over webrtc's audio
// processing) when both a capture and a playback endpoint exist, else
// CVelDirectSound (the plain device). Tests may install a maker of their own
// with SetWinAudioDeviceMaker.
//
// What a device owes the session:
// - every call into the session (FillPlaybackFrame through PlaybackFrameFromSession,
//   ProcessCaptureFrame through CaptureFrameToSession) runs with the device lock
//   held, and only while a session (or a frame sink) is attached;
// - AttachSession(device, nullptr) returns only after a running call has ended,
//   and no call starts after it;
// - Stop and the destructor stop the ticks and join their threads; nothing ticks
//   once the destructor has returned.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CVelAudioSession;

// A sound device as the session's callers see it: a caller-allocated array of
// these 1,025-byte records crosses the interface, and the texts are kept in the
// device tester's settings.
struct AudioDeviceInfo {
    char id[512] = {};           // device id text, NUL-terminated
    char description[512] = {};  // what the user is shown, NUL-terminated
    uint8_t isDefault = 0;       // 1 for the system's default device of its direction
};
static_assert(sizeof(AudioDeviceInfo) == 1025, "the device record is 1,025 bytes");

// Where a device's frames go in place of a session (a device tester's meter, a
// test): captured frames in, played frames out. Called with the device lock held.
class IAudioFrameSink {
public:
    virtual ~IAudioFrameSink() = default;
    virtual void OnCaptureFrame(uint8_t* frame, int bytes) = 0;
    // Fills `frame`; the bytes filled.
    virtual int OnPlaybackFrame(uint8_t* frame, int bytes) = 0;
};

class IVelWinAudio {
public:
    IVelWinAudio() = default;
    IVelWinAudio(const IVelWinAudio&) = delete;
    IVelWinAudio& operator=(const IVelWinAudio&) = delete;

    // Slot 0: stops a running device and joins its tick threads.
    virtual ~IVelWinAudio() = default;
    // Slots 1, 2: `*count` in is the number of records given (0: up to 100, when
    // only counting with null records); out, the devices found, at most that many.
    virtual bool GetCaptureDevices(short* count, AudioDeviceInfo* records) = 0;
    virtual bool GetPlaybackDevices(short* count, AudioDeviceInfo* records) = 0;
    // Slot 3: the ids are AudioDeviceInfo id texts, null for no device that way.
    virtual bool Open(const char* captureId, const char* playbackId, int rate, int frameMs,
                      bool useCapture, bool usePlayback) = 0;
    virtual bool Close() = 0;                                                // slot 4
    virtual bool Start() = 0;                                                // slot 5
    virtual bool Stop() = 0;                                                 // slot 6
    virtual bool Reopen(const char* captureId, const char* playbackId) = 0;  // slot 7
    virtual bool OnCaptureTick() = 0;                                        // slot 8
    virtual bool OnPlaybackTick() = 0;                                       // slot 9
    virtual bool StopCapture() = 0;                                          // slot 10
    virtual bool StopPlayback() = 0;                                         // slot 11
    virtual bool SetEchoCancel(bool on) = 0;                                 // slot 12
    virtual bool SetAutoGain(bool on) = 0;                                   // slot 13
    virtual bool IsEchoCancel() = 0;                                         // slot 14
    virtual bool IsAutoGain() = 0;                                           // slot 15

    // The session's legacy device mode, copied in before each Open.
    void SetLegacyMode(bool on) { m_bLegacyMode = on; }
    bool IsLegacyMode() const { return m_bLegacyMode; }

protected:
    // One playback frame from the attached session (FillPlaybackFrame) under the
    // device lock: its result, or 0 with the frame zeroed when none is attached.
    int PlaybackFrameFromSession(uint8_t* frame, int bytes);
    // One captured frame to the attached session (ProcessCaptureFrame) under the
    // device lock; nothing when none is attached.
    void CaptureFrameToSession(uint8_t* frame, int bytes);

private:
    friend void AttachSession(IVelWinAudio* device, CVelAudioSession* session);
    friend void AttachFrameSink(IVelWinAudio* device, IAudioFrameSink* sink);

    std::mutex m_deviceLock;                 // guards m_pSession, m_pSink and every call into them
    CVelAudioSession* m_pSession = nullptr;  // not owned
    IAudioFrameSink* m_pSink = nullptr;      // not owned; served before a session
    std::atomic<bool> m_bLegacyMode{false};
};

// Stores the session that receives the device's frames (null: none), under the
// device lock: a call into the old session that is running ends first.
void AttachSession(IVelWinAudio* device, CVelAudioSession* session);
// The same for a frame sink, which takes the frames in place of any session.
void AttachFrameSink(IVelWinAudio* device, IAudioFrameSink* sink);

// The device layer of a new session, or null.
IVelWinAudio* CreateWinAudioDevice();
// The kind of the last device CreateWinAudioDevice chose itself (not through a
// maker): 1 the echo-cancelling device, 0 the plain one, -1 none yet.
int LastWinAudioDeviceKind();

// What CreateWinAudioDevice makes; an empty function restores the default.
// The maker's devices belong to the session that asked.
using WinAudioDeviceMaker = std::function<IVelWinAudio*()>;
void SetWinAudioDeviceMaker(WinAudioDeviceMaker maker);

// True when the echo-cancelling device can serve: at least one capture and one
// playback endpoint exist (the system is always "newer" here).
bool IsVoiceCaptureDspUsable();

// The minimum device latency in frames of `rate`: MIN_LATENCY_MSEC when it holds
// 1 to 31 digits and nothing else (clamped to 10..1,000 ms), else
// GetDefaultLatencyMs, times rate / 1000, truncated.
int GetMinLatencyFrames(int rate);
int GetDefaultLatencyMs();  // 120
// The latency milliseconds a MIN_LATENCY_MSEC value gives (null: unset).
int LatencyMsFromText(const char* text);
