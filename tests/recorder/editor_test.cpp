// The MP4 editor on ffmpeg-made clips (x264 without B-frames, a GOP of 30 at 15 fps, AAC):
// cuts beside ffmpeg's stream copy of the same span (frames, bytes, duration, per-packet
// digests), a cut that starts between sync samples and is re-encoded up to the next one,
// a join, the time scales, the refusals, Stop in the middle of a long job, the target
// equal to the source, and the choice of the re-encoder.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_launcher.h"
#include "editor_support.h"
#include "editor_trace.h"
#include "media_tools.h"
#include "playback/video_encoder_kind.h"
#include "recorder/outside_video_encoder.h"
#include "recorder/vel_mp4_editor.h"
#include "recorder/vel_mp4_recorder.h"
#include "recorder_test_support.h"
#include "test_paths.h"

namespace {

std::string Folder(const std::string& name) {
    const std::string dir = v7test::TempPath("editor_" + name);
    v7test::RunTool({"mkdir", "-p", dir});
    return dir;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// testsrc2 at 320x240 and 15 fps (no aspect ratio) in x264 as the recorder codes it (no B-frames,
// no CABAC, no 8x8 transform, a GOP of 30), with a sine in AAC at `rate` (0: no sound). The video
// counts in `videoScale` units a second (0: the sound's rate, as in our recordings).
std::string MakeClip(const std::string& name, int seconds, int rate, int channels = 1,
                     int videoScale = 0, const std::string& x264Params = "cabac=0:8x8dct=0",
                     int fps = 15) {
    const std::string path = v7test::TempPath(name + ".mp4");
    if (Exists(path)) return path;
    std::vector<std::string> command = {
        "ffmpeg", "-v",
        "error",  "-y",
        "-f",     "lavfi",
        "-i",     "testsrc2=size=320x240:rate=" + std::to_string(fps) + ",setsar=0"};
    if (rate > 0)
        command.insert(command.end(), {"-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=" + std::to_string(rate)});
    command.insert(command.end(),
                   {"-t", std::to_string(seconds), "-c:v", "libx264", "-preset", "faster", "-tune",
                    "zerolatency", "-bf", "0", "-g", std::to_string(2 * fps), "-b:v", "512k",
                    "-x264-params", x264Params, "-pix_fmt", "yuv420p"});
    if (rate > 0)
        command.insert(command.end(), {"-c:a", "aac", "-ar", std::to_string(rate), "-ac",
                                       std::to_string(channels)});
    const int scale = videoScale > 0 ? videoScale : (rate > 0 ? rate : 90000);
    command.insert(command.end(), {"-video_track_timescale", std::to_string(scale), path});
    return v7test::RunTool(command) ? path : std::string();
}

struct StreamFacts {
    int frames = 0;
    int64_t bytes = 0;
    double duration = 0;
};

StreamFacts Facts(const std::string& path, const std::string& which) {
    StreamFacts facts;
    std::string out;
    v7test::RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", which, "-show_entries",
         "stream=nb_read_frames,duration", "-of", "default=nw=1", path},
        &out);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("nb_read_frames=", 0) == 0) facts.frames = std::atoi(line.c_str() + 15);
        if (line.rfind("duration=", 0) == 0) facts.duration = std::atof(line.c_str() + 9);
    }
    v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", which, "-show_entries",
                     "packet=size", "-of", "csv=p=0", path},
                    &out);
    std::istringstream sizes(out);
    for (std::string line; std::getline(sizes, line);)
        if (!line.empty()) facts.bytes += std::atoll(line.c_str());
    return facts;
}

// The luma of `count` decoded pictures of a file from picture `first` (0-based).
std::string Luma(const std::string& path, int first, int count) {
    std::string out;
    v7test::RunTool({"ffmpeg", "-v", "error", "-i", path, "-vf",
                     "select=between(n\\," + std::to_string(first) + "\\," +
                         std::to_string(first + count - 1) + ")",
                     "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "gray", "-"},
                    &out);
    return out;
}

double LumaPsnr(const std::string& a, int aFirst, const std::string& b, int bFirst, int count) {
    const std::string x = Luma(a, aFirst, count);
    const std::string y = Luma(b, bFirst, count);
    if (x.size() != size_t(320 * 240 * count) || x.size() != y.size()) return 0;
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double d = double(uint8_t(x[i])) - double(uint8_t(y[i]));
        sum += d * d;
    }
    const double mse = sum / double(x.size());
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

using v7test::Segments;

// The log's line as the outside encoder library is loaded.
const std::string kOutsideLoaded = "recorder: Loaded the outside video encoder ";

// Runs one job to its end; its final status.
int Edit(const std::string& source, const std::string& target, const Segments& ranges,
         v7test::StatusLog& log, bool video = true, bool audio = true) {
    return v7test::EditToEnd(source, target, ranges, log, video, audio);
}

const std::string& SixtySecondClip() {
    static const std::string path = MakeClip("clip60", 60, 16000);
    return path;
}

// Cuts beside ffmpeg's stream copy of the same span.
TEST(MP4Editor, CutsBesideFfmpegStreamCopy) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    SetVideoEncoderKind(1);
    const auto source = v7test::PacketDigests(clip, "v");
    ASSERT_EQ(900u, source.size());
    struct Case {
        const char* name;
        Segments ranges;
        double ffmpegFrom;  // the spans for ffmpeg, in seconds
        double ffmpegTo;
        int reEncoded;    // pictures coded anew
        int ffmpegFirst;  // the first frame of ffmpeg's copy (it starts at a sync sample)
    };
    const std::vector<Case> cases = {
        {"sync start", {{31, 120}}, 2.0, 8.0, 0, 31},
        {"mid-GOP start", {{40, 120}}, 2.6, 8.0, 21, 31},
        {"join", {{31, 120}, {181, 270}}, 0, 0, 0, 0},
    };
    const std::string dir = Folder("cuts");
    std::printf("%-14s %8s %8s %10s %10s %9s %9s\n", "case", "frames", "ffmpeg", "bytes", "ffmpeg",
                "seconds", "ffmpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v7test::TraceLines trace;
        const std::string out = dir + "/" + std::to_string(&c - cases.data()) + ".mp4";
        v7test::StatusLog log;
        ASSERT_EQ(kEditorFinished, Edit(clip, out, c.ranges, log));
        EXPECT_EQ(1, log.Count(kEditorFinished));
        EXPECT_EQ("", v7test::DecodeErrors(out));
        const StreamFacts ours = Facts(out, "v");
        const StreamFacts sound = Facts(out, "a");
        const auto digests = v7test::PacketDigests(out, "v");
        int expectedFrames = 0;
        std::vector<std::string> expected;  // the source's packets that must come out unchanged
        for (const auto& range : c.ranges) {
            expectedFrames += int(range.second - range.first + 1);
            for (uint32_t n = range.first + uint32_t(c.reEncoded); n <= range.second; ++n)
                expected.push_back(source[n - 1]);
        }
        EXPECT_EQ(expectedFrames, ours.frames);
        ASSERT_EQ(size_t(expectedFrames), digests.size());
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), digests.end() - long(expected.size())));
        EXPECT_NEAR(expectedFrames / 15.0, ours.duration, 1.0 / 15 + 1e-6);
        // The sound ends within one AAC frame of the pictures.
        EXPECT_NEAR(ours.duration, sound.duration, 1024.0 / 16000 + 1e-6);
        EXPECT_NEAR(double(log.finished.nDurationMs) / 1000, ours.duration, 0.1);
        if (c.reEncoded > 0) {
            // The re-encoded pictures look like the source's.
            const uint32_t from = c.ranges[0].first;
            const double psnr = LumaPsnr(out, 0, clip, int(from) - 1, c.reEncoded);
            std::printf("re-encoded pictures %u..%u: luma PSNR %.1f dB\n", from,
                        from + uint32_t(c.reEncoded) - 1, psnr);
            EXPECT_GT(psnr, 30.0);
            // Decoded from the group's sync sample, x264 coded those pictures, and they came
            // out in place of the source's.
            EXPECT_EQ(
                1, trace.Count("recorder: MP4 editor: re-encoded " + std::to_string(c.reEncoded) +
                               " pictures from " + std::to_string(from) + ", decoded from 31"));
            EXPECT_EQ(1, trace.Count("recorder: MP4 editor: re-encoded "));
            EXPECT_EQ(c.reEncoded, trace.X264Coded());
            for (int k = 0; k < c.reEncoded && size_t(k) < digests.size(); ++k)
                EXPECT_NE(source[from - 1 + uint32_t(k)], digests[size_t(k)])
                    << "picture " << from + uint32_t(k);
        } else {
            EXPECT_EQ(0, trace.Count("recorder: MP4 editor: re-encoded "));
            EXPECT_EQ(0, trace.X264Opened());
            EXPECT_EQ(0, trace.X264Coded());
        }
        if (c.ffmpegTo > 0) {
            const std::string copy = out + ".ffmpeg.mp4";
            char from[32];
            char to[32];
            std::snprintf(from, sizeof from, "%.3f", c.ffmpegFrom);
            std::snprintf(to, sizeof to, "%.3f", c.ffmpegTo);
            ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-ss", from, "-to", to,
                                         "-i", clip, "-c", "copy", copy}));
            const StreamFacts theirs = Facts(copy, "v");
            std::printf("%-14s %8d %8d %10lld %10lld %9.3f %9.3f\n", c.name, ours.frames,
                        theirs.frames, static_cast<long long>(ours.bytes),
                        static_cast<long long>(theirs.bytes), ours.duration, theirs.duration);
            const auto copied = v7test::PacketDigests(copy, "v");
            // ffmpeg's copy starts back at the sync sample; from the next sync sample on both
            // hold the source's packets.
            EXPECT_EQ(size_t(c.ranges[0].second) - size_t(c.ffmpegFirst) + 1, copied.size());
            if (c.reEncoded == 0) {
                EXPECT_EQ(theirs.frames, ours.frames);
                EXPECT_EQ(theirs.bytes, ours.bytes);
                EXPECT_EQ(copied, digests);
                EXPECT_NEAR(theirs.duration, ours.duration, 1.0 / 15 + 1e-6);
            }
        } else {
            std::printf("%-14s %8d %8s %10lld %10s %9.3f %9s\n", c.name, ours.frames, "-",
                        static_cast<long long>(ours.bytes), "-", ours.duration, "-");
        }
    }
}

TEST(MP4Editor, TimeScales) {
    SetVideoEncoderKind(1);
    const std::string dir = Folder("scales");
    {
        // Sound at 44100, video at 90000 and 30 fps: a picture of 3000 units is written as
        // 1470.
        const std::string clip =
            MakeClip("clip44k_90k", 4, 44100, 1, 90000, "cabac=0:8x8dct=0", 30);
        ASSERT_FALSE(clip.empty());
        const std::string out = dir + "/44k.mp4";
        v7test::StatusLog log;
        ASSERT_EQ(kEditorFinished, Edit(clip, out, {{1, 30}}, log));
        std::string text;
        ASSERT_TRUE(
            v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                             "stream=time_base:packet=duration", "-of", "csv=p=0", out},
                            &text));
        EXPECT_NE(std::string::npos, text.find("1/44100")) << text;
        EXPECT_NE(std::string::npos, text.find("\n1470")) << text;
        EXPECT_EQ(std::string::npos, text.find("\n3000")) << text;
        EXPECT_NEAR(1.0, Facts(out, "v").duration, 1.0 / 30 + 1e-6);
    }
    {
        // A video-only source keeps its pictures' length.
        const std::string clip = MakeClip("clip_video_only", 4, 0);
        ASSERT_FALSE(clip.empty());
        const std::string out = dir + "/video_only.mp4";
        v7test::StatusLog log;
        ASSERT_EQ(kEditorFinished, Edit(clip, out, {{1, 45}}, log, true, false));
        const StreamFacts facts = Facts(out, "v");
        EXPECT_EQ(45, facts.frames);
        EXPECT_NEAR(3.0, facts.duration, 1.0 / 15 + 1e-6);
        EXPECT_EQ("", v7test::DecodeErrors(out));
    }
}

TEST(MP4Editor, Refusals) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string out = Folder("refusals") + "/x.mp4";
    MP4EditorParams params;
    ASSERT_TRUE(v7test::ParamsFromSource(clip, out, true, true, &params));
    struct Case {
        const char* name;
        std::vector<VelMP4EditorDataParam> segments;
    };
    auto range = [](int32_t kind, uint32_t first, uint32_t last) {
        VelMP4EditorDataParam segment;
        segment.nKind = kind;
        segment.nFirst = first;
        segment.nLast = last;
        return segment;
    };
    const std::vector<Case> cases = {
        {"first after last", {range(0, 50, 40)}},
        {"last past the track", {range(0, 1, 901)}},
        {"first 0", {range(0, 0, 10)}},
        {"empty", {}},
        {"kind 2", {range(2, 1, 10)}},
        {"a good range, then a bad one", {range(0, 1, 10), range(0, 5, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVelMP4EditorImpl editor;
        ASSERT_TRUE(editor.SetParams(&params));
        std::vector<VelMP4EditorDataParam> segments = c.segments;
        std::vector<VelMP4EditorDataParam*> pointers;
        for (auto& segment : segments) pointers.push_back(&segment);
        EXPECT_FALSE(editor.Start(pointers));
        EXPECT_FALSE(editor.IsRunning());
    }
    // Parameter sets and configurations longer than their 8192-byte fields.
    for (int field = 0; field < 3; ++field) {
        MP4EditorParams big = params;
        (field == 0 ? big.nSpsLength : field == 1 ? big.nPpsLength : big.nAudioConfigLength) = 9000;
        CVelMP4EditorImpl editor;
        EXPECT_FALSE(editor.SetParams(&big)) << field;
    }
    CVelMP4EditorImpl editor;
    EXPECT_FALSE(editor.SetParams(nullptr));
    EXPECT_FALSE(editor.Stop());
}

// Stop a job at its first progress: once while samples are copied, once while a range
// is re-encoded (every range there starts between sync samples). The job's length makes
// sure it is still running then: a thousand times the clip, or nine thousand ranges,
// where the first progress comes after at most one report period (500 ms) of work.
TEST(MP4Editor, StopInTheMiddle) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    SetVideoEncoderKind(1);
    const std::string dir = Folder("stop");
    for (bool reEncoding : {false, true}) {
        SCOPED_TRACE(reEncoding ? "re-encoding" : "copying");
        const int threadsBefore = ThreadCount();
        v7test::TraceLines trace;
        const std::string out = dir + (reEncoding ? "/re.mp4" : "/copy.mp4");
        MP4EditorParams params;
        ASSERT_TRUE(v7test::ParamsFromSource(clip, out, true, true, &params));
        v7test::StatusLog log;
        {
            CVelMP4EditorImpl editor;
            editor.SetStatusEvent(&log);
            ASSERT_TRUE(editor.SetParams(&params));
            // A thousand times the clip, or 28 pictures after each sync sample, 300 times over.
            std::vector<VelMP4EditorDataParam> segments;
            for (int i = 0; i < (reEncoding ? 9000 : 1000); ++i) {
                VelMP4EditorDataParam segment;
                segment.nFirst = reEncoding ? uint32_t(i % 30) * 30 + 2 : 1;
                segment.nLast = reEncoding ? segment.nFirst + 28 : 900;
                segments.push_back(segment);
            }
            std::vector<VelMP4EditorDataParam*> pointers;
            for (auto& segment : segments) pointers.push_back(&segment);
            ASSERT_TRUE(editor.Start(pointers));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
            while (log.LastProgress() <= 0.0f && log.WaitEnd(1) == 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_GT(log.LastProgress(), 0.0f);
            EXPECT_LT(log.LastProgress(), 0.5f);
            ASSERT_EQ(0, log.WaitEnd(1)) << "the job ended before it was stopped";
            EXPECT_TRUE(editor.Stop());
            EXPECT_FALSE(editor.Stop());
            EXPECT_FALSE(Exists(out));
            if (reEncoding) {
                EXPECT_GT(trace.Count("recorder: MP4 editor: re-encoded "), 0);
                EXPECT_GT(trace.X264Coded(), 0);
            }
        }
        EXPECT_EQ(1, log.Count(kEditorStopped));
        EXPECT_EQ(0, log.Count(kEditorFinished));
        EXPECT_EQ(0, log.Count(kEditorFailed));
        EXPECT_EQ(16u, log.stoppedSize);
        EXPECT_TRUE(log.stoppedZeros);
        EXPECT_EQ(kEditorStopped, log.kinds.back());
        // Progress came about every 500 ms, never fell and never passed 1.
        ASSERT_FALSE(log.progress.empty());
        for (size_t i = 1; i < log.progress.size(); ++i)
            EXPECT_LE(log.progress[i - 1], log.progress[i]);
        EXPECT_LE(log.progress.back(), 1.0f);
        EXPECT_EQ(threadsBefore, ThreadCount());
    }
}

TEST(MP4Editor, TargetEqualToSourceReplacesIt) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    SetVideoEncoderKind(1);
    const std::string path = Folder("replace") + "/own.mp4";
    ASSERT_TRUE(v7test::RunTool({"cp", clip, path}));
    v7test::StatusLog log;
    ASSERT_EQ(kEditorFinished, Edit(path, path, {{40, 150}}, log));
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_EQ(111, Facts(path, "v").frames);
    EXPECT_EQ("", v7test::DecodeErrors(path));
}

// The re-encoder by the video-encoder kind: kind 4 wants the outside library alone.
TEST(MP4Editor, KindFourWithoutTheOutsideLibraryFails) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    COutsideVideoEncoderLibrary::SetFolderOverride(Folder("no_library"));
    v7test::TraceLines trace;
    SetVideoEncoderKind(4);
    v7test::StatusLog log;
    EXPECT_EQ(kEditorFailed, Edit(clip, Folder("kind4") + "/x.mp4", {{40, 120}}, log));
    // Neither x264 nor an outside encoder was loaded, and nothing was written.
    EXPECT_EQ(0, trace.X264Opened());
    EXPECT_EQ(0, trace.Count(kOutsideLoaded));
    EXPECT_EQ(0, trace.Count("recorder: MP4 editor: re-encoded "));
    EXPECT_FALSE(Exists(Folder("kind4") + "/x.mp4"));
    // A sync start needs no encoder at all.
    v7test::StatusLog copied;
    EXPECT_EQ(kEditorFinished, Edit(clip, Folder("kind4") + "/y.mp4", {{31, 120}}, copied));
    SetVideoEncoderKind(1);
    COutsideVideoEncoderLibrary::SetFolderOverride("");
}

// Our x264 as the editor opens it codes with the clip's parameter sets: kind 1.
TEST(MP4Editor, X264WithTheFilesParameterSetsIsKindOne) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    COutsideVideoEncoderLibrary::SetFolderOverride(Folder("no_library"));
    SetVideoEncoderKind(3);
    v7test::StatusLog log;
    EXPECT_EQ(kEditorFinished, Edit(clip, Folder("kind1") + "/x.mp4", {{45, 100}}, log));
    EXPECT_EQ(1, GetVideoEncoderKind());
    COutsideVideoEncoderLibrary::SetFolderOverride("");
}

// The stand-in library drives the choice: its parameter sets equal the file's: kind 4 and
// it codes; they differ and x264's equal: kind 1; neither: kind 2 with the alternative
// setting, told what the file's sets say (CABAC and the 8x8 transform, four references).
TEST(MP4Editor, TheOutsideLibraryAndTheKinds) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string folder = v7test::TestProgramDir() + "/twinvale";
    // Our own handle keeps the library (and its counters) loaded between the editor's loads.
    void* stub = dlopen((folder + "/" + COutsideVideoEncoderLibrary::kFileName).c_str(),
                        RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, stub) << dlerror();
    auto script = reinterpret_cast<void (*)(const uint8_t*, int, const uint8_t*, int)>(
        dlsym(stub, "TwinvaleStubScript"));
    auto encoded = reinterpret_cast<int (*)()>(dlsym(stub, "TwinvaleStubEncodedFrames"));
    auto option = reinterpret_cast<int (*)()>(dlsym(stub, "TwinvaleStubOption"));
    auto opened = reinterpret_cast<int (*)()>(dlsym(stub, "TwinvaleStubOpened"));
    ASSERT_TRUE(script && encoded && option && opened);
    COutsideVideoEncoderLibrary::SetFolderOverride(folder);
    MP4EditorParams params;
    ASSERT_TRUE(v7test::ParamsFromSource(clip, "", true, true, &params));
    const std::vector<uint8_t> other = {0x67, 0x42, 0x00, 0x0a, 0xf8, 0x41, 0xa2};
    const std::string dir = Folder("kinds");
    struct Case {
        const char* name;
        int kindBefore;
        bool sameSets;           // the stub's sets are the file's
        const char* clipParams;  // x264's settings of the clip
        int status;
        int kindAfter;
        int stubFrames;  // pictures the stub coded
        bool x264;       // x264 was opened
    };
    const std::vector<Case> cases = {
        {"stub equal", 1, true, nullptr, kEditorFinished, 4, 21, true},
        {"kind 4, stub equal", 4, true, nullptr, kEditorFinished, 4, 21, false},
        {"x264 equal", 1, false, nullptr, kEditorFinished, 1, 0, true},
        {"neither, the alternative equal", 1, false, "cabac=1", kEditorFinished, 2, 0, true},
        {"neither, the alternative told four references", 1, false, "cabac=0:8x8dct=0:ref=4",
         kEditorFinished, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = c.clipParams
                                       ? MakeClip("clip_" + std::to_string(&c - cases.data()), 10,
                                                  16000, 1, 0, c.clipParams)
                                       : clip;
        ASSERT_FALSE(source.empty());
        MP4EditorParams own;
        ASSERT_TRUE(v7test::ParamsFromSource(source, "", true, true, &own));
        if (c.sameSets)
            script(own.sps, own.nSpsLength, own.pps, own.nPpsLength);
        else
            script(other.data(), int(other.size()), other.data(), int(other.size()));
        SetVideoEncoderKind(c.kindBefore);
        v7test::TraceLines trace;
        const int before = encoded();
        const int openedBefore = opened();
        const std::string out = dir + "/" + std::to_string(&c - cases.data()) + ".mp4";
        v7test::StatusLog log;
        EXPECT_EQ(c.status, Edit(source, out, {{40, 120}}, log));
        EXPECT_EQ(c.kindAfter, GetVideoEncoderKind());
        EXPECT_EQ(c.stubFrames, encoded() - before);
        EXPECT_EQ(c.x264, trace.X264Opened() > 0);
        EXPECT_EQ(1, opened() - openedBefore);
        EXPECT_EQ(
            1, trace.Count(kOutsideLoaded + folder + "/" + COutsideVideoEncoderLibrary::kFileName));
        EXPECT_EQ(1, option());
        if (c.status == kEditorFinished) {
            EXPECT_EQ("", v7test::DecodeErrors(out));
            const double psnr = LumaPsnr(out, 0, source, 39, 21);
            std::printf("%s: luma PSNR of the re-encoded pictures %.1f dB\n", c.name, psnr);
            EXPECT_GT(psnr, 30.0);
        }
        if (c.kindAfter == 2) {
            // Opened as itself, then again with the alternative setting.
            EXPECT_GE(trace.X264Opened(), 2);
        }
    }
    script(nullptr, 0, nullptr, 0);
    SetVideoEncoderKind(1);
    COutsideVideoEncoderLibrary::SetFolderOverride("");
    dlclose(stub);
}

// Recordings from ffmpeg's libx264 at its own settings (a camera's CABAC, 8x8 transform,
// three references, weighted prediction, a constant rate factor, a square-pixel aspect
// ratio), cut off a sync sample: the alternative setting codes pictures that decode under
// the file's sets, near the source's pictures, B-frames too. A stream x264 cannot be matched
// to (another profile) is refused with nothing left at the target, its failure naming the
// video and what of the sets differs.
TEST(MP4Editor, AnyX264RecordingCutsOffItsSyncSamples) {
    COutsideVideoEncoderLibrary::SetFolderOverride(Folder("no_library_any"));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int status;
        std::string reason;  // of a failure
    };
    const std::string refused =
        "the editor has no encoder whose parameter sets equal the file's (they differ in: ";
    const std::vector<Case> cases = {
        {"B-frames off", {"-bf", "0"}, kEditorFinished, ""},
        {"slower, eight references",
         {"-preset", "slower", "-bf", "0", "-refs", "8"},
         kEditorFinished,
         ""},
        {"baseline, 4:3 pixels",
         {"-profile:v", "baseline", "-vf", "setsar=4/3"},
         kEditorFinished,
         ""},
        {"High 4:4:4", {"-bf", "0", "-pix_fmt", "yuv444p"}, kEditorFailed, refused + "profile)"},
        {"B-frames", {"-bf", "2"}, kEditorFinished, ""},
    };
    const std::string dir = Folder("any_x264");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir + "/source_" + std::to_string(&c - cases.data()) + ".mp4";
        std::vector<std::string> command = {
            "ffmpeg", "-v",    "error",    "-y",
            "-f",     "lavfi", "-i",       "testsrc2=size=320x240:rate=15",
            "-f",     "lavfi", "-i",       "sine=frequency=440:sample_rate=16000",
            "-t",     "10",    "-c:v",     "libx264",
            "-g",     "30",    "-pix_fmt", "yuv420p"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.insert(command.end(), {"-c:a", "aac", "-ar", "16000", "-ac", "1",
                                       "-video_track_timescale", "16000", source});
        ASSERT_TRUE(v7test::RunTool(command));
        SetVideoEncoderKind(1);
        const std::string out = dir + "/cut_" + std::to_string(&c - cases.data()) + ".mp4";
        v7test::StatusLog log;
        EXPECT_EQ(c.status, Edit(source, out, {{40, 120}}, log));
        if (c.status != kEditorFinished) {
            EXPECT_FALSE(Exists(out));
            EXPECT_EQ(kEditorFailureVideo, log.failure);
            EXPECT_EQ(c.reason, log.failureReason);
            continue;
        }
        EXPECT_EQ(2, GetVideoEncoderKind());
        EXPECT_EQ("", v7test::DecodeErrors(out));
        EXPECT_EQ(81, Facts(out, "v").frames);
        const double reEncoded = LumaPsnr(out, 0, source, 39, 21);
        const double copied = LumaPsnr(out, 21, source, 60, 60);
        std::printf(
            "%s: luma PSNR of the re-encoded pictures %.1f dB, of the copied ones %.1f dB\n",
            c.name, reEncoded, copied);
        EXPECT_GT(reEncoded, 30.0);
        EXPECT_GT(copied, 60.0);
    }
    SetVideoEncoderKind(1);
    COutsideVideoEncoderLibrary::SetFolderOverride("");
}

template <typename Ready>
bool WaitUntil(Ready ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The editor child writes onto a 600 KiB tmpfs of its own: the job fails (kind 4) as one
// whose output's device is full, it is never reported finished.
TEST(MP4Editor, AFullFileSystemFailsTheJob) {
    if (const std::string why = v7test::WhyNoPrivateMounts(); !why.empty()) GTEST_SKIP() << why;
    const std::string unshare = v7test::FindProgram("unshare");
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string dir = Folder("full");
    const std::string mountPoint = dir + "/mnt";
    v7test::RunTool({"mkdir", "-p", mountPoint});
    const std::string report = dir + "/report.txt";
    const std::string script = "mount -t tmpfs -o size=600k tmpfs '" + mountPoint + "' && exec '" +
                               v7test::TestProgramDir() + "/editor_child' '" + clip + "' '" +
                               mountPoint + "/out.mp4' 1";
    v7test::ChildLaunch launch;
    launch.argv = {unshare, "-rm", "sh", "-c", script};
    launch.stdoutPath = report;
    launch.stderrPath = dir + "/stderr.txt";
    std::string error;
    const pid_t pid = v7test::LaunchChild(launch, error);
    ASSERT_GT(pid, 0) << error;
    WaitUntil([&] { return v7test::FileText(report).find("end") != std::string::npos; }, 240000);
    v7test::EndChild(pid, 1000);
    const std::string text = v7test::FileText(report);
    const std::string stderrText = v7test::FileText(dir + "/stderr.txt");
    if (text.find("started") == std::string::npos && stderrText.find("mount") != std::string::npos)
        GTEST_SKIP() << "no tmpfs of our own here: " << stderrText;
    EXPECT_NE(std::string::npos, text.find("status 4\n")) << text << stderrText;
    EXPECT_NE(std::string::npos,
              text.find("failure " + std::to_string(kEditorFailureDiskFull) +
                        " the output could not be written: its device is full\n"))
        << text << stderrText;
}

// A job replacing its own source, killed while it runs: the source is as it was.
TEST(MP4Editor, KilledWhileReplacingTheSourceLeavesItWhole) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string dir = Folder("killed");
    const std::string path = dir + "/own.mp4";
    ASSERT_TRUE(v7test::RunTool({"cp", clip, path}));
    std::string before;
    ASSERT_TRUE(v7test::RunTool({"md5sum", path}, &before));
    const std::string report = dir + "/report.txt";
    v7test::ChildLaunch launch;
    launch.argv = {v7test::TestProgramDir() + "/editor_child", path, path, "100"};
    launch.stdoutPath = report;
    launch.stderrPath = dir + "/stderr.txt";
    std::string error;
    const pid_t pid = v7test::LaunchChild(launch, error);
    ASSERT_GT(pid, 0) << error;
    // Killed at its first progress past 0 (the job, a hundred times the clip, takes far longer),
    // whichever of the child's lines ("started", the first "progress 0.000") came first.
    auto midway = [&] {
        std::istringstream lines(v7test::FileText(report));
        for (std::string line; std::getline(lines, line);) {
            if (line == "end") return true;
            if (line.rfind("progress ", 0) == 0 && std::atof(line.c_str() + 9) > 0.0) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(midway, 240000))
        << v7test::FileText(report) << v7test::FileText(dir + "/stderr.txt");
    kill(pid, SIGKILL);
    v7test::EndChild(pid, 1000);
    // What the child printed and logged says why, should it have ended by itself.
    EXPECT_EQ(std::string::npos, v7test::FileText(report).find("status"))
        << v7test::FileText(report) << v7test::FileText(dir + "/stderr.txt");
    std::string after;
    ASSERT_TRUE(v7test::RunTool({"md5sum", path}, &after));
    EXPECT_EQ(before, after);
}

// The names in a folder, in order.
std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

long long SizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// A job killed at ten moments (at its start, then each time the output has grown by
// another 256 KiB), to a target of its own or replacing its source: the killed job
// leaves its unfinished output and the recorder's index copies, and the next job to
// that target starts without them; once it has finished only its own output is there.
TEST(MP4Editor, AKilledJobLeavesNothingAfterTheNextStart) {
    const std::string& clip = SixtySecondClip();
    ASSERT_FALSE(clip.empty());
    SetVideoEncoderKind(1);
    for (int moment = 0; moment < 10; ++moment) {
        const bool replacing = moment % 2 == 1;
        SCOPED_TRACE("moment " + std::to_string(moment) +
                     (replacing ? ", replacing the source" : ""));
        const std::string dir = Folder("killed_at_" + std::to_string(moment));
        const std::string source = dir + "/own.mp4";
        ASSERT_TRUE(v7test::RunTool({"cp", clip, source}));
        const std::string target = replacing ? source : dir + "/cut.mp4";
        const std::string written = replacing ? source + ".tmp" : target;
        const std::string report = Folder("killed_reports") + "/" + std::to_string(moment) + ".txt";
        v7test::ChildLaunch launch;
        launch.argv = {v7test::TestProgramDir() + "/editor_child", source, target, "1000"};
        launch.stdoutPath = report;
        launch.stderrPath = report + ".stderr";
        std::string error;
        const pid_t pid = v7test::LaunchChild(launch, error);
        ASSERT_GT(pid, 0) << error;
        const long long grown = 256LL * 1024 * moment;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string text = v7test::FileText(report);
                return text.find("end") != std::string::npos ||
                       (text.find("started") != std::string::npos && SizeOf(written) >= grown);
            },
            240000))
            << v7test::FileText(report);
        kill(pid, SIGKILL);
        v7test::EndChild(pid, 1000);
        ASSERT_EQ(std::string::npos, v7test::FileText(report).find("status"))
            << v7test::FileText(report);
        const std::string base = CVelMP4Recorder::BaseName(written);
        if (moment > 0) {
            EXPECT_TRUE(Exists(written));
            EXPECT_TRUE(Exists(base + ".rev"));
        }

        v7test::StatusLog log;
        MP4EditorParams params;
        ASSERT_TRUE(v7test::ParamsFromSource(source, target, true, true, &params));
        CVelMP4EditorImpl editor;
        editor.SetStatusEvent(&log);
        ASSERT_TRUE(editor.SetParams(&params));
        for (const std::string& leftover : {written, base + ".rev", base + ".tmp1", base + ".tmp2"})
            EXPECT_FALSE(Exists(leftover)) << leftover << " after the next start";
        VelMP4EditorDataParam segment;
        segment.nFirst = 31;
        segment.nLast = 90;
        std::vector<VelMP4EditorDataParam*> pointers = {&segment};
        ASSERT_TRUE(editor.Start(pointers));
        ASSERT_EQ(kEditorFinished, log.WaitEnd());
        const std::vector<std::string> expected =
            replacing ? std::vector<std::string>{"own.mp4"}
                      : std::vector<std::string>{"cut.mp4", "own.mp4"};
        EXPECT_EQ(FolderNames(dir), expected);
        EXPECT_EQ(60, Facts(target, "v").frames);
        EXPECT_EQ("", v7test::DecodeErrors(target));
    }
}

}  // namespace
