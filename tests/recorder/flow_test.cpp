// The recorder controller end to end. Raw media: PCM and I420 pictures from two
// producer threads on a hand-stepped tick clock, encoded, gated by a pause, written and
// measured in ffmpeg's decoding (streams, durations, the flash of each mark against its
// beep, the sound's pitch and sample count). Ready-encoded media: a clip's own samples
// through the sources into a file that holds them unchanged. And the controller's
// failures: an audio mode it does not know, a recording that never sees a key frame, a
// file system that fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_launcher.h"
#include "media_tools.h"
#include "platform/core/tick_clock.h"
#include "recorder/vel_recorder.h"
#include "recorder_test_support.h"
#include "test_paths.h"

namespace {

using v7::platform::ManualTickClock;

std::string Folder(const std::string& name) {
    const std::string dir = v7test::TempPath("flow_" + name);
    v7test::RunTool({"mkdir", "-p", dir});
    return dir;
}

template <typename Ready>
bool WaitUntil(Ready ready, int timeoutMs = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::vector<std::string>> Csv(const std::vector<std::string>& argv) {
    std::string out;
    std::vector<std::vector<std::string>> rows;
    if (!v7test::RunTool(argv, &out)) return rows;
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
        if (!cells.empty()) rows.push_back(cells);
    }
    return rows;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

constexpr int kRate = 16000;
constexpr int kChunk = 4096;
constexpr int kFps = 15;
constexpr int kSeconds = 20;
constexpr int kBeepMs = 200;

// `path` must outlive the settings.
VelRecorderSettings RawSettings(const std::string& path) {
    VelRecorderSettings s;
    s.audioMode = 0;
    s.videoMode = 0;
    s.outputPath = path.c_str();
    s.sampleRate = kRate;
    s.audioBitRate = 24000;
    s.frameRate = kFps;
    s.videoBitRate = 256;
    s.encoderFormat = 1;
    s.keyInterval = 2;
    s.width = 320;
    s.height = 240;
    s.captureFormat = 1;
    s.captureWidth = 320;
    s.captureHeight = 240;
    return s;
}

// A beep of 1 kHz in the first 200 ms of every second second, silence between.
int16_t BeepSample(int64_t n) {
    const int64_t inMark = n % (2 * kRate);
    if (inMark >= kBeepMs * kRate / 1000) return 0;
    return int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000.0 * double(n) / kRate)));
}

// The picture of frame n: white at every second second's first frame, dark grey otherwise.
std::vector<uint8_t> Picture(int n) {
    std::vector<uint8_t> picture(320 * 240 * 3 / 2, 128);
    std::fill(picture.begin(), picture.begin() + 320 * 240, n % (2 * kFps) == 0 ? 235 : 40);
    return picture;
}

// 20 s of sound (in 4096-sample chunks, each handed in when its last sample is captured)
// and pictures at 15 fps, from two threads; paused from 5 s to 7 s. The tick clock only
// moves when both producers have handed in all that was due.
TEST(RecorderFlow, RawMediaIsEncodedTimedAndPausedInStep) {
    const std::string path = Folder("raw") + "/raw.mp4";
    ManualTickClock clock(1000000);
    const uint32_t start = clock.Now();
    CVelRecorder recorder;
    CVelRecorderConfig* config = nullptr;
    ASSERT_TRUE(recorder.GetConfig(&config));
    ASSERT_TRUE(config->Configure(RawSettings(path)));
    ASSERT_TRUE(recorder.Init());
    CVelMediaSource* audio = nullptr;
    CVelMediaSource* video = nullptr;
    ASSERT_TRUE(recorder.GetAudioSource(&audio));
    ASSERT_TRUE(recorder.GetVideoSource(&video));
    EXPECT_EQ(audio, video);  // one source for both
    // A live consumer beside the file: every coded picture and frame of sound, gated or not.
    struct Live {
        std::atomic<int> pictures{0};
        std::atomic<int> keys{0};
        std::atomic<int> sounds{0};
    } live;
    video->SetVideoCallback(
        [](const uint8_t*, uint32_t, int key, uint32_t, uint32_t, void* user) {
            auto* l = static_cast<Live*>(user);
            ++l->pictures;
            l->keys += key != 0;
        },
        &live);
    audio->SetAudioCallback([](const uint8_t*, uint32_t, uint32_t, uint32_t,
                               void* user) { ++static_cast<Live*>(user)->sounds; },
                            &live);
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(recorder.BeginRecording());

    const int pictures = kSeconds * kFps;
    const int chunks = kSeconds * kRate / kChunk;  // 78
    auto videoDue = [&](int n) { return int64_t(n) * 1000 / kFps; };
    auto audioDue = [&](int k) { return int64_t(k + 1) * kChunk * 1000 / kRate; };
    std::atomic<int> videoNext{0};
    std::atomic<int> audioNext{0};
    std::thread videoThread([&] {
        for (int n = 0; n < pictures; ++n) {
            while (int64_t(clock.Now() - start) < videoDue(n)) std::this_thread::yield();
            const auto picture = Picture(n);
            video->PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
            videoNext = n + 1;
        }
    });
    std::thread audioThread([&] {
        std::vector<int16_t> chunk(kChunk);
        for (int k = 0; k < chunks; ++k) {
            while (int64_t(clock.Now() - start) < audioDue(k)) std::this_thread::yield();
            for (int i = 0; i < kChunk; ++i) chunk[size_t(i)] = BeepSample(int64_t(k) * kChunk + i);
            audio->PushAudio(reinterpret_cast<const uint8_t*>(chunk.data()), kChunk, true);
            audioNext = k + 1;
        }
    });
    testing::internal::CaptureStdout();
    bool paused = false;
    bool resumed = false;
    bool opened = false;
    int64_t now = 0;
    while (videoNext < pictures || audioNext < chunks) {
        // Everything due by now is handed in, and the frame thread is not behind.
        ASSERT_TRUE(WaitUntil([&] {
            return (videoNext >= pictures || videoDue(videoNext) > now) &&
                   (audioNext >= chunks || audioDue(audioNext) > now) && video->QueuedVideo() < 4;
        }));
        if (!opened && video->IsRecording()) {
            ASSERT_TRUE(recorder.OpenOutput());
            opened = true;
        }
        int64_t next = INT64_MAX;
        if (videoNext < pictures) next = std::min(next, videoDue(videoNext));
        if (audioNext < chunks) next = std::min(next, audioDue(audioNext));
        if (!paused) next = std::min<int64_t>(next, 5000);
        if (!resumed) next = std::min<int64_t>(next, 7000);
        now = next;
        clock.Set(start + uint32_t(now));
        if (!paused && now >= 5000) {
            ASSERT_TRUE(recorder.SetPaused(true));
            paused = true;
        }
        if (!resumed && now >= 7000) {
            ASSERT_TRUE(recorder.SetPaused(false));
            resumed = true;
        }
    }
    videoThread.join();
    audioThread.join();
    ASSERT_TRUE(opened);
    clock.Set(start + kSeconds * 1000);
    const int64_t frames = pictures + chunks;
    ASSERT_TRUE(WaitUntil([&] { return video->HandledFrames() == frames; }));
    const int64_t recorded = audio->RecordedSamples();
    EXPECT_TRUE(WaitUntil([&] { return live.pictures == pictures && video->QueuedLive() == 0; }));
    EXPECT_GE(live.keys, kSeconds / 2);  // a key frame every 2 s at least
    EXPECT_EQ(int64_t(live.sounds) * 1024, audio->EncodedSamples());
    ASSERT_TRUE(recorder.EndRecording());
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(recorder.CloseOutput(&duration, &size));
    const int64_t delivered = audio->DeliveredSamples();
    ASSERT_TRUE(recorder.Stop());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("now pausing...\nwaiting unpause...\n")) << out;
    EXPECT_NE(std::string::npos, out.find("now recording...\nwaiting pause...\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find("Feeder: Left Video = 0 Left Audio = 0 Left Unknown = 0\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("Left Video = ")) << out;

    // The information text, line by line.
    const auto info = Lines(recorder.GetInfoText());
    ASSERT_GE(info.size(), 6u) << recorder.GetInfoText();
    EXPECT_EQ("File Name: " + path, info[0]);
    EXPECT_EQ("Video Size: 320x240", info[1]);
    EXPECT_EQ("Video Frame Rate: 15", info[2]);
    EXPECT_EQ("Video Bit Rate: 256", info[3]);
    EXPECT_EQ("Audio Rate: 16000", info[4]);
    EXPECT_EQ("File Duration: 0:00:18", info[5]);

    // Streams, the first video sample, the durations.
    const auto streams = Csv({"ffprobe", "-v", "error", "-show_entries",
                              "stream=codec_type,codec_name,duration", "-of", "csv=p=0", path});
    ASSERT_EQ(2u, streams.size());
    double videoSeconds = 0;
    double audioSeconds = 0;
    for (const auto& s : streams) {
        ASSERT_EQ(3u, s.size());
        if (s[1] == "video") {
            EXPECT_EQ("h264", s[0]);
            videoSeconds = std::stod(s[2]);
        } else {
            EXPECT_EQ("aac", s[0]);
            audioSeconds = std::stod(s[2]);
        }
    }
    const double frame = 1.0 / kFps;
    EXPECT_NEAR(18.0, videoSeconds, frame);
    EXPECT_NEAR(18.0, audioSeconds, frame);
    const auto packets = Csv({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                              "packet=pts_time,flags", "-of", "csv=p=0", path});
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ('K', packets.front().back().front());

    // Every sample sent while recording was coded and written, in whole frames: 18 s less
    // what a frame may hold of the pause's edges.
    const auto audioPackets = Csv({"ffprobe", "-v", "error", "-select_streams", "a",
                                   "-show_entries", "packet=pts", "-of", "csv=p=0", path});
    EXPECT_EQ(int64_t(audioPackets.size()) * 1024, delivered);
    EXPECT_EQ(recorded, delivered);
    EXPECT_EQ(0, recorded % 1024);
    EXPECT_NEAR(double((kSeconds - 2) * kRate), double(recorded), 1024.0);

    // Flashes in the decoded pictures and beeps in the decoded sound.
    const auto lumas = Csv({"ffprobe", "-v", "error", "-f", "lavfi",
                            "movie=" + path + ",signalstats", "-show_entries",
                            "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"});
    std::vector<double> flashes;
    for (const auto& row : lumas)
        if (row.size() == 2 && std::stod(row[1]) > 150) flashes.push_back(std::stod(row[0]));
    const v7test::Samples sound = v7test::FfmpegDecode(path);
    ASSERT_GT(sound.size(), size_t(17 * kRate));
    std::vector<double> beeps;
    for (size_t i = 0; i + 32 < sound.size(); ++i) {
        int peak = 0;
        for (size_t j = i; j < i + 32; ++j) peak = std::max(peak, std::abs(int(sound[j])));
        if (peak > 3000) {
            beeps.push_back(double(i) / kRate);
            EXPECT_NEAR(1000.0, v7test::PeakFrequency(sound, i + 400, 2048, kRate), 2.0);
            i += size_t(kRate);  // past this beep
        }
    }
    // Marks at 0, 2 and 4 s, then (the one at 6 s fell in the pause) 8 .. 18 s, 2 s earlier.
    EXPECT_EQ(9u, flashes.size());
    ASSERT_EQ(flashes.size(), beeps.size());
    std::vector<double> offsets;
    for (size_t m = 0; m < flashes.size(); ++m) {
        offsets.push_back(std::fabs(beeps[m] - flashes[m]));
        std::printf("mark %zu: flash %.3f s, beep %.3f s\n", m, flashes[m], beeps[m]);
    }
    const double median = Median(offsets);
    const double worst = *std::max_element(offsets.begin(), offsets.end());
    std::printf("flash to beep: median %.1f ms, maximum %.1f ms\n", median * 1000, worst * 1000);
    EXPECT_LE(worst, frame);
}

// Ready-encoded samples go through the sources ungated and land in the file unchanged.
TEST(RecorderFlow, ReadyEncodedSamplesPassUnchanged) {
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    ASSERT_FALSE(clip.video.empty());
    const std::string path = Folder("ready") + "/ready.mp4";
    CVelRecorder recorder;
    CVelRecorderConfig* config = nullptr;
    ASSERT_TRUE(recorder.GetConfig(&config));
    config->SetAudioConfig(clip.audioConfig.data(), clip.audioConfig.size());
    config->SetParameterSets(clip.sps.data(), clip.sps.size(), clip.pps.data(), clip.pps.size());
    v7test::ConfigureFor(*config, path, true, true);
    ASSERT_TRUE(recorder.Init());
    CVelMediaSource* source = nullptr;
    ASSERT_TRUE(recorder.GetVideoSource(&source));
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(recorder.OpenOutput());
    // The first 20 s of the clip, in time order.
    const int64_t limit = 20;
    size_t v = 0;
    size_t a = 0;
    auto vTime = [&](size_t i) { return double(clip.video[i].nTime) / clip.nVideoScale; };
    auto aTime = [&](size_t i) { return double(clip.audio[i].nTime) / clip.nAudioScale; };
    size_t videoCount = 0;
    size_t audioCount = 0;
    while ((v < clip.video.size() && vTime(v) < limit) ||
           (a < clip.audio.size() && aTime(a) < limit)) {
        const bool takeVideo =
            v < clip.video.size() && vTime(v) < limit &&
            (a >= clip.audio.size() || aTime(a) >= limit || vTime(v) <= aTime(a));
        if (takeVideo) {
            const int64_t next = v + 1 < clip.video.size()
                                     ? clip.video[v + 1].nTime
                                     : clip.video[v].nTime + clip.nVideoScale / 15;
            const int64_t ticks =
                next * kRate / clip.nVideoScale - clip.video[v].nTime * kRate / clip.nVideoScale;
            source->PushVideo(clip.video[v].bytes.data(), uint32_t(clip.video[v].bytes.size()),
                              false, clip.video[v].bKey, ticks, 0);
            ++v;
            ++videoCount;
        } else {
            source->PushAudio(clip.audio[a].bytes.data(), uint32_t(clip.audio[a].bytes.size()),
                              false);
            ++a;
            ++audioCount;
        }
    }
    ASSERT_TRUE(
        WaitUntil([&] { return source->HandledFrames() == int64_t(videoCount + audioCount); }));
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(recorder.CloseOutput(&duration, &size));
    ASSERT_TRUE(recorder.Stop());
    const auto info = Lines(recorder.GetInfoText());
    ASSERT_GE(info.size(), 6u);
    EXPECT_EQ("Video Size: 320x240", info[1]);
    EXPECT_EQ("File Duration: 0:00:20", info[5]);

    const auto written = v7test::PacketDigests(path, "v");
    const auto original = v7test::PacketDigests(v7test::ThirtySecondClip(), "v");
    ASSERT_EQ(videoCount, written.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), original.begin()));
    const auto writtenAudio = v7test::PacketDigests(path, "a");
    const auto originalAudio = v7test::PacketDigests(v7test::ThirtySecondClip(), "a");
    ASSERT_EQ(audioCount, writtenAudio.size());
    EXPECT_TRUE(std::equal(writtenAudio.begin(), writtenAudio.end(), originalAudio.begin()));
    // The given durations: each picture lasts its own span of the clip.
    const auto times = Csv({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "packet=pts", "-of", "csv=p=0", path});
    ASSERT_EQ(videoCount, times.size());
    for (size_t i = 0; i < 30 && i < times.size(); ++i)
        EXPECT_EQ(clip.video[i].nTime * kRate / clip.nVideoScale, std::stoll(times[i][0])) << i;
}

TEST(RecorderFlow, TheControllersFailures) {
    {
        // Nothing recorded yet.
        CVelRecorder recorder;
        EXPECT_STREQ("There is no record information for this file", recorder.GetInfoText());
        recorder.Release();
        EXPECT_STREQ("There is no record information for this file", recorder.GetInfoText());
        EXPECT_FALSE(recorder.Init());
        EXPECT_FALSE(recorder.SetPaused(true));
        EXPECT_TRUE(recorder.IsHeld());
    }
    {
        // An audio mode of no meaning: Init fails and keeps nothing.
        CVelRecorder recorder;
        CVelRecorderConfig* config = nullptr;
        ASSERT_TRUE(recorder.GetConfig(&config));
        const std::string path = Folder("mode5") + "/x.mp4";
        VelRecorderSettings settings = RawSettings(path);
        settings.audioMode = 5;
        ASSERT_TRUE(config->Configure(settings));
        EXPECT_FALSE(recorder.Init());
        CVelMediaSource* source = nullptr;
        EXPECT_FALSE(recorder.GetAudioSource(&source));
        EXPECT_FALSE(recorder.GetVideoSource(&source));
        EXPECT_EQ(nullptr, recorder.Flow()->Mp4Recorder());
        EXPECT_EQ(nullptr, recorder.Flow()->VideoEncoder());
        EXPECT_FALSE(recorder.Start());
    }
    {
        // Sound only and pictures only: a source of its own each time.
        for (bool withAudio : {true, false}) {
            CVelRecorder recorder;
            CVelRecorderConfig* config = nullptr;
            ASSERT_TRUE(recorder.GetConfig(&config));
            const std::string path = Folder("single") + "/x.mp4";
            VelRecorderSettings settings = RawSettings(path);
            settings.audio = withAudio;
            settings.video = !withAudio;
            ASSERT_TRUE(config->Configure(settings));
            ASSERT_TRUE(recorder.Init());
            CVelMediaSource* audio = nullptr;
            CVelMediaSource* video = nullptr;
            EXPECT_EQ(withAudio, recorder.GetAudioSource(&audio));
            EXPECT_EQ(!withAudio, recorder.GetVideoSource(&video));
            EXPECT_TRUE(recorder.Start());
            EXPECT_FALSE(recorder.Start());
            EXPECT_TRUE(recorder.Stop());
        }
    }
    {
        // Raw pictures that never come: no key frame begins the recording, and the output
        // is not opened.
        CVelRecorder recorder;
        CVelRecorderConfig* config = nullptr;
        ASSERT_TRUE(recorder.GetConfig(&config));
        const std::string path = Folder("nokey") + "/x.mp4";
        ASSERT_TRUE(config->Configure(RawSettings(path)));
        ASSERT_TRUE(recorder.Init());
        ASSERT_TRUE(recorder.Start());
        ASSERT_TRUE(recorder.BeginRecording());
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(recorder.OpenOutput());
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
        EXPECT_FALSE(CVelMP4Recorder::FileExists(path));
        EXPECT_TRUE(recorder.Stop());
    }
}

// The recording child puts a clip through the controller onto a 600 KiB tmpfs of its own:
// CloseOutput fails and the information text says why.
TEST(RecorderFlow, AFullFileSystemMakesCloseOutputFail) {
    if (const std::string why = v7test::WhyNoPrivateMounts(); !why.empty()) GTEST_SKIP() << why;
    const std::string unshare = v7test::FindProgram("unshare");
    const std::string& clip = v7test::ThirtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string dir = Folder("full");
    const std::string mountPoint = dir + "/mnt";
    v7test::RunTool({"mkdir", "-p", mountPoint});
    const std::string report = dir + "/report.txt";
    const std::string script = "mount -t tmpfs -o size=600k tmpfs '" + mountPoint + "' && exec '" +
                               v7test::TestProgramDir() + "/recorder_child' flow '" + clip + "' '" +
                               mountPoint + "/out.mp4'";
    v7test::ChildLaunch launch;
    launch.argv = {unshare, "-rm", "sh", "-c", script};
    launch.stdoutPath = report;
    launch.stderrPath = dir + "/stderr.txt";
    std::string error;
    const pid_t pid = v7test::LaunchChild(launch, error);
    ASSERT_GT(pid, 0) << error;
    WaitUntil([&] { return v7test::FileText(report).find("end") != std::string::npos; }, 120000);
    v7test::EndChild(pid, 1000);
    const std::string text = v7test::FileText(report);
    const std::string stderrText = v7test::FileText(dir + "/stderr.txt");
    if (text.find("started") == std::string::npos && stderrText.find("mount") != std::string::npos)
        GTEST_SKIP() << "no tmpfs of our own here: " << stderrText;
    EXPECT_NE(std::string::npos, text.find("close=0\n")) << text << stderrText;
    EXPECT_NE(std::string::npos, text.find("Write MP4 Sample Error")) << text;
}

}  // namespace
