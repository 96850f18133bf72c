// The recording child of the recorder tests.
//   recorder_child record CLIP OUT SNAPSHOT_MS: records the clip's samples over and over
//     (each round 30 s later than the last, a pause between rounds) until it is killed;
//     prints "started" once recording.
//   recorder_child fill CLIP OUT: records the clip once and stops; prints what Stop said.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "recorder_test_support.h"

namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: recorder_child record|fill CLIP OUT [SNAPSHOT_MS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const v7test::Clip clip = v7test::LoadClip(argv[2]);
    const std::string out = argv[3];
    if (clip.video.empty() || clip.audio.empty()) {
        std::fprintf(stderr, "recorder_child: %s has no samples\n", argv[2]);
        return 2;
    }
    CVelRecorderConfig config;
    VelRecorderSettings settings;
    settings.outputPath = out.c_str();
    settings.width = 320;
    settings.height = 240;
    settings.writeFrames = true;
    if (!config.Configure(settings)) return 2;
    CVelMP4Recorder recorder;
    recorder.SetConfig(&config);
    recorder.SetParameterSets(clip.sps.data(), clip.sps.size(), clip.pps.data(), clip.pps.size());
    recorder.SetAudioConfig(clip.audioConfig.data(), clip.audioConfig.size());
    if (mode == "record" && argc > 4)
        recorder.SetSnapshotPeriod(std::chrono::milliseconds(std::atoi(argv[4])));
    if (!recorder.Start()) {
        std::printf("start failed: %s\n", recorder.GetStatusText());
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    if (mode == "record") {
        for (int64_t round = 0;; ++round) {
            v7test::FeedClip(recorder, clip, true, true, round * 30000000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    v7test::FeedClip(recorder, clip, true, true);
    uint64_t duration = 99;
    uint64_t size = 99;
    const bool stopped = recorder.Stop(&duration, &size);
    const std::string base = CVelMP4Recorder::BaseName(out);
    std::printf("stop=%d duration=%llu size=%llu\n", stopped ? 1 : 0,
                static_cast<unsigned long long>(duration), static_cast<unsigned long long>(size));
    std::printf("status=%s\n", recorder.GetStatusText());
    std::printf("rev=%d copy=%d\n", Exists(base + ".rev") ? 1 : 0, Exists(out + ".mp4") ? 1 : 0);
    std::printf("end\n");
    std::fflush(stdout);
    return 0;
}
