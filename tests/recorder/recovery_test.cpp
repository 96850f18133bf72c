// The recovery index copies: a child recording is killed with SIGKILL at random moments;
// each time ".rev" names a whole index, and that index joined with the media data is a
// movie that ffprobe and ffmpeg read up to the index's last sample.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "child_launcher.h"
#include "media/mp4/mp4_boxes.h"
#include "media_tools.h"
#include "recorder_test_support.h"
#include "test_paths.h"
#include "vel_mp4_recorder_test_access.h"

namespace {

// Each byte is widened before its shift, since a top byte of 0x80 or more would otherwise reach
// the sign bit of an int. The bytes 00 00 01 2C give 300.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The recorder runs in a child process because SIGKILL leaves no chance to flush or clean up;
// whatever the checks read was on disk by then. Each round has its own folder, so no round can
// read the files of another.
TEST(Recovery, AKilledRecordingLeavesAnIndexOfWhatWasWritten) {
    const std::string& clip = v7test::ThirtySecondClip();
    ASSERT_FALSE(clip.empty());
    // The fixed seed makes the engine yield the same numbers on each run; the exact point of the
    // kill still varies with the machine's timing.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> moment(0, 1500);
    // Counts the rounds whose index holds samples, so that the test cannot pass on empty indexes
    // alone.
    int withSamples = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = v7test::TempPath("killed" + std::to_string(round));
        ::mkdir(dir.c_str(), 0700);
        const std::string out = dir + "/rec.mp4";
        const std::string log = dir + "/stdout.txt";
        v7test::ChildLaunch launch;
        launch.argv = {v7test::TestProgramDir() + "/recorder_child", "record", clip, out, "40"};
        launch.stdoutPath = log;
        std::string error;
        const pid_t pid = v7test::LaunchChild(launch, error);
        ASSERT_GT(pid, 0) << error;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The child's output goes to a file that is polled every 10 ms. The loop ends on the word
        // or on the deadline, and the assertion after it tells the two apart.
        while (v7test::FileText(log).find("started") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(std::string::npos, v7test::FileText(log).find("started"));
        // The delay counts from "started", so the time the child needs to launch does not use up
        // the random moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(pid, SIGKILL);
        v7test::EndChild(pid, 100);

        const std::string rev = v7test::FileText(dir + "/rec.rev");
        // The file must hold the path and nothing else: a trailing newline would fail the
        // comparison. Either name is accepted, as the kill may fall after a snapshot to either
        // file.
        ASSERT_TRUE(rev == dir + "/rec.tmp1" || rev == dir + "/rec.tmp2") << rev;
        const std::vector<uint8_t> copy = v7test::FileBytes(rev);
        ASSERT_GE(copy.size(), 8u);
        ASSERT_EQ("moov", std::string(copy.begin() + 4, copy.begin() + 8));
        const uint32_t size = BigEndian32(copy, 0);
        // The file may be longer than the box it starts with; only the bytes counted by the box's
        // own size are parsed and joined.
        ASSERT_LE(size, copy.size());
        const std::vector<uint8_t> moov(copy.begin(), copy.begin() + size);
        const auto boxes = v7::media::WalkMp4Boxes(moov.data(), moov.size());
        const v7::media::Mp4Box* mvhd = v7::media::FindMp4Box(boxes, "moov/mvhd");
        ASSERT_NE(nullptr, mvhd);
        // mvhd version 1: times of 8 bytes, then the scale and an 8-byte duration.
        const uint32_t scale = BigEndian32(moov, size_t(mvhd->nPayload + 16));
        // The high half is widened to 64 bits before its shift by 32, which a 32-bit value could
        // not take.
        const uint64_t duration = uint64_t(BigEndian32(moov, size_t(mvhd->nPayload + 20))) << 32 |
                                  BigEndian32(moov, size_t(mvhd->nPayload + 24));
        EXPECT_EQ(16000u, scale);
        // Both tracks, video and sound, must be in the index, even when it was written before any
        // sample.
        EXPECT_EQ(2u, std::count_if(boxes.begin(), boxes.end(), [](const v7::media::Mp4Box& b) {
                      return b.strPath == "moov/trak";
                  }));

        const std::string joined = dir + "/joined.mp4";
        ASSERT_TRUE(v7test::JoinWithIndex(out, moov, joined));
        auto probed = v7test::Probe(joined, "format=duration", {});
        ASSERT_FALSE(probed["format.duration"].empty());
        // A kill soon after the start can leave an index of duration 0. Such a round has passed
        // the checks of structure, but has nothing to decode or measure.
        if (duration > 0) {
            ++withSamples;
            // Ticks divided by the scale give seconds: 48000 / 16000 is 3.0. The tolerance of 0.07
            // s is just over one video frame at 15 fps, about 0.067 s.
            EXPECT_NEAR(double(duration) / scale, std::atof(probed["format.duration"].c_str()),
                        0.07);
            EXPECT_EQ("", v7test::DecodeErrors(joined));
        }
    }
    // Most moments fall after the first snapshots that hold samples.
    EXPECT_GE(withSamples, 10);
}

TEST(Recovery, NothingRemainsAfterStop) {
    const v7test::Clip& clip = v7test::ThirtySecondClipSamples();
    const std::string dir = v7test::TempPath("stopped");
    ::mkdir(dir.c_str(), 0700);
    const std::string out = dir + "/rec.mp4";
    CVelRecorderConfig config;
    v7test::ConfigureFor(config, out, true, true);
    CVelMP4Recorder recorder;
    v7test::SetUpForClip(recorder, config, clip);
    // With a period of 10 ms the recovery files have a chance to appear while the clip is fed, so
    // their absence after Stop means something.
    CVelMP4RecorderTestAccess::SetSnapshotPeriod(recorder, std::chrono::milliseconds(10));
    ASSERT_TRUE(recorder.Start());
    v7test::FeedClip(recorder, clip, true, true);
    uint64_t duration = 0;
    uint64_t size = 0;
    ASSERT_TRUE(recorder.Stop(&duration, &size));
    struct stat status {};
    for (const char* name : {"/rec.tmp1", "/rec.tmp2", "/rec.rev", "/rec.mp4.mp4"}) {
        // stat returns nonzero for a name that does not exist, so each of these must be gone,
        // while the recording checked last must still be there.
        EXPECT_NE(0, ::stat((dir + name).c_str(), &status)) << name;
    }
    EXPECT_EQ(0, ::stat(out.c_str(), &status));
}

}  // namespace
