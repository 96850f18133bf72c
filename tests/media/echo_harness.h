#pragma once
// An offline run of the audio session's two ticks, frame by frame, over the fake
// device layer and a manual clock stepped 20 ms per frame: the far end's sound
// arrives as a received stream and is played by the session's playback fill; the
// microphone hears the near end's talker, the echo of what was played (delayed,
// attenuated) and noise, and that goes through the capture chain. Each frame
// records what was played, what was captured, and whether the capture chain sent
// it. The echo tests and the capture benchmark share it; it reports through its
// results, never through test assertions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_signal.h"
#include "fake_audio_device.h"
#include "media/audio/vel_audio_session.h"
#include "platform/core/tick_clock.h"

namespace v7test {

constexpr int kHarnessRate = 16000;
constexpr int kHarnessFrameSamples = 320;  // 20 ms

// Speech said by espeak-ng (`voice`, for example "en" or "en+f3") and resampled
// to 16000 Hz mono by sox without dither, in files under `folder`; empty when a
// tool fails.
Samples MakeSpeech(const std::string& folder, const std::string& name, const std::string& text,
                   const std::string& voice);
// `samples` scaled so that its loudest sample is `peakDbfs` below full scale.
Samples Normalized(const Samples& samples, double peakDbfs);
// `samples` repeated (or cut) to `count` samples.
Samples Looped(const Samples& samples, size_t count);

// What the microphone hears besides the near end: the played sound `delayMs`
// later, `attenuationDb` down (no echo when negative), and white noise at
// `noiseDbfs` (none below -200).
struct EchoPath {
    int delayMs = 200;
    double attenuationDb = 12;
    double noiseDbfs = -50;
    unsigned seed = 7;
};

// One frame of a run.
struct HarnessFrame {
    int playedLevel = 0;        // mean magnitude of the played frame
    int echoLevel = 0;          // of the echo in the captured frame
    int nearLevel = 0;          // of the near end's talker in it
    int sentLevel = 0;          // the capture level event: 0 when silent or gated
    double capturedEnergy = 0;  // sum of squares of the frame after the capture chain
    int packets = 0;            // packets the encoded-data sink got during the frame
};

class EchoHarness {
public:
    struct Options {
        bool autoGain = false;
        bool echoSuppression = true;
        int codecId = 17;  // Speex wideband 16 kbit/s
        uint32_t clockStart = 1000000;
    };

    explicit EchoHarness(const Options& options);
    EchoHarness() : EchoHarness(Options{}) {}
    ~EchoHarness();
    EchoHarness(const EchoHarness&) = delete;
    EchoHarness& operator=(const EchoHarness&) = delete;

    // False when the session could not be made, set up or started.
    bool Ready() const { return m_bReady; }
    CVelWinAudioSession& Session() { return *m_pSession; }
    v7::platform::ManualTickClock& Clock() { return m_clock; }
    const EchoPath& Path() const { return m_path; }
    void SetPath(const EchoPath& path);

    // One frame of both ticks: `farEnd` (kHarnessFrameSamples samples, or null for
    // nothing received) is received and played, then the microphone's frame of
    // `nearEnd` (null: silence) with the echo and noise is captured, and the
    // clock moves on 20 ms.
    HarnessFrame Step(const int16_t* farEnd, const int16_t* nearEnd);
    // Step over whole signals (the shorter padded with silence).
    std::vector<HarnessFrame> Run(const Samples& farEnd, const Samples& nearEnd);

    // Every sample played so far, and every sample the microphone heard, in order.
    const Samples& Played() const { return m_played; }
    const Samples& Microphone() const { return m_microphone; }
    // This thread's CPU time spent in the capture chain so far.
    double CaptureCpuSeconds() const { return m_fCaptureSeconds; }

private:
    class Sink;
    class Levels;

    Options m_options;
    EchoPath m_path;
    v7::platform::ManualTickClock m_clock;
    std::unique_ptr<FakeDeviceMaker> m_pMaker;
    std::unique_ptr<Sink> m_pSink;
    std::unique_ptr<Levels> m_pLevels;
    IVelAudioSession* m_pBase = nullptr;
    CVelWinAudioSession* m_pSession = nullptr;
    bool m_bReady = false;
    Samples m_played;
    Samples m_microphone;
    uint32_t m_nNoise = 1;  // the noise generator's state
    double m_fNoiseAmplitude = 0;
    double m_fEchoGain = 0;
    double m_fCaptureSeconds = 0;
};

}  // namespace v7test
