// The MP4 editor on sources whose pictures are shown out of their coding order (B-frames),
// made by ffmpeg's libx264: its defaults, High with runs of three B-frames chosen by
// trellis, and its defaults beside AAC at 44100 Hz behind its priming, in ffmpeg's own
// video time scale, without the note of its options x264 leaves in the stream. Each is cut
// at 10 random points (at sync samples and between them) and five random spans are joined;
// in every output ffmpeg decodes without an error line, presents the pictures in order from
// 0, each the source's picture of that place, as many as the spans hold, which ffmpeg's own
// cut of each span gives within one. The seed of the points is printed with every failure
// (V7_EDITOR_SEED repeats one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor_support.h"
#include "editor_trace.h"
#include "media/mp4/mp4_file_reader.h"
#include "media/video_codec/h264_parameter_sets.h"
#include "media_tools.h"
#include "playback/video_encoder_kind.h"
#include "recorder/outside_video_encoder.h"
#include "recorder/vel_mp4_editor.h"
#include "recorder_test_support.h"

namespace {

constexpr int kFps = 15;
constexpr int kSeconds = 6;
constexpr int kPictures = kFps * kSeconds;
// Pictures are compared at a sixteenth of their area.
constexpr int kSmallWidth = 80;
constexpr int kSmallHeight = 60;
constexpr size_t kSmallBytes = size_t(kSmallWidth) * kSmallHeight;

using Picture = std::string;

// The file's pictures as ffmpeg decodes and presents them, small and grey; with `from` and
// `to` (seconds) those of ffmpeg's accurate cut of that span.
std::vector<Picture> Pictures(const std::string& path, double from = -1, double to = -1) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error"};
    if (from >= 0) {
        char text[2][32];
        std::snprintf(text[0], sizeof text[0], "%.6f", from);
        std::snprintf(text[1], sizeof text[1], "%.6f", to);
        command.insert(command.end(), {"-ss", text[0], "-to", text[1]});
    }
    command.insert(command.end(),
                   {"-i", path, "-map", "0:v:0", "-vf",
                    "scale=" + std::to_string(kSmallWidth) + ":" + std::to_string(kSmallHeight),
                    "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    std::string out;
    v7test::RunTool(command, &out);
    std::vector<Picture> pictures;
    for (size_t at = 0; at + kSmallBytes <= out.size(); at += kSmallBytes)
        pictures.push_back(out.substr(at, kSmallBytes));
    return pictures;
}

double Psnr(const Picture& a, const Picture& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The video packets' presentation times (ticks) in decoding order, and the time base.
struct Packets {
    std::vector<int64_t> pts;
    std::vector<int64_t> dts;
    std::vector<bool> key;
    double timeBase = 0;
};

Packets VideoPackets(const std::string& path) {
    Packets packets;
    std::string out;
    v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "stream=time_base:packet=pts,dts,flags", "-of", "csv=p=0", path},
                    &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int num = 0;
        int den = 0;
        long long pts = 0;
        long long dts = 0;
        char flags[16] = {};
        if (std::sscanf(line.c_str(), "%d/%d", &num, &den) == 2 &&
            line.find(',') == std::string::npos) {
            packets.timeBase = den > 0 ? double(num) / den : 0;
        } else if (std::sscanf(line.c_str(), "%lld,%lld,%15s", &pts, &dts, flags) == 3) {
            packets.pts.push_back(pts);
            packets.dts.push_back(dts);
            packets.key.push_back(flags[0] == 'K');
        }
    }
    return packets;
}

// The pictures (from 1, in the order shown) that sync samples show.
std::vector<uint32_t> SyncPictures(const Packets& packets) {
    std::vector<int64_t> sorted = packets.pts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> pictures;
    for (size_t i = 0; i < packets.pts.size(); ++i) {
        if (!packets.key[i]) continue;
        pictures.push_back(uint32_t(std::lower_bound(sorted.begin(), sorted.end(), packets.pts[i]) -
                                    sorted.begin()) +
                           1);
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

struct SourceCase {
    const char* name;
    std::vector<std::string> options;
    int rate;
    int videoScale;  // 0: ffmpeg's own
    bool noted;      // the first picture carries x264's options text
};

std::string MakeSource(const SourceCase& c, int index) {
    const std::string path = v7test::TempPath("bframes_" + std::to_string(index) + ".mp4");
    std::vector<std::string> command = {
        "ffmpeg",
        "-nostdin",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=320x240:rate=" + std::to_string(kFps) + ",setsar=1",
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:sample_rate=" + std::to_string(c.rate),
        "-t",
        std::to_string(kSeconds),
        "-c:v",
        "libx264",
        "-g",
        "15",
        "-pix_fmt",
        "yuv420p"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.insert(command.end(), {"-c:a", "aac", "-ar", std::to_string(c.rate), "-ac", "1"});
    if (c.videoScale > 0)
        command.insert(command.end(), {"-video_track_timescale", std::to_string(c.videoScale)});
    command.push_back(path);
    return v7test::RunTool(command) ? path : std::string();
}

// The durations (s) of the file's video and sound streams.
std::pair<double, double> Seconds(const std::string& path) {
    std::string out;
    v7test::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of",
                     "default=nw=1", path},
                    &out);
    std::pair<double, double> seconds;
    std::istringstream lines(out);
    std::string kind;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("codec_type=", 0) == 0) kind = line.substr(11);
        if (line.rfind("duration=", 0) == 0)
            (kind == "video" ? seconds.first : seconds.second) = std::atof(line.c_str() + 9);
    }
    return seconds;
}

struct Job {
    std::string name;
    v7test::Segments ranges;
};

// Cuts from random points, every other one at a sync sample, to random ends (the last one
// to the source's end), and a join of the five spans between ten more random points.
std::vector<Job> RandomJobs(std::mt19937& random, const std::vector<uint32_t>& syncs,
                            uint32_t pictures) {
    auto pick = [&](uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(random);
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 10; ++i) {
        uint32_t first = 0;
        if (i % 2 == 0) {
            first = syncs[pick(0, uint32_t(syncs.size()) - 1)];
        } else {
            do first = pick(2, pictures - 1);
            while (std::binary_search(syncs.begin(), syncs.end(), first));
        }
        const uint32_t last = i == 9 ? pictures : std::min(pictures, first + pick(0, 40));
        jobs.push_back(
            {"cut " + std::to_string(first) + "-" + std::to_string(last), {{first, last}}});
    }
    std::vector<uint32_t> points;
    while (points.size() < 10) {
        const uint32_t point = pick(1, pictures);
        if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
    }
    std::sort(points.begin(), points.end());
    Job join{"join", {}};
    for (size_t i = 0; i < points.size(); i += 2) {
        join.ranges.emplace_back(points[i], points[i + 1]);
        join.name += " " + std::to_string(points[i]) + "-" + std::to_string(points[i + 1]);
    }
    jobs.push_back(join);
    return jobs;
}

uint32_t Seed() {
    if (const char* text = std::getenv("V7_EDITOR_SEED"))
        return uint32_t(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

TEST(MP4EditorBFrames, CutsAndJoinsShowTheSourcesPicturesInOrder) {
    COutsideVideoEncoderLibrary::SetFolderOverride(v7test::TempPath("bframes_no_library"));
    const uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (V7_EDITOR_SEED=" + std::to_string(seed) +
                 " repeats it)");
    std::mt19937 random{seed};
    const std::vector<SourceCase> sources = {
        {"libx264's defaults", {"-preset", "faster"}, 16000, 16000, true},
        {"High, three B-frames by trellis",
         {"-profile:v", "high", "-bf", "3", "-b_strategy", "2"},
         16000,
         16000,
         true},
        // Without x264's note the editor finds B-frames that fit the file's sets by itself.
        {"AAC at 44.1 kHz, ffmpeg's time scale, no note",
         {"-preset", "faster", "-bsf:v", "filter_units=remove_types=6"},
         44100,
         0,
         false},
    };
    std::printf("%-44s %-28s %6s %6s %6s %9s %8s\n", "source", "job", "ours", "ffmpeg", "wanted",
                "reordered", "PSNR");
    for (const SourceCase& source : sources) {
        SCOPED_TRACE(source.name);
        const std::string clip = MakeSource(source, int(&source - sources.data()));
        ASSERT_FALSE(clip.empty());
        const Packets sourcePackets = VideoPackets(clip);
        ASSERT_EQ(size_t(kPictures), sourcePackets.pts.size());
        ASSERT_TRUE(std::any_of(
            sourcePackets.pts.begin(), sourcePackets.pts.end(),
            [&, i = size_t(0)](int64_t pts) mutable { return pts != sourcePackets.dts[i++]; }))
            << "the source has no B-frames";
        {
            // x264's note of its B-frames, where it is, as the editor reads it.
            v7::media::Mp4FileReader reader;
            ASSERT_TRUE(reader.Open(clip));
            int video = -1;
            for (int t = 0; t < reader.TrackCount(); ++t)
                if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kVideo) video = t;
            v7::media::AvcConfig avc;
            uint8_t* bytes = nullptr;
            v7::media::Mp4SampleInfo info;
            ASSERT_TRUE(reader.GetAvcConfig(video, &avc));
            ASSERT_TRUE(reader.ReadSample(video, 1, &bytes, &info));
            v7::media::X264StreamOptions options;
            EXPECT_EQ(source.noted,
                      v7::media::FindX264Options(bytes, info.nSize, avc.nLengthSize, &options));
            std::free(bytes);
            if (source.noted) {
                EXPECT_EQ(3, options.nBFrames);
                EXPECT_EQ(2, options.nPyramid);
            }
        }
        const std::vector<uint32_t> syncs = SyncPictures(sourcePackets);
        ASSERT_GE(syncs.size(), 3u);
        const std::vector<Picture> shown = Pictures(clip);
        ASSERT_EQ(size_t(kPictures), shown.size());
        const std::vector<Job> jobs = RandomJobs(random, syncs, kPictures);
        // The source has no note of x264's options: x264 codes B-frames only when it was
        // fitted to the source's runs of them.
        v7test::TraceLines trace;
        for (const Job& job : jobs) {
            SCOPED_TRACE(job.name);
            SetVideoEncoderKind(1);
            const std::string out =
                v7test::TempPath("bframes_out_" + std::to_string(&source - sources.data()) + "_" +
                                 std::to_string(&job - jobs.data()) + ".mp4");
            v7test::StatusLog log;
            ASSERT_EQ(kEditorFinished, v7test::EditToEnd(clip, out, job.ranges, log));
            EXPECT_EQ("", v7test::DecodeErrors(out));
            // The source's pictures of the spans, and ffmpeg's cuts of them.
            std::vector<const Picture*> wanted;
            size_t ffmpegCount = 0;
            for (const auto& range : job.ranges) {
                for (uint32_t p = range.first; p <= range.second; ++p)
                    wanted.push_back(&shown[p - 1]);
                const size_t theirs =
                    Pictures(clip, (range.first - 1) / double(kFps), range.second / double(kFps))
                        .size();
                EXPECT_LE(std::labs(long(theirs) - long(range.second - range.first + 1)), 1L)
                    << "ffmpeg's cut of " << range.first << "-" << range.second << ": " << theirs;
                ffmpegCount += theirs;
            }
            const std::vector<Picture> ours = Pictures(out);
            EXPECT_EQ(wanted.size(), ours.size());
            // Each picture is the source's of its place: nearer to it than to the source's
            // pictures around it.
            double worst = 99;
            for (size_t k = 0; k < std::min(ours.size(), wanted.size()); ++k) {
                const double own = Psnr(ours[k], *wanted[k]);
                worst = std::min(worst, own);
                EXPECT_GT(own, 30.0) << "picture " << k;
                for (int d : {-2, -1, 1, 2}) {
                    if (long(k) + d < 0 || size_t(long(k) + d) >= wanted.size() ||
                        *wanted[size_t(long(k) + d)] == *wanted[k])
                        continue;
                    EXPECT_GT(own, Psnr(ours[k], *wanted[size_t(long(k) + d)]))
                        << "picture " << k << " against " << d;
                }
            }
            // Presented in order from 0, no two at once, one picture's length apart.
            const Packets packets = VideoPackets(out);
            ASSERT_EQ(wanted.size(), packets.pts.size());
            std::vector<int64_t> sorted = packets.pts;
            std::sort(sorted.begin(), sorted.end());
            // The packets shown before one decoded earlier: B-frames.
            size_t reordered = 0;
            for (size_t i = 1; i < packets.pts.size(); ++i)
                reordered += *std::max_element(packets.pts.begin(), packets.pts.begin() + long(i)) >
                             packets.pts[i];
            EXPECT_NEAR(0.0, double(sorted.front()) * packets.timeBase, 1e-3);
            for (size_t i = 1; i < sorted.size(); ++i)
                EXPECT_NEAR(1.0 / kFps, double(sorted[i] - sorted[i - 1]) * packets.timeBase, 2e-3)
                    << "picture " << i;
            const auto [video, sound] = Seconds(out);
            EXPECT_NEAR(double(wanted.size()) / kFps, video, 1.0 / kFps + 1e-3);
            EXPECT_NEAR(video, sound, 1024.0 / source.rate + 1e-3);
            std::printf("%-44s %-28s %6zu %6zu %6zu %9zu %8.1f\n", source.name,
                        job.name.substr(0, 28).c_str(), ours.size(), ffmpegCount, wanted.size(),
                        reordered, worst);
        }
        const int bFrames = trace.X264Coded("B");
        std::printf("%s: x264 coded %d B-frames of %d pictures\n", source.name, bFrames,
                    trace.X264Coded());
        // Cut between sync samples, every source needs x264 fitted to its B-frames.
        EXPECT_GT(trace.Count("recorder: MP4 editor: x264 fitted with runs of "), 0);
        EXPECT_GT(bFrames, 0);
    }
    SetVideoEncoderKind(1);
    COutsideVideoEncoderLibrary::SetFolderOverride("");
}

}  // namespace
