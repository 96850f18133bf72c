// One minute of full duplex at 16,000 Hz in 20 ms frames: the CPU time of the
// echo-cancelling device's processing (webrtc, mode 0, the played frames as its
// reverse stream) and of the plain device's (speex's canceller and
// preprocessor), as a share of one core over that minute, beside ffmpeg's
// afftdn over the same captured minute; then the whole echo-cancelling device
// running full duplex on the file device in real time for `--seconds` (60 by
// default), its ticks and file streams included, as the process's CPU time.
// The budget is 10 % of one core. With several rounds the processing and ffmpeg's
// run go in turn that many times and each share is the median of its rounds; the
// whole device runs once (it runs in real time).
//
//     audio_device_bench [--rounds N] [--seconds N]   (default 1 round, at most 20)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench_tools.h"
#include "media/device/audio_backend_file.h"
#include "media/device/media_object_sound.h"
#include "media/device/speex_capture_effects.h"
#include "media/device/webrtc_voice_processor.h"

namespace {

constexpr int kRate = 16000;
constexpr int kSamples = 320;
constexpr int kSeconds = 60;
constexpr int kFrames = kSeconds * 1000 / 20;

// A far end of gliding tones and noise bursts, and its echo 60 ms later, 6 dB down, over noise.
void MakeSignals(std::vector<int16_t>* far, std::vector<int16_t>* near) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    const size_t count = size_t(kRate) * kSeconds;
    far->resize(count);
    near->resize(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        phase += 2 * M_PI * (300 + 200 * std::sin(t * 0.7)) / kRate;
        const double burst = std::fmod(t, 2.0) < 1.2 ? 1.0 : 0.1;
        (*far)[i] = int16_t(8000 * burst * std::sin(phase) + 600 * noise(random));
    }
    const size_t delay = kRate * 60 / 1000;
    for (size_t i = 0; i < count; ++i) {
        const double echo = i >= delay ? (*far)[i - delay] / 2.0 : 0;
        (*near)[i] = int16_t(echo + 100 * noise(random));
    }
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return v7bench::Seconds(usage.ru_utime) + v7bench::Seconds(usage.ru_stime);
}

// Plays `far` and captures `near` through the device in real time for `seconds`.
class FarEnd final : public IAudioFrameSink {
public:
    explicit FarEnd(const std::vector<int16_t>& far) : m_far(far) {}
    void OnCaptureFrame(uint8_t*, int) override { ++captured; }
    int OnPlaybackFrame(uint8_t* frame, int bytes) override {
        auto* samples = reinterpret_cast<int16_t*>(frame);
        for (int i = 0; i < bytes / 2; ++i) samples[i] = m_far[m_nCursor++ % m_far.size()];
        return bytes;
    }
    long captured = 0;

private:
    const std::vector<int16_t>& m_far;
    size_t m_nCursor = 0;
};

double DeviceShare(const std::vector<int16_t>& far, const std::vector<int16_t>& near, int seconds,
                   long* frames) {
    const std::string in = "/tmp/audio_device_bench_in.raw";
    const std::string out = "/tmp/audio_device_bench_out.raw";
    if (FILE* file = std::fopen(in.c_str(), "wb")) {
        std::fwrite(near.data(), sizeof(int16_t), near.size(), file);
        std::fclose(file);
    }
    auto backend = std::make_shared<CFileAudioBackend>(
        std::vector<FileAudioEndpoint>{{"in", "In", in, true}},
        std::vector<FileAudioEndpoint>{{"out", "Out", out, true}});
    FarEnd sink(far);
    double share = -1;
    {
        CVelDirectMediaObjectSound device(backend);
        short count = 0;
        device.GetCaptureDevices(&count, nullptr);
        count = 0;
        device.GetPlaybackDevices(&count, nullptr);
        device.SetEchoCancel(true);
        AttachFrameSink(&device, &sink);
        if (device.Open("in", "out", kRate, 20, true, true) && device.Start()) {
            const double start = ProcessCpuSeconds();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            share = (ProcessCpuSeconds() - start) / seconds * 100;
            device.Stop();
        }
        AttachFrameSink(&device, nullptr);
    }
    *frames = sink.captured;
    std::remove(in.c_str());
    std::remove(out.c_str());
    return share;
}

template <typename Run>
double CpuShare(Run run) {
    const double start = v7bench::ThreadCpuSeconds();
    run();
    return (v7bench::ThreadCpuSeconds() - start) / kSeconds * 100;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 1, 1, 20);
    int seconds = kSeconds;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::clamp(std::atoi(argv[i + 1]), 1, 3600);
    }
    std::vector<int16_t> far;
    std::vector<int16_t> near;
    MakeSignals(&far, &near);

    std::vector<int16_t> frame(kSamples);
    std::vector<int16_t> scratch(kSamples);
    const std::string input = "/tmp/audio_device_bench_near.raw";
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(near.data(), sizeof(int16_t), near.size(), file);
        std::fclose(file);
    }
    std::vector<double> webrtcRounds, speexRounds, ffmpegRounds;
    for (int round = 0; round < rounds; ++round) {
        webrtcRounds.push_back(CpuShare([&] {
            CWebrtcVoiceProcessor processor;
            if (!processor.Init(kRate, true, true, false)) std::exit(1);
            for (int i = 0; i < kFrames; ++i) {
                std::copy_n(near.begin() + long(i) * kSamples, kSamples, frame.begin());
                processor.Process(frame.data(), far.data() + long(i) * kSamples);
            }
        }));
        speexRounds.push_back(CpuShare([&] {
            CSpeexCaptureEffects effects;
            if (!effects.Init(kSamples, kRate, true, true)) std::exit(1);
            for (int i = 0; i < kFrames; ++i) {
                std::copy_n(near.begin() + long(i) * kSamples, kSamples, frame.begin());
                effects.Process(frame.data(), far.data() + long(i) * kSamples, scratch.data());
            }
        }));
        ffmpegRounds.push_back(
            v7bench::RunForCpu({"ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", "16000", "-ac",
                                "1", "-i", input, "-af", "afftdn", "-f", "null", "-"}));
    }
    std::remove(input.c_str());
    const double webrtc = v7bench::Median(webrtcRounds);
    const double speex = v7bench::Median(speexRounds);
    const bool ffmpegRan =
        std::none_of(ffmpegRounds.begin(), ffmpegRounds.end(), [](double cpu) { return cpu < 0; });
    const double ffmpegCpu = ffmpegRan ? v7bench::Median(ffmpegRounds) : -1;

    std::printf(
        "one minute of full duplex, CPU as a share of one core (budget 10 %%), medians of %d rounds:\n",
        rounds);
    std::printf("  webrtc echo cancelling (mode 0)   %6.2f %%\n", webrtc);
    std::printf("  speex canceller + preprocessor    %6.2f %%\n", speex);
    if (ffmpegCpu >= 0) {
        std::printf("  ffmpeg -af afftdn (whole run)     %6.2f %%\n", ffmpegCpu / kSeconds * 100);
    } else {
        std::printf("  ffmpeg -af afftdn did not run\n");
    }
    long frames = 0;
    const double device = DeviceShare(far, near, seconds, &frames);
    std::printf(
        "  the echo-cancelling device, %d s of full duplex on the file device, whole process: %.2f %% (%ld frames)\n",
        seconds, device, frames);
    return webrtc <= 10 && speex <= 10 && device >= 0 && device <= 10 ? 0 : 1;
}
