// Our audio encoders beside ffmpeg's on the same 60 s of speech (espeak-ng's,
// at 16000 Hz mono through sox): Speex wideband at 16 kbit/s (id 17) beside
// -c:a libspeex, MP3 at an average 32 kbit/s (id 21) beside -c:a libmp3lame, and
// AAC-LC at 16 kbit/s (id 22) beside -c:a aac, each with the same settings.
//
// Ours: the CPU time of this thread encoding the speech in the session's 40 ms
// calls. ffmpeg: the CPU time of the whole process (one thread: -threads 1),
// reading the same raw file and writing the coded stream, less the CPU time of
// the same command on the first 0.1 s (its start-up, also printed). Each is the
// median of several rounds, taken in turn. Prints both as times real time and
// their ratio, and whether every encoder of ours runs at least 50 times faster
// than real time on one core.
//
// Usage: audio_codec_bench [--rounds N] [rounds]   (default 5, at most 50)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/codec/audio_codec.h"

namespace {

using v7bench::Median;
using v7bench::ReadFile;
using v7bench::RunForCpu;
using v7bench::ThreadCpuSeconds;

constexpr int kRate = 16000;
constexpr double kSeconds = 60;
constexpr int kCallBytes = 1280;  // 40 ms, as the session hands its encoder
constexpr double kGoal = 50;      // times real time on one core

// 60 s of speech as 16-bit PCM, written to `raw` as well; empty when a tool fails.
std::vector<uint8_t> MakeSpeech(const std::string& folder, const std::string& raw) {
    const std::string wav = folder + "/speech.wav";
    const std::string text =
        "Good morning, everyone. Before the conference starts, please check that your microphone "
        "and your speakers work, and that the camera shows you well. The host will open the poll "
        "after the first talk, and the slides will be shared from the second computer. Seven slim "
        "swans swam south, and a shy chef shared fresh fish with the quick brown fox.";
    const std::string oneTake = folder + "/take.raw";
    if (RunForCpu({"espeak-ng", "-v", "en", "-s", "160", "-w", wav, text}) < 0) return {};
    if (RunForCpu({"sox", wav, "-r", std::to_string(kRate), "-c", "1", "-b", "16", "-e",
                   "signed-integer", "-t", "raw", oneTake}) < 0) {
        return {};
    }
    const std::vector<uint8_t> take = ReadFile(oneTake);
    if (take.empty()) return {};
    std::vector<uint8_t> speech;
    const size_t bytes = size_t(kSeconds * kRate) * 2;
    while (speech.size() < bytes) speech.insert(speech.end(), take.begin(), take.end());
    speech.resize(bytes);
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(speech.data()), std::streamsize(bytes));
    return speech;
}

// Our encoder over the whole speech: this thread's CPU seconds, or a negative
// time when a call fails.
double EncodeOurs(int codecId, const std::vector<uint8_t>& pcm, size_t* codedBytes) {
    AudioCodecPtr codec(CreateAudioCodec(codecId));
    std::vector<uint8_t> out(262144);
    *codedBytes = 0;
    const double start = ThreadCpuSeconds();
    for (size_t at = 0; at + kCallBytes <= pcm.size(); at += kCallBytes) {
        const int n = codec->Encode(pcm.data() + at, kCallBytes, out.data(), int(out.size()));
        if (n < 0) return -1;
        *codedBytes += size_t(n);
    }
    return ThreadCpuSeconds() - start;
}

struct Contender {
    const char* name;
    int codecId;
    std::vector<std::string> ffmpegCodec;  // the encoder and its settings
    const char* format;                    // of ffmpeg's output
};

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 50);
    const int rounds =
        roundsOption > 0 ? roundsOption : std::clamp(argc > 1 ? std::atoi(argv[1]) : 5, 1, 50);
    char pattern[] = "/tmp/audio_codec_bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const std::string raw = folder + "/speech.raw";
    const std::vector<uint8_t> speech = MakeSpeech(folder, raw);
    if (speech.empty()) {
        std::fprintf(stderr,
                     "audio_codec_bench: espeak-ng or sox failed (scripts/setup installs them)\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const std::vector<Contender> contenders = {
        {"Speex wideband 16 kbit/s (17)",
         kAudioCodecSpeexWB16k,
         {"-c:a", "libspeex", "-b:a", "16000", "-cbr_quality", "8", "-compression_level", "3"},
         "ogg"},
        {"MP3 average 32 kbit/s (21)",
         kAudioCodecMP3,
         {"-c:a", "libmp3lame", "-abr", "1", "-b:a", "32k"},
         "mp3"},
        {"AAC-LC 16 kbit/s (22)",
         kAudioCodecAACEncoder,
         {"-c:a", "aac", "-b:a", "16k", "-aac_tns", "0"},
         "adts"},
    };
    std::printf("%.0f s of speech at %d Hz, %d rounds (medians of CPU time)\n\n", kSeconds, kRate,
                rounds);
    std::printf("%-30s %8s %7s %9s %10s %9s %7s %10s %8s\n", "codec", "ours ms", "x real",
                "ours KiB", "ffmpeg ms", "start-up", "x real", "ffmpeg KiB", "ours/ff");
    bool allFast = true;
    for (const Contender& contender : contenders) {
        std::vector<double> ours;
        std::vector<double> theirs;
        size_t ourBytes = 0;
        const std::string output = folder + "/ffmpeg." + contender.format;
        std::vector<std::string> command = {
            "ffmpeg", "-nostdin", "-loglevel",           "error", "-y", "-threads", "1", "-f",
            "s16le",  "-ar",      std::to_string(kRate), "-ac",   "1",  "-i",       raw};
        command.insert(command.end(), contender.ffmpegCodec.begin(), contender.ffmpegCodec.end());
        std::vector<std::string> startUp = command;
        command.insert(command.end(), {"-f", contender.format, output});
        startUp.insert(startUp.end(), {"-t", "0.1", "-f", contender.format, folder + "/start-up"});
        std::vector<double> starts;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(EncodeOurs(contender.codecId, speech, &ourBytes));
            theirs.push_back(RunForCpu(command));
            starts.push_back(RunForCpu(startUp));
        }
        const double ourSeconds = Median(ours);
        const double startSeconds = Median(starts);
        const double theirSeconds = Median(theirs) - startSeconds;
        const double theirBytes =
            double(std::filesystem::exists(output) ? std::filesystem::file_size(output) : 0);
        if (*std::min_element(ours.begin(), ours.end()) < 0 ||
            *std::min_element(theirs.begin(), theirs.end()) < 0 ||
            *std::min_element(starts.begin(), starts.end()) < 0) {
            std::printf("%-30s failed\n", contender.name);
            allFast = false;
            continue;
        }
        const double ourSpeed = kSeconds / std::max(ourSeconds, 1e-9);
        allFast = allFast && ourSpeed >= kGoal;
        std::printf("%-30s %8.1f %7.0f %9.1f %10.1f %9.1f %7.0f %10.1f %8.2f\n", contender.name,
                    ourSeconds * 1000, ourSpeed, double(ourBytes) / 1024, theirSeconds * 1000,
                    startSeconds * 1000, kSeconds / std::max(theirSeconds, 1e-9), theirBytes / 1024,
                    ourSeconds / std::max(theirSeconds, 1e-9));
    }
    std::printf("\nevery encoder of ours at least %.0fx real time on one core: %s\n", kGoal,
                allFast ? "yes" : "NO");
    std::filesystem::remove_all(folder);
    return allFast ? 0 : 1;
}
