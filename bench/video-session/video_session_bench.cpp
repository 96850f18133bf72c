// One video session as a conference runs it beside ffmpeg doing the same work.
// A camera at 640 x 480 YUYV, 25 frames a second, encoded with x264 at 1000
// kbit/s (preset superfast, tune zerolatency, a key frame every 2 s), each
// picture converted for the preview, and every encoded frame decoded by two
// remote streams (without windows, as streams not shown yet decode).
//
// Both sides take the same pictures from the same file: the test pattern's
// first frames written once as raw YUYV, which ours reads through a camera
// that hands over the file's next frame each frame period (the clip played
// in a loop) and ffmpeg reads with -stream_loop. Neither draws the pattern.
// Both run live: ffmpeg reads the clip at its frame rate (-re) and its stream
// goes through tee into the two decodes as it is made.
//
// Steady state: every round runs each side afresh and counts the CPU of the
// frames after the first two seconds (the warm-up). Ours: the process's CPU
// from the warm-up's last encoded frame to the round's last (capture, preview,
// x264, two decodes, the GUI thread idling in its event loop). ffmpeg's: the
// pipeline's CPU for the warm-up and round frames less the same for the
// warm-up frames alone.
//
// Usage: video_session_bench [--rounds N] [--seconds S] [--batch]
//        (default 5 rounds, at most 20; 10 s of video a round, 2 to 60;
//        --batch also times ffmpeg as a batch job, the encode as fast as it
//        goes and then each decode)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/in_process_device.h"
#include "media/capture/test_pattern_camera.h"
#include "media/render/video_render_manager.h"
#include "media/video_session/video_session.h"

namespace {

using v7bench::Median;
using v7bench::ProcessCpuSeconds;
using v7bench::RunForCpu;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 25;
constexpr int kBitrate = 1000;
constexpr int kKeySeconds = 2;
constexpr int kWarmUpFrames = 2 * kRate;
// The clip both sides read in a loop: 5 s of the pattern (77 MB).
constexpr int kClipFrames = 5 * kRate;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 2;
constexpr char kClipCameraName[] = "Clip Camera";

// The pattern's first frames as the test pattern camera writes them (YUYV,
// each chroma sample of the I420 picture taken for two rows).
bool WriteClip(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<uint8_t> i420;
    std::vector<uint8_t> yuyv(kFrameBytes);
    for (int frame = 0; frame < kClipFrames; ++frame) {
        v7::media::DrawTestPattern(i420, kWidth, kHeight, uint32_t(frame));
        const uint8_t* luma = i420.data();
        const uint8_t* u = luma + kWidth * kHeight;
        const uint8_t* v = u + kWidth * kHeight / 4;
        for (int row = 0; row < kHeight; ++row) {
            uint8_t* line = yuyv.data() + size_t(row) * kWidth * 2;
            const uint8_t* y = luma + size_t(row) * kWidth;
            const size_t chroma = size_t(row / 2) * (kWidth / 2);
            for (int x = 0; x < kWidth; x += 2) {
                line[2 * x] = y[x];
                line[2 * x + 1] = u[chroma + x / 2];
                line[2 * x + 2] = y[x + 1];
                line[2 * x + 3] = v[chroma + x / 2];
            }
        }
        out.write(reinterpret_cast<const char*>(yuyv.data()), std::streamsize(yuyv.size()));
    }
    return bool(out);
}

// A camera that plays the clip: each frame it hands over is the file's next
// one, read from the page cache as ffmpeg reads it.
class ClipCamera final : public v7::media::CInProcessCaptureDevice {
public:
    explicit ClipCamera(const std::string& path)
        : CInProcessCaptureDevice(Described()), m_fd(open(path.c_str(), O_RDONLY)) {}
    ~ClipCamera() override {
        if (m_fd >= 0) close(m_fd);
    }

private:
    static v7::media::InProcessDeviceSpec Described() {
        v7::media::InProcessDeviceSpec camera;
        camera.driver = "v7-clip";
        camera.card = kClipCameraName;
        camera.busInfo = "platform:v7-clip";
        v7::media::InProcessFormat yuyv;
        yuyv.fourcc = V4L2_PIX_FMT_YUYV;
        yuyv.description = "YUYV 4:2:2";
        yuyv.sizes = {{uint32_t(kWidth), uint32_t(kHeight), {uint32_t(kRate)}}};
        camera.formats = {yuyv};
        camera.frameRateRule = 1;  // it keeps its own rate
        return camera;
    }

    size_t FillFrame(uint8_t* data, size_t capacity, uint32_t, const v4l2_pix_format&) override {
        if (m_fd < 0 || capacity < kFrameBytes) return 0;
        const off_t at = off_t(m_nNext % kClipFrames) * off_t(kFrameBytes);
        ++m_nNext;
        return pread(m_fd, data, kFrameBytes, at) == ssize_t(kFrameBytes) ? kFrameBytes : 0;
    }

    int m_fd;
    int64_t m_nNext = 0;  // under the device's lock, as FillFrame is called
};

class ClipSource final : public v7::platform::IV4l2Source {
public:
    explicit ClipSource(std::string path) : m_path(std::move(path)) {}
    std::vector<v7::platform::V4l2NodeInfo> ListNodes() override {
        v7::platform::V4l2NodeInfo node;
        node.node = "/dev/video0";
        node.byId = "/dev/v4l/by-id/v7-clip-camera";
        return {node};
    }
    std::unique_ptr<v7::platform::IV4l2Device> Open(const std::string& node) override {
        if (node != "/dev/video0") return nullptr;
        return std::make_unique<ClipCamera>(m_path);
    }

private:
    std::string m_path;
};

// The H.264 profile of a stream's first sequence parameter set and the x264
// settings its first frame carries, as x264 writes them.
std::string X264Options(const std::vector<uint8_t>& stream) {
    static const uint8_t kSps[] = {0, 0, 1, 0x67};
    const auto sps = std::search(stream.begin(), stream.end(), kSps, kSps + sizeof kSps);
    static const char kMark[] = "options: ";
    const auto at = std::search(stream.begin(), stream.end(), kMark, kMark + std::strlen(kMark));
    if (sps + sizeof kSps >= stream.end() || at == stream.end()) return "";
    std::string options = "profile_idc=" + std::to_string(sps[sizeof kSps]) + " ";
    for (auto it = at + long(std::strlen(kMark)); it != stream.end() && *it >= 0x20 && *it < 0x7F;
         ++it)
        options += char(*it);
    return options;
}

// Hands every encoded frame to the two remote streams on the pacing thread,
// and reads the CPU clock at the warm-up's last frame and the round's last.
class Loopback final : public IVelVideoSessionEvent {
public:
    Loopback(IVelVideoSession* session, int frames) : m_pSession(session), m_nFrames(frames) {}
    void OnEncodedFrame(int16_t, int16_t, const uint8_t* data, int size, int, int width,
                        int height) override {
        const int frame = ++m_nSeen;
        if (frame > kWarmUpFrames + m_nFrames) return;
        for (int16_t id : {1000, 1001})
            m_pSession->DeliverRemoteFrame(id, 0, data, size, 2, width, height);
        std::lock_guard<std::mutex> hold(m_lock);
        if (frame == 1) m_first.assign(data, data + size);
        if (frame > kWarmUpFrames) m_nBytes += size;
        if (frame == kWarmUpFrames) {
            m_fCpuStart = ProcessCpuSeconds();
            m_start = std::chrono::steady_clock::now();
        }
        if (frame == kWarmUpFrames + m_nFrames) {
            m_fCpu = ProcessCpuSeconds() - m_fCpuStart;
            m_fSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            wxTheApp->CallAfter([] {
                if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit();
            });
        }
    }
    bool IsSendEnabled(int16_t, int16_t) override { return true; }
    bool IsPreviewBlank() override { return false; }

    std::mutex m_lock;
    std::vector<uint8_t> m_first;
    int64_t m_nBytes = 0;
    double m_fCpuStart = 0;
    double m_fCpu = -1;
    double m_fSeconds = 0;
    std::chrono::steady_clock::time_point m_start;

private:
    IVelVideoSession* m_pSession;
    const int m_nFrames;
    std::atomic<int> m_nSeen{0};
};

// Ends the event loop when the frames stop coming.
class Deadline final : public wxTimer {
public:
    void Notify() override {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit();
    }
};

struct Round {
    double cpu = -1;       // CPU seconds of the measured frames
    double decodeCpu = 0;  // of them the decodes' (ffmpeg)
    double seconds = 0;
    double kbits = 0;
    std::string options;
};

Round RunSession(int frames) {
    Round result;
    IVelVideoSession* session = CreateVideoSession();
    if (session == nullptr || !session->Init()) {
        std::printf("the video session did not start\n");
        DestroyVideoSession(session);
        return result;
    }
    session->SetPreferredCaptureSize(false, 0, 0);
    Loopback loopback(session, frames);
    session->SetEventSink(&loopback);
    uint16_t count = 0;
    std::vector<VideoDeviceInfo> devices;
    if (session->GetDevices(count, nullptr) && count > 0) {
        devices.resize(count);
        (void)session->GetDevices(count, devices.data());
    }
    VideoDeviceInfo* camera = nullptr;
    for (VideoDeviceInfo& device : devices)
        if (std::string(device.szFriendlyName) == kClipCameraName) camera = &device;
    std::vector<VideoSize> sizes;
    VideoSize size{kWidth, kHeight};
    const bool ready = camera != nullptr && session->GetCaptureSizes(camera, sizes, false) &&
                       session->AddRemoteVideo(1000, 0, 2, kWidth, kHeight, false, 320, 240) &&
                       session->AddRemoteVideo(1001, 0, 2, kWidth, kHeight, false, 320, 240) &&
                       session->StartLocalVideo(999, 0, camera, &size, 2, kBitrate, kRate, nullptr,
                                                kKeySeconds, false, 320, 240, false, 4);
    if (!ready) {
        std::printf("the capture did not start (error %d)\n", session->GetLastError());
    } else {
        Deadline deadline;
        deadline.StartOnce((kWarmUpFrames + frames) * 1000 / kRate * 2 + 10000);
        wxGUIEventLoop loop;
        loop.Run();
        deadline.Stop();
    }
    session->SetEventSink(nullptr);
    DestroyVideoSession(session);
    std::lock_guard<std::mutex> hold(loopback.m_lock);
    result.cpu = loopback.m_fCpu;
    result.seconds = loopback.m_fSeconds;
    result.kbits = double(loopback.m_nBytes) * 8 / 1000 / (double(frames) / kRate);
    result.options = X264Options(loopback.m_first);
    return result;
}

std::vector<std::string> EncodeCommand(const std::string& clip, int count, bool live,
                                       const std::string& coded) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    if (live) command.push_back("-re");
    const std::vector<std::string> rest = {
        "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-s",
        std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", std::to_string(kRate), "-i",
        clip, "-frames:v", std::to_string(count), "-pix_fmt", "yuv420p", "-c:v", "libx264",
        "-preset", "superfast", "-tune", "zerolatency", "-b:v", std::to_string(kBitrate) + "k",
        "-g", std::to_string(kKeySeconds * kRate), "-keyint_min", std::to_string(kRate), "-f",
        "h264", coded,
        // The preview's picture, as the session converts each one for its renderer.
        "-frames:v", std::to_string(count), "-pix_fmt", "bgra", "-f", "null", "-"};
    command.insert(command.end(), rest.begin(), rest.end());
    return command;
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "'" : " '") + word + "'";
    return line;
}

// ffmpeg live, as a camera feeds it: the encode reads the clip at its frame
// rate (-re, which is there to stand in for a grab device), and its stream goes
// through tee to two decodes at once, as the session's two remote streams
// decode each frame as it comes. The CPU of the whole pipeline for the warm-up
// and round frames, less the same for the warm-up frames alone.
Round RunFfmpegLive(const std::string& dir, int frames) {
    Round result;
    const std::string clip = dir + "/clip.yuyv";
    const std::string second = dir + "/second-decode";
    if (access(second.c_str(), F_OK) != 0 && mkfifo(second.c_str(), 0600) != 0) return result;
    auto pipeline = [&](int count, const std::string& coded) {
        const std::string decode = "ffmpeg -nostdin -loglevel error -f h264 -i ";
        const std::string script = decode + "'" + second + "' -f null - & " +
                                   Quoted(EncodeCommand(clip, count, true, "-")) + " | tee '" +
                                   coded + "' '" + second + "' | " + decode + "- -f null -; wait";
        return RunForCpu({"sh", "-c", script});
    };
    const std::string warmUp = dir + "/warm-up.h264";
    const std::string whole = dir + "/round.h264";
    const double warm = pipeline(kWarmUpFrames, warmUp);
    const double all = pipeline(kWarmUpFrames + frames, whole);
    const std::vector<uint8_t> first = v7bench::ReadFile(warmUp);
    const std::vector<uint8_t> coded = v7bench::ReadFile(whole);
    if (warm < 0 || all < 0 || first.empty() || coded.size() <= first.size()) return result;
    result.cpu = std::max(0.0, all - warm);
    result.kbits = double(coded.size() - first.size()) * 8 / 1000 / (double(frames) / kRate);
    result.options = X264Options(coded);
    return result;
}

// ffmpeg as a batch job, for comparison: the encode as fast as it goes, then
// each decode of its stream, every command's CPU less that of the same
// command on the warm-up frames alone.
Round RunFfmpegBatch(const std::string& dir, int frames) {
    Round result;
    const std::string clip = dir + "/clip.yuyv";
    const std::string warmUp = dir + "/warm-up.h264";
    const std::string whole = dir + "/round.h264";
    auto decode = [&](int count) {
        return RunForCpu({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", whole, "-frames:v",
                          std::to_string(count), "-f", "null", "-"});
    };
    const double encodeWarmUp = RunForCpu(EncodeCommand(clip, kWarmUpFrames, false, warmUp));
    const double encodeWhole = RunForCpu(EncodeCommand(clip, kWarmUpFrames + frames, false, whole));
    double decodes = 0;
    for (int i = 0; i < 2; ++i) {
        const double warm = decode(kWarmUpFrames);
        const double all = decode(kWarmUpFrames + frames);
        if (warm < 0 || all < 0) return result;
        decodes += all - warm;
    }
    if (encodeWarmUp < 0 || encodeWhole < 0) return result;
    result.cpu = std::max(0.0, encodeWhole - encodeWarmUp + decodes);
    result.decodeCpu = decodes;
    return result;
}

int ArgumentOf(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

bool HasSwitch(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::clamp(ArgumentOf(argc, argv, "--rounds", 5), 1, 20);
    const int seconds = std::clamp(ArgumentOf(argc, argv, "--seconds", 10), 2, 60);
    const bool batch = HasSwitch(argc, argv, "--batch");
    const int frames = seconds * kRate;
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::printf("no display: the session needs one for its renderers\n");
        return 1;
    }
    const std::string dir = std::filesystem::temp_directory_path() /
                            ("video_session_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (!WriteClip(dir + "/clip.yuyv")) {
        std::printf("the clip could not be written in %s\n", dir.c_str());
        std::filesystem::remove_all(dir);
        return 1;
    }
    v7::media::SetTestCameraEnabled(false);
    v7::media::SetCaptureNodeSource(std::make_shared<ClipSource>(dir + "/clip.yuyv"));
    // A renderer for the preview and one for each remote stream: the pool
    // holds two unless it is started larger.
    if (CVideoRenderManagerImp* manager = GetVideoRenderManager()) {
        (void)manager->Start(4);
        manager->Release();
    }
    std::printf(
        "%d rounds of %d frames (%d s) after %d warm-up frames, 640 x 480 at %d frames a second\n",
        rounds, frames, seconds, kWarmUpFrames, kRate);
    const double video = double(frames) / kRate;
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> batches;
    std::vector<double> ratios;
    Round lastOurs;
    Round lastTheirs;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        const Round session = RunSession(frames);
        const Round ffmpeg = RunFfmpegLive(dir, frames);
        if (session.cpu < 0 || ffmpeg.cpu <= 0) {
            std::printf("round %d: %s did not run to its end\n", round + 1,
                        session.cpu < 0 ? "the session" : "ffmpeg");
            failed = true;
            break;
        }
        ours.push_back(session.cpu / video);
        theirs.push_back(ffmpeg.cpu / video);
        ratios.push_back(ours.back() / theirs.back());
        std::printf(
            "round %d: session %.3f s CPU a second of video (%d frames in %.1f s, %.0f kbit/s), ffmpeg live "
            "%.3f (%.0f kbit/s): %.2f x\n",
            round + 1, ours.back(), frames, session.seconds, session.kbits, theirs.back(),
            ffmpeg.kbits, ratios.back());
        if (batch) {
            const Round flatOut = RunFfmpegBatch(dir, frames);
            if (flatOut.cpu > 0) {
                batches.push_back(flatOut.cpu / video);
                std::printf("  ffmpeg as a batch job %.3f (the decodes %.3f of it)\n",
                            batches.back(), flatOut.decodeCpu / video);
            }
        }
        std::fflush(stdout);
        lastOurs = session;
        lastTheirs = ffmpeg;
    }
    if (CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current()) {
        if (manager->Release() == 0) delete manager;
    }
    v7::media::SetCaptureNodeSource(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::filesystem::remove_all(dir);
    if (failed || ours.empty()) return 1;

    if (lastOurs.options == lastTheirs.options) {
        std::printf("x264 options, the same on both sides: %s\n", lastOurs.options.c_str());
    } else {
        std::printf("x264 options differ:\n  ours:   %s\n  ffmpeg: %s\n", lastOurs.options.c_str(),
                    lastTheirs.options.c_str());
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "medians: session %.3f s CPU a second of video, ffmpeg live %.3f; the rounds' ratios %.2f to %.2f\n",
        Median(ours), Median(theirs), *low, *high);
    v7bench::PrintRatio("video-session-steady-state-cpu", Median(ours), Median(theirs),
                        "CPU seconds a second of video after the warm-up, session / ffmpeg live");
    if (!batches.empty())
        v7bench::PrintRatio("video-session-steady-state-cpu-batch-peer", Median(ours),
                            Median(batches), "the same against ffmpeg as a batch job");
    return 0;
}
