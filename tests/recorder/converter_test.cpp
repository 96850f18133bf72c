// The MP4-to-MP3 converter on ffmpeg-made clips: mono and stereo sources give mono and
// stereo MP3 of the source's length and sample count (ffprobe, mpg123), the clamped bit
// rate, the ID3v1 tag, the events in their order, and the faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor_trace.h"
#include "media/mp4/mp4_file_reader.h"
#include "media_tools.h"
#include "recorder/mp4_to_mp3_converter.h"

namespace {

std::string Folder(const std::string& name) {
    const std::string dir = v7test::TempPath("mp3_" + name);
    v7test::RunTool({"mkdir", "-p", dir});
    return dir;
}

// A sine (and pictures when `video`) in AAC at `rate` with `channels`; no sound at rate 0.
std::string MakeSource(const std::string& name, int seconds, int rate, int channels,
                       bool video = false, bool noise = false) {
    const std::string path = v7test::TempPath(name + ".mp4");
    if (access(path.c_str(), F_OK) == 0) return path;
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
    if (video)
        command.insert(command.end(), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=15"});
    if (rate > 0)
        command.insert(command.end(), {"-f", "lavfi", "-i",
                                       (noise ? "anoisesrc=amplitude=0.3:sample_rate="
                                              : "sine=frequency=440:sample_rate=") +
                                           std::to_string(rate)});
    command.insert(command.end(), {"-t", std::to_string(seconds)});
    if (video)
        command.insert(command.end(),
                       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    if (rate > 0)
        command.insert(command.end(), {"-c:a", "aac", "-ar", std::to_string(rate), "-ac",
                                       std::to_string(channels)});
    command.push_back(path);
    return v7test::RunTool(command) ? path : std::string();
}

struct Events : IConvertNotify {
    void OnEvent(int kind, int value) override {
        std::lock_guard<std::mutex> lock(mutex);
        list.emplace_back(kind, value);
        if (kind == 3 && value >= 50 && onHalf) onHalf();
    }
    bool Has(int kind, int value) const {
        for (const auto& e : list)
            if (e.first == kind && e.second == value) return true;
        return false;
    }
    int Count(int kind) const {
        int n = 0;
        for (const auto& e : list) n += e.first == kind;
        return n;
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> list;
    std::function<void()> onHalf;
};

double Number(const std::map<std::string, std::string>& probed, const std::string& key) {
    auto found = probed.find(key);
    return found == probed.end() ? -1 : std::atof(found->second.c_str());
}

// mpg123's decoded sample frames of an MP3 (per channel).
long Mpg123Samples(const std::string& path, int channels) {
    std::string pcm;
    if (!v7test::RunTool({"mpg123", "-q", "-s", path}, &pcm)) return -1;
    return long(pcm.size() / 2 / size_t(channels));
}

long FfmpegSamples(const std::string& path, int channels) {
    std::string pcm;
    if (!v7test::RunTool({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"},
                         &pcm))
        return -1;
    return long(pcm.size() / 2 / size_t(channels));
}

TEST(MP4ToMP3, MonoAndStereoSources) {
    struct Case {
        const char* name;
        int rate;
        int channels;
    };
    const std::vector<Case> cases = {{"mono16k", 16000, 1}, {"stereo44k", 44100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = MakeSource(c.name, 4, c.rate, c.channels, true);
        ASSERT_FALSE(source.empty());
        const std::string out = Folder("ok") + "/" + c.name + ".mp3";
        Events events;
        MP4ToMP3Converter::Settings settings;
        std::snprintf(settings.title, sizeof settings.title, "Week %d lecture", 3);
        std::memcpy(settings.year, "2026", 4);  // the full width, no terminator
        settings.notify = &events;
        ASSERT_TRUE(MP4ToMP3Converter::Convert(settings, source, out));

        // Events: duration, channels, rate, then progress rising to 100, then done.
        ASSERT_GE(events.list.size(), 5u);
        EXPECT_EQ(4, events.list[0].first);
        EXPECT_EQ(std::make_pair(5, c.channels), events.list[1]);
        EXPECT_EQ(std::make_pair(6, c.rate), events.list[2]);
        int last = -1;
        for (size_t i = 3; i + 1 < events.list.size(); ++i) {
            EXPECT_EQ(3, events.list[i].first);
            EXPECT_GT(events.list[i].second, last);
            last = events.list[i].second;
        }
        EXPECT_EQ(100, last);
        EXPECT_EQ(std::make_pair(0, 0), events.list.back());

        const auto mp3 = v7test::Probe(out, "stream=channels,sample_rate,duration,codec_name");
        const auto aac = v7test::Probe(source, "stream=duration", {"-select_streams", "a"});
        EXPECT_EQ("mp3", mp3.at("stream.codec_name"));
        EXPECT_EQ(c.channels, int(Number(mp3, "stream.channels")));
        EXPECT_EQ(c.rate, int(Number(mp3, "stream.sample_rate")));
        EXPECT_EQ(int(4), events.list[0].second);
        // The decoded length (the LAME tag's delay and padding taken off) against the
        // source's duration and ffmpeg's decoding of the AAC, within one MP3 frame.
        const double frame = (c.rate < 32000 ? 576.0 : 1152.0);
        const long ours = Mpg123Samples(out, c.channels);
        const long theirs = FfmpegSamples(source, c.channels);
        std::printf("%s: mpg123 %ld samples, ffmpeg's AAC %ld; %.3f s beside %.3f s\n", c.name,
                    ours, theirs, double(ours) / c.rate, Number(aac, "stream.duration"));
        EXPECT_NEAR(double(theirs), double(ours), frame);
        EXPECT_NEAR(Number(aac, "stream.duration"), double(ours) / c.rate, frame / c.rate);

        // ID3v1 at the end: title, the year whole, genre 255 (none).
        const std::vector<uint8_t> bytes = v7test::ReadBytes(out);
        ASSERT_GT(bytes.size(), 128u);
        const std::string tag(bytes.end() - 128, bytes.end());
        EXPECT_EQ("TAG", tag.substr(0, 3));
        EXPECT_EQ(std::string("Week 3 lecture"), tag.substr(3, 14));
        EXPECT_EQ("2026", tag.substr(93, 4));
        EXPECT_EQ(255, uint8_t(tag[127]));
        // The LAME tag frame at the start.
        const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 400));
        EXPECT_TRUE(head.find("Xing") != std::string::npos ||
                    head.find("Info") != std::string::npos);
    }
}

// The mean bit rate the encoder was given, as its tag frame at the file's start keeps it
// (kbit/s, 255 for 255 and above), or -1 without the tag: behind "Xing" or "Info", its
// flags and the fields they announce, the encoder's name (9 bytes), the revision, the
// low-pass, the replay gain (8), the flags, then the rate.
int TaggedMeanBitRate(const std::vector<uint8_t>& bytes) {
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 1024));
    size_t at = head.find("Xing");
    if (at == std::string::npos) at = head.find("Info");
    if (at == std::string::npos || at + 8 > head.size()) return -1;
    const uint32_t flags = uint32_t(uint8_t(head[at + 4])) << 24 |
                           uint32_t(uint8_t(head[at + 5])) << 16 |
                           uint32_t(uint8_t(head[at + 6])) << 8 | uint8_t(head[at + 7]);
    at +=
        8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (at + 21 > head.size() || head.compare(at, 4, "LAME") != 0) return -1;
    return uint8_t(head[at + 20]);
}

TEST(MP4ToMP3, BitRateIsClampedAndUsed) {
    // Noise, which takes every bit it is given; 8 kHz mono takes rates as low as 8 kbit/s.
    const std::string source = MakeSource("stereo44k_noise", 10, 44100, 2, false, true);
    ASSERT_FALSE(source.empty());
    const std::string low = MakeSource("mono8k_noise", 10, 8000, 1, false, true);
    ASSERT_FALSE(low.empty());
    struct Case {
        const std::string* source;
        int given;
        int used;
        int tagged;  // the tag's rate: LAME raises 8 kbit/s to 32, its least at 44.1 kHz
    };
    for (const Case& c : {Case{&source, 500, 320, 255}, Case{&source, 4, 8, 32},
                          Case{&low, 4, 8, 8}, Case{&source, 64, 64, 64}}) {
        SCOPED_TRACE(std::to_string(c.given) + (c.source == &low ? " at 8 kHz" : ""));
        const std::string out = Folder("rate") + "/" + std::to_string(c.given) +
                                (c.source == &low ? "_8k" : "") + ".mp3";
        MP4ToMP3Converter::Settings settings;
        settings.bitRate = c.given;
        v7test::TraceLines trace;
        ASSERT_TRUE(MP4ToMP3Converter::Convert(settings, *c.source, out));
        // The rate handed to LAME, as the log tells it. The file cannot: LAME itself keeps
        // the mean within its own table of rates (32 .. 320 kbit/s at 44.1 kHz, 8 .. 64 at
        // 8 kHz), and 4 or 500 handed on unclamped give the file that 8 or 320 give.
        const std::string clamped = "recorder: MP3 converter: a mean bit rate of ";
        if (c.used != c.given) {
            EXPECT_EQ(
                1, trace.Count(clamped + std::to_string(c.given) + " kbit/s is outside 8 .. 320, " +
                               std::to_string(c.used) + " kbit/s is used"));
        }
        EXPECT_EQ(c.used != c.given ? 1 : 0, trace.Count(clamped));
        if (c.tagged >= 0) {
            EXPECT_EQ(c.tagged, TaggedMeanBitRate(v7test::ReadBytes(out)));
        }
        if (c.source == &low) continue;
        const auto probed = v7test::Probe(out, "format=bit_rate");
        const double kbps = Number(probed, "format.bit_rate") / 1000;
        std::printf("asked %d kbit/s: %.1f kbit/s\n", c.given, kbps);
        // LAME's average mode keeps near its mean; 8 kbit/s is below what 44.1 kHz stereo
        // allows, so LAME takes its least.
        if (c.used >= 64) {
            EXPECT_NEAR(c.used, kbps, c.used * 0.2);
        } else {
            EXPECT_LT(kbps, 64);
        }
    }
}

TEST(MP4ToMP3, Faults) {
    const std::string dir = Folder("faults");
    {
        // Six channels.
        const std::string six = v7test::TempPath("six.mp4");
        ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:a",
                                     "aac", "-ac", "6", six}));
        Events events;
        MP4ToMP3Converter::Settings settings;
        settings.notify = &events;
        EXPECT_FALSE(MP4ToMP3Converter::Convert(settings, six, dir + "/six.mp3"));
        EXPECT_TRUE(events.Has(1, 8));
        EXPECT_TRUE(events.Has(5, 6));
    }
    {
        // Pictures only: no AAC track.
        const std::string video = MakeSource("video_only", 1, 0, 0, true);
        Events events;
        MP4ToMP3Converter::Settings settings;
        settings.notify = &events;
        EXPECT_FALSE(MP4ToMP3Converter::Convert(settings, video, dir + "/video.mp3"));
        const std::vector<std::pair<int, int>> expected = {{1, 5}};
        EXPECT_EQ(expected, events.list);
    }
    {
        // A missing input, a file that is not MP4, an output in a missing folder.
        const std::string text = dir + "/not.mp4";
        v7test::WriteBytes(text, std::vector<uint8_t>(200, 'x'));
        const std::string good = MakeSource("mono16k", 4, 16000, 1, true);
        struct Case {
            std::string input;
            std::string output;
            int code;
        };
        for (const Case& c :
             {Case{dir + "/absent.mp4", dir + "/a.mp3", 2}, Case{text, dir + "/b.mp3", 4},
              Case{good, dir + "/no/such/folder/c.mp3", 10}}) {
            Events events;
            MP4ToMP3Converter::Settings settings;
            settings.notify = &events;
            EXPECT_FALSE(MP4ToMP3Converter::Convert(settings, c.input, c.output)) << c.code;
            ASSERT_FALSE(events.list.empty());
            EXPECT_EQ(std::make_pair(1, c.code), events.list.back());
            EXPECT_EQ(0, events.Count(0));
        }
    }
    {
        // Cancelled half-way.
        const std::string source = MakeSource("stereo44k_long", 10, 44100, 2);
        Events events;
        MP4ToMP3Converter::Settings settings;
        settings.notify = &events;
        events.onHalf = [&] { settings.cancel = 1; };
        EXPECT_FALSE(MP4ToMP3Converter::Convert(settings, source, dir + "/cancel.mp3"));
        EXPECT_EQ(std::make_pair(7, 19), events.list.back());
        EXPECT_EQ(0, events.Count(0));
        EXPECT_EQ(0, events.Count(1));
    }
    {
        // Sound frames with their bytes flipped: event 2 for each that fails, and the run goes on.
        const std::string source = MakeSource("mono16k_flip", 4, 16000, 1);
        v7::media::Mp4FileReader reader;
        ASSERT_TRUE(reader.Open(source));
        const int track = MP4ToMP3Converter::FindAacTrack(reader);
        ASSERT_GE(track, 0);
        std::vector<uint8_t> bytes = v7test::ReadBytes(source);
        for (uint32_t sample : {10u, 20u, 30u}) {
            v7::media::Mp4SampleInfo info;
            ASSERT_TRUE(reader.GetSampleInfo(track, sample, &info));
            for (uint32_t i = 0; i < info.nSize; ++i) bytes[size_t(info.nPosition) + i] ^= 0xA5;
        }
        reader.Close();
        const std::string flipped = dir + "/flipped.mp4";
        ASSERT_TRUE(v7test::WriteBytes(flipped, bytes));
        Events events;
        MP4ToMP3Converter::Settings settings;
        settings.notify = &events;
        EXPECT_TRUE(MP4ToMP3Converter::Convert(settings, flipped, dir + "/flipped.mp3"));
        EXPECT_GE(events.Count(2), 1);
        EXPECT_EQ(std::make_pair(0, 0), events.list.back());
    }
}

}  // namespace
