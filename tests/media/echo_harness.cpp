#include "echo_harness.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cmath>
#include <ctime>
#include <random>

#include "media/audio/voice_detector.h"
#include "media/codec/audio_codec.h"
#include "media/codec/g711.h"
#include "platform/process/child_program.h"

namespace v7test {

namespace {

constexpr uint16_t kFarEndStream = 1;

bool Run(const std::vector<std::string>& argv) {
    const auto result = v7::platform::RunProgramForOutput(argv, std::chrono::seconds(120), 1 << 20);
    return result && result->nExitCode == 0;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double MeanSquare(const int16_t* samples, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return sum;
}

}  // namespace

Samples MakeSpeech(const std::string& folder, const std::string& name, const std::string& text,
                   const std::string& voice) {
    const std::string wav = folder + "/" + name + ".wav";
    const std::string raw = folder + "/" + name + ".raw";
    if (!Run({"/usr/bin/espeak-ng", "-v", voice, "-s", "160", "-w", wav, text})) return {};
    // Without dither (-D): the same text gives the same samples on every run.
    if (!Run({"/usr/bin/sox", wav, "-D", "-r", "16000", "-c", "1", "-b", "16", "-e",
              "signed-integer", "-t", "raw", raw})) {
        return {};
    }
    std::ifstream file(raw, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ToSamples(bytes);
}

Samples Normalized(const Samples& samples, double peakDbfs) {
    int peak = 1;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    const double scale = 32767.0 * std::pow(10.0, peakDbfs / 20.0) / peak;
    Samples scaled(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        scaled[i] = int16_t(std::clamp(std::lround(samples[i] * scale), -32768L, 32767L));
    }
    return scaled;
}

Samples Looped(const Samples& samples, size_t count) {
    Samples looped;
    looped.reserve(count);
    while (!samples.empty() && looped.size() < count) {
        looped.insert(looped.end(), samples.begin(),
                      samples.begin() + long(std::min(samples.size(), count - looped.size())));
    }
    looped.resize(count, 0);
    return looped;
}

class EchoHarness::Sink : public EncodedAudioSink {
public:
    void OnEncodedAudio(const uint8_t* /*data*/, int /*length*/) override { ++packets; }
    void SetSideband(bool /*on*/) override {}
    int packets = 0;
};

class EchoHarness::Levels : public IVelAudioSessionVolumeEvent {
public:
    void OnLevel(int streamId, int level, bool captureSide) override {
        if (streamId == 0 && captureSide) lastCaptured = level;
    }
    int lastCaptured = 0;
};

EchoHarness::EchoHarness(const Options& options)
    : m_options(options),
      m_clock(options.clockStart),
      m_pMaker(std::make_unique<FakeDeviceMaker>()),
      m_pSink(std::make_unique<Sink>()),
      m_pLevels(std::make_unique<Levels>()) {
    SetPath(EchoPath{});
    m_pBase = CreateWinAudioSession();
    if (!m_pBase) return;
    m_pSession = static_cast<CVelWinAudioSession*>(m_pBase);
    if (!m_pSession->Init(options.echoSuppression, options.autoGain, true, options.codecId, 20, 40,
                          kHarnessRate, 2, 1, 2, 1)) {
        return;
    }
    m_pSession->SetEncodedDataSink(m_pSink.get());
    m_pSession->SetVolumeEvent(m_pLevels.get());
    if (!m_pSession->AddStream(kFarEndStream, kAudioCodecG711A, nullptr, 0)) return;
    const AudioDeviceInfo capture = DeviceRecord("mic", "Microphone");
    const AudioDeviceInfo playback = DeviceRecord("speakers", "Speakers");
    m_bReady = m_pSession->Start(&capture, &playback, true, true) && m_pMaker->Last();
}

EchoHarness::~EchoHarness() {
    if (m_pBase) DestroyWinAudioSession(m_pBase);
}

void EchoHarness::SetPath(const EchoPath& path) {
    m_path = path;
    m_nNoise = path.seed;
    m_fNoiseAmplitude = path.noiseDbfs > -200
                            ? 32767.0 * std::pow(10.0, path.noiseDbfs / 20.0) / std::sqrt(2.0)
                            : 0;
    m_fEchoGain = path.attenuationDb >= 0 ? std::pow(10.0, -path.attenuationDb / 20.0) : 0;
}

HarnessFrame EchoHarness::Step(const int16_t* farEnd, const int16_t* nearEnd) {
    HarnessFrame result;
    FakeWinAudio* device = m_pMaker->Last();
    if (farEnd) {
        Bytes packet(kHarnessFrameSamples);
        for (int i = 0; i < kHarnessFrameSamples; ++i)
            packet[size_t(i)] = v7::media::LinearToAlaw(farEnd[i]);
        m_pSession->ReceiveStreamData(kFarEndStream, packet.data(), int(packet.size()));
    }
    const Samples played = ToSamples(device->Tick());
    result.playedLevel = AverageMagnitude(played.data(), int(played.size()));
    const size_t frameStart = m_played.size();
    m_played.insert(m_played.end(), played.begin(), played.end());

    // The microphone: the near end, the played sound one delay ago, and noise.
    std::mt19937 noise(m_nNoise);
    m_nNoise = noise();
    std::normal_distribution<double> gauss(0, m_fNoiseAmplitude > 0 ? m_fNoiseAmplitude : 1);
    const long delaySamples = long(m_path.delayMs) * kHarnessRate / 1000;
    Samples frame(kHarnessFrameSamples);
    Samples echo(kHarnessFrameSamples, 0);
    for (int i = 0; i < kHarnessFrameSamples; ++i) {
        const long source = long(frameStart) + i - delaySamples;
        if (m_fEchoGain > 0 && source >= 0)
            echo[size_t(i)] = int16_t(std::lround(m_played[size_t(source)] * m_fEchoGain));
        const double nearSample = nearEnd ? nearEnd[i] : 0;
        const double noiseSample = m_fNoiseAmplitude > 0 ? gauss(noise) : 0;
        frame[size_t(i)] = int16_t(
            std::clamp(std::lround(nearSample + echo[size_t(i)] + noiseSample), -32768L, 32767L));
    }
    result.echoLevel = AverageMagnitude(echo.data(), kHarnessFrameSamples);
    result.nearLevel = nearEnd ? AverageMagnitude(nearEnd, kHarnessFrameSamples) : 0;

    const int packetsBefore = m_pSink->packets;
    m_pLevels->lastCaptured = 0;
    m_microphone.insert(m_microphone.end(), frame.begin(), frame.end());
    const double cpuBefore = ThreadCpuSeconds();
    const Samples processed = device->Capture(frame);
    m_fCaptureSeconds += ThreadCpuSeconds() - cpuBefore;
    result.sentLevel = m_pLevels->lastCaptured;
    result.capturedEnergy = MeanSquare(processed.data(), int(processed.size()));
    result.packets = m_pSink->packets - packetsBefore;
    m_clock.Advance(20);
    return result;
}

std::vector<HarnessFrame> EchoHarness::Run(const Samples& farEnd, const Samples& nearEnd) {
    const size_t frames =
        (std::max(farEnd.size(), nearEnd.size()) + kHarnessFrameSamples - 1) / kHarnessFrameSamples;
    std::vector<HarnessFrame> results;
    results.reserve(frames);
    Samples far(kHarnessFrameSamples);
    Samples near(kHarnessFrameSamples);
    for (size_t f = 0; f < frames; ++f) {
        const size_t at = f * kHarnessFrameSamples;
        for (size_t i = 0; i < size_t(kHarnessFrameSamples); ++i) {
            far[i] = at + i < farEnd.size() ? farEnd[at + i] : 0;
            near[i] = at + i < nearEnd.size() ? nearEnd[at + i] : 0;
        }
        results.push_back(Step(far.data(), near.data()));
    }
    return results;
}

}  // namespace v7test
