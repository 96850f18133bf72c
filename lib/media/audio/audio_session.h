#pragma once
// The audio session: the media engine's one audio object, as its callers hold it.
//
// A session opens a capture and a playback device through its device layer,
// runs each captured 20 ms frame through its capture chain and encoder to an
// encoded-data sink, decodes the received streams in its mixer and fills every
// playback frame with their mix; in test mode it runs the microphone test and
// plays a raw test sound or loops the captured sound back; and it reaches the
// system volumes of its devices. It is made with CreateWinAudioSession, set up
// once with Init and freed with DestroyWinAudioSession (never by delete).
//
// The caller's thread calls every operation. The device layer calls the session
// on its own tick threads; the events below are called on those threads, except
// where an operation says it calls one itself. Event receivers and sinks belong
// to the caller: the session only keeps their addresses, and a receiver must
// stay alive until it is replaced, or the session destroyed.

#include <cstdint>

#include "media/device/audio_device.h"

// Levels of captured and played frames and of received streams.
class IVelAudioSessionVolumeEvent {
public:
    // `streamId` 0 for the microphone and the test sound, else the received
    // stream's; `level` the mean absolute 16-bit sample value of the frame (0 for
    // a silent or suppressed one); `captureSide` true for captured frames and
    // received streams, false for the test sound and loopback frames played.
    virtual void OnLevel(int streamId, int level, bool captureSide) = 0;
    virtual ~IVelAudioSessionVolumeEvent() = default;
};

// The verdict of the microphone test.
class IVelAudioSessionTestEvent {
public:
    // True when a voice was heard, false when the test timed out.
    virtual void OnTestResult(bool ok) = 0;
    virtual ~IVelAudioSessionTestEvent() = default;
};

// The end of the test sound. Called with the session's test-sound lock held: the
// receiver must not call back into the session from here.
class IVelAudioSessionOutputTestEvent {
public:
    // Always true: the test sound played to its end or was stopped.
    virtual void OnTestSoundEnd(bool ended) = 0;
    virtual ~IVelAudioSessionOutputTestEvent() = default;
};

// Changes of the system volumes made elsewhere, found by the 200 ms poll.
class IVelAudioMixerEvent {
public:
    // Volumes 0..100; a volume is -1 when the call is not about it.
    virtual void OnMixerChange(int captureMute, int playbackMute, int captureVolume,
                               int playbackVolume) = 0;
    virtual ~IVelAudioMixerEvent() = default;
};

// Where the coded packets of the captured sound go.
class EncodedAudioSink {
public:
    virtual void OnEncodedAudio(const uint8_t* data, int length) = 0;
    // Marks the packets in between as side-band data (on, then off).
    virtual void SetSideband(bool on) = 0;
    virtual ~EncodedAudioSink() = default;
};

// Frames of plain 16-bit samples, as captured and as played.
class RawAudioListener {
public:
    // `tickCount` the millisecond tick of the moment; `direction` 0 for captured
    // frames, 1 for played ones.
    virtual void OnRawAudio(const uint8_t* data, int length, uint32_t tickCount, int direction) = 0;
    virtual ~RawAudioListener() = default;
};

// The session's operations in the order of its slots. "Device" marks those that
// go to the device layer: they give false when the session has none (before a
// successful Init) and when the device layer fails.
class IVelAudioSession {
public:
    IVelAudioSession() = default;
    IVelAudioSession(const IVelAudioSession&) = delete;
    IVelAudioSession& operator=(const IVelAudioSession&) = delete;

    virtual ~IVelAudioSession() = default;  // slot 0

    // Slot 1: frames of `frameMs` at `rate` Hz and `bytesPerSample`, the captured
    // sound coded by `codecId` in chunks of `chunkMs`, with echo suppression and
    // automatic gain as asked; the spare values are kept and have no effect. False
    // when the sizes come out at 0 or less or the frame above 131,072 bytes, when
    // a chunk is not a whole number of frames, when
    // the noise suppressor cannot be made, for a codec id CreateAudioCodec does
    // not know, and when no device layer can be made.
    virtual bool Init(bool echoSuppression, bool autoGain, bool spareFlag, int codecId, int frameMs,
                      int chunkMs, int rate, int bytesPerSample, int spare1, int spare2,
                      int spare3) = 0;
    // Slots 2, 3 (device): with null records `*count` gets the number of devices;
    // with an array of `*count` records they are filled.
    virtual bool GetCaptureDevices(short* count, AudioDeviceInfo* records) = 0;
    virtual bool GetPlaybackDevices(short* count, AudioDeviceInfo* records) = 0;
    // Slot 4: on starts the microphone test (both gains back to 10); off ends it
    // and a test sound that plays (calling OnTestSoundEnd(true) for a file). The
    // same mode again does nothing.
    virtual void SetTestMode(bool on) = 0;
    // Slot 5 (device): opens both devices at 16000 Hz with 20 ms frames, whatever
    // Init was given, empties the received streams' queues and starts.
    virtual bool Start(const AudioDeviceInfo* capture, const AudioDeviceInfo* playback,
                       bool useCapture, bool usePlayback) = 0;
    virtual bool Stop() = 0;  // slot 6 (device)
    // Slot 7: plays a raw sound file (16-bit mono samples at the session's rate,
    // no header; a trailing partial frame is left out) in test mode, or with a
    // null path loops the captured frames back. False while a test sound plays and
    // when the file cannot be read.
    virtual bool PlayTestSound(const char* path) = 0;
    // Slot 8: false when no test sound plays; otherwise ends it with
    // OnTestSoundEnd(true), here on the caller's thread.
    virtual bool StopTestSound() = 0;
    virtual void SetPlaybackMuted(bool muted) = 0;  // slot 9: played frames become silence
    virtual bool IsPlaybackMuted() = 0;             // slot 10
    virtual bool IsEchoSuppression() = 0;           // slot 11
    virtual bool IsGainControl() = 0;               // slot 12
    virtual bool GetSpareFlag() = 0;                // slot 13
    // Slot 14: a new encoder for `codecId` in place of the old one; for an unknown
    // id none is left and the result is false.
    virtual bool SetCodec(int codecId) = 0;
    virtual int GetCodec() = 0;  // slot 15
    // Slot 16: the form for a running session: the new encoder is made first, and
    // for an unknown id the old one goes on encoding (false). The current id: true.
    virtual bool SwitchCodec(int codecId) = 0;
    virtual int GetReservedValue() = 0;  // slot 17: always 0
    // Slots 18-22: the received streams (see CVelAudioSessionMixer).
    virtual bool AddStream(uint16_t streamId, int codecId, const uint8_t* config,
                           int configLength) = 0;
    virtual bool RemoveStream(uint16_t streamId) = 0;
    virtual bool RemoveAllStreams() = 0;
    virtual void ReceiveStreamData(uint16_t streamId, const uint8_t* data, int length) = 0;
    virtual bool SetStreamCodec(uint16_t streamId, int codecId) = 0;
    // Slots 23-26: receivers, null for none (see the interfaces above).
    virtual void SetEncodedDataSink(EncodedAudioSink* sink) = 0;
    virtual void SetVolumeEvent(IVelAudioSessionVolumeEvent* event) = 0;
    virtual void SetTestEvent(IVelAudioSessionTestEvent* event) = 0;
    virtual void SetOutputTestEvent(IVelAudioSessionOutputTestEvent* event) = 0;
    // Slot 27: the system's sound settings for the direction of `record`.
    virtual void OpenVolumePanel(const AudioDeviceInfo* record, bool capture) = 0;
    // Slot 28: hands `data` to the encoded-data sink; kind 48 goes as side band.
    virtual void SendToEncodedDataSink(const uint8_t* data, int length, int kind) = 0;
    // Slot 29: the system volume of the devices with these descriptions (null:
    // the defaults), and the 200 ms poll that raises the mixer event. False when
    // neither line can be opened or no control can be made.
    virtual bool OpenVolumeControl(const char* captureName, const char* playbackName,
                                   int ignored) = 0;
    virtual bool HasPlaybackVolume() = 0;  // slot 30
    virtual bool HasCaptureVolume() = 0;   // slot 31
    virtual bool IsStarted() = 0;          // slot 32
    // Slots 33-40: volumes 0..100 (clamped) and mutes of the devices; nothing
    // happens (and nothing is read) without an open control for that line.
    virtual void SetPlaybackVolume(int volume) = 0;
    virtual void GetPlaybackVolume(short* volume) = 0;
    virtual void SetPlaybackMute(char mute) = 0;
    virtual void GetPlaybackMute(char* mute) = 0;
    virtual void SetCaptureVolume(int volume) = 0;
    virtual void GetCaptureVolume(short* volume) = 0;
    virtual void SetCaptureMute(char mute) = 0;
    virtual void GetCaptureMute(char* mute) = 0;
    virtual void SetMixerEvent(IVelAudioMixerEvent* event) = 0;  // slot 41
    virtual bool StopPlayback() = 0;                             // slot 42 (device)
    virtual bool StopCapture() = 0;                              // slot 43 (device)
    // Slot 44: the gain (clamped to 0.1..15), its ceiling (outside (0, 10]: 10) and
    // the echo delay (ms) and ratio of the echo suppressor.
    virtual void SetAudioTuning(float gain, float gainDefault, int audioDelay, float aecRatio) = 0;
    // Slot 45: the same four values; the ceiling comes back 1.1 times what is stored
    // (10 when that lies outside (0, 10]).
    virtual void GetAudioTuning(float* gain, float* gainDefault, int* audioDelay,
                                float* aecRatio) = 0;
    // Slot 46: switches raw-audio delivery on with `listener` or off. False when
    // the switch is as asked already, and when switched on without a listener (it
    // stays on, delivering nothing).
    virtual bool EnableRawAudio(bool on, RawAudioListener* listener) = 0;
    // Slots 47, 48: false unless enabled and not running (running).
    virtual bool StartRawAudio() = 0;
    virtual bool StopRawAudio() = 0;
    // Slots 49, 50: StopRawAudio and StartRawAudio again, for callers that want no result.
    virtual void EndRawAudio() = 0;
    virtual void BeginRawAudio() = 0;
    // Slot 51: while held, captured frames are not handed to the raw-audio listener.
    virtual void SetRawAudioHold(bool hold) = 0;
    // Slot 52: from the next Start the device runs its legacy format and captured
    // frames are dropped before any processing.
    virtual void SetLegacyDeviceMode(bool on) = 0;
    // Slot 53: the raw-audio listener gets the substitute buffer in place of each
    // captured frame.
    virtual void SetSilenceSubstitute(bool on) = 0;
};

// A new session (no device layer until Init), or null when memory runs out.
IVelAudioSession* CreateWinAudioSession();
// Stops the session's devices, joins their threads and frees the session; null
// and sessions not made by CreateWinAudioSession are ignored.
void DestroyWinAudioSession(IVelAudioSession* session);
