// Two cuts of 20 seconds out of a 1-hour recording (320x240 x264 at 15 fps with a 2 s
// GOP, coded as the recorder codes it: no B-frames, no CABAC, no 8x8 transform, so that
// the editor's own encoder makes the same parameter sets; AAC at 16 kHz mono; made by
// ffmpeg unless a file is given) by the MP4 editor, the same span of the same source
// on both sides:
//   - from a sync sample, beside `ffmpeg -ss A -to B -i in.mp4 -c copy` (both copy);
//   - frame-exact, from a picture between two sync samples (the editor re-encodes the
//     pictures up to the next sync sample), beside ffmpeg's frame-exact cut, which
//     re-encodes the span (`-c:v libx264 -preset superfast -c:a copy`).
// Both sides are whole processes timed alike from the fork to the exit (wall, and the
// child's CPU time from wait4): ours is mp4_editor_cut, which reads the source's index
// and parameters, runs the editor's job and waits for its finished status; ffmpeg
// likewise starts, reads the file's index and writes its cut. Medians of rounds taken
// in turn, and the ratios.
//
// Usage: mp4_editor_bench [--rounds N] [rounds [file.mp4]]   (default 3 rounds, at most 20)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"

namespace {

struct Times {
    double wall = -1;
    double cpu = -1;
};

Times RunTool(const std::vector<std::string>& argv) {
    const v7bench::ProgramRun run = v7bench::RunProgram(argv, true);
    if (!run.ok) return {};
    return {run.wall, run.cpu};
}

std::vector<double> Figures(const std::vector<Times>& runs, bool wall) {
    std::vector<double> values;
    for (const Times& t : runs) values.push_back(wall ? t.wall : t.cpu);
    return values;
}

double MedianOf(const std::vector<Times>& runs, bool wall) {
    return v7bench::Median(Figures(runs, wall));
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 20);
    const int rounds = roundsOption > 0
                           ? roundsOption
                           : std::max(1, std::min(20, argc > 1 ? std::atoi(argv[1]) : 3));
    const std::string dir = (std::filesystem::temp_directory_path() / "mp4_editor_bench").string();
    std::filesystem::create_directories(dir);
    std::string input = argc > 2 ? argv[2] : dir + "/hour-as-recorded.mp4";
    if (argc <= 2 && !std::filesystem::exists(input)) {
        std::printf("making a 1-hour recording with ffmpeg ...\n");
        if (RunTool({"ffmpeg",
                     "-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc2=size=320x240:rate=15,setsar=0",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=440:sample_rate=16000",
                     "-t",
                     "3600",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "faster",
                     "-tune",
                     "zerolatency",
                     "-bf",
                     "0",
                     "-g",
                     "30",
                     "-b:v",
                     "512k",
                     "-x264-params",
                     "cabac=0:8x8dct=0",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "aac",
                     "-ar",
                     "16000",
                     "-ac",
                     "1",
                     "-video_track_timescale",
                     "16000",
                     input})
                .wall < 0) {
            std::fprintf(stderr, "ffmpeg could not make the recording\n");
            return 1;
        }
    }
    // 20 s from 30 minutes in: pictures 27001 .. 27300 at 15 fps (27001 is a sync
    // sample); the frame-exact cut starts 8 pictures later, 0.53 s into the GOP.
    struct Work {
        const char* name;
        uint32_t first;
        std::vector<std::string> ffmpeg;
        std::vector<Times> ours, theirs;
    };
    const std::string cut = v7bench::BesideThisProgram("mp4_editor_cut");
    std::vector<Work> works = {
        {"mp4-cut-stream-copy",
         27001,
         {"ffmpeg", "-v", "error", "-y", "-ss", "1800", "-to", "1820", "-i", input, "-c", "copy",
          dir + "/ffmpeg.mp4"},
         {},
         {}},
        {"mp4-cut-frame-exact",
         27009,
         {"ffmpeg", "-v", "error", "-y", "-ss", "1800.5333", "-to", "1820", "-i", input, "-c:v",
          "libx264", "-preset", "superfast", "-c:a", "copy", dir + "/ffmpeg-exact.mp4"},
         {},
         {}},
    };
    for (int r = 0; r < rounds; ++r) {
        for (Work& work : works) {
            // The two sides take turns in which goes first.
            for (int k = 0; k < 2; ++k) {
                if ((k + r) % 2 == 0) {
                    work.ours.push_back(RunTool(
                        {cut, input, dir + "/ours.mp4", std::to_string(work.first), "27300"}));
                } else {
                    work.theirs.push_back(RunTool(work.ffmpeg));
                }
            }
            if (work.ours.back().wall < 0 || work.theirs.back().wall < 0) {
                std::fprintf(stderr, "a round of %s failed\n", work.name);
                return 1;
            }
        }
    }
    std::printf("20 s cuts out of %s, medians of %d rounds\n", input.c_str(), rounds);
    std::printf("  %-22s %10s %10s %12s %12s\n", "", "ours wall", "ours CPU", "ffmpeg wall",
                "ffmpeg CPU");
    for (const Work& work : works) {
        std::printf("  %-22s %9.3fs %9.3fs %11.3fs %11.3fs\n", work.name, MedianOf(work.ours, true),
                    MedianOf(work.ours, false), MedianOf(work.theirs, true),
                    MedianOf(work.theirs, false));
    }
    std::printf("  spread of the rounds (s, smallest-largest)\n");
    for (const Work& work : works) {
        std::printf("  %-22s %10s %10s %12s %12s\n", work.name,
                    v7bench::Spread(Figures(work.ours, true)).c_str(),
                    v7bench::Spread(Figures(work.ours, false)).c_str(),
                    v7bench::Spread(Figures(work.theirs, true)).c_str(),
                    v7bench::Spread(Figures(work.theirs, false)).c_str());
    }
    for (const Work& work : works) {
        const std::string tool = work.first == 27001 ? "ffmpeg -c copy" : "ffmpeg re-encoding";
        v7bench::PrintRatio(std::string(work.name) + "-wall", MedianOf(work.ours, true),
                            MedianOf(work.theirs, true), "wall s, mp4_editor_cut / " + tool);
        v7bench::PrintRatio(std::string(work.name) + "-cpu", MedianOf(work.ours, false),
                            MedianOf(work.theirs, false), "CPU s, mp4_editor_cut / " + tool);
    }
    return 0;
}
