// The capture path on 1280 x 720 YUYV frames of ffmpeg's testsrc2, cropped to
// 640 x 480 I420 as the capture manager's crop mode does it (scaled to
// 854 x 480, the centre cut out), timed per frame beside ffmpeg.
//
// Ours: this thread's CPU time for the copies a frame takes (out of the
// device's buffer into the grabber, from the grabber into the source buffer)
// and for the capture manager's own crop (its convertor and its cut). ffmpeg's:
// the CPU time of `ffmpeg -threads 1 -f rawvideo ... -vf
// scale=854:480:flags=bilinear,crop=640:480:107:0 -pix_fmt yuv420p -f null -`
// over the same frames, less the same command on one frame (its start-up).
// Medians of the rounds, ours and ffmpeg's in turn.
//
// Usage: video_capture_bench [--rounds N] [frames]   (default 3 rounds, at most 50;
//        200 frames, at most 2000)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/capture/capture_manager.h"
#include "media/picture/picture_format.h"

namespace {

using v7bench::Median;
using v7bench::ReadFile;
using v7bench::RunForCpu;
using v7bench::ThreadCpuSeconds;

// The capture manager's crop stages, without a device or a pacing thread.
class CropStages final : public IVelVideoSessionCaptureManager {
public:
    bool Prepare(int nativeWidth, int nativeHeight, int width, int height) {
        CropMode = true;
        NativeWidth = nativeWidth;
        NativeHeight = nativeHeight;
        m_nFormat = kPictureYUY2;
        m_nWidth = width;
        m_nHeight = height;
        m_frame.assign(size_t(GetPictureSize(kPictureI420, width, height)), 0);
        m_nFrameSize = int(m_frame.size());
        return SetUpCrop();
    }
    uint8_t* Source() { return m_source.data(); }
    bool Crop() { return CropFrame(); }
    int Intermediate() const { return IntermediateWidth(); }

    bool Start(const VideoDeviceRecord*, int, int, int, wxWindow*) override { return false; }
    void Stop() override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool Restart(const VideoDeviceRecord*, int, int, int, bool) override { return false; }
    int GrabFrame() override { return 0; }
    bool ShowCaptureFilterPage(const VideoDeviceRecord*, wxWindow*) override { return false; }
    bool ShowCrossbarPage(const VideoDeviceRecord*, wxWindow*) override { return false; }
    bool ChangeSize(int, int) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 3);
    const int frames = std::clamp(argc > 1 ? std::atoi(argv[1]) : 200, 2, 2000);
    const std::string dir = std::filesystem::temp_directory_path() /
                            ("video_capture_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string raw = dir + "/yuyv1280x720.raw";
    if (RunForCpu({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc2=size=1280x720", "-frames:v", std::to_string(frames), "-pix_fmt",
                   "yuyv422", "-f", "rawvideo", raw}) < 0) {
        std::printf("ffmpeg could not make the frames\n");
        return 1;
    }
    const std::vector<uint8_t> bytes = ReadFile(raw);
    const size_t frameBytes = size_t(GetPictureSize(kPictureYUY2, 1280, 720));
    CropStages stages;
    if (!stages.Prepare(1280, 720, 640, 480)) {
        std::printf("the crop could not be set up\n");
        return 1;
    }
    std::vector<uint8_t> grabber(frameBytes);
    const int done = int(bytes.size() / frameBytes);
    // One pass of ours over the frames: the copies' and the crops' CPU seconds.
    auto ours = [&](double& copies, double& crops) {
        copies = 0;
        crops = 0;
        for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
            const double start = ThreadCpuSeconds();
            std::memcpy(grabber.data(), bytes.data() + at, frameBytes);
            std::memcpy(stages.Source(), grabber.data(), frameBytes);
            const double copied = ThreadCpuSeconds();
            (void)stages.Crop();
            crops += ThreadCpuSeconds() - copied;
            copies += copied - start;
        }
    };
    auto ffmpeg = [&](int count) {
        return RunForCpu({"ffmpeg",
                          "-threads",
                          "1",
                          "-loglevel",
                          "error",
                          "-f",
                          "rawvideo",
                          "-pix_fmt",
                          "yuyv422",
                          "-s",
                          "1280x720",
                          "-i",
                          raw,
                          "-frames:v",
                          std::to_string(count),
                          "-vf",
                          "scale=854:480:flags=bilinear,crop=640:480:107:0",
                          "-pix_fmt",
                          "yuv420p",
                          "-f",
                          "null",
                          "-"});
    };
    std::vector<double> copiesRuns, cropsRuns, totalRuns, ffmpegRuns, startRuns;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                double copies = 0;
                double crops = 0;
                ours(copies, crops);
                copiesRuns.push_back(copies);
                cropsRuns.push_back(crops);
                totalRuns.push_back(copies + crops);
            } else {
                ffmpegRuns.push_back(ffmpeg(done));
                startRuns.push_back(ffmpeg(1));
            }
        }
    }
    const double copies = Median(copiesRuns);
    const double crops = Median(cropsRuns);
    const double theirs = Median(ffmpegRuns) - Median(startRuns);
    std::printf(
        "1280x720 YUYV -> 640x480 I420 (intermediate %dx480), %d frames, CPU ms a frame,"
        " medians of %d rounds:\n",
        stages.Intermediate(), done, rounds);
    std::printf("  ours   copies %.3f  convert+crop %.3f  total %.3f\n", copies * 1000 / done,
                crops * 1000 / done, Median(totalRuns) * 1000 / done);
    std::printf("  ffmpeg scale+crop %.3f\n", theirs > 0 ? theirs * 1000 / (done - 1) : 0.0);
    std::filesystem::remove_all(dir);
    return 0;
}
