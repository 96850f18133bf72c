// The audio session's mixer beside ffmpeg's amix on the same inputs, and one
// playback frame of the mixer's largest stream table.
//
// 32 streams of 60 s (tones of 32 frequencies at -36 dBFS, 16000 Hz mono, carried
// as G.711 A-law as a received stream would be): ours is the CPU time of this
// thread in MixStreams, 3,000 frames of 20 ms (the decoding of each packet, done
// by ReceiveStreamData between the frames, is not counted); ffmpeg's is the CPU
// time of `ffmpeg -threads 1 -filter_complex amix=inputs=32:normalize=0` over the
// same decoded inputs as raw files, less the CPU time of the same command on the
// first 0.1 s (its start-up, also printed). Both mixes are compared sample for
// sample. Then the 20 ms frame of 1,024 streams, each holding a frame: the CPU
// time of one MixStreams over 200 frames (median, 95th percentile, slowest and
// the first, which touches every stream's store first), the median against a
// goal of 2 ms on one core. Rounds take turns between ours and ffmpeg; medians are printed.
//
// Usage: audio_mixer_bench [--rounds N] [rounds]   (default 3, at most 20)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/audio/audio_session_mixer.h"
#include "media/codec/audio_codec.h"

namespace {

using v7bench::Median;
using v7bench::ReadFile;
using v7bench::RunForCpu;
using v7bench::ThreadCpuSeconds;

constexpr int kRate = 16000;
constexpr int kStreams = 32;
constexpr int kSeconds = 60;
constexpr int kFrameBytes = 640;  // 20 ms
constexpr int kFrames = kSeconds * 50;
constexpr int kPacketBytes = kFrameBytes / 2;  // A-law: a byte per sample
constexpr int kLargeTable = 1024;
constexpr int kLargeFrames = 200;
constexpr double kLargeGoalMs = 2.0;

using Bytes = std::vector<uint8_t>;

// Stream `index`'s A-law packets (20 ms each) and their decoding, written to `raw`.
std::vector<Bytes> MakeStream(int index, const std::string& raw) {
    const double hz = 200 + 97 * index;
    const double peak = 32767 * std::pow(10.0, -36 / 20.0);
    Bytes pcm(size_t(kFrames) * kFrameBytes);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto sample =
            int16_t(std::lround(peak * std::sin(2 * M_PI * hz * double(i) / kRate + index)));
        pcm[2 * i] = uint8_t(sample);
        pcm[2 * i + 1] = uint8_t(uint16_t(sample) >> 8);
    }
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecG711A));
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecG711A));
    std::vector<Bytes> packets(kFrames, Bytes(kPacketBytes));
    Bytes decoded(size_t(kFrames) * kFrameBytes);
    for (int f = 0; f < kFrames; ++f) {
        encoder->Encode(pcm.data() + f * kFrameBytes, kFrameBytes, packets[size_t(f)].data(),
                        kPacketBytes);
        decoder->Decode(packets[size_t(f)].data(), kPacketBytes, decoded.data() + f * kFrameBytes,
                        kFrameBytes);
    }
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(decoded.data()), std::streamsize(decoded.size()));
    return packets;
}

// Our mix of every stream: this thread's CPU seconds inside MixStreams; the mix
// goes to `mixed`.
double MixOurs(const std::vector<std::vector<Bytes>>& streams, Bytes* mixed) {
    CVelAudioSessionMixer mixer;
    for (int s = 0; s < kStreams; ++s) mixer.AddStream(kAudioCodecG711A, uint16_t(s), nullptr, 0);
    mixed->assign(size_t(kFrames) * kFrameBytes, 0);
    double seconds = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (int s = 0; s < kStreams; ++s) {
            const Bytes& packet = streams[size_t(s)][size_t(f)];
            mixer.ReceiveStreamData(uint16_t(s), packet.data(), int(packet.size()));
        }
        const double start = ThreadCpuSeconds();
        const int n = mixer.MixStreams(mixed->data() + f * kFrameBytes, kFrameBytes);
        seconds += ThreadCpuSeconds() - start;
        if (n != kFrameBytes) return -1;
    }
    return seconds;
}

// The CPU seconds of single 20 ms frames of 1,024 streams, one per frame.
std::vector<double> MixLargeTable() {
    CVelAudioSessionMixer mixer;
    for (int s = 0; s < kLargeTable; ++s)
        mixer.AddStream(kAudioCodecG711A, uint16_t(s), nullptr, 0);
    Bytes packet(kPacketBytes);
    for (size_t i = 0; i < packet.size(); ++i) packet[i] = uint8_t(i * 13);
    Bytes out(kFrameBytes);
    std::vector<double> frames;
    for (int f = 0; f < kLargeFrames; ++f) {
        for (int s = 0; s < kLargeTable; ++s)
            mixer.ReceiveStreamData(uint16_t(s), packet.data(), kPacketBytes);
        const double start = ThreadCpuSeconds();
        const int n = mixer.MixStreams(out.data(), kFrameBytes);
        frames.push_back(ThreadCpuSeconds() - start);
        if (n != kFrameBytes) return {};
    }
    return frames;
}

// The largest difference between two 16-bit mixes and how many samples differ.
int LargestDifference(const Bytes& ours, const Bytes& theirs, size_t* differing) {
    int largest = 0;
    *differing = 0;
    const size_t samples = std::min(ours.size(), theirs.size()) / 2;
    for (size_t i = 0; i < samples; ++i) {
        const auto a = int16_t(ours[2 * i] | ours[2 * i + 1] << 8);
        const auto b = int16_t(theirs[2 * i] | theirs[2 * i + 1] << 8);
        if (a != b) ++*differing;
        largest = std::max(largest, std::abs(a - b));
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 20);
    const int rounds =
        roundsOption > 0 ? roundsOption : std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 20);
    char pattern[] = "/tmp/audio_mixer_bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    std::vector<std::vector<Bytes>> streams;
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel", "error",
                                        "-y",     "-threads", "1"};
    for (int s = 0; s < kStreams; ++s) {
        const std::string raw = folder + "/in" + std::to_string(s) + ".raw";
        streams.push_back(MakeStream(s, raw));
        command.insert(command.end(),
                       {"-f", "s16le", "-ar", std::to_string(kRate), "-ac", "1", "-i", raw});
    }
    command.insert(command.end(),
                   {"-filter_complex", "amix=inputs=" + std::to_string(kStreams) + ":normalize=0",
                    "-f", "s16le", "-ac", "1"});
    std::vector<std::string> startUp = command;
    command.push_back(folder + "/ffmpeg.raw");
    startUp.insert(startUp.end(), {"-t", "0.1", folder + "/start-up.raw"});

    std::printf("%d streams of %d s at %d Hz, %d rounds (medians of CPU time)\n\n", kStreams,
                kSeconds, kRate, rounds);
    std::vector<double> ours, theirs, starts;
    Bytes ourMix;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(MixOurs(streams, &ourMix));
        theirs.push_back(RunForCpu(command));
        starts.push_back(RunForCpu(startUp));
    }
    const std::vector<double> large = MixLargeTable();
    bool ok = *std::min_element(ours.begin(), ours.end()) >= 0 &&
              *std::min_element(theirs.begin(), theirs.end()) >= 0 &&
              *std::min_element(starts.begin(), starts.end()) >= 0 && !large.empty();
    if (!ok) {
        std::fprintf(stderr,
                     "audio_mixer_bench: a mix or ffmpeg failed (scripts/setup installs ffmpeg)\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const double ourSeconds = Median(ours);
    const double startSeconds = Median(starts);
    const double theirSeconds = Median(theirs) - startSeconds;
    size_t differing = 0;
    const Bytes theirMix = ReadFile(folder + "/ffmpeg.raw");
    const int largest = LargestDifference(ourMix, theirMix, &differing);
    std::printf("%-34s %10s %12s %10s\n", "", "CPU ms", "x real time", "ours/ff");
    std::printf("%-34s %10.1f %12.0f %10.3f\n", "ours, MixStreams", ourSeconds * 1000,
                kSeconds / ourSeconds, ourSeconds / std::max(theirSeconds, 1e-9));
    std::printf("%-34s %10.1f %12.0f   (start-up %.1f ms)\n", "ffmpeg amix=inputs=32:normalize=0",
                theirSeconds * 1000, kSeconds / std::max(theirSeconds, 1e-9), startSeconds * 1000);
    std::printf("the mixes: %zu and %zu samples, %zu differ, by at most %d\n\n", ourMix.size() / 2,
                theirMix.size() / 2, differing, largest);
    std::vector<double> sorted(large.begin() + 1, large.end());
    std::sort(sorted.begin(), sorted.end());
    const double largeMedian = Median(large) * 1000;
    const double large95 = sorted[sorted.size() * 95 / 100] * 1000;
    const bool fast = largeMedian <= kLargeGoalMs;
    std::printf(
        "one 20 ms frame of %d streams, %d frames: median %.3f ms, 95th percentile %.3f ms, slowest %.3f ms, "
        "the first %.3f ms\n",
        kLargeTable, kLargeFrames, largeMedian, large95, sorted.back() * 1000, large[0] * 1000);
    std::printf("the median frame at most %.0f ms on one core: %s\n", kLargeGoalMs,
                fast ? "yes" : "NO");
    std::filesystem::remove_all(folder);
    return fast ? 0 : 1;
}
