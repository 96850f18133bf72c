// Picture conversions and drawn frames, timed.
//
// Conversions: I420 -> BGRA (1 -> 7) and YUY2 -> I420 (3 -> 1) at 1280 × 720 and
// 1920 × 1080, over the same frames of ffmpeg's testsrc2: ours is this thread's
// CPU time in CFormatConvertor::Convert; ffmpeg's the CPU time of `ffmpeg
// -threads 1 ... -sws_flags bilinear -pix_fmt ... -f null -` over the same raw
// frames, less the same command on one frame (its start-up). Both print frames
// a second of one core.
//
// Drawn frames: a 1280 × 720 picture shown in a 1280 × 720 host by a type-1
// (cairo) and a type-5 (OpenGL) renderer; the process's CPU time over the
// frames drawn (the drawing thread's composition, the GUI thread's copy or
// OpenGL drawing, and Mesa's software rasteriser under Xvfb) divided by the
// frames drawn. Run it on a display (xvfb-run for a virtual one). Every figure is
// the median of the rounds (ours and ffmpeg's conversions in turn).
//
// Usage: video_render_bench [--rounds N] [frames]   (default 3 rounds, at most 50;
//        100 frames, at most 1000)

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_factory.h"
#include "media/render/video_render_imp.h"
#include "media/render/video_render_manager.h"

namespace {

using v7bench::Median;
using v7bench::ReadFile;
using v7bench::RunForCpu;
using v7bench::ThreadCpuSeconds;

struct Case {
    int from, to;
    const char* fromName;
    const char* toName;
    int width, height;
};

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return v7bench::Seconds(usage.ru_utime) + v7bench::Seconds(usage.ru_stime);
}

void Conversions(int frames, int rounds, const std::string& dir) {
    const Case cases[] = {
        {kPictureI420, kPictureRGB32, "yuv420p", "bgra", 1280, 720},
        {kPictureI420, kPictureRGB32, "yuv420p", "bgra", 1920, 1080},
        {kPictureYUY2, kPictureI420, "yuyv422", "yuv420p", 1280, 720},
        {kPictureYUY2, kPictureI420, "yuyv422", "yuv420p", 1920, 1080},
    };
    std::printf("%-22s %12s %12s %8s\n", "conversion", "ours fps", "ffmpeg fps", "ratio");
    for (const Case& c : cases) {
        const std::string size = SizeText(c.width, c.height);
        const std::string raw = dir + "/" + c.fromName + size + ".raw";
        if (RunForCpu({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=" + size, "-frames:v", std::to_string(frames), "-pix_fmt",
                       c.fromName, "-f", "rawvideo", raw}) < 0) {
            std::printf("ffmpeg could not make the frames\n");
            return;
        }
        const std::vector<uint8_t> bytes = ReadFile(raw);
        const size_t frameBytes = size_t(GetPictureSize(c.from, c.width, c.height));
        CFormatConvertor convertor;
        if (!convertor.Open(c.width, c.height, c.from, c.width, c.height, c.to, false)) return;
        std::vector<uint8_t> out(size_t(GetPictureSize(c.to, c.width, c.height)));
        const int done = int(bytes.size() / frameBytes);
        auto convert = [&] {
            const double start = ThreadCpuSeconds();
            for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
                (void)convertor.Convert(bytes.data() + at, int(frameBytes), out.data());
            return ThreadCpuSeconds() - start;
        };
        auto ffmpeg = [&](int count) {
            return RunForCpu(
                {"ffmpeg",     "-threads", "1",        "-loglevel", "error",
                 "-f",         "rawvideo", "-pix_fmt", c.fromName,  "-s",
                 size,         "-i",       raw,        "-frames:v", std::to_string(count),
                 "-sws_flags", "bilinear", "-pix_fmt", c.toName,    "-f",
                 "null",       "-"});
        };
        std::vector<double> oursRuns, ffmpegRuns, startRuns;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((round + turn) % 2 == 0) {
                    oursRuns.push_back(convert());
                } else {
                    ffmpegRuns.push_back(ffmpeg(done));
                    startRuns.push_back(ffmpeg(1));
                }
            }
        }
        const double ours = Median(oursRuns);
        const double theirs = Median(ffmpegRuns) - Median(startRuns);
        const double oursFps = done / ours;
        const double theirsFps = theirs > 0 ? (done - 1) / theirs : 0;
        std::printf("%-22s %12.0f %12.0f %8.2f\n",
                    (std::string(c.fromName) + "->" + c.toName + " " + size).c_str(), oursFps,
                    theirsFps, theirsFps > 0 ? oursFps / theirsFps : 0);
        std::filesystem::remove(raw);
    }
}

void Pump(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DrawnFrames(int frames, int rounds) {
    auto* host =
        new wxFrame(nullptr, wxID_ANY, "bench host", wxPoint(0, 0), wxDefaultSize, wxBORDER_NONE);
    host->SetClientSize(1280, 720);
    host->Show();
    Pump(300);
    std::vector<uint8_t> picture(size_t(GetPictureSize(kPictureRGB32, 1280, 720)));
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
    for (int type : {kRenderGdi, kRenderGL}) {
        auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(type));
        if (!renderer || renderer->RenderType() != type) {
            std::printf("type %d: no renderer of that type on this display\n", type);
            if (renderer) DestroyVideoRender(renderer);
            continue;
        }
        (void)renderer->SetFormat(kPictureRGB32, 1280, 720);
        (void)renderer->SetHostWindow(host);
        Pump(300);
        std::vector<double> perFrame;
        int drawn = 0;
        for (int round = 0; round < rounds; ++round) {
            const int before = renderer->DrawCount();
            const double start = ProcessCpuSeconds();
            for (int i = 0; i < frames; ++i) {
                (void)renderer->SetFrame(picture.data(), int(picture.size()));
                Pump(20);
            }
            const double cpu = ProcessCpuSeconds() - start;
            drawn = renderer->DrawCount() - before;
            if (drawn > 0) perFrame.push_back(cpu / drawn);
        }
        std::printf(
            "type %d (%s): %d frames drawn a round, %.2f ms CPU each (median of %zu rounds)\n",
            type, type == kRenderGL ? "OpenGL" : "cairo", drawn, Median(perFrame) * 1000,
            perFrame.size());
        DestroyVideoRender(renderer);
        Pump(100);
    }
    host->Destroy();
    Pump(100);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 3);
    const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 1000) : 100;
    const std::string dir = std::filesystem::temp_directory_path().string();
    Conversions(frames, rounds, dir);
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::printf("no display: the drawn frames are left out\n");
        return 0;
    }
    DrawnFrames(frames, rounds);
    // The start reference CreateVideoRender left: the manager ends before the toolkit.
    if (CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current()) {
        if (manager->Release() == 0) delete manager;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
