// H.264 encoding and decoding, and XviD encoding, beside ffmpeg on the same frames, in
// one run. Both sides are whole processes timed alike from the fork to the exit (wall,
// and the child's CPU time from wait4), each reading its input from a file and writing
// its output: ours is video_codec_run (our encoders and decoder behind it), the peer
// the ffmpeg command a user runs for the same work.
//
// Encoding: testsrc2 frames (made by ffmpeg as raw I420) through CX264Encoder at
// 1000 kbit/s and 25 frames/s (preset "superfast", tune "zerolatency", threads
// "auto"), beside `ffmpeg -f rawvideo ... -c:v libx264 -preset superfast -tune
// zerolatency -b:v 1000k -f h264` reading the same raw file; at 640 × 480 and
// 1280 × 720. Decoding: one stream ffmpeg wrote with those settings, through
// CH264Decoder into I420 (one thread, one access unit a call), beside `ffmpeg
// -threads 1 -i stream -f null -`.
//
// XviD: the same frames through CXVIDEncoder at 1000 kbit/s (its fixed frame and motion
// flags: half-pel, four vectors, trellis, high-quality AC prediction, rate-distortion
// mode decision; square search with half-pel refinements, extended 16x16 search and
// chroma; no B-frames; threads for the processors the process may use) beside ffmpeg's
// libxvid twice: as `ffmpeg -c:v libxvid -b:v 1000k` runs it (its defaults: half-pel,
// the quality-4 motion search, simple mode decision, no trellis, one vector a block),
// and with the options nearest ours (`-mbd rd -flags +mv4+aic -trellis 1 -bf 0`; its rd
// mode decision also turns on the library's rate-distortion refinements of the vectors,
// which ours leaves off). ffmpeg gives libxvid one thread. Same bit rate and key
// interval (250 frames) in all three.
//
// Each figure is frames a second of wall time, the median of the rounds (the sides
// take turns in which goes first), with the CPU seconds of the whole process beside it.
//
// Usage: video_codec_bench [--rounds N] [frames [rounds]]   (defaults 250 frames, 3 rounds)

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"

namespace {

using v7bench::Median;

struct Run {
    double seconds = -1;
    double cpu = -1;
};

// A program found in PATH (or by its path), its wall and CPU time; its output thrown away.
Run RunTool(const std::vector<std::string>& argv) {
    const v7bench::ProgramRun run = v7bench::RunProgram(argv, true);
    if (!run.ok) return {};
    return {run.wall, run.cpu};
}

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The closing ratio lines, collected while the works are reported.
struct Ratio {
    std::string work;
    double ours;
    double theirs;
};
std::vector<Ratio> g_ratios;

void Report(const char* what, int frames, const std::vector<Run>& ours,
            const std::vector<Run>& theirs) {
    std::vector<double> oursFps, theirsFps, oursCpu, theirsCpu;
    for (const Run& run : ours) {
        oursFps.push_back(frames / run.seconds);
        oursCpu.push_back(run.cpu);
    }
    for (const Run& run : theirs) {
        theirsFps.push_back(frames / run.seconds);
        theirsCpu.push_back(run.cpu);
    }
    std::printf("%-22s ours %7.0f frames/s (%5.2f s CPU)   ffmpeg %7.0f frames/s (%5.2f s CPU)\n",
                what, Median(oursFps), Median(oursCpu), Median(theirsFps), Median(theirsCpu));
    std::vector<double> oursWalls, theirsWalls;
    for (const Run& run : ours) oursWalls.push_back(run.seconds);
    for (const Run& run : theirs) theirsWalls.push_back(run.seconds);
    std::printf(
        "%-22s spread of the rounds: ours %s s wall, %s s CPU; ffmpeg %s s wall, %s s CPU\n", "",
        v7bench::Spread(oursWalls).c_str(), v7bench::Spread(oursCpu).c_str(),
        v7bench::Spread(theirsWalls).c_str(), v7bench::Spread(theirsCpu).c_str());
    std::string work = what;
    std::replace(work.begin(), work.end(), ' ', '-');
    // Wall time is frames over frames a second: the ratio of the times is the inverse one.
    const double oursWall = frames / Median(oursFps), theirsWall = frames / Median(theirsFps);
    g_ratios.push_back({work + "-wall", oursWall, theirsWall});
    g_ratios.push_back({work + "-cpu", Median(oursCpu), Median(theirsCpu)});
}

void PrintRatios() {
    for (const Ratio& r : g_ratios)
        v7bench::PrintRatio(r.work, r.ours, r.theirs, "s, ours / ffmpeg");
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 20);
    const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 5000) : 250;
    const int rounds = roundsOption > 0 ? roundsOption
                       : argc > 2       ? std::clamp(std::atoi(argv[2]), 1, 20)
                                        : 3;
    const std::string folder =
        std::filesystem::temp_directory_path() / ("video_codec_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string ours = v7bench::BesideThisProgram("video_codec_run");
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 720}}) {
        const std::string size = Size(width, height);
        const std::string raw = folder + "/" + size + ".yuv";
        const std::string stream = folder + "/" + size + ".h264";
        const std::vector<std::string> rawInput = {
            "ffmpeg",  "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
            "yuv420p", "-s",           size,        "-r",    "25", "-i", raw};
        auto ffmpegFromRaw = [&](std::vector<std::string> settings) {
            std::vector<std::string> argv = rawInput;
            argv.insert(argv.end(), settings.begin(), settings.end());
            return argv;
        };
        const std::vector<std::string> x264 =
            ffmpegFromRaw({"-c:v", "libx264", "-preset", "superfast", "-tune", "zerolatency",
                           "-b:v", "1000k", "-g", "250", "-f", "h264", folder + "/ffmpeg.h264"});
        const std::vector<std::string> xvidDefaults = ffmpegFromRaw(
            {"-c:v", "libxvid", "-b:v", "1000k", "-g", "250", "-f", "m4v", folder + "/ffmpeg.m4v"});
        // The nearest ffmpeg's options come to our flags (its default motion search, quality 4).
        const std::vector<std::string> xvidOurs = ffmpegFromRaw(
            {"-c:v", "libxvid", "-b:v", "1000k", "-mbd", "rd", "-flags", "+mv4+aic", "-trellis",
             "1", "-bf", "0", "-g", "250", "-f", "m4v", folder + "/ffmpeg.m4v"});
        // The raw frames, and the one stream both decoders read.
        std::vector<std::string> makeStream = x264;
        makeStream.back() = stream;
        if (RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=" + size + ":rate=25", "-frames:v", std::to_string(frames),
                     "-pix_fmt", "yuv420p", "-f", "rawvideo", raw})
                    .seconds < 0 ||
            RunTool(makeStream).seconds < 0) {
            std::fprintf(stderr, "ffmpeg made no frames\n");
            return 1;
        }
        struct Side {
            std::vector<std::string> argv;
            std::vector<Run> runs;
        };
        struct Work {
            std::string what;
            std::vector<Side> sides;  // ours first, then each peer
        };
        std::vector<Work> works = {
            {"h264 encode " + size,
             {{{ours, "encode", "x264", size, raw, folder + "/ours.h264"}, {}}, {x264, {}}}},
            {"h264 decode " + size,
             {{{ours, "decode", size, stream}, {}},
              {{"ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", stream, "-f",
                "null", "-"},
               {}}}},
            {"xvid encode " + size,
             {{{ours, "encode", "xvid", size, raw, folder + "/ours.m4v"}, {}},
              {xvidOurs, {}},
              {xvidDefaults, {}}}},
        };
        for (int round = 0; round < rounds; ++round) {
            for (Work& work : works) {
                const size_t count = work.sides.size();
                for (size_t k = 0; k < count; ++k) {
                    Side& side = work.sides[(k + size_t(round)) % count];
                    side.runs.push_back(RunTool(side.argv));
                    if (side.runs.back().seconds < 0) {
                        std::fprintf(stderr, "a round of %s failed: %s\n", work.what.c_str(),
                                     side.argv[0].c_str());
                        std::filesystem::remove_all(folder);
                        return 1;
                    }
                }
            }
        }
        for (const Work& work : works) {
            Report(work.what.c_str(), frames, work.sides[0].runs, work.sides[1].runs);
            if (work.sides.size() > 2)
                Report((work.what + " ffmpeg-defaults").c_str(), frames, work.sides[0].runs,
                       work.sides[2].runs);
        }
    }
    std::filesystem::remove_all(folder);
    PrintRatios();
    return 0;
}
