// H.264 encoding and decoding, and XviD encoding, beside ffmpeg on the same frames, in
// one run.
//
// XviD: the same frames through CXVIDEncoder at 1000 kbit/s (its fixed frame and motion
// flags: half-pel, four vectors, trellis, high-quality AC prediction, rate-distortion
// mode decision; no B-frames; threads for the processors the process may use) beside
// `ffmpeg -c:v libxvid -b:v 1000k -mbd rd -flags +mv4+aic -trellis 1 -me_quality 6 -bf 0`.
//
// Encoding: testsrc2 frames (made by ffmpeg as raw I420) through CX264Encoder at
// 1000 kbit/s and 25 frames/s (preset "superfast", tune "zerolatency", threads
// "auto"), beside `ffmpeg -f rawvideo ... -c:v libx264 -preset superfast -tune
// zerolatency -b:v 1000k -f h264` reading the same raw file; at 640 × 480 and
// 1280 × 720. Decoding: the stream ffmpeg wrote, through CH264Decoder into I420,
// beside `ffmpeg -i stream -f null -`. Each figure is frames a second of wall
// time, the median of the rounds, with the CPU seconds of the whole process
// beside it (x264 and ffmpeg both run threads); ffmpeg's include its start-up
// and its reading of the raw file.
//
// Usage: video_codec_bench [frames] [rounds]   (defaults 250 and 3)

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;
using v7bench::Median;
using v7bench::ReadFile;
using v7bench::Seconds;

double ProcessCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Run {
    double seconds = -1;
    double cpu = -1;
};

// A program found in PATH, its wall and CPU time.
Run RunTool(const std::vector<std::string>& argv) {
    const v7bench::ProgramRun run = v7bench::RunProgram(argv);
    if (!run.ok) return {};
    return {run.wall, run.cpu};
}

// The access units of an Annex B stream: a unit starts at parameter sets, SEI
// or a delimiter after a slice, or at a slice whose first macroblock is 0.
std::vector<std::pair<size_t, size_t>> AccessUnits(const std::vector<uint8_t>& stream) {
    std::vector<size_t> starts;
    bool slice = false;
    size_t unitStart = 0;
    for (size_t at = 0; at + 4 < stream.size(); ++at) {
        if (stream[at] != 0 || stream[at + 1] != 0 || stream[at + 2] != 1) continue;
        const size_t begin = at > 0 && stream[at - 1] == 0 ? at - 1 : at;
        const int type = stream[at + 3] & 0x1F;
        const bool vcl = type == 1 || type == 5;
        if (slice && ((type >= 6 && type <= 9) || (vcl && (stream[at + 4] & 0x80)))) {
            starts.push_back(unitStart);
            unitStart = begin;
            slice = false;
        }
        if (vcl) slice = true;
        at += 2;
    }
    starts.push_back(unitStart);
    std::vector<std::pair<size_t, size_t>> units;
    for (size_t i = 0; i < starts.size(); ++i)
        units.emplace_back(starts[i], (i + 1 < starts.size() ? starts[i + 1] : stream.size()) - starts[i]);
    return units;
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The frames through our encoder of `codec` (2 x264, 3 XviD) at 1000 kbit/s, 25
// frames/s: its wall and CPU seconds, -1 when it did not open; `failed` is set when a
// frame failed.
Run Encode(int codec, int width, int height, const std::vector<uint8_t>& pictures, int frames, bool& failed) {
    const size_t picture = size_t(width) * height * 3 / 2;
    CVideoEncoder* encoder = CreateVideoEncoder(codec);
    std::vector<uint8_t> output(picture * 2);
    const double cpu = ProcessCpu();
    const auto start = Clock::now();
    if (!encoder || !encoder->Open(width, height, 1000, kPictureI420, 25, 10, 2, true, 0, 0)) {
        std::fprintf(stderr, "the encoder %d did not open\n", codec);
        if (encoder) DestroyVideoEncoder(encoder);
        return {};
    }
    for (int i = 0; i < frames; ++i) {
        int type = 0;
        failed = encoder->Encode(pictures.data() + size_t(i) * picture, int(picture), output.data(),
                                 int(output.size()), type) < 0 ||
                 failed;
    }
    const Run run{std::chrono::duration<double>(Clock::now() - start).count(), ProcessCpu() - cpu};
    DestroyVideoEncoder(encoder);
    return run;
}

// The closing ratio lines, collected while the works are reported.
struct Ratio {
    std::string work;
    double ours;
    double theirs;
};
std::vector<Ratio> g_ratios;

void Report(const char* what, int frames, const std::vector<Run>& ours, const std::vector<Run>& theirs) {
    std::vector<double> oursFps, theirsFps, oursCpu, theirsCpu;
    for (const Run& run : ours) {
        oursFps.push_back(frames / run.seconds);
        oursCpu.push_back(run.cpu);
    }
    for (const Run& run : theirs) {
        theirsFps.push_back(frames / run.seconds);
        theirsCpu.push_back(run.cpu);
    }
    std::printf("%-22s ours %7.0f frames/s (%5.2f s CPU)   ffmpeg %7.0f frames/s (%5.2f s CPU)\n", what,
                Median(oursFps), Median(oursCpu), Median(theirsFps), Median(theirsCpu));
    std::string work = what;
    std::replace(work.begin(), work.end(), ' ', '-');
    // Wall time is frames over frames a second: the ratio of the times is the inverse one.
    const double oursWall = frames / Median(oursFps), theirsWall = frames / Median(theirsFps);
    g_ratios.push_back({work + "-wall", oursWall, theirsWall});
    g_ratios.push_back({work + "-cpu", Median(oursCpu), Median(theirsCpu)});
}

void PrintRatios() {
    for (const Ratio& r : g_ratios) v7bench::PrintRatio(r.work, r.ours, r.theirs, "s, ours / ffmpeg");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 5000) : 250;
    const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 3;
    const std::string folder = std::filesystem::temp_directory_path() / ("video_codec_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    int result = 0;
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 720}}) {
        const std::string raw = folder + "/" + Size(width, height) + ".yuv";
        const std::string stream = folder + "/" + Size(width, height) + ".h264";
        if (RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=" + Size(width, height) + ":rate=25", "-frames:v", std::to_string(frames),
                     "-pix_fmt", "yuv420p", "-f", "rawvideo", raw})
                .seconds < 0) {
            std::fprintf(stderr, "ffmpeg made no frames\n");
            return 1;
        }
        const std::vector<uint8_t> pictures = ReadFile(raw);
        const size_t picture = size_t(width) * height * 3 / 2;
        std::vector<Run> oursEncode, theirsEncode, oursDecode, theirsDecode;
        for (int round = 0; round < rounds; ++round) {
            bool failed = false;
            const Run encoded = Encode(2, width, height, pictures, frames, failed);
            if (encoded.seconds < 0) return 1;
            if (failed) result = 1;
            oursEncode.push_back(encoded);

            theirsEncode.push_back(RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                            "-pix_fmt", "yuv420p", "-s", Size(width, height), "-r", "25", "-i", raw,
                                            "-c:v", "libx264", "-preset", "superfast", "-tune", "zerolatency",
                                            "-b:v", "1000k", "-g", "250", "-f", "h264", stream}));

            // Decoding the stream ffmpeg wrote, one access unit a call as the
            // session hands them.
            const std::vector<uint8_t> coded = ReadFile(stream);
            const auto units = AccessUnits(coded);
            CVideoDecoder* decoder = CreateVideoDecoder(2);
            std::vector<uint8_t> decoded(picture);
            const double decodeCpu = ProcessCpu();
            const auto decodeStart = Clock::now();
            if (!decoder->Open(width, height, kPictureI420)) return 1;
            int pictureCount = 0;
            for (const auto& [at, length] : units) {
                if (decoder->Decode(coded.data() + at, int(length), decoded.data()) > 0) ++pictureCount;
            }
            oursDecode.push_back(
                {std::chrono::duration<double>(Clock::now() - decodeStart).count(), ProcessCpu() - decodeCpu});
            DestroyVideoDecoder(decoder);
            if (round == 0) std::printf("%s: %d pictures decoded of %d\n", Size(width, height).c_str(), pictureCount, frames);
            theirsDecode.push_back(
                RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", stream, "-f", "null", "-"}));
        }
        // XviD on the same frames, ours and ffmpeg's in turned order.
        std::vector<Run> oursXvid, theirsXvid;
        const std::string m4v = folder + "/" + Size(width, height) + ".m4v";
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                if ((k + round) % 2 == 1) {
                    theirsXvid.push_back(RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f",
                                                  "rawvideo", "-pix_fmt", "yuv420p", "-s", Size(width, height), "-r",
                                                  "25", "-i", raw, "-c:v", "libxvid", "-b:v", "1000k", "-mbd", "rd",
                                                  "-flags", "+mv4+aic", "-trellis", "1", "-me_quality", "6", "-bf",
                                                  "0", "-g", "250", "-f", "m4v", m4v}));
                    continue;
                }
                bool failed = false;
                const Run encoded = Encode(3, width, height, pictures, frames, failed);
                if (encoded.seconds < 0) return 1;
                if (failed) result = 1;
                oursXvid.push_back(encoded);
            }
        }
        Report(("h264 encode " + Size(width, height)).c_str(), frames, oursEncode, theirsEncode);
        Report(("h264 decode " + Size(width, height)).c_str(), frames, oursDecode, theirsDecode);
        Report(("xvid encode " + Size(width, height)).c_str(), frames, oursXvid, theirsXvid);
    }
    std::filesystem::remove_all(folder);
    PrintRatios();
    return result;
}
