// A track's start through the MP4 layer: written by Mp4FileWriter as the track's edit
// list (a skip of priming samples, or a delay), it is where ffprobe presents the first
// packet, what Mp4FileReader reads back, what the fast-start copy keeps, and what the
// recovery index says. The H.264 parameter sets' fields, and what of them decoding reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/mp4/avc_config.h"
#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_reader.h"
#include "media/mp4/mp4_file_writer.h"
#include "media/mp4/mp4_remux.h"
#include "media/video_codec/h264_parameter_sets.h"
#include "media_tools.h"
#include "mp4_fixtures.h"

namespace {

using v7::media::Mp4FileReader;
using v7::media::Mp4FileWriter;

// ffprobe's presentation time of the sound track's first packet (edit list applied).
std::string FirstSoundPts(const std::string& path) {
    std::string out;
    v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-read_intervals", "%+#1",
                     "-show_entries", "packet=pts", "-of", "csv=p=0", path},
                    &out);
    return out.substr(0, out.find_first_of(",\n"));
}

int64_t ReadStart(const std::string& path) {
    Mp4FileReader reader;
    if (!reader.Open(path) || reader.TrackCount() != 1) return INT64_MIN;
    return reader.Track(0)->nStartTime;
}

TEST(Mp4EditList, TrackStartsRoundTrip) {
    const std::vector<uint8_t> config = {0x14, 0x08};  // AAC-LC, 16000 Hz, mono
    const std::vector<uint8_t> frame(40, 0x21);
    for (int64_t start : {int64_t(-1024), int64_t(-2047), int64_t(0), int64_t(800)}) {
        SCOPED_TRACE(start);
        const std::string path = v7test::TempPath("edit_" + std::to_string(start) + ".mp4");
        Mp4FileWriter writer;
        v7::media::Mp4WriterOptions options;
        options.nMovieTimeScale = 16000;
        ASSERT_TRUE(writer.Create(path, options));
        const int track = writer.AddAudioTrack(16000, config, "Stereo");
        ASSERT_EQ(0, track);
        ASSERT_TRUE(writer.SetTrackStart(track, start));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(
                writer.WriteSample(track, frame.data(), uint32_t(frame.size()), 1024, true));
        // Too late once samples are written.
        EXPECT_FALSE(writer.SetTrackStart(track, 0));
        // The movie lasts what the edit list shows.
        EXPECT_EQ(uint64_t(20 * 1024 + start), writer.MovieDuration());

        v7::media::Mp4MovieFacts facts;
        const std::vector<uint8_t> moov = writer.RecoveryMoov(0);
        v7::media::ReadMovieFacts(moov.data(), moov.size(), &facts);
        ASSERT_EQ(1u, facts.trackStarts.size());
        EXPECT_EQ(start, facts.trackStarts[0]) << "recovery index";

        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(std::to_string(start), FirstSoundPts(path));
        EXPECT_EQ(start, ReadStart(path));

        const std::string fast = path + ".fast.mp4";
        ASSERT_TRUE(v7::media::RemuxMp4(path, fast, v7::media::Mp4RemuxKind::kFastStart, options));
        EXPECT_EQ(std::to_string(start), FirstSoundPts(fast));
        EXPECT_EQ(start, ReadStart(fast));
    }
    Mp4FileWriter writer;
    ASSERT_TRUE(writer.Create(v7test::TempPath("edit_refused.mp4"), {}));
    const int track = writer.AddAudioTrack(16000, config, "");
    EXPECT_FALSE(writer.SetTrackStart(track, int64_t(16000) * 86400 + 1));
    EXPECT_FALSE(writer.SetTrackStart(track + 1, 0));
    writer.Abandon();
}

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Sets of ffmpeg's libx264: at its defaults (High, CABAC, 8x8 transform, three references,
// weighted prediction, a rate factor of 23, chroma offset -2) and as the recorder codes
// (Main, CAVLC, one reference, a square-pixel aspect ratio).
const char kHighSps[] = "6764000cacd94141fb0110000003001000000301e0f1429960";
const char kHighPps[] = "68ebe3cb22c0";
const char kMainSps[] = "674d4014db0507ec04400000030040000007a3c50ab8";
const char kMainPps[] = "68cacf20";

// ffprobe's presentation times of the video packets, edit list applied, in file order.
std::vector<int64_t> VideoPts(const std::string& path) {
    std::string out;
    v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                     "packet=pts", "-of", "csv=p=0", path},
                    &out);
    std::vector<int64_t> times;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (!line.empty()) times.push_back(std::stoll(line));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return times;
}

// The video of x264's defaults (B-frames: pictures presented out of their decoding order)
// copied sample by sample through the writer with each sample's composition offset and
// the track's start: ffprobe presents the copy's pictures where it presents the source's,
// the recovery index holds the same offsets, and each picture is found at its own time.
TEST(Mp4CompositionOffsets, CopiedPicturesArePresentedWhereTheSourceShowsThem) {
    for (const v7test::Mp4Fixture& fixture :
         {v7test::StandardMp4Fixtures()[2], v7test::NegativeOffsetsMp4Fixture()}) {
        SCOPED_TRACE(fixture.pszName);
        const std::string source = v7test::MakeMp4(fixture);
        Mp4FileReader reader;
        ASSERT_TRUE(reader.Open(source));
        int video = -1;
        for (int i = 0; i < reader.TrackCount(); ++i)
            if (reader.Track(i)->kind == v7::media::Mp4TrackKind::kVideo) video = i;
        ASSERT_GE(video, 0);
        const v7::media::Mp4TrackInfo& info = *reader.Track(video);
        ASSERT_TRUE(info.bCompositionOffsets);
        v7::media::AvcConfig avc;
        ASSERT_TRUE(reader.GetAvcConfig(video, &avc));

        // The writer takes offsets from 0 up: the least one moves into the track's start.
        int32_t least = 0;
        std::vector<v7::media::Mp4SampleInfo> samples;
        for (uint32_t id = 1; id <= info.nSampleCount; ++id) {
            v7::media::Mp4SampleInfo sample;
            ASSERT_TRUE(reader.GetSampleInfo(video, id, &sample));
            least = std::min(least, sample.nCompositionOffset);
            samples.push_back(sample);
        }
        const std::string copy = v7test::TempPath(std::string(fixture.pszName) + "_copy.mp4");
        Mp4FileWriter writer;
        v7::media::Mp4WriterOptions options;
        ASSERT_TRUE(writer.Create(copy, options));
        const int track =
            writer.AddVideoTrack(info.nTimeScale, uint16_t(info.nWidth), uint16_t(info.nHeight),
                                 avc.sequenceSets[0], avc.pictureSets[0]);
        ASSERT_EQ(0, track);
        ASSERT_TRUE(writer.SetTrackStart(track, info.nStartTime + least));
        for (uint32_t id = 1; id <= info.nSampleCount; ++id) {
            uint8_t* bytes = nullptr;
            v7::media::Mp4SampleInfo sample;
            ASSERT_TRUE(reader.ReadSample(video, id, &bytes, &sample));
            const bool written =
                writer.WriteSampleWithOffset(track, bytes, sample.nSize, uint32_t(sample.nDuration),
                                             sample.bSync, sample.nCompositionOffset - least);
            std::free(bytes);
            ASSERT_TRUE(written) << id;
        }
        const uint8_t one = 1;
        EXPECT_FALSE(writer.WriteSampleWithOffset(track, &one, 1, 512, false, -1))
            << "an offset below 0";
        v7::media::Mp4MovieFacts facts;
        const std::vector<uint8_t> moov = writer.RecoveryMoov(0);
        v7::media::ReadMovieFacts(moov.data(), moov.size(), &facts);
        ASSERT_EQ(1u, facts.trackOffsets.size());
        EXPECT_FALSE(facts.trackOffsets[0].empty()) << "recovery index";
        ASSERT_TRUE(writer.Finish());

        const std::vector<int64_t> expected = VideoPts(source);
        ASSERT_EQ(expected.size(), size_t(info.nSampleCount));
        EXPECT_EQ(expected, VideoPts(copy));

        Mp4FileReader copied;
        ASSERT_TRUE(copied.Open(copy));
        for (uint32_t id = 1; id <= info.nSampleCount; ++id) {
            v7::media::Mp4SampleInfo sample;
            ASSERT_TRUE(copied.GetSampleInfo(0, id, &sample));
            const int64_t shown = sample.nTime + sample.nCompositionOffset;
            EXPECT_EQ(expected[id - 1], shown + copied.Track(0)->nStartTime) << id;
            EXPECT_EQ(id, copied.SampleIdFromPresentationTime(0, shown)) << id;
            EXPECT_EQ(id,
                      copied.SampleIdFromPresentationTime(0, shown + int64_t(sample.nDuration) - 1))
                << id;
        }
        EXPECT_EQ(copied.SampleIdFromPresentationTime(0, INT64_MIN / 2), 1u)
            << "before the first picture";
    }
}

TEST(H264ParameterSets, FieldsOfX264Sets) {
    v7::media::H264Sps sps;
    v7::media::H264Pps pps;
    const std::vector<uint8_t> highSps = Hex(kHighSps);
    const std::vector<uint8_t> highPps = Hex(kHighPps);
    ASSERT_TRUE(v7::media::ParseH264Sps(highSps.data(), highSps.size(), &sps));
    ASSERT_TRUE(v7::media::ParseH264Pps(highPps.data(), highPps.size(), &pps));
    EXPECT_EQ(100, sps.nProfile);
    EXPECT_EQ(12, sps.nLevel);
    EXPECT_EQ(20, sps.nWidthMbs);
    EXPECT_EQ(15, sps.nHeightMapUnits);
    EXPECT_EQ(0, sps.nPocType);  // B-frames
    EXPECT_EQ(4, sps.nMaxRefFrames);
    EXPECT_TRUE(sps.bTiming);
    EXPECT_TRUE(pps.bCabac);
    EXPECT_TRUE(pps.bTransform8x8);
    EXPECT_TRUE(pps.bWeightedPred);
    EXPECT_EQ(2, pps.nWeightedBipred);
    EXPECT_EQ(23, pps.nInitQp);
    EXPECT_EQ(-2, pps.nChromaQpOffset);
    EXPECT_EQ(3, pps.nRefIdxL0);

    v7::media::H264Sps mainSps;
    v7::media::H264Pps mainPps;
    const std::vector<uint8_t> main = Hex(kMainSps);
    const std::vector<uint8_t> mainP = Hex(kMainPps);
    ASSERT_TRUE(v7::media::ParseH264Sps(main.data(), main.size(), &mainSps));
    ASSERT_TRUE(v7::media::ParseH264Pps(mainP.data(), mainP.size(), &mainPps));
    EXPECT_EQ(77, mainSps.nProfile);
    EXPECT_EQ(2, mainSps.nPocType);
    EXPECT_TRUE(mainSps.bAspectRatio);
    EXPECT_EQ(1, mainSps.nAspectIdc);
    EXPECT_FALSE(mainPps.bCabac);
    EXPECT_FALSE(mainPps.bTransform8x8);

    // What decoding reads: a set differs from itself in nothing; the level and the VUI
    // do not count; a coding tool does.
    EXPECT_EQ("", v7::media::H264DecodingDifference(sps, pps, sps, pps));
    v7::media::H264Sps other = sps;
    other.nLevel = 31;
    other.bTiming = false;
    other.nAspectIdc = 14;
    EXPECT_EQ("", v7::media::H264DecodingDifference(sps, pps, other, pps));
    EXPECT_EQ("profile", v7::media::H264DecodingDifference(sps, pps, mainSps, mainPps));
    v7::media::H264Pps cavlc = pps;
    cavlc.bCabac = false;
    EXPECT_EQ("entropy coding", v7::media::H264DecodingDifference(sps, pps, sps, cavlc));

    // Refusals: a short set, the other set's NAL type, a set cut inside its fields.
    for (size_t cut : {size_t(0), size_t(3), size_t(6)}) {
        EXPECT_FALSE(v7::media::ParseH264Sps(highSps.data(), cut, &other)) << cut;
    }
    EXPECT_FALSE(v7::media::ParseH264Sps(highPps.data(), highPps.size(), &other));
    EXPECT_FALSE(v7::media::ParseH264Pps(highSps.data(), highSps.size(), &cavlc));
    EXPECT_FALSE(v7::media::ParseH264Pps(highPps.data(), 2, &cavlc));
}

}  // namespace
