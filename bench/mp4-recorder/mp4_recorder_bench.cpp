// Every sample of a 10-minute 720p recording (x264 at 25 fps with a 1 s GOP, AAC at
// 16 kHz mono; made by ffmpeg unless a file is given) recorded by the MP4 recorder as its
// media sources hand them over: read from the file in time order, delivered as frames,
// written on the recorder's thread with its recovery index every 30 s, then finished
// with the index moved in front. Beside `ffmpeg -i in.mp4 -c copy out.mp4`, which reads
// the same packets and writes them into a new file.
//
// Both are wall times from the first read to the finished file, the median of several
// rounds taken in turn; ffmpeg's less that of the same command on the first second (its
// start-up, printed too). MB/s over the input's size.
//
// Usage: mp4_recorder_bench [--rounds N] [rounds [file.mp4]]   (default 3 rounds, at most 20)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/mp4/mp4_file_reader.h"
#include "recorder/vel_mp4_recorder.h"
#include "recorder/vel_recorder_config.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using v7bench::Median;
using v7bench::RunForWall;

// Records `input` into `output`: the wall time, negative on a failure.
double Record(const std::string& input, const std::string& output) {
    const double start = Now();
    v7::media::Mp4FileReader reader;
    std::string error;
    if (!reader.Open(input, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    int video = -1;
    int audio = -1;
    for (int t = 0; t < reader.TrackCount(); ++t) {
        if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kVideo && video < 0) video = t;
        if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kSound && audio < 0) audio = t;
    }
    v7::media::AvcConfig avc;
    if (video < 0 || audio < 0 || !reader.GetAvcConfig(video, &avc) || avc.sequenceSets.empty() ||
        avc.pictureSets.empty()) {
        std::fprintf(stderr, "%s: no H.264 and AAC tracks\n", input.c_str());
        return -1;
    }
    const std::vector<uint8_t> audioConfig = reader.DecoderConfig(audio);
    const v7::media::Mp4TrackInfo& v = *reader.Track(video);
    const v7::media::Mp4TrackInfo& a = *reader.Track(audio);

    CVelRecorderConfig config;
    VelRecorderSettings settings;
    settings.outputPath = output.c_str();
    settings.width = v.nWidth;
    settings.height = v.nHeight;
    settings.sampleRate = static_cast<int>(a.nTimeScale);
    settings.writeFrames = true;
    if (!config.Configure(settings)) return -1;
    CVelMP4Recorder recorder;
    recorder.SetConfig(&config);
    recorder.SetParameterSets(avc.sequenceSets[0].data(), avc.sequenceSets[0].size(),
                              avc.pictureSets[0].data(), avc.pictureSets[0].size());
    recorder.SetAudioConfig(audioConfig.data(), audioConfig.size());
    if (!recorder.Start()) {
        std::fprintf(stderr, "%s\n", recorder.GetStatusText());
        return -1;
    }
    uint32_t nextVideo = 1;
    uint32_t nextAudio = 1;
    auto timeUs = [&](int track, uint32_t id) {
        v7::media::Mp4SampleInfo info;
        if (!reader.GetSampleInfo(track, id, &info)) return INT64_MAX;
        return info.nTime * 1000000 / reader.Track(track)->nTimeScale;
    };
    while (nextVideo <= v.nSampleCount || nextAudio <= a.nSampleCount) {
        const bool takeVideo =
            nextAudio > a.nSampleCount ||
            (nextVideo <= v.nSampleCount && timeUs(video, nextVideo) <= timeUs(audio, nextAudio));
        const int track = takeVideo ? video : audio;
        const uint32_t id = takeVideo ? nextVideo++ : nextAudio++;
        uint8_t* bytes = nullptr;
        v7::media::Mp4SampleInfo info;
        if (!reader.ReadSample(track, id, &bytes, &info, &error)) continue;
        const int64_t us = info.nTime * 1000000 / reader.Track(track)->nTimeScale;
        recorder.Deliver(new CVelMediaFrame(takeVideo ? kVelFrameVideo : kVelFrameAudio, bytes,
                                            info.nSize, us, takeVideo ? 40000 : 1024, 0, true,
                                            info.bSync, 0));
    }
    uint64_t duration = 0;
    uint64_t size = 0;
    if (!recorder.Stop(&duration, &size)) return -1;
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 20);
    const int rounds =
        roundsOption > 0 ? roundsOption : std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 20);
    std::string path = argc > 2 ? argv[2] : "";
    char pattern[] = "/tmp/v7-recorder-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    if (path.empty()) {
        path = (folder / "720p-10min.mp4").string();
        std::printf("making a 10-minute 720p recording with ffmpeg...\n");
        std::fflush(stdout);
        if (RunForWall({"ffmpeg",  "-v",        "error",    "-y",
                        "-f",      "lavfi",     "-i",       "testsrc2=size=1280x720:rate=25",
                        "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=16000",
                        "-t",      "600",       "-c:v",     "libx264",
                        "-preset", "ultrafast", "-g",       "25",
                        "-bf",     "0",         "-pix_fmt", "yuv420p",
                        "-c:a",    "aac",       "-ac",      "1",
                        "-ar",     "16000",     path}) < 0) {
            std::fprintf(stderr, "ffmpeg could not make the recording\n");
            return 1;
        }
    }
    const double megabytes = double(std::filesystem::file_size(path)) / 1e6;
    const std::string ours = (folder / "ours.mp4").string();
    const std::string theirs = (folder / "theirs.mp4").string();
    const std::vector<std::string> copy = {"ffmpeg", "-v", "error", "-y",  "-i",
                                           path,     "-c", "copy",  theirs};
    const std::vector<std::string> startUp = {"ffmpeg", "-v", "error", "-y",   "-t",  "1",
                                              "-i",     path, "-c",    "copy", theirs};

    std::vector<double> oursTimes, theirTimes, startTimes;
    for (int round = 0; round < rounds; ++round) {
        oursTimes.push_back(Record(path, ours));
        theirTimes.push_back(RunForWall(copy));
        startTimes.push_back(RunForWall(startUp));
    }
    if (*std::min_element(oursTimes.begin(), oursTimes.end()) < 0 || Median(theirTimes) < 0 ||
        Median(startTimes) < 0) {
        std::fprintf(stderr, "a round failed\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const double ffmpeg = std::max(1e-6, Median(theirTimes) - Median(startTimes));
    std::printf("%s: %.1f MB\n", path.c_str(), megabytes);
    std::printf(
        "MP4 recorder:     %.3f s  %8.1f MB/s  (reading, writing, index copies, the fast-start "
        "pass)\n",
        Median(oursTimes), megabytes / Median(oursTimes));
    std::printf(
        "ffmpeg -c copy:   %.3f s  %8.1f MB/s  (the whole process %.3f s, less its start-up %.3f "
        "s)\n",
        ffmpeg, megabytes / ffmpeg, Median(theirTimes), Median(startTimes));
    std::printf("ratio (ours / ffmpeg's time): %.2f x, median of %d rounds\n",
                Median(oursTimes) / ffmpeg, rounds);
    std::filesystem::remove_all(folder);
    return 0;
}
