// The capture chain of a conference beside ffmpeg's Speex encoder on the same
// 10 minutes of speech (espeak-ng's, 16000 Hz mono through sox), in one run.
//
// Ours: this thread's CPU time in the session's capture chain, 30,000 frames of
// 20 ms through noise suppression, the conference gain, voice detection, the
// echo estimator and gate and Speex wideband at 16 kbit/s in 40 ms chunks. The
// microphone hears the speech and the echo of another talker played by the
// session (200 ms, 12 dB down, noise at -50 dBFS), all through the echo harness;
// the playback fill and the making of the microphone's signal are not counted.
// ffmpeg's: the CPU time of `ffmpeg -threads 1 -c:a libspeex -b:a 16k` over the
// same microphone signal as a raw file, less that of the same command on its
// first 0.1 s (its start-up, also printed). Both are given in frames per second
// and as a multiple of real time; the goal is 50 times real time for ours on one
// core. Rounds take turns between ours and ffmpeg; medians are printed.
//
// Usage: audio_capture_bench [--rounds N] [rounds [seconds]]   (default 3 rounds, at most 20;
// 600 s of speech, at least 10)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "echo_harness.h"

namespace {

using v7bench::Median;
using v7bench::RunForCpu;
using v7test::Samples;

int kSeconds = 600;
int kFrames = kSeconds * 50;
constexpr double kGoal = 50;

const char* const kNearText =
    "Thank you, I can hear you well. I have a few questions about the plans for the new building and the "
    "schedule of the training sessions. When will the second floor be ready, and who decides where the "
    "meeting rooms go? The training clashes with the holidays in the north, so perhaps we could move it by "
    "a week. Also, the numbers of the last quarter look good, but the costs of the move are not in them yet.";
const char* const kFarText =
    "Good morning everyone, and welcome to the weekly review. Today we look at the numbers of the last "
    "quarter, the plans for the new building, and the schedule of the training sessions. Please keep your "
    "questions for the end of each part, and write them into the chat if the line is noisy.";

// One pass of ours: the capture chain's CPU seconds; the microphone's signal goes
// to `microphone` when given.
double RunOurs(const Samples& near, const Samples& far, Samples* microphone, int* packets) {
    v7test::EchoHarness::Options options;
    options.autoGain = true;
    v7test::EchoHarness harness(options);
    if (!harness.Ready()) return -1;
    v7test::EchoPath path;
    path.delayMs = 200;
    path.attenuationDb = 12;
    harness.SetPath(path);
    *packets = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const size_t at = size_t(frame) * v7test::kHarnessFrameSamples;
        const v7test::HarnessFrame result = harness.Step(far.data() + at, near.data() + at);
        *packets += result.packets;
    }
    if (microphone) *microphone = harness.Microphone();
    return harness.CaptureCpuSeconds();
}

bool WriteRaw(const std::string& path, const Samples& samples) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 20);
    const int rounds =
        roundsOption > 0 ? roundsOption : std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 20);
    kSeconds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 600, 10, 3600);
    kFrames = kSeconds * 50;
    char pattern[] = "/tmp/audio_capture_bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const size_t samples = size_t(kFrames) * v7test::kHarnessFrameSamples;
    const Samples near = v7test::Looped(
        v7test::Normalized(v7test::MakeSpeech(folder, "near", kNearText, "en"), -3), samples);
    const Samples far = v7test::Looped(
        v7test::Normalized(v7test::MakeSpeech(folder, "far", kFarText, "en+f3"), -6), samples);
    if (near.empty() || far.empty() || (near[samples / 3] == 0 && near[samples / 2] == 0)) {
        std::fprintf(
            stderr, "audio_capture_bench: espeak-ng or sox failed (scripts/setup installs them)\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    // The microphone's signal of a first pass is what ffmpeg encodes.
    Samples microphone;
    int packets = 0;
    if (RunOurs(near, far, &microphone, &packets) < 0 ||
        !WriteRaw(folder + "/microphone.raw", microphone)) {
        std::fprintf(stderr, "audio_capture_bench: the session could not be set up\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::vector<std::string> command = {"/usr/bin/ffmpeg",
                                        "-nostdin",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-threads",
                                        "1",
                                        "-f",
                                        "s16le",
                                        "-ar",
                                        "16000",
                                        "-ac",
                                        "1",
                                        "-i",
                                        folder + "/microphone.raw",
                                        "-c:a",
                                        "libspeex",
                                        "-b:a",
                                        "16k"};
    std::vector<std::string> startUp = command;
    command.insert(command.end(), {"-f", "ogg", folder + "/ffmpeg.ogg"});
    startUp.insert(startUp.end(), {"-t", "0.1", "-f", "ogg", folder + "/start-up.ogg"});

    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> starts;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(RunOurs(near, far, nullptr, &packets));
        theirs.push_back(RunForCpu(command));
        starts.push_back(RunForCpu(startUp));
    }
    std::filesystem::remove_all(folder);
    if (*std::min_element(theirs.begin(), theirs.end()) < 0 ||
        *std::min_element(starts.begin(), starts.end()) < 0) {
        std::fprintf(stderr, "audio_capture_bench: ffmpeg failed (scripts/setup installs it)\n");
        return 1;
    }
    const double ourSeconds = Median(ours);
    const double startSeconds = Median(starts);
    const double theirSeconds = std::max(Median(theirs) - startSeconds, 1e-9);
    const double ourFps = kFrames / std::max(ourSeconds, 1e-9);
    const double theirFps = kFrames / theirSeconds;
    std::printf(
        "%d s of speech with an echo, %d frames of 20 ms, %d rounds (medians of CPU time)\n\n",
        kSeconds, kFrames, rounds);
    std::printf("%-44s %9s %11s %8s\n", "", "CPU ms", "frames/s", "x real");
    std::printf("%-44s %9.0f %11.0f %8.1f   (%d packets)\n",
                "ours: capture chain with Speex WB 16 kbit/s", ourSeconds * 1000, ourFps,
                kSeconds / std::max(ourSeconds, 1e-9), packets);
    std::printf("%-44s %9.0f %11.0f %8.1f   (start-up %.0f ms, not counted)\n",
                "ffmpeg -c:a libspeex -b:a 16k", theirSeconds * 1000, theirFps,
                kSeconds / theirSeconds, startSeconds * 1000);
    std::printf("\nours / ffmpeg: %.2f in frames per second\n", ourFps / theirFps);
    const bool fast = kSeconds / std::max(ourSeconds, 1e-9) >= kGoal;
    std::printf("goal of %.0f times real time on one core: %s\n", kGoal, fast ? "met" : "NOT met");
    return fast ? 0 : 2;
}
