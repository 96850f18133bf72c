// A 20-second cut (from a sync sample) out of a 1-hour recording (320x240 x264 at 15 fps
// with a 2 s GOP, AAC at 16 kHz mono; made by ffmpeg unless a file is given) by the MP4
// editor, from Start to its finished status, beside `ffmpeg -ss A -to B -i in.mp4 -c copy`
// of the same span. Wall times, the median of several rounds taken in turn, and their ratio.
//
// Usage: mp4_editor_bench [rounds [file.mp4]]   (default 3 rounds, at most 20)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_support.h"
#include "recorder/vel_mp4_editor.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double RunForWall(const std::vector<std::string>& argv) {
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Now() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Cut(const std::string& input, const std::string& output, uint32_t first, uint32_t last) {
    MP4EditorParams params;
    if (!v7test::ParamsFromSource(input, output, true, true, &params)) return -1;
    v7test::StatusLog log;
    CVelMP4EditorImpl editor;
    editor.SetStatusEvent(&log);
    if (!editor.SetParams(&params)) return -1;
    VelMP4EditorDataParam segment;
    segment.nFirst = first;
    segment.nLast = last;
    std::vector<VelMP4EditorDataParam*> segments = {&segment};
    const double start = Now();
    if (!editor.Start(segments)) return -1;
    if (log.WaitEnd(600000) != kEditorFinished) return -1;
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::max(1, std::min(20, argc > 1 ? std::atoi(argv[1]) : 3));
    const std::string dir = (std::filesystem::temp_directory_path() / "mp4_editor_bench").string();
    std::filesystem::create_directories(dir);
    std::string input = argc > 2 ? argv[2] : dir + "/hour.mp4";
    if (argc <= 2 && !std::filesystem::exists(input)) {
        std::printf("making a 1-hour recording with ffmpeg ...\n");
        if (RunForWall({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15,setsar=0",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000", "-t", "3600", "-c:v", "libx264",
                        "-preset", "ultrafast", "-tune", "zerolatency", "-bf", "0", "-g", "30", "-pix_fmt", "yuv420p",
                        "-c:a", "aac", "-ar", "16000", "-ac", "1", "-video_track_timescale", "16000", input}) < 0) {
            std::fprintf(stderr, "ffmpeg could not make the recording\n");
            return 1;
        }
    }
    // 20 s from 30 minutes in: pictures 27001 .. 27300 at 15 fps.
    const uint32_t first = 27001;
    const uint32_t last = 27300;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(Cut(input, dir + "/ours.mp4", first, last));
        theirs.push_back(RunForWall({"ffmpeg", "-v", "error", "-y", "-ss", "1800", "-to", "1820", "-i", input, "-c",
                                     "copy", dir + "/ffmpeg.mp4"}));
        if (ours.back() < 0 || theirs.back() < 0) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
    }
    const double a = Median(ours);
    const double b = Median(theirs);
    std::printf("20 s cut out of %s, median of %d rounds\n", input.c_str(), rounds);
    std::printf("  MP4 editor          %8.3f s\n", a);
    std::printf("  ffmpeg -c copy      %8.3f s\n", b);
    std::printf("  ratio (ours/ffmpeg) %8.2f\n", b > 0 ? a / b : 0.0);
    return 0;
}
