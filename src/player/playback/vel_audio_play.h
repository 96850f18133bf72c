#pragma once
// Sound output of the player: 16-bit PCM played on the default output device through
// PortAudio. The audio play thread writes decoded sound into a 64 KiB ring buffer;
// PortAudio's callback, on PortAudio's own thread, takes a fixed number of frames from it
// at every call and plays silence for whatever is missing.
//
// Two threads use an output: its owner (every operation) and PortAudio's callback (ring
// reads, the played total). The ring has its own lock, the played total the counter
// lock; the paused and priming flags are atomic. The callback gets its object as
// PortAudio's user data, so several outputs may play at once.

#include <portaudio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "media/queue/byte_ring_buffer.h"

class IVelAudioPlayInterface {
public:
    virtual ~IVelAudioPlayInterface() = default;
    // Rate in Hz, channels, milliseconds added to the played total per callback, sample
    // type (only 2, signed 16-bit, is played), and the frames per callback when
    // `explicitFrames` is set (otherwise rate × period ÷ 1000). False when already set up
    // or for values that cannot be played.
    virtual bool Init(int sampleRate, int channels, int periodMs, int sampleType,
                      bool explicitFrames, int frames) = 0;
    virtual void Uninit() = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool IsActive() = 0;
    // Copies into the ring what fits; the rest is dropped.
    virtual void Write(const uint8_t* data, int length) = 0;
    // Writes only while at most twice `length` is buffered; false (nothing written) otherwise.
    virtual bool WriteIfRoom(const uint8_t* data, int length) = 0;
    // Milliseconds played: the period times the callbacks since Init.
    virtual int GetTotal() = 0;
    // Discards the buffered sound and plays silence until Resume; false without a stream.
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool IsPaused() = 0;
    // The ring's capacity from Start until a callback found sound, then the bytes buffered.
    virtual int GetBufferedBytes() = 0;
    // Milliseconds until sound written now is heard: what the ring holds and what the
    // device still has to play, as its stream reports it; 0 for an output that cannot tell.
    virtual int GetPendingMs() { return 0; }
};

class CVelAudioPlay : public IVelAudioPlayInterface {
public:
    enum SampleType {
        kUnsigned8 = 0,
        kSigned8 = 1,
        kSigned16 = 2,
        kSigned24 = 3,
        kSigned32 = 4,
        kFloat32 = 5
    };

    CVelAudioPlay() = default;
    ~CVelAudioPlay() override;
    CVelAudioPlay(const CVelAudioPlay&) = delete;
    CVelAudioPlay& operator=(const CVelAudioPlay&) = delete;

    bool Init(int sampleRate, int channels, int periodMs, int sampleType, bool explicitFrames,
              int frames) override;
    void Uninit() override;
    bool Start() override;
    bool Stop() override;
    bool IsActive() override;
    void Write(const uint8_t* data, int length) override;
    bool WriteIfRoom(const uint8_t* data, int length) override;
    int GetTotal() override;
    bool Pause() override;
    bool Resume() override;
    bool IsPaused() override;
    int GetBufferedBytes() override;
    int GetPendingMs() override;

    // PortAudio's stream callback; `userData` is the output. Public so that tests drive
    // it without a sound device.
    static int StreamCallback(const void* input, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo* timeInfo,
                              PaStreamCallbackFlags statusFlags, void* userData);

    // Told of every buffer the callback hands to PortAudio, on PortAudio's thread: its
    // samples (interleaved), frames, channels, rate, and the seconds until its first frame
    // reaches the converter as PortAudio reports it (output DAC time minus now). Set before
    // Start; for measuring what is heard when.
    using RenderObserver = std::function<void(const int16_t* samples, unsigned long frames,
                                              int channels, int rate, double dacDelay)>;
    void SetRenderObserver(RenderObserver observer) { m_renderObserver = std::move(observer); }

    // Gaps in the sound that nobody asked for: the ring ran dry while sound flowed and
    // then got sound again, or the device reported an underflow. A busy machine makes
    // them; the sound itself is not lost, only late.
    int GetStarvedGaps() const { return m_nStarvedGaps; }

    int GetFramesPerBuffer() const { return m_nFramesPerBuffer; }
    int GetPeriod() const { return m_nPeriod; }

private:
    // Tests set the paused and priming flags of an output without a stream.
    friend struct CVelAudioPlayTestAccess;

    void Render(int16_t* output, unsigned long frameCount);

    PaStream* m_pStream = nullptr;
    std::mutex m_counterLock;  // guards m_nPlayedTotal
    int m_nPlayedTotal = 0;
    CByteRingBuffer m_ring;
    bool m_bSetUp = false;        // Init succeeded and no Uninit since
    bool m_bInitialised = false;  // PortAudio was initialised by Init
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    int m_nPeriod = 40;
    int m_nFramesPerBuffer = 0;
    bool m_bExplicitFrames = false;
    int m_nSampleType = kSigned16;
    // Channels × frames per buffer samples; written and read by the callback only while
    // a stream runs, allocated before and freed after.
    std::unique_ptr<int16_t[]> m_pMix;
    int m_nMixSamples = 0;
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bPriming{false};
    // The callback's own view of the flow (see GetStarvedGaps).
    bool m_bFlowing = false;
    bool m_bStarving = false;
    std::atomic<int> m_nStarvedGaps{0};
    RenderObserver m_renderObserver;
    // When (steady milliseconds) the device has played everything handed to it so far, as
    // the last callback's timing says; 0 before the first callback.
    std::atomic<double> m_fDeviceDrainedAt{0.0};
};

// A new output, or null when memory is short.
IVelAudioPlayInterface* CreateAudioPlay();
// Deletes an output made by CreateAudioPlay; null is ignored.
void ReleaseAudioPlay(IVelAudioPlayInterface* play);
