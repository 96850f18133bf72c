#pragma once
// CVelAudioSession holds the whole state of an audio session and implements every
// operation that does not reach the device layer; CVelWinAudioSession adds the
// device layer and the operations that go to it.
//
// Threads and locks. The caller's thread calls the slots; the device layer's
// ticks call FillPlaybackFrame (and the capture chain) with its device lock held;
// the volume poll runs on a timer thread of its own. Each lock guards the fields
// marked with its letter and is taken alone, never while another is held:
//   A  the loopback frames, the test sound and the output test event;
//   B  the encoder, the coded buffer and the encoded-data sink;
//   C  the microphone test's detector;
//   D  the raw-audio switch, listener and substitute buffer;
//   E  the volume control and the volumes it last saw.
// The mixer and the echo analysers lock themselves. The flags and gains that
// the ticks read while the caller's thread writes them are atomics, as are the
// receivers of events raised on the ticks.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "media/audio/audio_session.h"
#include "media/audio/audio_session_mixer.h"
#include "media/audio/echo_delay_estimator.h"
#include "media/audio/echo_suppressor.h"
#include "media/audio/level_detectors.h"
#include "media/audio/speex_processor.h"
#include "media/audio/voice_detector.h"
#include "media/codec/audio_codec.h"
#include "media/queue/msg_queue.h"
#include "media/volume/volume_control.h"
#include "platform/core/periodic_timer.h"

class CVelAudioSession;

// One playback frame of `bytes` for the device: the mix of the received streams,
// or in test mode the test sound or the loopback frames. The bytes filled, or 0
// in the call that finds the test sound at its end (the frame is silence then).
// Called by the device layer with its device lock held.
int FillPlaybackFrame(CVelAudioSession* session, uint8_t* frame, int bytes);

// One captured frame of `bytes` 16-bit samples from the device, through the
// capture chain (which may change the samples in place). Called by the device
// layer with its device lock held.
void ProcessCaptureFrame(int bytes, CVelAudioSession* session, uint8_t* samples);

class CVelAudioSession : public IVelAudioSession {
public:
    static constexpr int kEncodeQueueBytes = 0x80000;
    static constexpr int kCodedBufferBytes = 262144;
    static constexpr int kVoiceThresholdDb = 12;
    // The largest test sound file read, in bytes (about 8 minutes at 16000 Hz).
    static constexpr long long kMaxTestSoundBytes = 16 * 1024 * 1024;
    // The device always runs at this format, whatever Init was given.
    static constexpr int kDeviceRate = 16000;
    static constexpr int kDeviceFrameMs = 20;

    CVelAudioSession();
    ~CVelAudioSession() override;

    bool Init(bool echoSuppression, bool autoGain, bool spareFlag, int codecId, int frameMs,
              int chunkMs, int rate, int bytesPerSample, int spare1, int spare2,
              int spare3) override;
    void SetTestMode(bool on) override;
    bool PlayTestSound(const char* path) override;
    bool StopTestSound() override;
    bool IsPlaybackMuted() override { return m_bPlaybackMuted; }
    bool IsEchoSuppression() override { return m_bEchoSuppression; }
    bool IsGainControl() override { return m_bAutoGain; }
    bool GetSpareFlag() override { return m_bSpareFlag; }
    bool SetCodec(int codecId) override;
    int GetCodec() override { return m_nCodecId; }
    bool SwitchCodec(int codecId) override;
    bool AddStream(uint16_t streamId, int codecId, const uint8_t* config,
                   int configLength) override;
    bool RemoveStream(uint16_t streamId) override;
    bool RemoveAllStreams() override;
    void ReceiveStreamData(uint16_t streamId, const uint8_t* data, int length) override;
    bool SetStreamCodec(uint16_t streamId, int codecId) override;
    void SetEncodedDataSink(EncodedAudioSink* sink) override;
    void SetVolumeEvent(IVelAudioSessionVolumeEvent* event) override;
    void SetTestEvent(IVelAudioSessionTestEvent* event) override { m_pTestEvent = event; }
    void SetOutputTestEvent(IVelAudioSessionOutputTestEvent* event) override;
    void SendToEncodedDataSink(const uint8_t* data, int length, int kind) override;
    bool OpenVolumeControl(const char* captureName, const char* playbackName, int ignored) override;
    bool HasPlaybackVolume() override;
    bool HasCaptureVolume() override;
    void SetPlaybackVolume(int volume) override;
    void GetPlaybackVolume(short* volume) override;
    void SetPlaybackMute(char mute) override;
    void GetPlaybackMute(char* mute) override;
    void SetCaptureVolume(int volume) override;
    void GetCaptureVolume(short* volume) override;
    void SetCaptureMute(char mute) override;
    void GetCaptureMute(char* mute) override;
    void SetMixerEvent(IVelAudioMixerEvent* event) override { m_pMixerEvent = event; }
    void SetAudioTuning(float gain, float gainDefault, int audioDelay, float aecRatio) override;
    void GetAudioTuning(float* gain, float* gainDefault, int* audioDelay, float* aecRatio) override;
    bool EnableRawAudio(bool on, RawAudioListener* listener) override;
    bool StartRawAudio() override;
    bool StopRawAudio() override;
    void EndRawAudio() override { StopRawAudio(); }
    void BeginRawAudio() override { StartRawAudio(); }
    void SetRawAudioHold(bool hold) override { m_bRawAudioHold = hold; }
    void SetLegacyDeviceMode(bool on) override { m_bLegacyDeviceMode = on; }
    void SetSilenceSubstitute(bool on) override { m_bSilenceSubstitute = on; }

    // For the capture chain. Keeps a copy of a captured frame for the loopback
    // while it plays (in test mode, with PlayTestSound(null)); nothing otherwise.
    void KeepLoopbackFrame(const uint8_t* frame, int bytes);
    // The loopback keeps at most 10 s of 20 ms frames: when nothing plays them (a
    // playback device that stalled or was never asked for), the oldest go.
    static constexpr size_t kMaxLoopbackFrames = 500;
    // Encodes one chunk of captured sound and hands the packet to the encoded-data
    // sink, both under lock B, so that SwitchCodec never frees the encoder in use:
    // the coded bytes (0 when the codec holds them back), or -1 without an encoder
    // or when coding fails.
    int EncodeChunk(const uint8_t* chunk, int bytes);
    // One 200 ms poll of the system volumes: a volume or the playback mute changed
    // elsewhere is set again through the session and reported to the mixer event.
    void PollVolume();
    // Closes the volume control and its poll; the availability flags become false.
    void CloseVolumeControl();

    // What Init worked out, for the session's engine-side users.
    int SamplesPerFrame() const { return m_nSamplesPerFrame; }
    int BytesPerFrame() const { return m_nBytesPerFrame; }
    int BytesPerChunk() const { return m_nBytesPerChunk; }
    int SampleRate() const { return m_nRate; }
    bool IsVoiceDetection() const { return m_bVoiceDetection; }
    int VoiceThreshold() const { return m_nVoiceThreshold; }
    // The capture chain's gain (AGCFactor) and its ceiling (AGCDefault).
    float Gain() const { return m_fGain; }
    float GainDefault() const { return m_fGainDefault; }
    // The id of the encoder in use, or 0 when there is none.
    int EncoderCodecId();
    bool IsTestMode() const { return m_bTestMode; }
    bool IsTestSoundActive();
    bool IsLegacyDeviceMode() const { return m_bLegacyDeviceMode; }
    CVelAudioSessionMixer& Mixer() { return m_mixer; }
    const EchoSuppressor& EchoGate() const { return *m_pEchoSuppressor; }
    // Captured bytes waiting in the encode queue for a chunk to fill.
    int EncodeQueueBytes() const { return m_encodeQueue.GetDataSize(); }

protected:
    // Lock B: the encoder follows its codec id.
    void ReplaceEncoder(AudioCodecPtr encoder, int codecId);

    bool m_bStarted = false;  // the result of the last Start, cleared by Stop (caller's thread)
    std::atomic<bool> m_bPlaybackMuted{false};

private:
    friend int FillPlaybackFrame(CVelAudioSession* session, uint8_t* frame, int bytes);
    friend void ProcessCaptureFrame(int bytes, CVelAudioSession* session, uint8_t* samples);

    // The capture chain's two paths after noise suppression.
    void ProcessTestFrame(int bytes, int16_t* samples);
    void ProcessConferenceFrame(int bytes, int16_t* samples);
    // The gain (when automatic gain is on) and the voice detector, which both
    // paths run first: false without voice detection, else `*voice`.
    bool AmplifyAndDetect(int bytes, int16_t* samples, bool* voice);
    // The microphone test's verdict, once per test: the gains it leaves and the
    // test event.
    void EndMicTest(bool voiceHeard);
    // The conference gain after a voice frame of `level`.
    void AdaptGain(int level);
    // The echo estimator's cycle with a voice frame of `level`, and what its
    // result does to the gate.
    void LearnEcho(int level);
    // When the sound of the frame leaving the noise suppressor now was heard (ms).
    uint32_t HeardTime() const;
    // Writes a voice frame into the encode queue and encodes a chunk once one is
    // gathered.
    void QueueForEncoding(const int16_t* samples, int bytes);
    // Hands a captured frame (or the substitute buffer) to the raw-audio listener
    // while delivery runs and is not held, under lock D.
    void DeliverCapturedFrame(const int16_t* samples, int bytes);

    // Lock A held: forgets the test sound's frames.
    void CloseTestSound();
    // Reads a test sound file into frames of the session's size; no lock.
    bool LoadTestSound(const char* path, std::vector<std::vector<uint8_t>>* frames) const;
    // A frame of the test sound or the loopback for the fill, under lock A:
    // FillPlaybackFrame's result; `*level` the level to report, or -1 for none.
    int FillTestFrame(uint8_t* frame, int bytes, int* level);
    // Hands a played frame (or FillNoise for a silent one) to the raw-audio
    // listener while delivery runs, under lock D.
    void DeliverPlayedFrame(const uint8_t* frame, int bytes, bool silent);
    // Lock D held: the substitute buffer, grown to `bytes`, filled with samples of
    // 1 to 5.
    void FillNoise(int bytes);
    // Lock E held: the volume slots' work, shared with the poll.
    void SetPlaybackVolumeLocked(int volume);
    void SetPlaybackMuteLocked(char mute);
    void SetCaptureVolumeLocked(int volume);
    void GetVolumeLocked(short* volume, int line, bool available);
    void GetMuteLocked(char* mute, int line, bool available);
    void CloseVolumeControlLocked();

    // Flags read by the ticks.
    std::atomic<bool> m_bTestMode{false};
    std::atomic<bool> m_bLegacyDeviceMode{false};
    std::atomic<bool> m_bRawAudioHold{false};
    std::atomic<bool> m_bSilenceSubstitute{false};

    // Init's values.
    bool m_bEchoSuppression = true;
    bool m_bAutoGain = true;
    bool m_bSpareFlag = true;
    int m_nFrameMs = 20;
    int m_nChunkMs = 40;
    int m_nRate = 16000;
    int m_nBytesPerSample = 2;
    int m_nSpare1 = 1;  // Init's 9th value
    int m_nSpare2 = 2;  // its 10th
    int m_nSpare3 = 1;  // its 11th
    std::atomic<int> m_nCodecId{kAudioCodecSpeexWB16k};
    int m_nSamplesPerFrame = 320;
    int m_nBytesPerFrame = 640;
    int m_nBytesPerChunk = 1280;

    std::mutex m_lockA;
    std::deque<std::vector<uint8_t>> m_loopbackFrames;  // A: captured in loopback, oldest first
    IVelAudioSessionOutputTestEvent* m_pOutputTestEvent = nullptr;  // A
    bool m_bTestSoundActive = false;                                // A
    bool m_bTestSoundFromFile = false;                              // A: false is the loopback
    std::vector<std::vector<uint8_t>> m_testFrames;  // A: the test sound, frame by frame
    int m_nTestFrameCursor = 0;                      // A: the next frame to play

    std::mutex m_lockB;
    AudioCodecPtr m_pEncoder;             // B
    std::vector<uint8_t> m_codedBuffer;   // B
    EncodedAudioSink* m_pSink = nullptr;  // B
    std::vector<uint8_t> m_chunkBuffer;   // the capture chain's, made by Init

    std::atomic<IVelAudioSessionVolumeEvent*> m_pVolumeEvent{nullptr};
    std::atomic<IVelAudioSessionTestEvent*> m_pTestEvent{nullptr};

    CVelAudioSessionMixer m_mixer;
    CMsgQueue m_encodeQueue;  // captured frames waiting to fill a chunk (drop-oldest)

    // The capture chain's gain and microphone test.
    std::atomic<float> m_fGain{10.0f};
    std::atomic<float> m_fGainDefault{10.0f};
    std::atomic<bool> m_bMicTestDone{false};
    std::atomic<uint32_t> m_nMicTestStart{0};  // tick of the test's start, 0 = not started
    std::mutex m_lockC;
    MicTestDetector m_micTest;         // C
    GainLevelDetector m_gainDetector;  // the capture chain's
    EchoDelayEstimator m_echoEstimator;
    int m_nEstimatorMisses = 0;  // the capture chain's

    std::unique_ptr<EchoSuppressor> m_pEchoSuppressor;
    std::unique_ptr<CVelAudioSessionSpeexProcessor> m_pSpeexProcessor;
    bool m_bVoiceDetection = false;
    int m_nVoiceThreshold = 15;
    CVADObject m_vad;
    float m_fSpeechLevel = 0;

    std::mutex m_lockD;
    bool m_bRawAudioEnabled = false;             // D
    bool m_bRawAudioRunning = false;             // D
    RawAudioListener* m_pRawListener = nullptr;  // D
    std::vector<uint8_t> m_substitute;  // D: FillNoise's frames, the capture chain's substitute
    std::minstd_rand m_noise;           // D

    std::mutex m_lockE;
    std::unique_ptr<IVelAudioVolumeControl> m_pVolumeControl;  // E
    bool m_bPlaybackVolumeAvailable = true;                    // E
    bool m_bCaptureVolumeAvailable = true;                     // E
    bool m_bWaveLineAvailable = true;                          // E
    bool m_bVolumeControlClosed = false;                       // E
    bool m_bNewerSystem = true;   // "newer Windows": always on this system
    char m_nPlaybackMute = 0;     // E: the values the poll last saw
    char m_nCaptureMute = 0;      // E
    short m_nPlaybackVolume = 0;  // E
    short m_nCaptureVolume = 0;   // E
    std::atomic<IVelAudioMixerEvent*> m_pMixerEvent{nullptr};
    v7::platform::PeriodicTimer m_volumePoll;  // caller's thread
};

class CVelWinAudioSession final : public CVelAudioSession {
public:
    CVelWinAudioSession() = default;
    // Stops the device layer, detaches from it (waiting for a tick inside the
    // session) and frees it before any of the session's members go.
    ~CVelWinAudioSession() override;

    bool Init(bool echoSuppression, bool autoGain, bool spareFlag, int codecId, int frameMs,
              int chunkMs, int rate, int bytesPerSample, int spare1, int spare2,
              int spare3) override;
    bool GetCaptureDevices(short* count, AudioDeviceInfo* records) override;
    bool GetPlaybackDevices(short* count, AudioDeviceInfo* records) override;
    bool Start(const AudioDeviceInfo* capture, const AudioDeviceInfo* playback, bool useCapture,
               bool usePlayback) override;
    bool Stop() override;
    void SetPlaybackMuted(bool muted) override;
    int GetReservedValue() override { return 0; }
    void OpenVolumePanel(const AudioDeviceInfo* record, bool capture) override;
    bool IsStarted() override { return m_bStarted; }
    bool StopPlayback() override;
    bool StopCapture() override;

    IVelWinAudio* Device() { return m_pDevice.get(); }

private:
    void ReleaseDevice();

    // What the last Start was given, for a second Init of a running session.
    struct StartRecords {
        AudioDeviceInfo capture;
        AudioDeviceInfo playback;
        bool hasCapture = false;
        bool hasPlayback = false;
        bool useCapture = false;
        bool usePlayback = false;
    };

    std::unique_ptr<IVelWinAudio> m_pDevice;
    StartRecords m_lastStart;  // caller's thread
};
