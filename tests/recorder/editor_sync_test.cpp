// Lip sync through the MP4 layer and the editor: a flash-and-beep clip (a white picture
// and a 1 kHz beep at the same moment once a second, AAC with its priming samples behind
// an edit list, as ffmpeg writes it) copied whole by the editor, then cut at 10 random
// points and joined; in each file ffmpeg's decoding must show every flash with its beep
// within one sound frame (1024 samples). The clip is coded as the recorder codes it, and
// by libx264 at its defaults (B-frames, whose pictures are shown out of their coding order).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor_support.h"
#include "media/mp4/mp4_file_reader.h"
#include "media_tools.h"
#include "playback/video_encoder_kind.h"
#include "recorder/outside_video_encoder.h"
#include "recorder/vel_mp4_editor.h"

namespace {

constexpr int kFps = 15;
constexpr int kSeconds = 20;
constexpr double kFlashAt = 0.4;  // in each second: picture 6 of 15

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Black pictures with one white picture at kFlashAt of every second, coded as the
// recorder codes them (x264, no B-frames, no CABAC, a GOP of 30) or with `bFrames` by
// libx264 at its defaults (but the GOP); the sound is silence with 60 ms of a 1 kHz sine
// from the same moment, in AAC at `rate` behind ffmpeg's edit list. The video counts in
// sound samples, as in our recordings.
std::string MakeFlashClip(int rate, bool bFrames) {
    const std::string path =
        v7test::TempPath("flash_" + std::to_string(rate) + (bFrames ? "_b" : "") + ".mp4");
    if (Exists(path)) return path;
    char flash[160];
    std::snprintf(
        flash, sizeof flash,
        "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='between(mod(n\\,%d)\\,%d\\,%d)'",
        kFps, int(kFlashAt * kFps), int(kFlashAt * kFps));
    char beep[200];
    std::snprintf(
        beep, sizeof beep,
        "aevalsrc='if(between(mod(t\\,1)\\,%.3f\\,%.3f)\\,0.5*sin(2*PI*1000*t)\\,0)':s=%d:d=%d",
        kFlashAt, kFlashAt + 0.06, rate, kSeconds);
    std::vector<std::string> command = {"ffmpeg",
                                        "-v",
                                        "error",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "color=c=black:size=320x240:rate=" + std::to_string(kFps) +
                                            ":duration=" + std::to_string(kSeconds) + "," + flash,
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        beep,
                                        "-c:v",
                                        "libx264",
                                        "-preset",
                                        "faster",
                                        "-g",
                                        std::to_string(2 * kFps),
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-c:a",
                                        "aac",
                                        "-ar",
                                        std::to_string(rate),
                                        "-ac",
                                        "1",
                                        "-video_track_timescale",
                                        std::to_string(rate),
                                        path};
    if (!bFrames) {
        const std::vector<std::string> recorders = {
            "-tune", "zerolatency", "-bf", "0", "-b:v", "512k", "-x264-params", "cabac=0:8x8dct=0"};
        command.insert(std::find(command.begin(), command.end(), "-pix_fmt"), recorders.begin(),
                       recorders.end());
    }
    return v7test::RunTool(command) ? path : std::string();
}

// The presentation times (s) of the pictures that turn white, as ffmpeg decodes the file.
std::vector<double> FlashTimes(const std::string& path) {
    std::string out;
    v7test::RunTool(
        {"ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=" + path + ",signalstats",
         "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"},
        &out);
    std::vector<double> flashes;
    std::istringstream lines(out);
    double previous = 0;
    for (std::string line; std::getline(lines, line);) {
        double time = 0;
        double luma = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &time, &luma) != 2) continue;
        if (luma > 128 && previous <= 128) flashes.push_back(time);
        previous = luma;
    }
    return flashes;
}

// The presentation times (s) where a beep starts after at least 100 ms of quiet, in
// ffmpeg's decoding; the first decoded sample is presented at the first sound frame's time.
std::vector<double> BeepTimes(const std::string& path, int rate) {
    std::string first;
    v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-read_intervals", "%+#1",
                     "-show_entries", "frame=pts_time", "-of", "csv=p=0", path},
                    &first);
    const double start = std::atof(first.c_str());
    const v7test::Samples pcm = v7test::FfmpegDecode(path);
    std::vector<double> beeps;
    int quiet = rate;  // samples since the last loud one
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (std::abs(int(pcm[i])) > 3000) {
            if (quiet > rate / 10) beeps.push_back(start + double(i) / rate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return beeps;
}

// For every flash, the nearest beep's offset from it (s); NAN where none lies within 0.3 s.
std::vector<double> FlashToBeep(const std::string& path, int rate) {
    const std::vector<double> beeps = BeepTimes(path, rate);
    std::vector<double> offsets;
    for (double flash : FlashTimes(path)) {
        double best = NAN;
        for (double beep : beeps) {
            if (std::fabs(beep - flash) < 0.3 &&
                (std::isnan(best) || std::fabs(beep - flash) < std::fabs(best)))
                best = beep - flash;
        }
        offsets.push_back(best);
    }
    return offsets;
}

int RunJob(const std::string& source, const std::string& target, const v7test::Segments& ranges) {
    v7test::StatusLog log;
    return v7test::EditToEnd(source, target, ranges, log);
}

// The flashes a job's ranges keep: pictures 6, 21, 36, ... (1-based 7, 22, ...).
size_t KeptFlashes(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    size_t count = 0;
    for (const auto& range : ranges)
        for (uint32_t v = range.first; v <= range.second; ++v)
            count += (v - 1) % kFps == uint32_t(kFlashAt * kFps);
    return count;
}

void ExpectInSync(const std::string& path, int rate, size_t flashes, const char* what) {
    SCOPED_TRACE(what);
    const double frame = 1024.0 / rate;
    const std::vector<double> offsets = FlashToBeep(path, rate);
    EXPECT_EQ(flashes, offsets.size());
    double worst = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        ASSERT_FALSE(std::isnan(offsets[i])) << "flash " << i << " has no beep";
        EXPECT_LE(std::fabs(offsets[i]), frame) << "flash " << i;
        worst = std::max(worst, std::fabs(offsets[i]));
    }
    std::printf(
        "%d Hz, %s: %zu flashes, the worst beep %.1f ms from its flash (a sound frame is %.1f "
        "ms)\n",
        rate, what, offsets.size(), worst * 1000, frame * 1000);
}

std::string Label(bool bFrames, const char* what) {
    return std::string(bFrames ? "B-frames, " : "") + what;
}

TEST(MP4EditorSync, FlashAndBeepStayTogetherThroughCopiesCutsAndJoins) {
    COutsideVideoEncoderLibrary::SetFolderOverride(v7test::TempPath("sync_no_library"));
    struct Case {
        int rate;
        bool bFrames;
    };
    for (const Case& c : {Case{16000, false}, Case{44100, false}, Case{16000, true}}) {
        const int rate = c.rate;
        const std::string tag = std::to_string(rate) + (c.bFrames ? "_b" : "");
        SCOPED_TRACE(tag);
        SetVideoEncoderKind(1);
        const std::string clip = MakeFlashClip(rate, c.bFrames);
        ASSERT_FALSE(clip.empty());
        const uint32_t pictures = kFps * kSeconds;
        ExpectInSync(clip, rate, kSeconds, Label(c.bFrames, "ffmpeg's clip").c_str());

        // Recorded: the editor copies the whole clip through the recorder.
        const std::string recorded = v7test::TempPath("flash_recorded_" + tag + ".mp4");
        ASSERT_EQ(kEditorFinished, RunJob(clip, recorded, {{1, pictures}}));
        v7::media::Mp4FileReader reader;
        ASSERT_TRUE(reader.Open(recorded));
        for (int t = 0; t < reader.TrackCount(); ++t) {
            // The priming samples stay behind the sound track's edit list.
            if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kSound) {
                EXPECT_EQ(-1024, reader.Track(t)->nStartTime);
            }
            // The pictures keep the order they are shown in.
            if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kVideo) {
                EXPECT_EQ(c.bFrames, reader.Track(t)->bCompositionOffsets);
            }
        }
        reader.Close();
        ExpectInSync(recorded, rate, kSeconds, Label(c.bFrames, "the recorded copy").c_str());

        // Cut at 10 random points; every other span kept and joined.
        std::mt19937 random{uint32_t(rate)};
        std::vector<uint32_t> points;
        while (points.size() < 10) {
            const uint32_t point = std::uniform_int_distribution<uint32_t>(2, pictures)(random);
            if (std::find(points.begin(), points.end(), point) == points.end())
                points.push_back(point);
        }
        std::sort(points.begin(), points.end());
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        for (size_t i = 0; i < points.size(); i += 2) ranges.emplace_back(points[i], points[i + 1]);
        std::printf("kept:");
        for (const auto& range : ranges) std::printf(" %u-%u", range.first, range.second);
        std::printf("\n");
        const std::string joined = v7test::TempPath("flash_joined_" + tag + ".mp4");
        ASSERT_EQ(kEditorFinished, RunJob(recorded, joined, ranges));
        ExpectInSync(joined, rate, KeptFlashes(ranges), Label(c.bFrames, "cut and joined").c_str());
    }
    COutsideVideoEncoderLibrary::SetFolderOverride("");
}

}  // namespace
