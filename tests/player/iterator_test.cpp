// The MP4 file of a chapter and its sample iterators on ffmpeg-made files: the packets
// follow the sample table, video packets carry the NAL units that ffmpeg's own
// conversion gives (and decode to the same pictures), the queue is throttled by sample
// durations of an injected clock, and failed reads become gap packets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "fake_playback_clock.h"
#include "media_tools.h"
#include "mp4_fixtures.h"
#include "playback/h264_sample.h"
#include "playback/mp4_file_context.h"
#include "playback/mp4_file_iterator.h"
#include "playback/video_encoder_kind.h"
#include "test_paths.h"

namespace {

using v7test::Bytes;

// Packets taken out of a queue, freed with the holder.
struct Packets {
    std::vector<AVSamplePacket> list;
    Packets() = default;
    // The list holds raw buffers that the destructor frees; a copied holder would free them a
    // second time.
    Packets(const Packets&) = delete;
    ~Packets() {
        for (AVSamplePacket& packet : list) packet.FreeData();
    }
    // Appends in queue order, so repeated calls build up one continuous list. From here on the
    // holder is responsible for the buffers.
    void TakeAll(AVPacketQueue& queue) {
        while (queue.Size() > 0) list.push_back(queue.PopFront());
    }
};

enum class Track { kVideo, kSound };

// Lets one test body run over both tracks through the common base class. The tests declare
// context, queue and clock before the iterator, so that these outlive it.
std::unique_ptr<MP4SampleIterator> MakeIterator(Track track, MP4FileContext* context,
                                                AVPacketQueue* queue, PlaybackClock* clock) {
    if (track == Track::kVideo) return std::make_unique<VideoIterator>(context, queue, clock);
    return std::make_unique<AudioIterator>(context, queue, clock);
}

// Every packet of the track, the iterator run to its end.
void Walk(MP4FileIterator& iterator, AVPacketQueue& queue, Packets* packets) {
    // Emptying the queue after each read keeps it far below the throttling limit, so a walk takes
    // no sleeps. The result of the read is ignored because HasMore alone decides when the track is
    // over.
    while (iterator.HasMore()) {
        (void)iterator.GetNextSample();
        packets->TakeAll(queue);
    }
    // Picks up what was already queued if the iterator had nothing more to give from the start and
    // the loop never ran.
    packets->TakeAll(queue);
}

// Every packet of the file's video track.
void WalkVideo(const std::string& path, Packets* packets) {
    MP4FileContext context;
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on with an empty packet list, which its own size checks have to catch.
    ASSERT_TRUE(context.Open(path)) << context.GetLastError();
    AVPacketQueue queue;
    FakePlaybackClock clock;
    VideoIterator iterator(&context, &queue, &clock);
    Walk(iterator, queue, packets);
}

// Writes a copy of the file that ends halfway through its media data. The sample tables in moov
// stay whole, so the file still opens and still lists all its samples.
std::string Cut(const std::string& path, const char* name) {
    Bytes bytes = v7test::ReadBytes(path);
    const size_t mdat = v7test::FindBox(bytes, "mdat");
    // With mdat in front of moov, the cut would take the tables away too and the file would fail
    // in a different way.
    EXPECT_GT(mdat, v7test::FindBox(bytes, "moov"));
    // With mdat found at 1000 in a file of 9000 bytes, 1000 + 8000 / 2 = 5000 bytes are kept.
    bytes.resize(mdat + (bytes.size() - mdat) / 2);
    const std::string cut = v7test::TempPath(name);
    EXPECT_TRUE(v7test::WriteBytes(cut, bytes));
    return cut;
}

// Each case gives a sample with big-endian length fields of nField bytes, the header to put in
// front, and the bytes expected out. A length field of any width turns into a 4-byte start code,
// so the output grows when the fields are shorter than that.
TEST(ConvertToStartCodes, RewritesLengthFieldsOfEverySize) {
    struct Case {
        const char* pszName;
        int nField;
        Bytes sample;
        Bytes header;
        Bytes expected;
    };
    const Bytes sc = {0, 0, 0, 1};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // In the first case the field 0,0,0,2 becomes a start code before A, B, and 0,0,0,1 becomes
    // one before C. Where a field promises more than is left, as 9 with a single byte behind it,
    // the walk stops and the rest, field included, is copied unchanged. A length of 0 still gives
    // a start code, and an empty sample gives just the header.
    const Case cases[] = {
        {"4-byte fields",
         4,
         {0, 0, 0, 2, 0xA, 0xB, 0, 0, 0, 1, 0xC},
         {},
         join({sc, {0xA, 0xB}, sc, {0xC}})},
        {"2-byte fields", 2, {0, 2, 0xA, 0xB, 0, 1, 0xC}, {}, join({sc, {0xA, 0xB}, sc, {0xC}})},
        {"1-byte fields", 1, {2, 0xA, 0xB, 1, 0xC}, {}, join({sc, {0xA, 0xB}, sc, {0xC}})},
        {"3-byte fields", 3, {0, 0, 1, 0xA}, {}, join({sc, {0xA}})},
        {"parameter sets in front",
         2,
         {0, 1, 0xC},
         join({sc, {0x67}}),
         join({sc, {0x67}, sc, {0xC}})},
        {"a unit running past the sample ends the walk",
         4,
         {0, 0, 0, 2, 0xA, 0xB, 0, 0, 0, 9, 0xC},
         {},
         join({sc, {0xA, 0xB}, {0, 0, 0, 9, 0xC}})},
        {"a 2-byte unit running past the sample",
         2,
         {0, 2, 0xA, 0xB, 0, 9, 0xC},
         {},
         join({sc, {0xA, 0xB}, {0, 9, 0xC}})},
        {"a length field cut by the end", 2, {0, 1, 0xA, 0}, {}, join({sc, {0xA}, {0}})},
        {"a unit of length 0", 2, {0, 0, 0, 1, 0xA}, {}, join({sc, sc, {0xA}})},
        {"an empty sample", 4, {}, join({sc, {0x68}}), join({sc, {0x68}})},
    };
    for (const Case& c : cases) {
        uint32_t size = 0;
        uint8_t* out = ConvertToStartCodes(c.sample.data(), uint32_t(c.sample.size()), c.nField,
                                           c.header, &size);
        ASSERT_NE(out, nullptr) << c.pszName;
        EXPECT_EQ(Bytes(out, out + size), c.expected) << c.pszName;
        // The converted buffer comes from the C heap and belongs to the caller, so it is released
        // with free and not with delete.
        std::free(out);
    }
    // Starts at a value other than 0, so the check below proves that a refused call resets the
    // size. Field widths 0 and 5 lie just outside the accepted 1 to 4.
    uint32_t size = 7;
    const Bytes sample = {0, 1, 0xA};
    for (int field : {0, 5}) {
        EXPECT_EQ(ConvertToStartCodes(sample.data(), 3, field, {}, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST(CopyHeader, WritesOnlyTheSetsThatFit) {
    // With a 4-byte start code each, the sets take 7 and 6 bytes, 13 together.
    const std::vector<Bytes> sets = {{0x67, 1, 2}, {0x68, 3}};
    struct Case {
        size_t nCapacity;
        size_t nWritten;
    };
    // Room for 12 holds the first set only, which gives 7. Room for 6 would be enough for the
    // second set alone, yet nothing is written: copying ends at the first set that does not fit,
    // so a picture set never comes without the sequence set before it.
    for (const Case c :
         {Case{13, 13}, Case{20, 13}, Case{12, 7}, Case{7, 7}, Case{6, 0}, Case{0, 0}}) {
        Bytes out(c.nCapacity + 8, 0xEE);  // a guard behind the room
        EXPECT_EQ(CopyHeader(sets, out.data(), c.nCapacity), c.nWritten) << c.nCapacity;
        // Checks the unused part of the room as well as the guard, so a partly written set would
        // show up too.
        for (size_t i = c.nWritten; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.nCapacity;
    }
    Bytes out(13);
    ASSERT_EQ(CopyHeader(sets, out.data(), out.size()), 13u);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3}));
}

TEST(DetectEncoderKind, ClassifiesTheSettingsText) {
    // The text at the start of a sample of `size` bytes.
    auto sample = [](const std::string& text, size_t size = 1200) {
        // The filler is neither zero nor part of the searched words, so the text neither ends
        // early nor matches by accident.
        Bytes bytes(size, 'z');
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), size));
        return bytes;
    };
    struct Case {
        const char* pszName;
        Bytes bytes;
        int nKind;
    };
    // The settings text is complete but starts at offset 1000, right behind the part that is
    // searched. The sample has 1200 bytes, so the text fits and only its position can make the
    // result 0.
    Bytes late = sample("");
    const std::string hidden = "x264 cabac=1 analyse=0x3:0x113";
    std::memcpy(late.data() + 1000, hidden.data(), hidden.size());
    // The cases also fix the order of the checks: analyse=0x3:0x113 gives 2 whatever cabac says,
    // and only without it does cabac=1 give 3. Kind 1 is what remains for a complete settings text
    // that matches none of the special ones, while 0 means that the text is too short or lacks a
    // needed word.
    const Case cases[] = {
        {"under 1000 bytes", sample("x264 core 164 cabac=1 analyse=0x3:0x113", 999), 0},
        {"no x264", sample("core 164 cabac=1 analyse=0x3:0x113"), 0},
        {"x264 without cabac=", sample("x264 core 164 analyse=0x3:0x113"), 0},
        {"analyse=0x3:0x113 with cabac=1", sample("x264 core 164 cabac=1 analyse=0x3:0x113"), 2},
        {"analyse=0x3:0x113 with cabac=0", sample("x264 core 164 cabac=0 analyse=0x3:0x113"), 2},
        {"no analyse=", sample("x264 core 164 cabac=1"), 0},
        {"cabac=1", sample("x264 core 164 cabac=1 analyse=0x3:0x3"), 3},
        {"core 72", sample("x264 core 72 cabac=0 analyse=0:0"), 4},
        {"anything else", sample("x264 core 164 cabac=0 analyse=0:0"), 1},
        {"text past the first 1000 bytes", late, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEncoderKind(c.bytes.data(), c.bytes.size()), c.nKind) << c.pszName;
    // The size is well over the 1000-byte minimum, so it is the null pointer that has to be caught
    // here.
    EXPECT_EQ(DetectEncoderKind(nullptr, 2000), 0);
}

TEST(VideoIterator, FirstSampleSetsTheEncoderKindOfX264Presets) {
    // ultrafast, superfast and medium.
    const int expected[] = {1, 3, 2};
    // Relies on the first three standard fixtures being in the same order as the expected kinds.
    for (size_t i = 0; i < 3; ++i) {
        const v7test::Mp4Fixture& fixture = v7test::StandardMp4Fixtures()[i];
        SCOPED_TRACE(fixture.pszPreset);
        MP4FileContext context;
        ASSERT_TRUE(context.Open(v7test::MakeMp4(fixture)));
        AVPacketQueue queue;
        FakePlaybackClock clock;
        VideoIterator iterator(&context, &queue, &clock);
        // The kind is one value shared by the whole program. Setting it to -1, which classifying
        // does not give in the cases above, makes any write by the iterator visible.
        SetVideoEncoderKind(-1);
        ASSERT_TRUE(iterator.GetNextSample());
        EXPECT_EQ(GetVideoEncoderKind(), expected[i]);
        // Sample 2 leaves it alone.
        SetVideoEncoderKind(-1);
        ASSERT_TRUE(iterator.GetNextSample());
        EXPECT_EQ(GetVideoEncoderKind(), -1);
        // So does a first sample queued ahead of playing.
        AVPacketQueue first;
        // A second iterator over the same context begins at sample 1 again. The kind is still -1
        // at this point, so the expected value can only come from AddFirstVideoSample.
        VideoIterator ahead(&context, &first, &clock);
        ahead.AddFirstVideoSample();
        EXPECT_EQ(GetVideoEncoderKind(), expected[i]);
    }
    // Leaves a defined kind behind, since the shared value would otherwise carry over into tests
    // that run later in the same process.
    SetVideoEncoderKind(1);
}

TEST(Iterators, PacketsFollowTheSampleTable) {
    for (const v7test::Mp4Fixture& fixture : v7test::StandardMp4Fixtures()) {
        SCOPED_TRACE(fixture.pszName);
        const std::string path = v7test::MakeMp4(fixture);
        MP4FileContext context;
        ASSERT_TRUE(context.Open(path)) << context.GetLastError();
        // ffprobe lists the packets of both streams together; grouping them by stream gives each
        // track its own list in file order.
        std::map<int, std::vector<v7test::ProbedPacket>> probed;
        for (const auto& packet : v7test::ProbePackets(path))
            probed[packet.nStream].push_back(packet);
        const std::vector<v7test::ProbedStream> streams = v7test::ProbeStreams(path);
        for (Track track : {Track::kVideo, Track::kSound}) {
            const int stream = track == Track::kVideo ? 0 : 1;  // ffmpeg's order
            const uint32_t scale = streams[stream].nTimeScale;
            AVPacketQueue queue;
            FakePlaybackClock clock;
            auto iterator = MakeIterator(track, &context, &queue, &clock);
            Packets packets;
            Walk(*iterator, queue, &packets);
            const auto& expected = probed[stream];
            const int64_t trackStart =
                track == Track::kVideo ? context.GetVideoStartTime() : context.GetAudioStartTime();
            // One more than ffprobe lists, because the iterator closes the track with an end
            // packet that holds no sample.
            ASSERT_EQ(packets.list.size(), expected.size() + 1);
            for (size_t i = 0; i < expected.size(); ++i) {
                const AVSamplePacket& packet = packets.list[i];
                ASSERT_TRUE(packet.m_bHasData) << i;
                EXPECT_EQ(packet.m_nSampleId, i + 1);
                // The start time is the decoding time in ticks of the track; the presentation time
                // checked next can differ from it where pictures are reordered.
                EXPECT_EQ(packet.m_nStartTime, uint64_t(expected[i].nDts)) << i;
                // Presented where ffprobe presents it once the track's edit list is applied.
                EXPECT_EQ(packet.PresentationTime(), expected[i].nPts + trackStart) << i;
                // Durations are whole milliseconds, cut off and not rounded: 1024 ticks at a scale
                // of 16000 give 64, and 1001 at 30000 give 33.
                EXPECT_EQ(packet.m_nDuration, uint64_t(expected[i].nDuration) * 1000 / scale) << i;
                EXPECT_EQ(packet.m_nTimeScale, scale);
                EXPECT_EQ(packet.m_bSync, expected[i].bKey) << i;
                // Only sound keeps its size. Video packets change theirs when start codes replace
                // the length fields and parameter sets are put in front.
                if (track == Track::kSound) {
                    EXPECT_EQ(packet.m_nSize, expected[i].nSize) << i;
                }
            }
            const AVSamplePacket& end = packets.list.back();
            EXPECT_TRUE(end.m_bEndOfStream);
            EXPECT_FALSE(end.m_bHasData);
            EXPECT_EQ(end.m_nDuration, 0u);
            EXPECT_FALSE(iterator->HasMore());
            // Reading on past the end must stay harmless: it reports false and queues neither a
            // sample nor a second end packet.
            EXPECT_FALSE(iterator->GetNextSample());
            EXPECT_EQ(queue.Size(), 0u);
        }
    }
}

// The start-code stream of the iterator's video packets, and that every sync packet
// begins with the sequence and then the picture parameter set.
Bytes IteratedStream(const std::string& path) {
    Packets packets;
    WalkVideo(path, &packets);
    Bytes stream;
    for (const AVSamplePacket& packet : packets.list) {
        // Leaves out the end packet and any gap packet, whose buffers must not be read.
        if (!packet.m_bHasData) continue;
        const Bytes bytes(packet.m_pBuffer, packet.m_pBuffer + packet.m_nSize);
        if (packet.m_bSync) {
            const auto units = v7test::SplitAnnexB(bytes);
            // Two parameter sets and at least one picture unit. These are EXPECT checks because
            // ASSERT cannot be used in a function that returns a value, so the size is tested
            // again before the units are indexed.
            EXPECT_GE(units.size(), 3u);
            if (units.size() >= 2) {
                // The low five bits of a unit's first byte are its type: 0x67 gives 7, the
                // sequence set, and 0x68 gives 8, the picture set.
                EXPECT_EQ(units[0][0] & 0x1F, 7) << packet.m_nSampleId;
                EXPECT_EQ(units[1][0] & 0x1F, 8) << packet.m_nSampleId;
            }
        }
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

// ffmpeg's conversion puts the parameter sets in front of the first picture unit of a
// sync sample, behind x264's settings message (an SEI unit) in the first; ours puts them
// in front of the whole sample. Both are valid orders; this moves ffmpeg's sets in front
// of SEI units that precede them, so that the rest of the order is compared as it stands.
std::vector<Bytes> ParameterSetsFirst(const std::vector<Bytes>& units) {
    constexpr int kSei = 6, kSps = 7, kPps = 8;
    std::vector<Bytes> result;
    // Index in result of the first unit of the current run of SEI units, or SIZE_MAX while no such
    // run is open.
    size_t seiStart = SIZE_MAX;
    for (const Bytes& unit : units) {
        const int type = unit.empty() ? 0 : unit[0] & 0x1F;
        if ((type == kSps || type == kPps) && seiStart != SIZE_MAX) {
            // SEI, SPS, PPS, picture: the run starts at 0, SPS goes in at 0 and moves the mark to
            // 1, PPS goes in at 1 and moves it to 2. The result is SPS, PPS, SEI, picture. Without
            // the increment the two sets would end up in reverse order.
            result.insert(result.begin() + long(seiStart++), unit);
            continue;
        }
        // Later SEI units of the same run must not move the mark, or the sets would land between
        // them.
        if (type == kSei && seiStart == SIZE_MAX) seiStart = result.size();
        // Any other unit closes the run, so sets that come later are not pulled in front of a
        // picture already passed.
        if (type != kSei) seiStart = SIZE_MAX;
        result.push_back(unit);
    }
    return result;
}

TEST(VideoIterator, NalUnitsAndPicturesEqualFfmpegsConversion) {
    std::vector<std::pair<std::string, std::string>> files;  // name, path
    for (const v7test::Mp4Fixture& fixture : v7test::StandardMp4Fixtures())
        files.emplace_back(fixture.pszName, v7test::MakeMp4(fixture));
    // The first file again with 2-byte length fields.
    const std::string shortened = v7test::TempPath("two-byte-lengths.mp4");
    ASSERT_TRUE(v7test::RunTool({"python3", v7test::TestDataDir() + "/shorten_nal_lengths.py",
                                 files[0].second, shortened}));
    files.emplace_back("two-byte-lengths", shortened);
    // Makes sure the rewritten file really has 2-byte fields; if the script had left them at 4,
    // the last round would only repeat the first.
    MP4FileContext check;
    ASSERT_TRUE(check.Open(shortened));
    int lengthSize = 0;
    ASSERT_TRUE(check.GetH264LengthSize(&lengthSize));
    ASSERT_EQ(lengthSize, 2);

    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name);
        const Bytes ours = IteratedStream(path);
        const std::string oursPath = v7test::TempPath(name + ".ours.h264");
        ASSERT_TRUE(v7test::WriteBytes(oursPath, ours));
        const std::string referencePath = v7test::TempPath(name + ".ffmpeg.h264");
        // The stream is copied and not encoded again, so the reference differs from the file only
        // by the conversion and its units can be compared byte for byte.
        ASSERT_TRUE(
            v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:v:0", "-c:v",
                             "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", referencePath}));
        const auto ourUnits = v7test::SplitAnnexB(ours);
        const auto referenceUnits =
            ParameterSetsFirst(v7test::SplitAnnexB(v7test::ReadBytes(referencePath)));
        EXPECT_EQ(ourUnits.size(), referenceUnits.size());
        size_t same = 0;
        // Counts equal units from the front, staying within the shorter list. When the check below
        // fails, the count it prints is the index of the first unit that differs, which says more
        // than a dump of two long streams.
        while (same < std::min(ourUnits.size(), referenceUnits.size()) &&
               ourUnits[same] == referenceUnits[same]) {
            ++same;
        }
        EXPECT_EQ(same, referenceUnits.size()) << "the first unit that differs";
        // A raw H.264 stream has no container to recognise, so its format is named for ffmpeg. The
        // source file is decoded by the same tool, which leaves the iterator's conversion as the
        // only difference.
        const auto ourPictures = v7test::FrameDigests(oursPath, {"-f", "h264"});
        const auto sourcePictures = v7test::FrameDigests(path);
        EXPECT_EQ(ourPictures.size(), sourcePictures.size());
        // Two failed decodes would give two equal, empty lists; this keeps them from passing as a
        // match.
        EXPECT_FALSE(ourPictures.empty());
        EXPECT_TRUE(ourPictures == sourcePictures);
    }
}

TEST(Iterators, QueueIsThrottledBySampleDurations) {
    const std::string path = v7test::MakeMp4(v7test::LongMp4Fixture());
    for (Track track : {Track::kVideo, Track::kSound}) {
        SCOPED_TRACE(track == Track::kVideo ? "video" : "sound");
        MP4FileContext context;
        ASSERT_TRUE(context.Open(path));
        // The track has to be clearly longer than the queue limit of 100, or no sleep would ever
        // be due.
        ASSERT_GT(
            track == Track::kVideo ? context.GetVideoSampleCount() : context.GetAudioSampleCount(),
            110u);

        // Nobody consumes: from the 101st packet on, each packet costs one sleep of its duration.
        {
            AVPacketQueue queue;
            FakePlaybackClock clock;
            auto iterator = MakeIterator(track, &context, &queue, &clock);
            const double start = clock.NowMs();
            while (iterator->HasMore()) {
                ASSERT_TRUE(iterator->GetNextSample());
                // The end packet is taken out of the count because it costs no sleep.
                const size_t samples = queue.Size() - (queue.Back().m_bEndOfStream ? 1 : 0);
                // With 103 samples queued, exactly 3 sleeps must have been taken; up to and
                // including 100 there are none.
                ASSERT_EQ(clock.Sleeps(),
                          int(samples > kIteratorQueueLimit ? samples - kIteratorQueueLimit : 0));
            }
            Packets packets;
            packets.TakeAll(queue);
            double slept = 0;
            // Index 100 is the 101st packet, the first one that had to wait. The end packet is
            // included but adds 0.
            for (size_t i = kIteratorQueueLimit; i < packets.list.size(); ++i) {
                slept += double(packets.list[i].m_nDuration);
            }
            EXPECT_GT(slept, 0);
            // The clock moves only by the sleeps taken on it, so the time passed must equal the
            // summed durations of the packets over the limit.
            EXPECT_DOUBLE_EQ(clock.NowMs() - start, slept);
        }

        // A consumer at playing speed: it takes a packet and plays it for its duration.
        {
            AVPacketQueue queue;
            FakePlaybackClock clock;
            auto iterator = MakeIterator(track, &context, &queue, &clock);
            Packets played;
            // The time at which the packet taken last has been played to its end; the next one is
            // due from then on.
            double playingEnds = clock.NowMs();
            size_t lowest = SIZE_MAX;
            size_t highest = 0;
            bool filled = false;
            while (iterator->HasMore()) {
                (void)iterator->GetNextSample();
                // At first the clock stands still, so one packet with a duration is taken and the
                // queue fills up. Once it is over the limit, each sleep of the iterator moves the
                // clock and makes further packets due. This ties reading speed to playing speed
                // without any real waiting.
                while (clock.NowMs() >= playingEnds && queue.Size() > 0) {
                    played.list.push_back(queue.PopFront());
                    playingEnds += double(played.list.back().m_nDuration);
                }
                if (queue.Size() > kIteratorQueueLimit) filled = true;
                // The extremes are taken only between the first filling and the end of the track,
                // as the queue is naturally shorter before and no longer refilled after.
                if (filled && iterator->HasMore()) {
                    lowest = std::min(lowest, queue.Size());
                    highest = std::max(highest, queue.Size());
                }
            }
            played.TakeAll(queue);
            EXPECT_TRUE(filled);
            // In the steady state the queue stays at the limit, give or take the packet just read
            // and the one just taken.
            EXPECT_GE(lowest, 100u);
            EXPECT_LE(highest, 102u);
        }
    }
}

TEST(Iterators, FileCutInsideMediaDataGivesGapPacketsAndStillEnds) {
    const v7test::Mp4Fixture& fixture = v7test::StandardMp4Fixtures()[1];  // 25 fps, moov in front
    const std::string cut = Cut(v7test::MakeMp4(fixture), "cut-inside-mdat.mp4");
    for (Track track : {Track::kVideo, Track::kSound}) {
        SCOPED_TRACE(track == Track::kVideo ? "video" : "sound");
        MP4FileContext context;
        ASSERT_TRUE(context.Open(cut));
        // The count comes from the sample table, which the cut left whole, so it still includes
        // the samples whose bytes are gone.
        const uint32_t count =
            track == Track::kVideo ? context.GetVideoSampleCount() : context.GetAudioSampleCount();
        AVPacketQueue queue;
        FakePlaybackClock clock;
        auto iterator = MakeIterator(track, &context, &queue, &clock);
        Packets packets;
        Walk(*iterator, queue, &packets);
        ASSERT_EQ(packets.list.size(), count + 1);
        size_t gaps = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const AVSamplePacket& packet = packets.list[i];
            EXPECT_EQ(packet.m_nSampleId, i + 1);
            EXPECT_FALSE(packet.m_bEndOfStream);
            if (packet.m_bHasData) {
                // Samples of a track lie in file order, so once one reaches past the cut, the ones
                // after it do too.
                EXPECT_EQ(gaps, 0u) << "data after a gap at " << i + 1;
                continue;
            }
            ++gaps;
            EXPECT_EQ(packet.m_pBuffer, nullptr);
            // A lost picture still fills its time, 1000 / 25 = 40 ms, whereas a lost sound sample
            // is given no duration.
            EXPECT_EQ(packet.m_nDuration, track == Track::kVideo ? 40u : 0u);
        }
        // Some samples must be lost and some must survive; otherwise the cut missed the part this
        // test is about.
        EXPECT_GT(gaps, 0u);
        EXPECT_LT(gaps, count);
        EXPECT_TRUE(packets.list.back().m_bEndOfStream);
        EXPECT_FALSE(iterator->HasMore());
    }
}

TEST(Iterators, Seek) {
    const std::string path =
        v7test::MakeMp4(v7test::StandardMp4Fixtures()[0]);  // sync samples 1 and 16
    MP4FileContext context;
    ASSERT_TRUE(context.Open(path));
    FakePlaybackClock clock;
    // Empties the queue, frees the packets and returns their sample ids in order, so each call
    // also resets the queue for the next step.
    auto ids = [](AVPacketQueue& queue) {
        Packets packets;
        packets.TakeAll(queue);
        std::vector<uint32_t> list;
        for (const AVSamplePacket& packet : packets.list) list.push_back(packet.m_nSampleId);
        return list;
    };
    {
        // Right after the first sample was queued, a seek to 1 does not read it again.
        AVPacketQueue queue;
        VideoIterator iterator(&context, &queue, &clock);
        iterator.AddFirstVideoSample();
        ASSERT_EQ(queue.Size(), 1u);
        EXPECT_TRUE(queue.Back().m_bSync);
        // Seek takes a sample id and the number of packets wanted. Sample 1 is already queued, so
        // only 2 to 5 are read; reading it again would give 1, 1, 2, 3, 4.
        EXPECT_TRUE(iterator.Seek(1, 5));
        EXPECT_EQ(ids(queue), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
        // The count of the seek also becomes the queue's new limit.
        EXPECT_EQ(iterator.GetQueueLimit(), 5u);
        // And the next read goes on from there.
        EXPECT_TRUE(iterator.GetNextSample());
        EXPECT_EQ(ids(queue), (std::vector<uint32_t>{6}));
    }
    for (Track track : {Track::kVideo, Track::kSound}) {
        AVPacketQueue queue;
        auto iterator = MakeIterator(track, &context, &queue, &clock);
        // Sample ids start at 1, so 0 is refused, and the queue must stay as it was.
        EXPECT_FALSE(iterator->Seek(0, 3));
        EXPECT_EQ(queue.Size(), 0u);
        // An empty queue: the count from the id on.
        EXPECT_TRUE(iterator->Seek(16, 3));
        EXPECT_EQ(queue.Size(), 3u);
        EXPECT_EQ(queue.Back().m_nSampleId, 18u);
        // Fewer queued than the count: the rest after the newest.
        EXPECT_TRUE(iterator->Seek(16, 5));
        EXPECT_EQ(ids(queue), (std::vector<uint32_t>{16, 17, 18, 19, 20}));
        // Near the end: stops at the last sample, the end packet behind it.
        const uint32_t last =
            track == Track::kVideo ? context.GetVideoSampleCount() : context.GetAudioSampleCount();
        // The seek succeeds although fewer samples are left than asked for. With 30 samples the
        // ids are 29, 30, 30: the end packet carries the id of the last sample.
        EXPECT_TRUE(iterator->Seek(last - 1, 5));
        EXPECT_EQ(ids(queue), (std::vector<uint32_t>{last - 1, last, last}));
        EXPECT_FALSE(iterator->HasMore());
    }
}

TEST(VideoIterator, MalformedTracksGiveGapPackets) {
    const v7test::Mp4Fixture& fixture =
        v7test::StandardMp4Fixtures()[0];  // 15 fps, sync samples 1 and 16
    const Bytes whole = v7test::ReadBytes(v7test::MakeMp4(fixture));
    struct Case {
        const char* pszName;
        std::function<void(Bytes*)> patch;
        std::vector<uint32_t> gaps;
        uint32_t nGapDuration;
    };
    // Each case spoils one field in an otherwise good file and lists the samples that must turn
    // into gaps. At 15 fps a gap lasts 1000 / 15 = 66 ms, cut off; the last case has no frame rate
    // to work with and falls back to 40 ms.
    const Case cases[] = {
        {"a parameter set longer than its configuration",
         [](Bytes* bytes) {
             // The position found is that of the box's type, so + 10 skips 4 type bytes and 6
             // bytes of the configuration. A high byte of 0xFF claims at least 65280 bytes. Only
             // sync samples need the parameter sets, which is why just 1 and 16 are lost.
             const size_t avcc = v7test::FindBox(*bytes, "avcC");
             (*bytes)[avcc + 10] = 0xFF;  // the first set's length, high byte
         },
         {1, 16},
         66},
        {"a sample claiming 80 MiB",
         [](Bytes* bytes) {
             // Behind the type come version and flags, the common size and the count, 4 bytes
             // each, so + 16 is the size of sample 1. The samples after it must still be read.
             v7test::PutBigEndian32(bytes, v7test::FindBox(*bytes, "stsz") + 16, 80u << 20);
         },
         {1},
         66},
        {"a track of duration 0 (no frame rate) and a sample claiming 80 MiB",
         [](Bytes* bytes) {
             v7test::PutBigEndian32(bytes, v7test::FindBox(*bytes, "mdhd") + 20,
                                    0);  // version 0 duration
             v7test::PutBigEndian32(bytes, v7test::FindBox(*bytes, "stsz") + 16, 80u << 20);
         },
         {1},
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Bytes bytes = whole;
        c.patch(&bytes);
        const std::string path = v7test::TempPath("malformed.mp4");
        ASSERT_TRUE(v7test::WriteBytes(path, bytes));
        Packets packets;
        WalkVideo(path, &packets);
        // The fixture's 30 samples and the end packet: a bad sample is replaced by a gap and never
        // dropped.
        ASSERT_EQ(packets.list.size(), 31u);
        std::vector<uint32_t> gaps;
        for (const AVSamplePacket& packet : packets.list) {
            // The end packet has no data either, but it is not a gap and has a duration of 0.
            if (packet.m_bHasData || packet.m_bEndOfStream) continue;
            gaps.push_back(packet.m_nSampleId);
            EXPECT_EQ(packet.m_nDuration, c.nGapDuration);
        }
        EXPECT_EQ(gaps, c.gaps);
        EXPECT_TRUE(packets.list.back().m_bEndOfStream);
    }
}

// FFmpeg's demuxer itself reads a time scale of 0 as 1, so no file reaches the iterators
// with one; the conversion still gives 0 rather than dividing by it.
TEST(Iterators, DurationsOfATimeScaleOf0Are0) {
    // Only makes the inherited conversion callable from the test; no object of this type is
    // created.
    struct Exposed : AudioIterator {
        using MP4SampleIterator::ToMilliseconds;
    };
    EXPECT_EQ(Exposed::ToMilliseconds(1024, 0), 0u);
    EXPECT_EQ(Exposed::ToMilliseconds(1024, 16000), 64u);
    EXPECT_EQ(Exposed::ToMilliseconds(1001, 30000), 33u);  // truncated
}

TEST(MP4FileContext, WithoutAFileEverythingIsEmpty) {
    MP4FileContext context;
    // A failed open must leave the object usable: the getters below answer with "nothing" values,
    // -1 for durations and 0 for counts, scales and ids, and reads return false.
    EXPECT_FALSE(context.Open(v7test::TempPath("no-such.mp4")));
    EXPECT_FALSE(context.GetLastError().empty());
    EXPECT_FALSE(context.IsOpen());
    EXPECT_FALSE(context.HasVideo());
    EXPECT_FALSE(context.HasAudio());
    EXPECT_EQ(context.GetVideoDuration(), -1);
    EXPECT_EQ(context.GetAudioDuration(), -1);
    EXPECT_EQ(context.GetVideoSampleCount(), 0u);
    EXPECT_EQ(context.GetAudioTimeScale(), 0u);
    EXPECT_EQ(context.GetVideoFrameRate(), 0.0);
    EXPECT_EQ(context.GetVideoSampleIdFromTime(0, true), 0u);
    MP4SampleRead sample;
    EXPECT_FALSE(context.ReadVideoSample(1, &sample));
    std::vector<uint8_t> config;
    EXPECT_FALSE(context.GetAudioConfig(&config));
    // An iterator over no track has nothing to give.
    AVPacketQueue queue;
    VideoIterator iterator(&context, &queue);
    EXPECT_FALSE(iterator.HasMore());
    EXPECT_FALSE(iterator.GetNextSample());
    iterator.AddFirstVideoSample();
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MP4FileContext, TimesAndSampleIds) {
    MP4FileContext context;
    ASSERT_TRUE(context.Open(v7test::MakeMp4(v7test::StandardMp4Fixtures()[0])));
    ASSERT_TRUE(context.HasVideo() && context.HasAudio());
    const int64_t duration = context.GetVideoDuration();
    // Length of one picture in ticks of the track, so the cases below do not depend on the time
    // scale that ffmpeg chose.
    const int64_t frame = context.GetVideoTimeScale() / 15;
    EXPECT_EQ(duration, 30 * frame);
    EXPECT_DOUBLE_EQ(context.GetVideoFrameRate(), 15.0);
    struct Case {
        int64_t nTicks;
        bool bSync;
        uint32_t nId;
    };
    // Ids count from 1, so time 3 * frame belongs to sample 4. Asked for a sync sample, the search
    // goes forward to 16 and not back to 1. Times past the end are held to the last sample, 30, or
    // to the last sync sample, 16, when nothing follows.
    for (const Case c :
         {Case{0, false, 1}, Case{3 * frame, false, 4}, Case{3 * frame, true, 16},
          Case{duration, false, 30}, Case{duration * 5, false, 30}, Case{duration * 5, true, 16}}) {
        EXPECT_EQ(context.GetVideoSampleIdFromTime(c.nTicks, c.bSync), c.nId) << c.nTicks;
    }
    EXPECT_EQ(context.GetVideoSampleTime(4), uint64_t(3 * frame));
    EXPECT_TRUE(context.IsVideoSampleSync(16));
    EXPECT_FALSE(context.IsVideoSampleSync(17));
    // ffmpeg's AAC encoder primes with one frame, which the edit list puts before 0:
    // times are where the samples are heard.
    EXPECT_EQ(context.GetAudioStartTime(), -1024);
    // A heard time of 3072 lies 3072 + 1024 = 4096 ticks into the track, behind four whole frames,
    // which makes it sample 5. The next check goes the opposite way.
    EXPECT_EQ(context.GetAudioSampleIdFromTime(1024 * 3), 5u);
    EXPECT_EQ(context.GetAudioSampleTime(5), 3u * 1024);
    // Its own time would be -1024; times before the start are given as 0.
    EXPECT_EQ(context.GetAudioSampleTime(1), 0u) << "the priming frame";
    std::vector<uint8_t> config;
    ASSERT_TRUE(context.GetAudioConfig(&config));
    EXPECT_EQ(config[0], 0x14);
}

}  // namespace
