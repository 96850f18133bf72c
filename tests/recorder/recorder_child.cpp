// The recording child of the recorder tests.
//   recorder_child record CLIP OUT SNAPSHOT_MS: records the clip's samples over and over
//     (each round 30 s later than the last, a pause between rounds) until it is killed;
//     prints "started" once recording.
//   recorder_child marked CLIP OUT SNAPSHOT_MS: as record, without the pause; after each
//     round it waits for the second index copy that ".rev" names since the round was
//     handed over (the writer has taken all of the round before it), then prints
//     "indexed N" with the rounds done and goes on.
//   recorder_child fill CLIP OUT: records the clip once and stops; prints what Stop said.
//   recorder_child flow CLIP OUT: the clip's samples through the recorder controller's
//     sources; prints what CloseOutput said and the information text.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "recorder/vel_mp4_recorder.h"
#include "recorder/vel_recorder.h"
#include "recorder_test_support.h"
#include "vel_mp4_recorder_test_access.h"

namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

int RunFlow(const v7test::Clip& clip, const std::string& out) {
    CVelRecorder recorder;
    CVelRecorderConfig* config = nullptr;
    if (!recorder.GetConfig(&config)) return 2;
    config->SetAudioConfig(clip.audioConfig.data(), clip.audioConfig.size());
    config->SetParameterSets(clip.sps.data(), clip.sps.size(), clip.pps.data(), clip.pps.size());
    VelRecorderSettings settings;
    settings.audioMode = 2;
    settings.videoMode = 2;
    settings.outputPath = out.c_str();
    settings.width = 320;
    settings.height = 240;
    if (!config->Configure(settings) || !recorder.Init() || !recorder.Start() ||
        !recorder.OpenOutput()) {
        std::printf("start failed: %s\n", recorder.GetInfoText());
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    CVelMediaSource* source = nullptr;
    recorder.GetVideoSource(&source);
    size_t a = 0;
    for (size_t v = 0; v < clip.video.size(); ++v) {
        const double at = double(clip.video[v].nTime) / clip.nVideoScale;
        while (a < clip.audio.size() && double(clip.audio[a].nTime) / clip.nAudioScale <= at) {
            source->PushAudio(clip.audio[a].bytes.data(), uint32_t(clip.audio[a].bytes.size()),
                              false);
            ++a;
        }
        source->PushVideo(clip.video[v].bytes.data(), uint32_t(clip.video[v].bytes.size()), false,
                          clip.video[v].bKey, 16000 / 15, 0);
    }
    const int64_t total = int64_t(clip.video.size() + a);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (source->HandledFrames() < total && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uint64_t duration = 0;
    uint64_t size = 0;
    const bool closed = recorder.CloseOutput(&duration, &size);
    recorder.Stop();
    std::printf("close=%d\ninfo=%s\nend\n", closed ? 1 : 0, recorder.GetInfoText());
    std::fflush(stdout);
    return 0;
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
    if (mode == "flow") return RunFlow(clip, out);
    CVelRecorderConfig config;
    VelRecorderSettings settings;
    settings.outputPath = out.c_str();
    settings.width = 320;
    settings.height = 240;
    settings.writeFrames = true;
    if (!config.Configure(settings)) return 2;
    CVelMP4Recorder recorder;
    v7test::SetUpForClip(recorder, config, clip);
    if ((mode == "record" || mode == "marked") && argc > 4)
        CVelMP4RecorderTestAccess::SetSnapshotPeriod(recorder,
                                                     std::chrono::milliseconds(std::atoi(argv[4])));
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
    if (mode == "marked") {
        const std::string rev = CVelMP4Recorder::BaseName(out) + ".rev";
        for (int64_t round = 0;; ++round) {
            v7test::FeedClip(recorder, clip, true, true, round * 30000000);
            for (int copies = 0; copies < 2; ++copies) {
                const std::string named = v7test::FileText(rev);
                while (v7test::FileText(rev) == named)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::printf("indexed %lld\n", static_cast<long long>(round + 1));
            std::fflush(stdout);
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
