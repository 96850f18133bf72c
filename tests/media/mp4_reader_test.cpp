// The MP4 reader over FFmpeg's demuxer, against ffprobe on ffmpeg-made files: every
// sample's size, decoding time, duration and sync flag, each track's time scale,
// duration and sample count; the decoder configurations; time look-ups; and files
// that are cut short, are no MP4 at all or claim more than they hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "media/mp4/avc_config.h"
#include "media/mp4/mp4_file_reader.h"
#include "media_tools.h"
#include "mp4_fixtures.h"

namespace {

using v7::media::AvcConfig;
using v7::media::Mp4FileReader;
using v7::media::Mp4SampleInfo;
using v7::media::Mp4TrackKind;
using v7test::Bytes;
using v7test::FindBox;
using v7test::PutBigEndian32;

// Gives the first track of the kind, or -1. The tests use the result as an index unchecked, so
// their files need both a video and a sound track.
int TrackOf(const Mp4FileReader& reader, Mp4TrackKind kind) {
    for (int i = 0; i < reader.TrackCount(); ++i) {
        if (reader.Track(i)->kind == kind) return i;
    }
    return -1;
}

// Relies on the reader numbering its tracks as ffprobe numbers its streams: track n is compared
// with stream n.
TEST(Mp4FileReader, EverySampleAndTrackEqualsFfprobe) {
    std::ostringstream table;
    table << "file                          track  samples  mismatches\n";
    std::vector<v7test::Mp4Fixture> fixtures = v7test::StandardMp4Fixtures();
    fixtures.push_back(v7test::NegativeOffsetsMp4Fixture());
    for (const v7test::Mp4Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.pszName);
        const std::string path = v7test::MakeMp4(fixture);
        ASSERT_FALSE(path.empty());
        Mp4FileReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(path, &error)) << error;
        const std::vector<v7test::ProbedStream> streams = v7test::ProbeStreams(path);
        // Has to stop the test on a difference, because streams is indexed by track number below.
        ASSERT_EQ(reader.TrackCount(), int(streams.size()));
        // ffprobe lists the packets of both tracks interleaved. Sorted by stream they keep their
        // order, so entry id - 1 is sample id.
        std::map<int, std::vector<v7test::ProbedPacket>> packets;
        for (const auto& packet : v7test::ProbePackets(path))
            packets[packet.nStream].push_back(packet);

        for (int track = 0; track < reader.TrackCount(); ++track) {
            const auto* info = reader.Track(track);
            const v7test::ProbedStream& stream = streams[size_t(track)];
            EXPECT_EQ(std::string(info->pszType), stream.strType == "video" ? "vide" : "soun");
            EXPECT_EQ(info->nTimeScale, stream.nTimeScale);
            EXPECT_EQ(info->nDuration, stream.nDuration);
            EXPECT_EQ(info->nSampleCount, stream.nFrames);
            const auto& probed = packets[track];
            // Guards probed[id - 1] in the loop below.
            ASSERT_EQ(probed.size(), info->nSampleCount);
            int mismatches = 0;
            // The demuxer moves the decoding times of a track with negative offsets below 0,
            // so that no picture is presented before it is decoded; the reader's count from
            // 0, as the file's do. Presentation times are the file's on both sides.
            const int64_t first = probed.empty() ? 0 : probed[0].nDts;
            // Sample ids count from 1. If ffprobe's first decoding time were -1024, a packet at 0
            // would have to be at 1024 in the reader.
            for (uint32_t id = 1; id <= info->nSampleCount; ++id) {
                const v7test::ProbedPacket& expected = probed[id - 1];
                uint8_t* bytes = nullptr;
                Mp4SampleInfo sample;
                const bool read = reader.ReadSample(track, id, &bytes, &sample, &error);
                // The caller owns the buffer, which is released with free. It is released before
                // the comparison, so a mismatch cannot leak it; after a failed read that left it
                // null, free does nothing.
                std::free(bytes);
                const int64_t shown = sample.nTime + sample.nCompositionOffset;
                if (!read || sample.nSize != expected.nSize ||
                    sample.nTime != expected.nDts - first || shown != expected.nPts ||
                    sample.nDuration != expected.nDuration || sample.bSync != expected.bKey) {
                    // Every mismatch is counted here, but only the first three of a track are
                    // spelled out, to keep a thoroughly wrong track from flooding the report.
                    if (++mismatches <= 3) {
                        ADD_FAILURE()
                            << "sample " << id << " of track " << track << ": " << sample.nSize
                            << "/" << expected.nSize << " bytes, time " << sample.nTime << "/"
                            << expected.nDts - first << ", presented " << shown << "/"
                            << expected.nPts << ", duration " << sample.nDuration << "/"
                            << expected.nDuration << ", sync " << sample.bSync << "/"
                            << expected.bKey << " " << error;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
            char line[128];
            std::snprintf(line, sizeof(line), "%-29s %-6s %7u  %10d\n", fixture.pszName,
                          info->pszType, info->nSampleCount, mismatches);
            table << line;
        }
        if (fixture.nFps == 15) {
            EXPECT_DOUBLE_EQ(reader.FrameRate(TrackOf(reader, Mp4TrackKind::kVideo)), 15.0);
        }
        // The 320x240 is the size MakeMp4 asks of testsrc2.
        EXPECT_EQ(reader.Track(TrackOf(reader, Mp4TrackKind::kVideo))->nWidth, 320);
        EXPECT_EQ(reader.Track(TrackOf(reader, Mp4TrackKind::kVideo))->nHeight, 240);
    }
    std::printf("%s", table.str().c_str());
}

// The sound track's configuration is compared byte for byte, the video track's by its parsed
// fields.
TEST(Mp4FileReader, DecoderConfigurationsOfBothTracks) {
    struct Case {
        size_t nFixture;
        Bytes audioSpecificConfig;  // AAC-LC at the fixture's rate and channels
    };
    // ffmpeg's encoder follows the two bytes with the extension that says "no SBR".
    const Bytes noSbr = {0x56, 0xE5, 0x00};
    // The first number picks the standard fixture. 0x1408 is, in bits, 00010 1000 0001 000: object
    // type 2 (AAC-LC), rate index 8 (16000 Hz), one channel. 0x1210 likewise holds 2, index 4
    // (44100 Hz) and two channels.
    const Case cases[] = {{0, {0x14, 0x08}}, {1, {0x12, 0x10}}};
    for (const Case& c : cases) {
        const std::string path = v7test::MakeMp4(v7test::StandardMp4Fixtures()[c.nFixture]);
        Mp4FileReader reader;
        ASSERT_TRUE(reader.Open(path));
        Bytes expected = c.audioSpecificConfig;
        expected.insert(expected.end(), noSbr.begin(), noSbr.end());
        EXPECT_EQ(reader.DecoderConfig(TrackOf(reader, Mp4TrackKind::kSound)), expected);
        AvcConfig avc;
        ASSERT_TRUE(reader.GetAvcConfig(TrackOf(reader, Mp4TrackKind::kVideo), &avc));
        EXPECT_EQ(avc.nLengthSize, 4);
        ASSERT_EQ(avc.sequenceSets.size(), 1u);
        ASSERT_EQ(avc.pictureSets.size(), 1u);
        // The low five bits of a NAL unit's first byte are its type: 7 is a sequence parameter
        // set, 8 a picture parameter set.
        EXPECT_EQ(avc.sequenceSets[0][0] & 0x1F, 7);
        EXPECT_EQ(avc.pictureSets[0][0] & 0x1F, 8);
        // A sound track has no AVC configuration, so asking for one must fail and not return the
        // video track's.
        EXPECT_FALSE(reader.GetAvcConfig(TrackOf(reader, Mp4TrackKind::kSound), &avc));
    }
}

TEST(Mp4FileReader, SampleIdFromTime) {
    // 15 fps with a sync sample every 15: samples 1 and 16 of 30.
    const std::string path = v7test::MakeMp4(v7test::StandardMp4Fixtures()[0]);
    Mp4FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    const int video = TrackOf(reader, Mp4TrackKind::kVideo);
    // Ticks of one picture, so that k * frame is the start of sample k + 1.
    const int64_t frame = reader.Track(video)->nTimeScale / 15;
    ASSERT_EQ(reader.Track(video)->nSampleCount, 30u);
    struct Case {
        int64_t nTicks;
        bool bSync;
        uint32_t nId;
    };
    // Times outside the track go to its first or last sample. Without the sync flag the sample
    // that covers the time is wanted: frame - 1 is still sample 1. With it the search goes
    // forward: 2 * frame + 3 lies in sample 3 and gives 16, not 1. 20 * frame lies in sample 21,
    // which no sync sample follows, so the last one, 16, is the answer.
    const Case cases[] = {
        {-5, false, 1},
        {0, false, 1},
        {frame - 1, false, 1},
        {frame, false, 2},
        {2 * frame + 3, false, 3},
        {2 * frame + 3, true, 16},
        {15 * frame, true, 16},
        {29 * frame, false, 30},
        {1000 * frame, false, 30},
        {20 * frame, true, 16},
        {0, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.SampleIdFromTime(video, c.nTicks, c.bSync), c.nId)
            << c.nTicks << " sync " << c.bSync;
    }
}

// Plain text, an empty file, a missing one, a folder and a URL must all fail alike: Open returns
// false and gives a reason, and the reader stays closed with no tracks.
TEST(Mp4FileReader, RefusesWhatIsNoReadableMp4) {
    const std::string text = v7test::TempPath("not-an-mp4.mp4");
    ASSERT_TRUE(v7test::WriteBytes(text, Bytes(4096, 'x')));
    const std::string empty = v7test::TempPath("empty.mp4");
    ASSERT_TRUE(v7test::WriteBytes(empty, {}));
    for (const std::string& path :
         {text, empty, v7test::TempPath("missing.mp4"), v7test::MediaTempDir(),
          std::string("http://127.0.0.1:9/recording.mp4")}) {
        Mp4FileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.TrackCount(), 0);
    }
}

// Needs a file with moov in front: the cut then leaves the sample tables whole, so Open and the
// sample count still work and only reading the lost samples fails.
TEST(Mp4FileReader, FileCutInsideMediaDataFailsTheSamplesItLacks) {
    const std::string whole = v7test::MakeMp4(v7test::StandardMp4Fixtures()[1]);  // moov in front
    Bytes bytes = v7test::ReadBytes(whole);
    const size_t mdat = FindBox(bytes, "mdat");
    // Also fails when mdat is not found, as FindBox then gives 0.
    ASSERT_GT(mdat, FindBox(bytes, "moov"));
    // Keeps half of what follows the mdat type: with mdat at 5000 in a file of 105000 bytes, 55000
    // remain. The first video sample lies before the cut and the last one behind it.
    bytes.resize(mdat + (bytes.size() - mdat) / 2);
    const std::string cut = v7test::TempPath("cut.mp4");
    ASSERT_TRUE(v7test::WriteBytes(cut, bytes));

    Mp4FileReader reader;
    ASSERT_TRUE(reader.Open(cut));
    const int video = TrackOf(reader, Mp4TrackKind::kVideo);
    const uint32_t count = reader.Track(video)->nSampleCount;
    uint8_t* sample = nullptr;
    Mp4SampleInfo info;
    ASSERT_TRUE(reader.ReadSample(video, 1, &sample, &info));
    std::free(sample);
    std::string error;
    EXPECT_FALSE(reader.ReadSample(video, count, &sample, &info, &error));
    // The variable still held the freed address of sample 1 before this call, so null here shows
    // that a failed read clears the pointer.
    EXPECT_EQ(sample, nullptr);
    EXPECT_NE(error.find("end of the file"), std::string::npos) << error;
    // Ids outside the track.
    for (uint32_t id : {0u, count + 1}) {
        // Ids run from 1 to count, so 0 and count + 1 are the nearest ones outside. Track 7 does
        // not exist in a file of two tracks.
        EXPECT_FALSE(reader.ReadSample(video, id, &sample, &info, &error));
        EXPECT_FALSE(reader.ReadSample(7, 1, &sample, &info, &error));
    }
}

TEST(Mp4FileReader, SampleClaimingMoreThan64MiBIsRefusedUnread) {
    Bytes bytes = v7test::ReadBytes(v7test::MakeMp4(v7test::StandardMp4Fixtures()[0]));
    const size_t stsz = FindBox(bytes, "stsz");  // the video track's, the first track
    ASSERT_NE(stsz, 0u);
    // Behind the type come version and flags, the common sample size and the sample count, four
    // bytes each, so the size table starts 16 bytes after the type's offset. 80 << 20 is 83886080,
    // above the limit of 67108864. Overwriting in place moves no other byte, so the file's chunk
    // offsets stay right.
    PutBigEndian32(&bytes, stsz + 16, 80u << 20);  // sample 1
    const std::string path = v7test::TempPath("huge-sample.mp4");
    ASSERT_TRUE(v7test::WriteBytes(path, bytes));

    Mp4FileReader reader;
    // The file still opens: the limit is applied when the sample is read.
    ASSERT_TRUE(reader.Open(path));
    const int video = TrackOf(reader, Mp4TrackKind::kVideo);
    uint8_t* sample = nullptr;
    Mp4SampleInfo info;
    std::string error;
    EXPECT_FALSE(reader.ReadSample(video, 1, &sample, &info, &error));
    EXPECT_EQ(sample, nullptr);
    // The file is far shorter than the claimed size, so a read could fail for that reason too. The
    // text shows that the limit refused it.
    EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;
}

TEST(AvcConfig, ParsesOrRefusesRecords) {
    // version 1, profile 100, compatibility 0, level 30, 4-byte lengths, 1 SPS, 1 PPS.
    const Bytes good = {1, 100, 0, 30, 0xFF, 0xE1, 0, 3, 0x67, 0x64, 0x00, 1, 0, 2, 0x68, 0xEE};
    struct Case {
        const char* pszName;
        Bytes record;
        bool bOk;
        int nLengthSize;
    };
    // Copies the good record and changes one byte, so each refusal has a single cause.
    auto with = [&](size_t at, uint8_t value) {
        Bytes record = good;
        record[at] = value;
        return record;
    };
    // The length size is the low two bits of byte 4 plus one: 0xFD gives 2, 0xFC gives 1, and 0xFE
    // gives 3, which is refused. In byte 5 the low five bits are the count, so 0xFF claims 31 sets
    // where one follows. A PPS length of 3 fails with two bytes left.
    const Case cases[] = {
        {"good", good, true, 4},
        {"2-byte lengths", with(4, 0xFD), true, 2},
        {"1-byte lengths", with(4, 0xFC), true, 1},
        {"3-byte lengths", with(4, 0xFE), false, 0},
        {"version 0", with(0, 0), false, 0},
        {"SPS longer than the record", with(7, 200), false, 0},
        {"PPS longer than the record", with(13, 3), false, 0},
        {"empty SPS", with(7, 0), false, 0},
        {"cut before the PPS count", Bytes(good.begin(), good.begin() + 11), false, 0},
        {"header only", Bytes(good.begin(), good.begin() + 6), false, 0},
        {"31 SPS claimed", with(5, 0xFF), false, 0},
    };
    for (const Case& c : cases) {
        AvcConfig config;
        std::string error;
        EXPECT_EQ(v7::media::ParseAvcConfig(c.record.data(), c.record.size(), &config, &error),
                  c.bOk)
            << c.pszName;
        // A refused record must leave the length size at 0 and both lists empty, even when, as
        // with the overlong PPS, a good SPS comes before the error.
        EXPECT_EQ(config.nLengthSize, c.nLengthSize) << c.pszName;
        if (c.bOk) {
            EXPECT_EQ(config.sequenceSets, (std::vector<Bytes>{{0x67, 0x64, 0x00}})) << c.pszName;
            EXPECT_EQ(config.pictureSets, (std::vector<Bytes>{{0x68, 0xEE}})) << c.pszName;
        } else {
            EXPECT_FALSE(error.empty()) << c.pszName;
            EXPECT_TRUE(config.sequenceSets.empty() && config.pictureSets.empty()) << c.pszName;
        }
    }
}

}  // namespace
