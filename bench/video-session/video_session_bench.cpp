// One video session as a conference runs it: the test pattern camera captured
// at 640 x 480, 25 frames a second, encoded at 1000 kbit/s, and every encoded
// frame decoded by two remote streams (without windows, as streams not shown
// yet decode). Ours: the process's CPU time over the run (capture, the camera's
// own drawing, preview conversion, encoding, two decodes) per second of
// video. ffmpeg's: the same seconds of the same pattern, read as raw YUYV,
// encoded with libx264 (preset superfast, tune zerolatency, 1000 kbit/s) and
// decoded twice, the CPU of the three runs less their start-up (each command
// on one frame) per second of video.
//
// Usage: video_session_bench [seconds]   (default 10, at most 60)

#include <sys/resource.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/test_pattern_camera.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_manager.h"
#include "media/video_session/video_session.h"

namespace {

using v7bench::RunForCpu;
using v7bench::Seconds;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 25;
constexpr int kBitrate = 1000;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void Pump(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Hands every encoded frame to the two remote streams, on the pacing thread.
class Loopback final : public IVelVideoSessionEvent {
public:
    explicit Loopback(IVelVideoSession* session) : m_pSession(session) {}
    void OnEncodedFrame(int16_t, int16_t, const uint8_t* data, int size, int, int width, int height) override {
        for (int16_t id : {1000, 1001}) m_pSession->DeliverRemoteFrame(id, 0, data, size, 2, width, height);
        ++frames;
        bytes += size;
    }
    bool IsSendEnabled(int16_t, int16_t) override { return true; }
    bool IsPreviewBlank() override { return false; }
    std::atomic<int> frames{0};
    std::atomic<int64_t> bytes{0};

private:
    IVelVideoSession* m_pSession;
};

struct Ours {
    double cpu = -1;
    double seconds = 0;
    int frames = 0;
    double kbits = 0;
};

Ours RunSession(int seconds) {
    Ours result;
    v7::media::SetTestCameraEnabled(true);
    v7::media::SetTestCameraFrameRate(kRate);
    IVelVideoSession* session = CreateVideoSession();
    if (session == nullptr || !session->Init()) {
        std::printf("the video session did not start\n");
        DestroyVideoSession(session);
        return result;
    }
    session->SetPreferredCaptureSize(false, 0, 0);
    Loopback loopback(session);
    session->SetEventSink(&loopback);
    uint16_t count = 0;
    std::vector<VideoDeviceInfo> devices;
    if (session->GetDevices(count, nullptr) && count > 0) {
        devices.resize(count);
        (void)session->GetDevices(count, devices.data());
    }
    VideoDeviceInfo* camera = nullptr;
    for (VideoDeviceInfo& device : devices)
        if (std::string(device.szFriendlyName) == v7::media::kTestCameraName) camera = &device;
    std::vector<VideoSize> sizes;
    VideoSize size{kWidth, kHeight};
    const bool ready = camera != nullptr && session->GetCaptureSizes(camera, sizes, false) &&
                       session->AddRemoteVideo(1000, 0, 2, kWidth, kHeight, false, 320, 240) &&
                       session->AddRemoteVideo(1001, 0, 2, kWidth, kHeight, false, 320, 240) &&
                       session->StartLocalVideo(999, 0, camera, &size, 2, kBitrate, kRate, nullptr, 2, false, 320,
                                                240, false, 4);
    if (!ready) {
        std::printf("the capture did not start (error %d)\n", session->GetLastError());
    } else {
        Pump(1000);  // past the start
        const int framesBefore = loopback.frames;
        const int64_t bytesBefore = loopback.bytes;
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Pump(seconds * 1000);
        result.cpu = ProcessCpuSeconds() - cpuBefore;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.frames = loopback.frames - framesBefore;
        result.kbits = double(loopback.bytes - bytesBefore) * 8 / 1000 / result.seconds;
    }
    session->SetEventSink(nullptr);
    DestroyVideoSession(session);
    v7::media::SetTestCameraEnabled(false);
    return result;
}

// The pattern's frames as raw YUYV, as the camera hands them over.
bool WritePattern(const std::string& path, int frames) {
    std::ofstream out(path, std::ios::binary);
    CFormatConvertor convertor;
    if (!convertor.Open(kWidth, kHeight, kPictureI420, kWidth, kHeight, kPictureYUY2, false)) return false;
    std::vector<uint8_t> i420;
    std::vector<uint8_t> yuyv(size_t(GetPictureSize(kPictureYUY2, kWidth, kHeight)));
    for (int i = 0; i < frames; ++i) {
        v7::media::DrawTestPattern(i420, kWidth, kHeight, uint32_t(i));
        if (!convertor.Convert(i420.data(), int(i420.size()), yuyv.data())) return false;
        out.write(reinterpret_cast<const char*>(yuyv.data()), std::streamsize(yuyv.size()));
    }
    return bool(out);
}

double FfmpegCpu(const std::string& dir, int frames) {
    const std::string raw = dir + "/pattern.yuyv";
    const std::string coded = dir + "/pattern.h264";
    auto encode = [&](int count) {
        return RunForCpu({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-s",
                          std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", std::to_string(kRate), "-i",
                          raw, "-frames:v", std::to_string(count), "-c:v", "libx264", "-preset", "superfast", "-tune",
                          "zerolatency", "-b:v", std::to_string(kBitrate) + "k", "-g", std::to_string(2 * kRate),
                          "-f", "h264", coded});
    };
    auto decode = [&](int count) {
        return RunForCpu({"ffmpeg", "-loglevel", "error", "-i", coded, "-frames:v", std::to_string(count), "-f", "null",
                          "-"});
    };
    if (!WritePattern(raw, frames)) return -1;
    const double encodeStart = encode(1);
    const double decodeStart = decode(1);
    const double encodeAll = encode(frames);
    const double decodeAll = decode(frames) + decode(frames);
    if (encodeStart < 0 || decodeStart < 0 || encodeAll < 0 || decodeAll < 0) return -1;
    return std::max(0.0, encodeAll - encodeStart) + std::max(0.0, decodeAll - 2 * decodeStart);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 60) : 10;
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::printf("no display: the session needs one for its renderers\n");
        return 1;
    }
    // A renderer for the preview and one for each remote stream: the pool
    // holds two unless it is started larger.
    if (CVideoRenderManagerImp* manager = GetVideoRenderManager()) {
        (void)manager->Start(4);
        manager->Release();
    }
    const Ours ours = RunSession(seconds);
    if (CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current()) {
        if (manager->Release() == 0) delete manager;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (ours.cpu < 0) return 1;

    const std::string dir = std::filesystem::temp_directory_path() / ("video_session_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const double theirs = FfmpegCpu(dir, seconds * kRate);
    std::filesystem::remove_all(dir);

    const double video = double(ours.frames) / kRate;  // seconds of video ours coded
    std::printf("session: %d frames in %.1f s (%.1f a second), %.0f kbit/s; %.3f s CPU per second of video\n",
                ours.frames, ours.seconds, ours.frames / ours.seconds, ours.kbits, video > 0 ? ours.cpu / video : 0);
    if (theirs < 0) {
        std::printf("ffmpeg: the pipeline did not run\n");
        return 1;
    }
    const double theirsPerSecond = theirs / seconds;
    std::printf("ffmpeg (libx264 superfast/zerolatency, two decodes): %.3f s CPU per second of video\n",
                theirsPerSecond);
    if (theirsPerSecond > 0 && video > 0)
        std::printf("ours / ffmpeg: %.2f x\n", (ours.cpu / video) / theirsPerSecond);
    return 0;
}
