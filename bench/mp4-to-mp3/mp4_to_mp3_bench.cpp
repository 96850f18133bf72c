// Ten minutes of AAC (16 kHz mono, made by ffmpeg unless a file is given) converted to MP3
// by the converter (average bit rate, 24 kbit/s) beside
// `ffmpeg -i in.mp4 -vn -c:a libmp3lame -abr 1 -b:a 24k`, in one run: each speed as times
// real time, their ratio, and both outputs' durations by ffprobe.
//
// With --publishing: thirty minutes of 44100 Hz mono AAC converted as local publishing
// converts a recording's sound (the publication dialog's settings: one channel, 16 kbit/s on
// average, the tags) beside `ffmpeg -i in.mp4 -vn -ac 1 -b:a 16k out.mp3`.
//
// With several rounds the two take turns that many times and each time is the median
// of its rounds.
//
// Usage: mp4_to_mp3_bench [--rounds N] [--publishing] [file.mp4]   (default 1 round, at most 20)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"

#include "publishing/convert_mp4_to_mp3_dlg.h"
#include "recorder/mp4_to_mp3_converter.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs a program; its wall time (negative on a failure), its standard output in `out`.
double Run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipefd[0], buffer, sizeof buffer)) > 0)
        if (out) out->append(buffer, size_t(got));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Now() - start;
}

double Duration(const std::string& path) {
    std::string out;
    if (Run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path},
            &out) < 0)
        return -1;
    return std::atof(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 1, 1, 20);
    const bool publishing = argc > 1 && std::string(argv[1]) == "--publishing";
    if (publishing) --argc, ++argv;
    const std::string dir = (std::filesystem::temp_directory_path() / "mp4_to_mp3_bench").string();
    std::filesystem::create_directories(dir);
    const std::string rate = publishing ? "44100" : "16000";
    const std::string input = argc > 1 ? argv[1] : dir + (publishing ? "/thirty.mp4" : "/ten.mp4");
    if (argc <= 1 && !std::filesystem::exists(input) &&
        Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=" + rate, "-t", publishing ? "1800" : "600", "-c:a",
             "aac", "-ar", rate, "-ac", "1", input}) < 0) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }
    const double length = Duration(input);
    MP4ToMP3Converter::Settings settings;
    settings.bitRate = 24;
    if (publishing) player::ConvertMP4ToMP3Dlg::FillSettings(settings, 2026);
    const std::string ours = dir + "/ours.mp3";
    const std::string theirs = dir + "/ffmpeg.mp3";
    std::vector<double> ourTimes, theirTimes;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                const double start = Now();
                if (!MP4ToMP3Converter::Convert(settings, input, ours)) return 1;
                ourTimes.push_back(Now() - start);
                continue;
            }
            const double time =
                publishing ? Run({"ffmpeg", "-v", "error", "-y", "-i", input, "-vn", "-ac", "1",
                                  "-b:a", "16k", theirs})
                           : Run({"ffmpeg", "-v", "error", "-y", "-i", input, "-vn", "-c:a",
                                  "libmp3lame", "-abr", "1", "-b:a", "24k", theirs});
            if (time < 0) return 1;
            theirTimes.push_back(time);
        }
    }
    const double ourTime = v7bench::Median(ourTimes);
    const double theirTime = v7bench::Median(theirTimes);
    std::printf("%.1f s of sound from %s, medians of %d rounds\n", length, input.c_str(), rounds);
    std::printf("  converter   %7.3f s  %7.1f x real time  duration %.3f s\n", ourTime,
                length / ourTime, Duration(ours));
    std::printf("  ffmpeg      %7.3f s  %7.1f x real time  duration %.3f s\n", theirTime,
                length / theirTime, Duration(theirs));
    std::printf("  speed ratio (ours/ffmpeg) %.2f\n", theirTime / ourTime);
    return 0;
}
