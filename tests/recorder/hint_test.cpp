// RTP hint tracks of a finished recording: the SDP lines of the H.264 and MP4A-LATM
// hint tracks against the stream's own parameter sets and a StreamMuxConfig built by a
// Python reference, and the tracks that cannot be hinted.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "caught_stderr.h"
#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_writer.h"
#include "media_tools.h"
#include "recorder_test_support.h"

namespace {

// The "a=fmtp:" lines of a file's SDP texts.
std::vector<std::string> FmtpLines(const std::string& path) {
    const std::string text = v7test::FileText(path);
    std::vector<std::string> lines;
    for (size_t at = text.find("a=fmtp:"); at != std::string::npos;
         at = text.find("a=fmtp:", at + 1)) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

// Returns the text after the first "key=" up to the next semicolon or line end: in "a=fmtp:97
// cpresent=0;config=4000", "cpresent" gives "0" and "config" gives "4000". A missing key and an
// empty value both give "". The key is matched as a plain substring, so a longer parameter name
// ending in it would match too. Equals signs inside the value, such as Base64 padding, are kept.
std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 1;
    const size_t end = line.find_first_of(";\r\n", from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Lets hex digits be compared whatever case the hint track writes them in.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    return text;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X", b);
        out += digits;
    }
    return out;
}

// The reference: ISO/IEC 14496-3 StreamMuxConfig (mux version 0, one program, one
// layer, the AudioSpecificConfig, frame length type 0, full buffer, no other data, no
// CRC), written bit by bit by Python.
std::string PythonStreamMuxConfig(const std::vector<uint8_t>& audioConfig) {
    // Reads the first two bytes of the AudioSpecificConfig, so it expects an object type below 31
    // and a sampling rate given by index. For 14 08 the object type is 2, the rate index 8 and the
    // channel configuration 1. The 15 leading bits, 16 configuration bits and 13 trailing bits
    // make 44, and four zeros pad them to six bytes: 400028103FC0.
    const std::string script =
        "import sys\n"
        "asc = bytes.fromhex(sys.argv[1])\n"
        "bits = '0' + '1' + '000000' + '0000' + '000'\n"
        "aot = asc[0] >> 3\n"
        "rate = ((asc[0] & 7) << 1) | (asc[1] >> 7)\n"
        "ch = (asc[1] >> 3) & 15\n"
        "bits += format(aot, '05b') + format(rate, '04b') + format(ch, '04b') + '000'\n"
        "bits += '000' + '11111111' + '0' + '0'\n"
        "bits += '0' * (-len(bits) % 8)\n"
        "print(''.join('%02X' % int(bits[i:i+8], 2) for i in range(0, len(bits), 8)))\n";
    std::string out;
    // An empty result stands for a failed run. On success the newline that print adds has to go,
    // or the comparison with the SDP value would fail.
    if (!v7test::RunTool({"python3", "-c", script, Hex(audioConfig)}, &out)) return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Records the clip through a full Start, feed and Stop, and returns the path of the finished file,
// or "" if Start or Stop fails. Callers pass different names because HintFile changes the
// recording in place.
std::string RecordForHints(const std::string& name) {
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    const std::string dir = v7test::TempPath(name);
    ::mkdir(dir.c_str(), 0700);
    const std::string out = dir + "/h.mp4";
    CVelRecorderConfig config;
    v7test::ConfigureFor(config, out, true, true);
    CVelMP4Recorder recorder;
    v7test::SetUpForClip(recorder, config, clip);
    if (!recorder.Start()) return "";
    v7test::FeedClip(recorder, clip, true, true);
    uint64_t duration = 0;
    uint64_t size = 0;
    return recorder.Stop(&duration, &size) ? out : "";
}

TEST(HintFile, SdpCarriesTheParameterSetsAndTheStreamMuxConfig) {
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    const std::string path = RecordForHints("hinted");
    ASSERT_FALSE(path.empty());
    // Taken before hinting, since HintFile rewrites the same path and the comparison further down
    // needs the earlier state.
    const std::vector<std::string> before = v7test::PacketDigests(path, "a");
    CVelMP4Recorder recorder;
    ASSERT_TRUE(recorder.HintFile(path.c_str()));
    // No file with content may be left under the .hint name once hinting has succeeded.
    EXPECT_FALSE(v7test::FileBytes(path + ".hint").size() > 0);

    const std::vector<std::string> lines = FmtpLines(path);
    // Has to stop the test on failure, because both entries are indexed next.
    ASSERT_EQ(2u, lines.size());
    // The order of the two hint tracks is not assumed: the line with packetization-mode is taken
    // as the H.264 one and the other as the audio.
    const std::string video =
        lines[0].find("packetization-mode") != std::string::npos ? lines[0] : lines[1];
    const std::string audio = video == lines[0] ? lines[1] : lines[0];
    char level[7];
    // Byte 0 of the SPS is the NAL header; the three after it are the profile, the constraint
    // flags and the level. An SPS starting 67 42 C0 1E gives "42C01E".
    std::snprintf(level, sizeof(level), "%02X%02X%02X", clip.sps[1], clip.sps[2], clip.sps[3]);
    EXPECT_EQ(level, Upper(Field(video, "profile-level-id"))) << video;
    // Base64 is case-sensitive, so unlike the hex fields this one is compared without Upper.
    EXPECT_EQ(v7test::Base64(clip.sps) + "," + v7test::Base64(clip.pps),
              Field(video, "sprop-parameter-sets"))
        << video;
    EXPECT_EQ("1", Field(video, "packetization-mode")) << video;

    const std::string text = v7test::FileText(path);
    EXPECT_NE(std::string::npos, text.find("MP4A-LATM/16000")) << "no LATM rtpmap";
    EXPECT_EQ("40", Field(audio, "profile-level-id")) << audio;
    // With cpresent=0 the StreamMuxConfig is not sent in the stream, so a receiver depends on the
    // config value checked next.
    EXPECT_EQ("0", Field(audio, "cpresent")) << audio;
    EXPECT_EQ(PythonStreamMuxConfig(clip.audioConfig), Upper(Field(audio, "config"))) << audio;

    // The media tracks are untouched; the hint tracks sit beside them.
    EXPECT_EQ(before, v7test::PacketDigests(path, "a"));
    EXPECT_EQ("", v7test::DecodeErrors(path));
    const std::vector<uint8_t> file = v7test::FileBytes(path);
    const auto boxes = v7::media::WalkMp4Boxes(file.data(), file.size());
    // Video, audio and one hint track for each. The whole path is compared, so boxes nested inside
    // a trak are not counted.
    EXPECT_EQ(4, std::count_if(boxes.begin(), boxes.end(), [](const v7::media::Mp4Box& b) {
                  return b.strPath == "moov/trak";
              }));
}

// A track that can't be hinted does not fail the call when the video and audio beside it can be:
// HintFile reports it and still returns true.
TEST(HintFile, ATextTrackIsNamedPassedOverAndKept) {
    const std::string path = RecordForHints("with_text");
    ASSERT_FALSE(path.empty());
    const std::string subtitles = path + ".srt";
    // One subtitle cue, "hi", shown from 0 to 1 second.
    ASSERT_TRUE(v7test::WriteBytes(
        subtitles,
        {'1', '\n', '0', '0', ':', '0', '0', ':', '0', '0', ',', '0', '0', '0',  ' ', '-', '-', '>',
         ' ', '0',  '0', ':', '0', '0', ':', '0', '1', ',', '0', '0', '0', '\n', 'h', 'i', '\n'}));
    const std::string withText = path + ".text.mp4";
    // The later -c:s overrides -c copy for the subtitles, which MP4 stores as mov_text under the
    // tag tx3g. Video and audio are copied unchanged.
    ASSERT_TRUE(
        v7test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-i", subtitles,
                         "-map", "0", "-map", "1", "-c", "copy", "-c:s", "mov_text", withText}));
    CVelMP4Recorder recorder;
    // Must exist before HintFile runs in order to catch what it prints.
    v7test::CaughtStandardError caught(withText + ".stderr");
    EXPECT_TRUE(recorder.HintFile(withText.c_str()));
    EXPECT_NE(std::string::npos, caught.Text().find(withText + ": can't hint track type tx3g\n"));
    auto probed = v7test::Probe(withText, "stream=codec_type,codec_tag_string", {});
    EXPECT_EQ("video", probed["stream.codec_type"]);
    EXPECT_EQ("audio", probed["streams.stream.1.codec_type"]);
    EXPECT_EQ("subtitle", probed["streams.stream.2.codec_type"]);
    // The hint tracks follow the three existing ones. Tags are four characters long, hence the
    // trailing space.
    EXPECT_EQ("rtp ", probed["streams.stream.3.codec_tag_string"]);
    EXPECT_EQ("rtp ", probed["streams.stream.4.codec_tag_string"]);
    EXPECT_EQ(2u, FmtpLines(withText).size());
}

// Here HintFile must return false, name the file and the reason on standard error, and leave the
// file's bytes as they were.
TEST(HintFile, TracksThatCannotBeHintedAreNamedAndTheFileStays) {
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    // A video track in MPEG-4 part 2.
    const std::string mpeg4 = v7test::TempPath("mpeg4_video.mp4");
    ASSERT_TRUE(
        v7test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc2=size=160x120:rate=10", "-t", "1", "-c:v", "mpeg4", mpeg4}));
    // A sound track without samples beside a video track: an index of our own joined
    // with the media data of the video alone.
    const std::string empty = v7test::TempPath("empty_track.mp4");
    {
        const std::string media = v7test::TempPath("empty_track_media.mp4");
        v7::media::Mp4FileWriter writer;
        v7::media::Mp4WriterOptions options;
        options.nMovieTimeScale = 16000;
        ASSERT_TRUE(writer.Create(media, options));
        const int video = writer.AddVideoTrack(16000, 320, 240, clip.sps, clip.pps);
        // The track is declared but gets no samples, which is the condition this file is built
        // for.
        ASSERT_GE(writer.AddAudioTrack(16000, clip.audioConfig, ""), 0);
        // At 16000 units a second, 1066 units is about 1/15 s, so the 15 pictures last 15990
        // units, just under a second.
        for (size_t i = 0; i < 15; ++i) {
            ASSERT_TRUE(writer.WriteSample(video, clip.video[i].bytes.data(),
                                           uint32_t(clip.video[i].bytes.size()), 1066,
                                           clip.video[i].bKey));
        }
        // The samples are flushed and the index is built before the writer is abandoned; the join
        // then uses the media file and those index bytes.
        ASSERT_TRUE(writer.Flush());
        const std::vector<uint8_t> moov = v7::media::BuildMoovBox(writer.Index());
        writer.Abandon();
        ASSERT_TRUE(v7test::JoinWithIndex(media, moov, empty));
    }
    // A sound track in MP3.
    const std::string mp3 = v7test::TempPath("mp3_sound.mp4");
    ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=16000", "-t", "1", "-c:a",
                                 "libmp3lame", mp3}));
    struct Case {
        std::string path;
        // The message expected straight after the file's path, up to its newline.
        const char* text;
    };
    const Case cases[] = {
        {mpeg4, ": couldn't create hint track, video track not h264!\n"},
        {mp3, ": couldn't create hint track, audio type error!\n"},
        {empty, ": couldn't create hint track, no media samples\n"},
    };
    for (const Case& c : cases) {
        // Read before the call so that the last check can show the file is identical byte for
        // byte.
        const std::vector<uint8_t> before = v7test::FileBytes(c.path);
        CVelMP4Recorder recorder;
        v7test::CaughtStandardError caught(c.path + ".stderr");
        EXPECT_FALSE(recorder.HintFile(c.path.c_str()));
        EXPECT_NE(std::string::npos, caught.Text().find(c.path + c.text)) << caught.Text();
        EXPECT_EQ(before, v7test::FileBytes(c.path)) << c.path;
    }
}

}  // namespace
