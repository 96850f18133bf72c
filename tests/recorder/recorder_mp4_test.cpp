// Recordings of an ffmpeg-made clip's samples, compared with the clip by ffprobe and
// ffmpeg; the start failures; the first frames, durations and names; a file system
// that fills and an optimiser that fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_launcher.h"
#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_reader.h"
#include "media_tools.h"
#include "mp4_fixtures.h"
#include "recorder_test_support.h"
#include "test_paths.h"
#include "vel_mp4_recorder_test_access.h"

namespace {

using v7test::Clip;

// The result of mkdir is ignored, so a folder that already exists is simply used again; any other
// failure shows up when a file is created inside it.
std::string Folder(const std::string& name) {
    const std::string dir = v7test::TempPath(name);
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// Any failure of stat counts as absent, not just a missing file.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A probe entry that ffprobe did not report reads as empty text. It becomes -1 because atof would
// give 0.0, and a missing start_time would then pass the comparison with 0.0.
double Seconds(const std::string& text) { return text.empty() ? -1.0 : std::atof(text.c_str()); }

// The bytes of a box's payload (after its header, and a full box's version and flags).
std::vector<uint8_t> Payload(const std::vector<uint8_t>& file, const v7::media::Mp4Box& box) {
    // Box offsets count from the start of the file, so the box must come from a walk over these
    // same bytes. The end is taken from the box's own offset and size, not from the payload's
    // start.
    return std::vector<uint8_t>(file.begin() + long(box.nPayload),
                                file.begin() + long(box.nOffset + box.nSize));
}

// The defaults describe a recording that never started, which is what RecordClip returns when
// Start fails.
struct Recording {
    std::string path;
    bool stopped = false;
    uint64_t durationMs = 0;
    uint64_t size = 0;
};

// Runs one recording from Start to Stop and returns what Stop reported. Callers must check the
// stopped flag before they look at the file.
Recording RecordClip(const std::string& name, bool withVideo, bool withAudio) {
    const Clip& clip = v7test::ThirtySecondClipSamples();
    Recording result;
    result.path = Folder(name) + "/out.mp4";
    CVelRecorderConfig config;
    v7test::ConfigureFor(config, result.path, withVideo, withAudio, "Some Artist", "(c) Someone");
    // Declared after the configuration, so it is destroyed first and the configuration outlives
    // it.
    CVelMP4Recorder recorder;
    v7test::SetUpForClip(recorder, config, clip);
    if (!recorder.Start()) {
        // ADD_FAILURE records the failure without leaving the function, since the ASSERT macros
        // cannot be used where a value is returned. The caller's ASSERT_TRUE on the stopped flag
        // then ends the test.
        ADD_FAILURE() << recorder.GetStatusText();
        return result;
    }
    v7test::FeedClip(recorder, clip, withVideo, withAudio);
    // The file is finished here, so ffprobe and ffmpeg must not be run on it before this call
    // returns.
    result.stopped = recorder.Stop(&result.durationMs, &result.size);
    return result;
}

TEST(Mp4Recorder, RecordsTheClipAsFfprobeAndFfmpegSeeIt) {
    const std::string& input = v7test::ThirtySecondClip();
    ASSERT_FALSE(input.empty());
    const Recording recording = RecordClip("av", true, true);
    ASSERT_TRUE(recording.stopped);
    const std::string& out = recording.path;

    auto probed = v7test::Probe(
        out, "stream=codec_name,time_base,duration,start_time:format=duration:format_tags", {});
    // The clip's edit list is ignored so that its durations cover the stored samples and not just
    // the part a player would present. The picture digests further down are taken the same way.
    auto source = v7test::Probe(input, "stream=codec_name,duration", {"-ignore_editlist", "1"});
    EXPECT_EQ("h264", probed["stream.codec_name"]);
    EXPECT_EQ("aac", probed["streams.stream.1.codec_name"]);
    // With sound in the file, the video track counts in the audio rate as well, so both tracks and
    // the movie share 16000 ticks a second. A recording without sound uses 90000 instead.
    EXPECT_EQ("1/16000", probed["stream.time_base"]);
    EXPECT_EQ("1/16000", probed["streams.stream.1.time_base"]);
    EXPECT_EQ(0.0, Seconds(probed["stream.start_time"]));
    EXPECT_EQ(0.0, Seconds(probed["streams.stream.1.start_time"]));
    // The tolerance is one picture: 450 pictures over thirty seconds are 15 a second. The audio
    // below is allowed one AAC frame, 1024 samples at 16000 a second or 64 ms.
    EXPECT_NEAR(Seconds(source["stream.duration"]), Seconds(probed["stream.duration"]), 1.0 / 15);
    EXPECT_NEAR(Seconds(source["streams.stream.1.duration"]),
                Seconds(probed["streams.stream.1.duration"]), 1024.0 / 16000);
    EXPECT_EQ("Some Artist", probed["format.tags.artist"]);
    EXPECT_EQ("(c) Someone", probed["format.tags.copyright"]);
    // ffprobe gives seconds and the recorder whole milliseconds, so they may differ by the
    // fraction that rounding removes.
    EXPECT_NEAR(Seconds(probed["format.duration"]) * 1000, double(recording.durationMs), 1.0);
    struct stat status {};
    ASSERT_EQ(0, ::stat(out.c_str(), &status));
    // The size from Stop has to be that of the file left on disk, after the index has been moved
    // to the front.
    EXPECT_EQ(uint64_t(status.st_size), recording.size);

    const std::vector<uint8_t> file = v7test::FileBytes(out);
    const std::vector<v7::media::Mp4Box> boxes = v7::media::WalkMp4Boxes(file.data(), file.size());
    const v7::media::Mp4Box* moov = v7::media::FindMp4Box(boxes, "moov");
    const v7::media::Mp4Box* mdat = v7::media::FindMp4Box(boxes, "mdat");
    ASSERT_NE(nullptr, moov);
    ASSERT_NE(nullptr, mdat);
    // The index stands ahead of the media data, which lets a player start before it has read the
    // whole file. When the optimiser fails the order is the other way round, as a later test
    // checks.
    EXPECT_LT(moov->nOffset, mdat->nOffset);
    EXPECT_EQ(16000u, v7::media::ReadMovieTimeScale(out));
    // iods: the initial object descriptor with audio level 0F and visual level 7F.
    const v7::media::Mp4Box* iods = v7::media::FindMp4Box(boxes, "moov/iods");
    // The pointer is used on the next line, so a missing box has to end the test here.
    ASSERT_NE(nullptr, iods);
    const std::vector<uint8_t> descriptor = Payload(file, *iods);
    // Guards the indexes below: on a vector shorter than three bytes, size() - 3 would wrap to a
    // huge number.
    ASSERT_GE(descriptor.size(), 12u);
    EXPECT_EQ(0x10, descriptor[0]);
    // Counted from the end, so the check does not depend on how many bytes the descriptor's length
    // field takes.
    EXPECT_EQ(0x0F, descriptor[descriptor.size() - 3]);
    EXPECT_EQ(0x7F, descriptor[descriptor.size() - 2]);
    // The sound track's name.
    const v7::media::Mp4Box* name = v7::media::FindMp4Box(boxes, "moov/trak/udta/name");
    ASSERT_NE(nullptr, name);
    const std::vector<uint8_t> text = Payload(file, *name);
    // The whole payload is compared, so a terminating zero or a length byte stored with the name
    // would fail here.
    EXPECT_EQ("Stereo", std::string(text.begin(), text.end()));

    EXPECT_EQ("", v7test::DecodeErrors(out));
    const std::vector<std::string> pictures = v7test::FrameDigests(out);
    // The pictures are compared after decoding, one digest for each, so a lost, repeated or
    // reordered picture shows up as a difference.
    EXPECT_EQ(v7test::FrameDigests(input, {"-ignore_editlist", "1"}), pictures);
    // Two empty lists would also be equal; the fixed count rules out a comparison of nothing with
    // nothing.
    EXPECT_EQ(450u, pictures.size());
    // The sound is compared as compressed packets, without decoding, so the recorder must pass the
    // AAC data through unchanged.
    EXPECT_EQ(v7test::PacketDigests(input, "a"), v7test::PacketDigests(out, "a"));
    // No recovery file stays behind.
    for (const char* suffix : {".tmp1", ".tmp2", ".rev", ".mp4.mp4"}) {
        // Removing four characters takes off ".mp4", so the last suffix gives out.mp4.mp4, the
        // name under which the optimiser writes its copy.
        EXPECT_FALSE(Exists(out.substr(0, out.size() - 4) + suffix)) << suffix;
    }
}

TEST(Mp4Recorder, VideoOnlyCountsNinetyThousandTicksASecond) {
    const Recording recording = RecordClip("video_only", true, false);
    ASSERT_TRUE(recording.stopped);
    auto probed = v7test::Probe(recording.path, "stream=codec_name,time_base,start_time", {});
    EXPECT_EQ("h264", probed["stream.codec_name"]);
    EXPECT_EQ("1/90000", probed["stream.time_base"]);
    // An entry that was not reported reads as empty, which shows here that the file has no second
    // stream.
    EXPECT_EQ("", probed["streams.stream.1.codec_name"]);
    // The movie header must agree with the track: both count 90000 ticks a second when there is no
    // sound to set the scale.
    EXPECT_EQ(90000u, v7::media::ReadMovieTimeScale(recording.path));
    EXPECT_EQ("", v7test::DecodeErrors(recording.path));
}

// A configuration whose rate is 0 with audio on: Configure refuses such values, so
// this is a caller that filled its configuration another way.
struct ZeroRateConfig : CVelRecorderConfig {
    // Replaces the sample rate alone; other ids still answer with what Configure stored. It takes
    // effect because the recorder reads its settings through this virtual method.
    int32_t GetValue(int id) const override {
        return id == kCfgSampleRate ? 0 : CVelRecorderConfig::GetValue(id);
    }
};

TEST(Mp4Recorder, StartFailuresSayWhy) {
    const Clip& clip = v7test::ThirtySecondClipSamples();
    const std::string dir = Folder("start_failures");
    // Two bytes hold the NAL header and the profile but not the level, which the decoder
    // configuration of an H.264 track needs as well.
    const uint8_t shortSps[] = {0x67, 0x42};
    // Each row breaks one thing and leaves the rest usable, so the expected status can be traced
    // to one cause. An empty status means that Start refuses without setting a text.
    struct Case {
        const char* name;
        std::string path;
        int width;
        bool zeroRate;
        bool shortSps;
        bool noParameterSets;
        const char* status;
    };
    const Case cases[] = {
        {"missing folder", dir + "/no/such/folder/out.mp4", 320, false, false, false,
         "Create MP4 File Error!\n"},
        {"width 0", dir + "/w.mp4", 0, false, false, false, "Video Size Error!\n"},
        {"2-byte SPS", dir + "/s.mp4", 320, false, true, false, "Create MP4 Video Track Error\n"},
        {"rate 0", dir + "/r.mp4", 320, true, false, false, "Audio Rate Error!\n"},
        {"no parameter sets", dir + "/p.mp4", 320, false, false, true, ""},
        {"empty path", "", 320, false, false, false, ""},
    };
    // Configurations and recorder are built anew for each row, so no status or file handle carries
    // over from the row before.
    for (const Case& c : cases) {
        ZeroRateConfig zeroRate;
        CVelRecorderConfig plain;
        // Both operands are lvalues and one type derives from the other, so the reference binds to
        // the chosen object itself. A copy into a plain CVelRecorderConfig would lose the
        // overridden GetValue.
        CVelRecorderConfig& config = c.zeroRate ? zeroRate : plain;
        VelRecorderSettings settings;
        settings.outputPath = c.path.c_str();
        settings.width = c.width;
        settings.writeFrames = true;
        // Configure has to accept every row, even width 0, which passes because the video check is
        // not switched on here. The refusal under test is therefore the one made by Start.
        ASSERT_TRUE(config.Configure(settings)) << c.name;
        // A file already at the path (an earlier recording) outlives a refused start.
        const std::vector<uint8_t> earlier(64, 0x42);
        // A file can be planted only where the folder exists and the path is not empty; the other
        // two rows have nothing to preserve.
        const bool folderExists = c.path.find("/no/such/") == std::string::npos && !c.path.empty();
        if (folderExists) {
            ASSERT_TRUE(v7test::WriteBytes(c.path, earlier));
        }
        CVelMP4Recorder recorder;
        recorder.SetConfig(&config);
        // The row without parameter sets takes neither branch, so the recorder starts with none at
        // all.
        if (c.shortSps) {
            recorder.SetParameterSets(shortSps, sizeof(shortSps), clip.pps.data(), clip.pps.size());
        } else if (!c.noParameterSets) {
            recorder.SetParameterSets(clip.sps.data(), clip.sps.size(), clip.pps.data(),
                                      clip.pps.size());
        }
        EXPECT_FALSE(recorder.Start()) << c.name;
        EXPECT_STREQ(c.status, recorder.GetStatusText()) << c.name;
        // 7 is a marker: Stop after a refused Start must return false and leave the duration as it
        // was, not set it to 0.
        uint64_t duration = 7;
        uint64_t size = 7;
        EXPECT_FALSE(recorder.Stop(&duration, &size)) << c.name;
        EXPECT_EQ(7u, duration) << c.name;
        if (!c.path.empty()) {
            const std::string base = c.path.substr(0, c.path.size() - 4);
            // A refused start must not leave recovery files either, because they would look like
            // the remains of an interrupted recording.
            for (const char* suffix : {".rev", ".tmp1", ".tmp2"}) {
                EXPECT_FALSE(Exists(base + suffix)) << c.name << suffix;
            }
            if (folderExists) {
                // Comparing the bytes, and not just the presence, also catches a start that opened
                // the file and truncated it before it failed.
                EXPECT_EQ(earlier, v7test::FileBytes(c.path)) << c.name;
            }
        }
    }
    // SetConfig was never called, so Start has to cope with having no configuration.
    CVelMP4Recorder unconfigured;
    EXPECT_FALSE(unconfigured.Start());
}

// A video-only recording of frames with ready durations (in the 90000 scale).
struct ReadyRecording {
    // The configuration comes before the recorder so that it is built first and destroyed last;
    // the recorder is set up with it in the constructor.
    std::string path;
    CVelRecorderConfig config;
    CVelMP4Recorder recorder;

    // Stops short of Start, so a test can still install its own optimiser or snapshot period.
    explicit ReadyRecording(const std::string& name) {
        path = Folder(name) + "/a.mp4";
        v7test::ConfigureFor(config, path, true, false);
        const Clip& clip = v7test::ThirtySecondClipSamples();
        v7test::SetUpForClip(recorder, config, clip, false);
    }
    // Delivers one sample of the clip. The false ahead of the key flag makes the number a ready
    // duration in ticks; the drift test passes true there and gives a capture time instead.
    void Frame(size_t sample, int64_t readyDuration, bool key) {
        const Clip& clip = v7test::ThirtySecondClipSamples();
        recorder.Deliver(v7test::NewFrame(kVelFrameVideo, clip.video[sample].bytes, readyDuration,
                                          0, false, key));
    }
};

// Reads the stored durations of the first track. A file that cannot be opened gives an empty list
// and an unreadable sample is left out, so callers compare the length as well.
std::vector<int64_t> VideoDurations(const std::string& path) {
    v7::media::Mp4FileReader reader;
    std::vector<int64_t> durations;
    if (!reader.Open(path)) return durations;
    // Sample numbers start at 1, whereas the track index starts at 0.
    for (uint32_t id = 1; id <= reader.Track(0)->nSampleCount; ++id) {
        v7::media::Mp4SampleInfo info;
        if (reader.GetSampleInfo(0, id, &info)) durations.push_back(info.nDuration);
    }
    return durations;
}

TEST(Mp4Recorder, DropsAFirstNonKeyFrameAndWritesNonPositiveDurationsAsOne) {
    ReadyRecording r("ready_durations");
    ASSERT_TRUE(r.recorder.Start());
    r.Frame(1, 6000, false);  // not a key frame: dropped
    r.Frame(0, 6000, true);
    // A zero and a negative duration follow. Both are stored as one tick, so each sample still
    // advances the time.
    r.Frame(1, 0, false);
    r.Frame(2, -5, false);
    r.Frame(3, 3000, false);
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(r.recorder.Stop(&duration, &size));
    // Four entries for five delivered frames: the first was dropped because a decoder cannot begin
    // without a key frame.
    EXPECT_EQ((std::vector<int64_t>{6000, 1, 1, 3000}), VideoDurations(r.path));
    EXPECT_EQ(4u, r.recorder.VideoCount());
    // The ticks add up to 9002, and 9002 * 1000 / 90000 is 100 in whole milliseconds, with the
    // remainder cut off.
    EXPECT_EQ((6000u + 1 + 1 + 3000) * 1000 / 90000, duration);
}

TEST(Mp4Recorder, CaptureTimesDoNotDriftOverALongRecording) {
    // 30 frames a second for 100 s, at the audio's 16000 ticks: each period is 533.33
    // ticks, so durations truncated one by one would lose a third of a tick a frame.
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    const std::string path = Folder("drift") + "/d.mp4";
    CVelRecorderConfig config;
    v7test::ConfigureFor(config, path, true, true);
    CVelMP4Recorder recorder;
    v7test::SetUpForClip(recorder, config, clip);
    ASSERT_TRUE(recorder.Start());
    const int kFrames = 3000;
    // Capture times are in microseconds and start well above zero, so durations must come from
    // differences and not from the times themselves.
    const int64_t start = 5000000;
    for (int i = 0; i < kFrames; ++i) {
        // Multiplying before dividing keeps the error of each time below a microsecond: the steps
        // are 33333, 66666, 100000. Adding 33333 repeatedly would bring drift into the input
        // itself.
        const int64_t time = start + int64_t(i) * 1000000 / 30;
        // The first 15 samples of the clip are used over and over, and the key flag is set where
        // each round begins.
        recorder.Deliver(v7test::NewFrame(kVelFrameVideo, clip.video[size_t(i % 15)].bytes, time,
                                          33333, true, i % 15 == 0));
    }
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(recorder.Stop(&duration, &size));
    const std::vector<int64_t> durations = VideoDurations(path);
    ASSERT_EQ(size_t(kFrames), durations.size());
    int64_t total = 0;
    // The last sample is left out because no later capture time exists to measure it against.
    for (size_t i = 0; i + 1 < durations.size(); ++i) {
        total += durations[i];
        // A period of 533.33 ticks can only be stored as 533 or 534, so the remainder has to be
        // carried from frame to frame.
        EXPECT_GE(durations[i], 533);
        EXPECT_LE(durations[i], 534);
    }
    // Up to the last frame's capture time: (2999 / 30) s.
    EXPECT_NEAR(double(kFrames - 1) * 16000 / 30, double(total), 1.0);
}

TEST(Mp4Recorder, DurationLineWrapsTheHoursAtADay) {
    // Only the printed hours wrap: 25 hours show as 1, while the duration that Stop returns
    // further down stays at the full 25 hours.
    EXPECT_EQ("File Duration: 1:00:00", FormatRecordingDuration(25ull * 3600 * 1000));
    // Part seconds are cut off, not rounded: 65999 ms count as 65 s, which is one minute and five
    // seconds.
    EXPECT_EQ("File Duration: 0:01:05", FormatRecordingDuration(65999));
    // And from a recording: four frames of 6.25 hours each (a sample of the muxer is
    // shorter than 2^31 ticks).
    ReadyRecording r("day");
    ASSERT_TRUE(r.recorder.Start());
    // 22500 s at 90000 ticks a second are 2025000000 ticks, just under 2^31. Four of them make
    // 8100000000, more than 32 bits hold, so the recorder's total is tested beyond that size too.
    const int64_t quarter = int64_t(22500) * 90000;
    r.Frame(0, quarter, true);
    for (size_t i = 1; i < 4; ++i) r.Frame(i, quarter, false);
    // A zero duration is written as one tick. That adds about 0.01 ms, which disappears in the
    // whole milliseconds, so the total is still exactly 25 hours.
    r.Frame(4, 0, false);
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(r.recorder.Stop(&duration, &size));
    EXPECT_STREQ("File Duration: 1:00:00", r.recorder.GetStatusText());
    EXPECT_EQ(25ull * 3600 * 1000, duration);
}

TEST(Mp4Recorder, NamesItsRecoveryFilesAfterTheOutputAndAlternates) {
    EXPECT_EQ("/r/a", CVelMP4Recorder::BaseName("/r/a.mp4"));
    // The dot belongs to the folder and not to the file name, so nothing may be cut off. In the
    // next case a leading dot is part of the name and starts no extension.
    EXPECT_EQ("/r.d/a", CVelMP4Recorder::BaseName("/r.d/a"));
    EXPECT_EQ("/r/.hidden", CVelMP4Recorder::BaseName("/r/.hidden"));

    ReadyRecording r("names");
    std::vector<std::string> optimised;
    CVelMP4RecorderTestAccess::SetOptimiser(r.recorder,
                                            [&](const std::string& in, const std::string& out) {
                                                optimised = {in, out};
                                                return false;
                                            });
    // A short period brings several index copies within a fraction of a second. Both hooks are set
    // before Start, which already writes the first copy.
    CVelMP4RecorderTestAccess::SetSnapshotPeriod(r.recorder, std::chrono::milliseconds(20));
    ASSERT_TRUE(r.recorder.Start());
    const std::string base = r.path.substr(0, r.path.size() - 4);
    for (const char* suffix : {".tmp1", ".tmp2", ".rev"})
        EXPECT_TRUE(Exists(base + suffix)) << suffix;
    // The first index is written at the start; then ".rev" names each copy in turn.
    std::vector<std::string> named;
    // The limit merely keeps a stalled recorder from hanging the test; the count check after the
    // loop turns a timeout into a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    size_t sample = 0;
    r.Frame(sample++, 6000, true);
    while (named.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        const std::string rev = v7test::FileText(base + ".rev");
        // A name is noted only when it differs from the last one, so repeated reads between two
        // snapshots count once.
        if (named.empty() || named.back() != rev) named.push_back(rev);
        // Frames keep arriving while the test waits, so the recording goes on between one index
        // copy and the next.
        r.Frame(sample++ % 15, 6000, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(4u, named.size());
    EXPECT_EQ(base + ".tmp1", named[0]);
    EXPECT_EQ(base + ".tmp2", named[1]);
    EXPECT_EQ(base + ".tmp1", named[2]);
    EXPECT_EQ(base + ".tmp2", named[3]);
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(r.recorder.Stop(&duration, &size));
    // The optimiser reads the finished output and writes beside it, with ".mp4" added to the full
    // name.
    EXPECT_EQ((std::vector<std::string>{r.path, r.path + ".mp4"}), optimised);
    // The recovery files go once Stop has succeeded, even though the optimiser reported failure.
    for (const char* suffix : {".tmp1", ".tmp2", ".rev"})
        EXPECT_FALSE(Exists(base + suffix)) << suffix;
}

TEST(Mp4Recorder, AFailedOptimiserLeavesTheFileAsWrittenAndNoCopy) {
    ReadyRecording r("optimise_fails");
    int attempts = 0;
    CVelMP4RecorderTestAccess::SetOptimiser(
        r.recorder, [&](const std::string&, const std::string& out) {
            ++attempts;
            // Leaves a partial file behind on purpose, so the test can see that the recorder
            // removes it.
            v7test::WriteBytes(out, std::vector<uint8_t>(100, 0x55));  // a half-made copy
            return false;
        });
    ASSERT_TRUE(r.recorder.Start());
    for (size_t i = 0; i < 30; ++i) r.Frame(i, 6000, i % 15 == 0);
    uint64_t duration = 0;
    uint64_t size = 0;
    // A failed optimiser does not fail the recording: Stop still returns true, because the file as
    // first written is complete.
    ASSERT_TRUE(r.recorder.Stop(&duration, &size));
    // The recorder tries a second time after the first failure and then gives up.
    EXPECT_EQ(2, attempts);
    EXPECT_FALSE(Exists(r.path + ".mp4"));
    const std::vector<uint8_t> file = v7test::FileBytes(r.path);
    // The reported size must be that of the file kept, not of the 100-byte copy.
    EXPECT_EQ(file.size(), size);
    const std::vector<v7::media::Mp4Box> boxes = v7::media::WalkMp4Boxes(file.data(), file.size());
    const v7::media::Mp4Box* moov = v7::media::FindMp4Box(boxes, "moov");
    const v7::media::Mp4Box* mdat = v7::media::FindMp4Box(boxes, "mdat");
    ASSERT_NE(nullptr, moov);
    ASSERT_NE(nullptr, mdat);
    EXPECT_GT(moov->nOffset, mdat->nOffset);  // not optimised, but whole
    EXPECT_EQ("", v7test::DecodeErrors(r.path));
    EXPECT_EQ(30u, VideoDurations(r.path).size());
}

// The recording child on a 600 KiB tmpfs of its own (a mount namespace of a user
// namespace): the clip does not fit.
TEST(Mp4Recorder, AFullFileSystemFailsTheRecording) {
    if (const std::string why = v7test::WhyNoPrivateMounts(); !why.empty()) GTEST_SKIP() << why;
    const std::string unshare = v7test::FindProgram("unshare");
    const std::string& clip = v7test::ThirtySecondClip();
    ASSERT_FALSE(clip.empty());
    const std::string dir = Folder("full");
    const std::string mountPoint = dir + "/mnt";
    ::mkdir(mountPoint.c_str(), 0700);
    // The report lies outside the mount point, because the tmpfs exists only in the child's own
    // mount namespace and this process cannot see into it.
    const std::string report = dir + "/report.txt";
    // The exec replaces the shell with the recording program, so the process launched here is the
    // one that EndChild later ends. The quotes keep paths with spaces in one piece.
    const std::string script = "mount -t tmpfs -o size=600k tmpfs '" + mountPoint + "' && exec '" +
                               v7test::TestProgramDir() + "/recorder_child' fill '" + clip + "' '" +
                               mountPoint + "/out.mp4'";
    v7test::ChildLaunch launch;
    // With -r the user becomes root inside a new user namespace and with -m the mounts are
    // private, so the tmpfs needs no real privileges.
    launch.argv = {unshare, "-rm", "sh", "-c", script};
    launch.stdoutPath = report;
    launch.stderrPath = dir + "/stderr.txt";
    std::string error;
    const pid_t pid = v7test::LaunchChild(launch, error);
    ASSERT_GT(pid, 0) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits for the report's closing word and not for the process to exit, so everything checked
    // below has been written by then, unless the time runs out.
    while (v7test::FileText(report).find("end") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The exit status is not judged; the lines of the report decide the result.
    const int status = v7test::EndChild(pid, 1000);
    const std::string text = v7test::FileText(report);
    const std::string stderrText = v7test::FileText(dir + "/stderr.txt");
    // Both conditions are needed: a child that did start is judged by its report, whatever stderr
    // says. One that never started is skipped only if the mount was the reason.
    if (text.find("started") == std::string::npos && stderrText.find("mount") != std::string::npos)
        GTEST_SKIP() << "no tmpfs of our own here: " << stderrText;
    (void)status;
    EXPECT_NE(std::string::npos, text.find("started")) << text << stderrText;
    // Running out of space has to surface as a failed Stop with zero duration and size, not as a
    // short recording reported as good.
    EXPECT_NE(std::string::npos, text.find("stop=0 duration=0 size=0\n")) << text;
    EXPECT_NE(std::string::npos, text.find("status=Write MP4 Sample Error\n")) << text;
    // The recovery files stay for a repair; no optimised copy was made.
    EXPECT_NE(std::string::npos, text.find("rev=1 copy=0\n")) << text;
}

}  // namespace
