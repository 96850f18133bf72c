// Every sample of a 10-minute 720p recording (x264 at 25 fps with a 1 s GOP, AAC at
// 44.1 kHz stereo; made by ffmpeg unless a file is given) read through the player's
// iterators, video samples rewritten into start codes with their parameter sets, beside
// `ffmpeg -i in.mp4 -c copy -f null -`, which reads and hands on the same packets.
//
// Ours: the wall time of reading both tracks to their end packets on this thread (the
// queues drained as they fill, no throttling). ffmpeg: the wall time of the process, less
// that of the same command on the first second (its start-up, printed too). Each the
// median of several rounds taken in turn; MB/s over the file's size.
//
// Usage: mp4_iterator_bench [--rounds N] [rounds [file.mp4]]   (default 5 rounds, at most 50)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "playback/mp4_file_context.h"
#include "playback/mp4_file_iterator.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using v7bench::Median;
using v7bench::RunForWall;

class NoWaitClock : public PlaybackClock {
public:
    double NowMs() override { return 0.0; }
    bool SleepMs(double, const StopSignal*) override { return false; }
};

struct Read {
    double fSeconds = -1;
    uint64_t nBytes = 0;
    uint32_t nPackets = 0;
};

Read ReadThroughIterators(const std::string& path) {
    Read read;
    MP4FileContext context;
    if (!context.Open(path)) {
        std::fprintf(stderr, "%s\n", context.GetLastError().c_str());
        return read;
    }
    NoWaitClock clock;
    AVPacketQueue queue;
    const double start = Now();
    VideoIterator video(&context, &queue, &clock);
    AudioIterator audio(&context, &queue, &clock);
    for (MP4FileIterator* iterator :
         {static_cast<MP4FileIterator*>(&video), static_cast<MP4FileIterator*>(&audio)}) {
        while (iterator->HasMore()) {
            (void)iterator->GetNextSample();
            while (queue.Size() > 0) {
                AVSamplePacket packet = queue.PopFront();
                read.nBytes += packet.m_nSize;
                ++read.nPackets;
                packet.FreeData();
            }
        }
    }
    read.fSeconds = Now() - start;
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 50);
    const int rounds =
        roundsOption > 0 ? roundsOption : std::clamp(argc > 1 ? std::atoi(argv[1]) : 5, 1, 50);
    std::string path = argc > 2 ? argv[2] : "";
    std::filesystem::path folder;
    if (path.empty()) {
        char pattern[] = "/tmp/v7-mp4-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        folder = pattern;
        path = (folder / "720p-10min.mp4").string();
        std::printf("making a 10-minute 720p recording with ffmpeg...\n");
        std::fflush(stdout);
        if (RunForWall({"ffmpeg",   "-v",        "error", "-y",
                        "-f",       "lavfi",     "-i",    "testsrc2=size=1280x720:rate=25",
                        "-f",       "lavfi",     "-i",    "sine=frequency=440:sample_rate=44100",
                        "-t",       "600",       "-c:v",  "libx264",
                        "-preset",  "ultrafast", "-g",    "25",
                        "-pix_fmt", "yuv420p",   "-c:a",  "aac",
                        "-ac",      "2",         "-ar",   "44100",
                        path}) < 0) {
            std::fprintf(stderr, "ffmpeg could not make the recording\n");
            return 1;
        }
    }
    const double megabytes = double(std::filesystem::file_size(path)) / 1e6;
    const std::vector<std::string> copy = {"ffmpeg", "-v",   "error", "-i",   path,
                                           "-c",     "copy", "-f",    "null", "-"};
    const std::vector<std::string> startUp = {"ffmpeg", "-v", "error", "-t", "1",    "-i",
                                              path,     "-c", "copy",  "-f", "null", "-"};

    std::vector<double> ours, theirs, start;
    Read last;
    for (int round = 0; round < rounds; ++round) {
        last = ReadThroughIterators(path);
        ours.push_back(last.fSeconds);
        theirs.push_back(RunForWall(copy));
        start.push_back(RunForWall(startUp));
    }
    if (last.fSeconds < 0 || Median(theirs) < 0 || Median(start) < 0) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double ffmpeg = std::max(1e-6, Median(theirs) - Median(start));
    std::printf("%s: %.1f MB, %u packets, %.1f MB of packet bytes\n", path.c_str(), megabytes,
                last.nPackets, double(last.nBytes) / 1e6);
    std::printf("iterators:        %.3f s  %8.1f MB/s\n", Median(ours), megabytes / Median(ours));
    std::printf(
        "ffmpeg -c copy:   %.3f s  %8.1f MB/s  (the whole process %.3f s, less its start-up %.3f s:\n"
        "                  stream probing, which decodes pictures, as we do not)\n",
        ffmpeg, megabytes / ffmpeg, Median(theirs), Median(start));
    std::printf("ratio (ours / ffmpeg's time): %.2f x, median of %d rounds\n",
                Median(ours) / ffmpeg, rounds);
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return 0;
}
