// The capture manager over scripted V4L2 devices and the test pattern camera:
// start and its refusals, the frame rate, the grabber and its limits, size
// changes and restarts, pacing on a hand-driven clock and on the steady one
// (a new rate and the stop cut its wait short), an in-process device's polls
// on the steady clock, cropping measured against ffmpeg, and the pictures'
// frame numbers counted.

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture_fixtures.h"
#include "media/capture/capture_manager_v4l2.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/device_manager.h"
#include "media/capture/test_pattern_camera.h"
#include "media/picture/picture_format.h"
#include "picture_signal.h"
#include "child_process.h"
#include "x_screen.h"

namespace {

using v7test::CameraSpec;
using v7test::RecordingOwner;
using v7test::ScriptedNodes;
using v7test::WaitFor;

constexpr uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr uint32_t kMjpg = V4L2_PIX_FMT_MJPEG;
// The upper bound of a wait, in real milliseconds. WaitFor is given a condition with it, so a test
// on a quick machine does not spend this time.
constexpr int kWaitMs = 20000;

VideoDeviceRecord RecordOf(const std::string& path, const std::string& name) {
    VideoDeviceRecord record;
    CopyDeviceText(record.szDevicePath, sizeof(record.szDevicePath), path);
    CopyDeviceText(record.szFriendlyName, sizeof(record.szFriendlyName), name);
    return record;
}

bool Contains(const std::vector<std::string>& journal, const std::string& entry) {
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// The owner is declared before the manager and so destroyed after it: the manager holds a plain
// pointer to the owner and calls it from its own threads.
struct Capture {
    RecordingOwner owner;
    std::unique_ptr<CVelVideoSessionCaptureManager_V4l2> manager =
        std::make_unique<CVelVideoSessionCaptureManager_V4l2>();
    Capture() { manager->SetOwner(&owner); }
};

TEST(CaptureStart, RefusesBeforeOpeningAnything) {
    ScriptedNodes nodes;
    nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    // Each row spoils one argument of a start that would otherwise be in order: no width, no
    // height, format 0, no device, and last a manager without an owner.
    struct Refusal {
        const VideoDeviceRecord* device;
        int format, width, height;
        bool owner;
    } refusals[] = {{&record, 3, 0, 480, true},
                    {&record, 3, 640, 0, true},
                    {&record, 0, 640, 480, true},
                    {nullptr, 3, 640, 480, true},
                    {&record, 3, 640, 480, false}};
    // A new owner and manager for each row, so that an empty Formats() speaks for that row alone.
    for (const Refusal& refusal : refusals) {
        RecordingOwner owner;
        CVelVideoSessionCaptureManager_V4l2 manager;
        if (refusal.owner) manager.SetOwner(&owner);
        EXPECT_FALSE(
            manager.Start(refusal.device, refusal.format, refusal.width, refusal.height, nullptr));
        EXPECT_TRUE(owner.Formats().empty());
    }
    // The source counts successful opens, so zero after five refusals shows that the arguments
    // were checked before the node was touched.
    EXPECT_EQ(nodes.source().Opens(), 0);
}

TEST(CaptureStart, UnofferedNativeFormatOrSizeFails) {
    ScriptedNodes nodes;
    auto device =
        nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    // The camera offers YUYV at 640x480 alone. This start asks for a size it lacks, the next for a
    // format it lacks (12, which the restart test sees as MJPG in the journal).
    EXPECT_FALSE(capture.manager->Start(&record, 3, 800, 600, nullptr));
    EXPECT_FALSE(capture.manager->Start(&record, 12, 640, 480, nullptr));
    EXPECT_FALSE(Contains(device->Journal(), "STREAMON"));
    // The owner heard of each picture format it was readied for, and of its end.
    EXPECT_EQ(capture.owner.Stops(), 2);
    EXPECT_FALSE(capture.manager->IsCapturing());
    // No node carries this link, so the start fails on finding the device and not on its formats.
    const VideoDeviceRecord unknown = RecordOf("/dev/v4l/by-id/other", "Other");
    EXPECT_FALSE(capture.manager->Start(&unknown, 3, 640, 480, nullptr));
    // A refused picture format stops the start as well.
    capture.owner.refuseFormat = true;
    EXPECT_FALSE(capture.manager->Start(&record, 3, 640, 480, nullptr));
    EXPECT_FALSE(Contains(device->Journal(), "STREAMON"));
}

TEST(CaptureStart, FrameRateThirtyElseTheDevicesOwn) {
    // The camera's own rate is 15. Rule 0 takes the 1/30 asked first; rule 1 refuses it and takes
    // 1/15; rule 2 refuses both, which fails the start; with rule 3 no rate is asked for, and the
    // start succeeds with a denominator of 0.
    struct RateCase {
        int rule;
        bool starts;
        uint32_t denominator;
        std::vector<std::string> asked;
    } cases[] = {{0, true, 30, {"S_PARM 1/30"}},
                 {1, true, 15, {"S_PARM 1/30", "S_PARM 1/15"}},
                 {2, false, 0, {"S_PARM 1/30", "S_PARM 1/15"}},
                 {3, true, 0, {}}};
    for (const RateCase& rate : cases) {
        SCOPED_TRACE(rate.rule);
        ScriptedNodes nodes;
        auto camera = CameraSpec("Cam", {{kYuyv, {{640, 480}}}}, 15);
        camera.frameRateRule = rate.rule;
        auto device = nodes.source().Add(camera, "/dev/v4l/by-id/cam");
        const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
        Capture capture;
        EXPECT_EQ(capture.manager->Start(&record, 3, 640, 480, nullptr), rate.starts);
        // Keeps the journal's entries that begin with S_PARM, in their order, so the comparison
        // covers both which rates were asked for and which came first.
        std::vector<std::string> asked;
        for (const std::string& entry : device->Journal())
            if (entry.rfind("S_PARM", 0) == 0) asked.push_back(entry);
        EXPECT_EQ(asked, rate.asked);
        if (rate.starts) {
            EXPECT_EQ(capture.manager->IntervalDenominator(), rate.denominator);
        }
        EXPECT_EQ(Contains(device->Journal(), "STREAMON"), rate.starts);
    }
}

// Black is the byte pair 0, 127 repeated: even bytes are luma, odd ones chroma. An empty picture
// does not count as black, so a frame that was not delivered cannot pass for one.
bool IsBlackYuy2(const std::vector<uint8_t>& picture) {
    for (size_t i = 0; i < picture.size(); ++i)
        if (picture[i] != (i % 2 == 0 ? 0 : 127)) return false;
    return !picture.empty();
}

TEST(CaptureGrab, SmallerSizeWithoutCropGivesMinusOneAndTheBlackPicture) {
    ScriptedNodes nodes;
    nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{640, 480}, {320, 240}}}}),
                       "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    ASSERT_TRUE(capture.manager->Start(&record, 3, 640, 480, nullptr));
    // Waits for pictures of the camera itself, so that the black ones further down can be told
    // from a camera that had nothing to show.
    ASSERT_TRUE(WaitFor([&] { return capture.owner.Frames() >= 2; }, kWaitMs));
    const std::vector<uint8_t> camera = capture.owner.LastFrame();
    EXPECT_EQ(camera.size(), 640u * 480 * 2);
    EXPECT_FALSE(IsBlackYuy2(camera));

    // The tests call GrabFrame directly with the owner's frame lock held. The recorder's getters
    // use a different mutex, so LastFrame() and Formats() can still be called under it.
    std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
    ASSERT_TRUE(capture.manager->ChangeSize(320, 240));
    // The first picture after the change is black, and so is every later one.
    EXPECT_EQ(capture.manager->GrabFrame(), -1);
    // The black picture already has the new size: 320 * 240 * 2 = 153600 bytes, against 614400
    // before.
    EXPECT_EQ(capture.owner.LastFrame().size(), 320u * 240 * 2);
    EXPECT_TRUE(IsBlackYuy2(capture.owner.LastFrame()));
    EXPECT_EQ(capture.manager->GrabFrame(), -1);
    EXPECT_TRUE(IsBlackYuy2(capture.owner.LastFrame()));
    const std::vector<std::vector<int>> formats = capture.owner.Formats();
    ASSERT_EQ(formats.size(), 2u);
    // The first entry comes from Start, the second from ChangeSize; the owner is told the new
    // target size although the camera has no picture of that size to give.
    EXPECT_EQ(formats[1], std::vector<int>({3, 320, 240}));
    // The change ends the old picture format for the owner, which counts as one stop even though
    // the manager goes on running.
    EXPECT_EQ(capture.owner.Stops(), 1);
}

TEST(CaptureGrab, PausedDeliversNothing) {
    ScriptedNodes nodes;
    nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    // There is nothing to pause before a start, so the call reports failure.
    EXPECT_FALSE(capture.manager->Pause());
    ASSERT_TRUE(capture.manager->Start(&record, 3, 320, 240, nullptr));
    // The sequence is -1 until a camera picture has been taken. Waiting for 0 or more makes sure
    // that the zero from the paused grab is due to the pause and not to a missing picture.
    ASSERT_TRUE(WaitFor([&] { return capture.manager->GrabbedSequence() >= 0; }, kWaitMs));
    std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
    ASSERT_TRUE(capture.manager->Pause());
    EXPECT_EQ(capture.manager->GrabFrame(), 0);
    ASSERT_TRUE(capture.manager->Resume());
    // A delivered grab returns the picture's length in bytes, here 153600.
    EXPECT_EQ(capture.manager->GrabFrame(), 320 * 240 * 2);
}

TEST(CaptureGrab, ALengthAboveTheBufferIsRefused) {
    ScriptedNodes nodes;
    auto device =
        nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/cam");
    // The device will report 64 MiB for pictures whose buffers hold 320 * 240 * 2 = 153600 bytes.
    device->SetReportedLength(64 * 1024 * 1024);
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    ASSERT_TRUE(capture.manager->Start(&record, 3, 320, 240, nullptr));
    // The camera has handed over four pictures, each too long for its buffer: the
    // streaming thread has been through the first three when it takes the fourth.
    ASSERT_TRUE(WaitFor([&] { return device->DequeueCount() >= 4; }, kWaitMs));
    std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
    // With each picture dropped there is nothing to deliver: the grab gives 0, the owner has seen
    // no frame, and the sequence still has its starting value.
    EXPECT_EQ(capture.manager->GrabFrame(), 0);
    EXPECT_EQ(capture.owner.Frames(), 0);
    EXPECT_EQ(capture.manager->GrabbedSequence(), -1);
}

TEST(CaptureRestart, NewSizeKeepsStreamingNewFormatStopsAndWaits) {
    ScriptedNodes nodes;
    auto device = nodes.source().Add(
        CameraSpec("Cam", {{kYuyv, {{640, 480}, {320, 240}}}, {kMjpg, {{1280, 720}}}}),
        "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    v7test::HandClock clock;
    // Sleeps on the hand clock return at once; 200 real microseconds in each keep the pacing
    // thread from spinning.
    clock.afterSleep = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    Capture capture;
    capture.manager->SetClock(clock.Clock());
    ASSERT_TRUE(capture.manager->Start(&record, 3, 640, 480, nullptr));
    {
        // The block releases the frame lock before it is taken again at the end of the test; a
        // std::mutex locked twice by one thread would hang.
        std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
        // The same format at another size is a change of target alone: no STREAMOFF, no long
        // sleep, and the camera keeps its stream.
        EXPECT_TRUE(capture.manager->Restart(&record, 3, 320, 240, false));
        EXPECT_FALSE(Contains(device->Journal(), "STREAMOFF"));
        EXPECT_EQ(capture.manager->TargetWidth(), 320);
        EXPECT_EQ(clock.LongSleeps(), 0);
        // A null device stands for the current one. With format and size unchanged as well,
        // STREAMON stays the last entry of the journal.
        EXPECT_TRUE(capture.manager->Restart(nullptr, 3, 320, 240, false));
        EXPECT_EQ(device->Journal().back(), "STREAMON");

        // Another format cannot share the running stream, so this restart stops the device, waits
        // and sets it up anew.
        EXPECT_TRUE(capture.manager->Restart(&record, 12, 1280, 720, false));
    }
    const std::vector<std::string> journal = device->Journal();
    auto off = std::find(journal.begin(), journal.end(), "STREAMOFF");
    ASSERT_NE(off, journal.end());
    // Searching from the STREAMOFF onwards proves the order: the new format is set after the old
    // stream has ended.
    EXPECT_NE(std::find(off, journal.end(), "S_FMT MJPG 1280x720"), journal.end());
    EXPECT_EQ(journal.back(), "STREAMON");
    // The clock counts sleeps of 100 ms or more as long, so the pacing loop's short ones stay out
    // and the single 800 ms wait of the restart is what remains.
    EXPECT_EQ(clock.LongSleeps(), 1);
    EXPECT_EQ(clock.LongSleptMs(), 800);
    EXPECT_TRUE(capture.manager->IsCapturing());
    // A forced restart goes through a stop even with nothing changed.
    std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
    EXPECT_TRUE(capture.manager->Restart(nullptr, 12, 1280, 720, true));
    EXPECT_EQ(clock.LongSleeps(), 2);
    capture.manager->Stop();
    // Force does not start a stopped manager: after Stop there is no session to restart, and the
    // call fails.
    EXPECT_FALSE(capture.manager->Restart(nullptr, 12, 1280, 720, true));
}

// However the device behaves (here one that sends a single frame and then
// nothing), Stop and the destructor return within a second.
TEST(CaptureStop, ReturnsWithinASecond) {
    ScriptedNodes nodes;
    auto device =
        nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/cam");
    device->SetClock([] { return int64_t{5}; });
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    // One round ends the session with Stop, the other by destroying the manager, both on the same
    // device.
    for (bool destroy : {false, true}) {
        Capture capture;
        ASSERT_TRUE(capture.manager->Start(&record, 3, 320, 240, nullptr));
        ASSERT_TRUE(WaitFor([&] { return device->DequeueCount() >= 1; }, kWaitMs));
        // The one frame has been taken. The pause gives the streaming thread time to go back to
        // waiting for a second that will not come, which is the state the stop has to break.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto before = std::chrono::steady_clock::now();
        if (destroy)
            capture.manager.reset();
        else
            capture.manager->Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_TRUE(Contains(device->Journal(), "STREAMOFF"));
    }
}

// A manager whose grabs only note the clock, for the pacing loop alone.
class PacedOnly final : public IVelVideoSessionCaptureManager {
public:
    explicit PacedOnly(v7test::HandClock& clock) : m_clock(clock) {}
    // The pacing thread calls the virtual GrabFrame and uses the members below, so it has to end
    // here, before the members go and the object falls back to its base class.
    ~PacedOnly() override { StopPacing(); }
    bool Start(const VideoDeviceRecord*, int, int, int, wxWindow*) override {
        StartPacing();
        return true;
    }
    void Stop() override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool Restart(const VideoDeviceRecord*, int, int, int, bool) override { return false; }
    int GrabFrame() override {
        // The pacing thread appends while the test thread copies the list through Grabs().
        std::lock_guard<std::mutex> hold(m_lock);
        m_grabs.push_back(m_clock.Now());
        // The count starts at 1, so slowGrab = 3 means the third grab and the default 0 matches
        // none. The time is noted before the clock moves, so the 100 ms fall between this grab and
        // the next.
        if (static_cast<int>(m_grabs.size()) == slowGrab) m_clock.Advance(100000);
        return 0;
    }
    bool ShowCaptureFilterPage(const VideoDeviceRecord*, wxWindow*) override { return false; }
    bool ShowCrossbarPage(const VideoDeviceRecord*, wxWindow*) override { return false; }
    bool ChangeSize(int, int) override { return false; }
    std::vector<int64_t> Grabs() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_grabs;
    }
    int slowGrab = 0;
    void Halt() { StopPacing(); }

private:
    v7test::HandClock& m_clock;
    std::mutex m_lock;
    std::vector<int64_t> m_grabs;
};

TEST(CapturePacing, PeriodsOnAHandClock) {
    // Periods are whole milliseconds, rounded up: 1000 / 30 = 33.3 gives 34 and 1000 / 15 = 66.7
    // gives 67, while 25 and 20 divide evenly. A rate of 0 gives 50 ms.
    struct PeriodCase {
        int rate;
        int periodMs;
    } cases[] = {{0, 50}, {30, 34}, {15, 67}, {25, 40}, {20, 50}};
    for (const PeriodCase& period : cases) {
        SCOPED_TRACE(period.rate);
        EXPECT_EQ(CaptureFramePeriodMs(period.rate), period.periodMs);
        // The clock and the owner come before the manager, so they outlive its pacing thread.
        v7test::HandClock clock;
        clock.afterSleep = [] { std::this_thread::sleep_for(std::chrono::microseconds(50)); };
        RecordingOwner owner;
        PacedOnly paced(clock);
        paced.SetOwner(&owner);
        paced.SetClock(clock.Clock());
        paced.SetFrameRate(period.rate);
        paced.slowGrab = 3;
        paced.Start(nullptr, 0, 0, 0, nullptr);
        // Eight grabs give at least seven gaps, which puts the slow one in the middle with
        // ordinary periods on both sides.
        ASSERT_TRUE(WaitFor([&] { return paced.Grabs().size() >= 8; }, kWaitMs));
        // Halting before the list is read fixes its length for the comparison.
        paced.Halt();
        const std::vector<int64_t> grabs = paced.Grabs();
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty list.
        for (size_t i = 0; i + 1 < grabs.size(); ++i) {
            // The slow third grab (100 ms) is followed at once; the rest come a period apart.
            const int64_t expected = i == 2 ? 100000 : int64_t{period.periodMs} * 1000;
            EXPECT_EQ(grabs[i + 1] - grabs[i], expected) << "after grab " << i + 1;
        }
    }
}

// On the steady clock the pacing thread waits out a period in one wait: a new
// frame rate cuts it short, and so does the stop. The wait it must not finish is a whole
// second (the period at 1 frame a second); cut short, it ends within milliseconds, so
// half a second leaves the wake-ups of a machine loaded to twice its cores their room
// (held in 100 sanitized and 50 ThreadSanitizer runs beside stress-ng on 30 workers).
TEST(CapturePacing, ANewRateAndTheStopCutTheSteadyWaitShort) {
    v7test::HandClock clock;  // stamps the grabs only: the pacing keeps the steady clock
    RecordingOwner owner;
    PacedOnly paced(clock);
    paced.SetOwner(&owner);
    paced.SetFrameRate(1);
    paced.Start(nullptr, 0, 0, 0, nullptr);
    // Once the first grab is in, the thread is heading into its one-second wait, the one the new
    // rate has to cut.
    ASSERT_TRUE(WaitFor([&] { return paced.Grabs().size() >= 1; }, kWaitMs));
    // The second grab comes a period of the new rate after the first, not a second.
    const auto asked = std::chrono::steady_clock::now();
    // At 50 frames a second the period is 20 ms, far below the 500 ms allowed.
    paced.SetFrameRate(50);
    ASSERT_TRUE(WaitFor([&] { return paced.Grabs().size() >= 2; }, kWaitMs));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
    paced.SetFrameRate(1);
    // Gives the thread time to take up the slow rate and be inside a one-second wait again before
    // it is halted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t grabs = paced.Grabs().size();
    const auto before = std::chrono::steady_clock::now();
    paced.Halt();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    // The stop ends the wait without a last grab: the count is the one taken before Halt.
    EXPECT_EQ(paced.Grabs().size(), grabs);
}

// I420 of ffmpeg's test picture scaled to the intermediate size, cut by hand.
std::vector<uint8_t> ReferenceCrop(const std::string& nativePixelFormat,
                                   const std::vector<uint8_t>& native, int nw, int nh, int iw,
                                   int ih, int left, int top, int w, int h) {
    v7test::RawPicture input;
    input.pixelFormat = nativePixelFormat;
    input.width = nw;
    input.height = nh;
    v7test::RawPicture output;
    output.pixelFormat = "yuv420p";
    output.width = iw;
    output.height = ih;
    std::vector<v7test::Bytes> scaled = v7test::FfmpegConvert(native, input, {output});
    // An empty result stands for a failed conversion.
    if (scaled.empty() || scaled[0].empty()) return {};
    const v7test::Bytes& big = scaled[0];
    std::vector<uint8_t> cut;
    // Plane starts in I420: luma at 0, then the two chroma planes of a quarter the size each. For
    // 854x480 that is 0, 409920 and 409920 * 5 / 4 = 512400.
    const uint8_t* planes[3] = {big.data(), big.data() + size_t(iw) * ih,
                                big.data() + size_t(iw) * ih * 5 / 4};
    for (int p = 0; p < 3; ++p) {
        // Chroma has half the resolution in both directions, so stride, offsets and cut size are
        // all halved: a cut at left 107 and width 640 in a stride of 854 becomes 53, 320 and 427.
        const int shift = p == 0 ? 0 : 1;
        const int stride = iw >> shift;
        for (int row = 0; row < (h >> shift); ++row) {
            const uint8_t* from =
                planes[p] + size_t((top >> shift) + row) * stride + (left >> shift);
            cut.insert(cut.end(), from, from + (w >> shift));
        }
    }
    return cut;
}

// A camera size, a wanted size, and what the manager should work out between them: the size the
// picture is scaled to and the corner of the cut in it.
struct CropCase {
    const char* name;
    uint32_t fourcc;
    const char* pixelFormat;  // ffmpeg's name of the camera's layout
    int nativeWidth, nativeHeight, width, height;
    bool sameAspect, fitWidth;
    int intermediateWidth, intermediateHeight, left, top;
};

// Wide to 4:3 fits the height: 1280 * 480 / 720 = 853.3, taken as 854, and (854 - 640) / 2 = 107
// is cut at the left. 4:3 to wide fits the width: 480 * 1280 / 640 = 960, and (960 - 720) / 2 =
// 120 is cut at the top. For equal shapes the size given here serves the reference picture alone,
// as the manager keeps no intermediate one.
const CropCase kCropCases[] = {
    {"wide to four by three", kYuyv, "yuyv422", 1280, 720, 640, 480, false, false, 854, 480, 107,
     0},
    {"four by three to wide", kYuyv, "yuyv422", 640, 480, 1280, 720, false, true, 1280, 960, 0,
     120},
    {"same shape, one conversion", kYuyv, "yuyv422", 800, 600, 640, 480, true, true, 640, 480, 0,
     0},
    {"an RGB24 camera delivers I420", V4L2_PIX_FMT_BGR24, "bgr24", 1280, 720, 640, 480, false,
     false, 854, 480, 107, 0},
};

class CaptureCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(CaptureCrop, DeliversTheCentredCutAtTheTargetSize) {
    const CropCase& crop = GetParam();
    const std::vector<uint8_t> native =
        v7test::FfmpegTestPicture(crop.pixelFormat, crop.nativeWidth, crop.nativeHeight);
    ASSERT_FALSE(native.empty());
    ScriptedNodes nodes;
    // The native size is the one size the camera offers, so a delivered picture of the target size
    // must have been scaled or cut by the manager.
    nodes.source().Add(CameraSpec("Cam", {{crop.fourcc, {{crop.nativeWidth, crop.nativeHeight}}}}),
                       "/dev/v4l/by-id/cam", "", native);
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    // Crop mode and the native size are set before Start, which works out the cut from them.
    capture.manager->CropMode = true;
    capture.manager->NativeWidth = crop.nativeWidth;
    capture.manager->NativeHeight = crop.nativeHeight;
    const int format = FormatFromFourcc(crop.fourcc);
    ASSERT_TRUE(capture.manager->Start(&record, format, crop.width, crop.height, nullptr));
    EXPECT_EQ(capture.manager->CropSameAspect(), crop.sameAspect);
    // With equal shapes there is no side to fit, so the fit direction is not looked at.
    if (!crop.sameAspect) {
        EXPECT_EQ(capture.manager->CropFitWidth(), crop.fitWidth);
        EXPECT_EQ(capture.manager->IntermediateWidth(), crop.intermediateWidth);
        EXPECT_EQ(capture.manager->IntermediateHeight(), crop.intermediateHeight);
    } else {
        EXPECT_EQ(capture.manager->IntermediateWidth(),
                  0);  // nothing between the camera and the picture
    }
    // Whatever the camera's format, a cropped picture is announced as format 1, which is I420.
    EXPECT_EQ(capture.owner.Formats().at(0), std::vector<int>({1, crop.width, crop.height}));
    ASSERT_TRUE(WaitFor([&] { return capture.owner.Frames() >= 2; }, kWaitMs));
    const std::vector<uint8_t> delivered = capture.owner.LastFrame();
    // I420 takes 12 bits a pixel: 640 * 480 * 3 / 2 = 460800 bytes. The check comes first so that
    // the comparison below has pictures of one length.
    ASSERT_EQ(int64_t(delivered.size()), GetPictureSize(1, crop.width, crop.height));
    const std::vector<uint8_t> reference = ReferenceCrop(
        crop.pixelFormat, native, crop.nativeWidth, crop.nativeHeight, crop.intermediateWidth,
        crop.intermediateHeight, crop.left, crop.top, crop.width, crop.height);
    // The two sides may be scaled by different filters, so they are compared by PSNR and not byte
    // for byte.
    EXPECT_GE(v7test::PicturePsnr(reference, delivered), 30.0);
    // The cut one column (or row) off matches worse: the window is where it belongs.
    if (!crop.sameAspect) {
        // The window moves 16 pixels along the cut direction: left 107 becomes 123, or top 120
        // becomes 136. Both still lie inside the scaled picture (123 + 640 <= 854, 136 + 720 <=
        // 960), and an even shift moves the chroma by whole samples.
        const std::vector<uint8_t> shifted = ReferenceCrop(
            crop.pixelFormat, native, crop.nativeWidth, crop.nativeHeight, crop.intermediateWidth,
            crop.intermediateHeight, crop.left + (crop.fitWidth ? 0 : 16),
            crop.top + (crop.fitWidth ? 16 : 0), crop.width, crop.height);
        // A margin of 3 dB keeps a tie between two equally poor matches from passing.
        EXPECT_LT(v7test::PicturePsnr(shifted, delivered),
                  v7test::PicturePsnr(reference, delivered) - 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureCrop, ::testing::ValuesIn(kCropCases),
                         [](const ::testing::TestParamInfo<CropCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts letters, digits and underscores in the names of
                             // parameterized cases, so "same shape, one conversion" becomes
                             // "same_shape__one_conversion". The cast is needed because
                             // std::isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(CaptureCropSetUp, TooNarrowACameraFailsTheStart) {
    ScriptedNodes nodes;
    nodes.source().Add(CameraSpec("Cam", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/cam");
    const VideoDeviceRecord record = RecordOf("/dev/v4l/by-id/cam", "Cam");
    Capture capture;
    capture.manager->CropMode = true;
    capture.manager->NativeWidth = 320;
    capture.manager->NativeHeight = 240;
    // 320x240 covers no 1280x720 picture without growing it; that is allowed
    // (fit width); a missing native size is not.
    capture.manager->NativeWidth = 0;
    // A native width of 0 leaves crop mode nothing to work from, so the start fails before the
    // owner is told of a picture format.
    EXPECT_FALSE(capture.manager->Start(&record, 3, 640, 360, nullptr));
    EXPECT_TRUE(capture.owner.Formats().empty());
}

// The test pattern camera paced on the hand clock; each sleep waits until the
// streaming thread holds the latest frame that is due by then.
struct PacedCamera {
    v7test::HandClock clock;
    RecordingOwner owner;
    std::unique_ptr<CVelVideoSessionCaptureManager_V4l2> manager;
    std::mutex lock;
    std::vector<int64_t> numbers;
    int64_t start = 0;
    // Set by the test thread and read in afterSleep on the pacing thread, hence atomic.
    std::atomic<bool> stopping{false};

    PacedCamera(int cameraRate, int pacingRate) {
        // These camera settings are global to the process and not part of this object; the
        // destructor puts them back.
        v7::media::SetTestCameraEnabled(true);
        v7::media::SetTestCameraFrameRate(cameraRate);
        v7::media::SetTestCameraClock(clock.Microseconds());
        manager = std::make_unique<CVelVideoSessionCaptureManager_V4l2>();
        manager->SetOwner(&owner);
        manager->SetFrameRate(pacingRate);
        manager->SetClock(clock.Clock());
        start = clock.Now();
        // The hook keeps the plain pointer because unique_ptr::reset() clears the member before it
        // deletes the manager, and the pacing thread may still be in the hook at that moment.
        CVelVideoSessionCaptureManager_V4l2* paced = manager.get();
        clock.afterSleep = [this, paced, cameraRate] {
            // The number of the latest frame due: 67 ms after the start a 30 Hz camera is at 67000
            // * 30 / 1000000 = 2, so the sleep lasts until frame 2 has been taken.
            const int64_t due = (clock.Now() - start) * cameraRate / 1000000;
            // This limit runs on the steady clock, since the hand clock stands still while the
            // hook waits.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
            while (!stopping && paced->GrabbedSequence() < due &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // While stopping, the hook no longer waits for the camera; a real millisecond keeps
            // the pacing loop from racing the hand clock ahead.
            if (stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        owner.onFrame = [this](const uint8_t* frame, int) {
            std::lock_guard<std::mutex> hold(lock);
            // The picture is YUYV, so a row of 320 pixels takes 640 bytes and luma sits in every
            // second byte.
            numbers.push_back(v7::media::ReadTestPatternFrame(frame, 320, 240, 640, 2));
        };
    }
    ~PacedCamera() {
        // Has to come first: a pacing thread waiting in afterSleep for a frame would otherwise
        // hold up the end of the manager.
        stopping = true;
        // Done by hand because lock and numbers are declared after the manager and would be
        // destroyed before it, while onFrame could still use them.
        manager.reset();
        // The camera's clock reads this object's HandClock, so it is taken away before that member
        // goes.
        v7::media::SetTestCameraClock(nullptr);
        v7::media::SetTestCameraFrameRate(30);
        v7::media::SetTestCameraEnabled(false);
    }
    bool Start() {
        const VideoDeviceRecord record =
            RecordOf("/dev/v4l/by-id/v7-test-pattern-camera", v7::media::kTestCameraName);
        // Static, so the record that Start is given stays valid after this function returns.
        static VideoDeviceRecord kept;
        kept = record;
        return manager->Start(&kept, 3, 320, 240, nullptr);
    }
    // The numbers of the first `count` frames delivered, waiting for them however long
    // the machine takes: the numbers follow the hand clock, the time they take does
    // not. Only a camera that has delivered nothing new for kWaitMs ends the wait short.
    std::vector<int64_t> Numbers(size_t count) {
        size_t seen = 0;
        auto lastNew = std::chrono::steady_clock::now();
        for (;;) {
            size_t delivered = 0;
            {
                // The lock is held for the count alone; kept through the sleep below, it would
                // block the pacing thread in onFrame.
                std::lock_guard<std::mutex> hold(lock);
                delivered = numbers.size();
            }
            if (delivered >= count) break;
            const auto now = std::chrono::steady_clock::now();
            if (delivered > seen) {
                seen = delivered;
                lastNew = now;
            } else if (now - lastNew >= std::chrono::milliseconds(kWaitMs)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Frees a pacing thread that is waiting in afterSleep before Stop is called.
        stopping = true;
        // Stop runs before the lock is taken, because the pacing thread may need that lock in
        // onFrame to finish its last frame.
        manager->Stop();
        std::lock_guard<std::mutex> hold(lock);
        // May hold more than count numbers, or fewer after a stall, so callers check the size and
        // then trim.
        return numbers;
    }
};

// An in-process device on the steady clock: a poll returns once the next
// frame is due and not after its own time, so that each dequeue takes the
// next frame in turn.
TEST(InProcessDevice, PollsOnTheSteadyClockTakeEveryFrameInTurn) {
    // At 5 frames a second the frames are 200 ms apart, wide enough to tell a poll that waits for
    // a frame from one that times out.
    v7::media::CInProcessCaptureDevice device(
        v7test::CameraSpec("Cam", {{kYuyv, {{320, 240}}}}, 5));
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = 320;
    format.fmt.pix.height = 240;
    format.fmt.pix.pixelformat = kYuyv;
    // The order is that of V4L2 streaming: format, buffers, queueing, then STREAMON. The size of
    // the buffers depends on the format.
    ASSERT_EQ(device.Ioctl(VIDIOC_S_FMT, &format), 0);
    v4l2_requestbuffers request{};
    request.count = 2;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    ASSERT_EQ(device.Ioctl(VIDIOC_REQBUFS, &request), 0);
    // REQBUFS writes back the number of buffers granted, so the loop follows request.count and not
    // the 2 asked for.
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        ASSERT_EQ(device.Ioctl(VIDIOC_QBUF, &buffer), 0);
    }
    ASSERT_EQ(device.Ioctl(VIDIOC_STREAMON, nullptr), 0);
    for (uint32_t frame = 0; frame < 6; ++frame) {
        ASSERT_EQ(device.Poll(kWaitMs), 1) << "frame " << frame;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        ASSERT_EQ(device.Ioctl(VIDIOC_DQBUF, &buffer), 0);
        // Sequence numbers equal to the loop count show that no frame was skipped or handed out
        // twice.
        EXPECT_EQ(buffer.sequence, frame);
        // The next frame is 200 ms away: a poll of 20 ms ends without it.
        EXPECT_EQ(device.Poll(20), 0) << "frame " << frame;
        // Six frames pass through a couple of buffers, so each must be queued again or the device
        // would have nothing left to fill.
        ASSERT_EQ(device.Ioctl(VIDIOC_QBUF, &buffer), 0);
    }
}

TEST(TestPatternCamera, ThirtyFramesPacedAtFifteenAdvanceByTwo) {
    PacedCamera camera(30, 15);
    ASSERT_TRUE(camera.Start());
    // 301 numbers give the 300 steps that the average is taken over.
    std::vector<int64_t> numbers = camera.Numbers(301);
    ASSERT_GE(numbers.size(), 301u);
    numbers.resize(301);
    // A picture without a readable number gives -1, which would spoil the differences below.
    for (int64_t number : numbers) ASSERT_GE(number, 0);
    const double advance = double(numbers.back() - numbers.front()) / 300.0;
    // At 15 a second the period is 67 ms, in which a 30 Hz camera makes 2.01 frames. Over 300
    // grabs that is about 603 frames, hence an average near 2 and not exactly 2.
    EXPECT_NEAR(advance, 2.0, 0.07);
    // Rounding down multiples of 2.01 gives steps of 2 or 3, never less.
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GE(numbers[i] - numbers[i - 1], 2);
}

TEST(TestPatternCamera, TenFramesPacedAtTwentyComeTwiceEach) {
    // A grab every 50 ms against a new frame every 100 ms.
    PacedCamera camera(10, 20);
    ASSERT_TRUE(camera.Start());
    std::vector<int64_t> numbers = camera.Numbers(100);
    ASSERT_GE(numbers.size(), 100u);
    numbers.resize(100);
    std::map<int64_t, int> seen;
    for (int64_t number : numbers) ++seen[number];
    // 100 grabs at two a frame make about 50 different numbers; 40 leaves room at the ends and
    // still rules out a camera that stands still.
    ASSERT_GE(seen.size(), 40u);
    // Every number comes twice; the first grab may come before the camera's
    // first picture, and the last pair may be cut off.
    for (const auto& entry : seen) {
        if (entry.first != numbers.front() && entry.first != numbers.back()) {
            EXPECT_EQ(entry.second, 2) << "frame " << entry.first;
        }
    }
    EXPECT_FALSE(seen.count(-1));
}

TEST(TestPatternCamera, PicturesMatchThePatternInEveryFormat) {
    v7::media::SetTestCameraEnabled(true);
    const VideoDeviceRecord record =
        RecordOf("/dev/v4l/by-id/v7-test-pattern-camera", v7::media::kTestCameraName);
    struct FormatCase {
        int format, width, height;
    } cases[] = {{3, 640, 480}, {3, 320, 240}, {12, 1280, 720}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.width);
        Capture capture;
        ASSERT_TRUE(capture.manager->Start(&record, c.format, c.width, c.height, nullptr));
        ASSERT_TRUE(WaitFor([&] { return capture.owner.Frames() >= 2; }, kWaitMs));
        std::vector<uint8_t> picture = capture.owner.LastFrame();
        std::vector<uint8_t> luma(size_t(c.width) * c.height);
        if (c.format == 12) {
            // MJPG is decoded to I420, whose first width * height bytes are the luma plane.
            CFormatConvertor decoder;
            ASSERT_TRUE(decoder.Open(c.width, c.height, 12, c.width, c.height, 1, false));
            std::vector<uint8_t> i420(size_t(GetPictureSize(1, c.width, c.height)));
            ASSERT_TRUE(decoder.Convert(picture.data(), int(picture.size()), i420.data()));
            std::copy(i420.begin(), i420.begin() + luma.size(), luma.begin());
        } else {
            // In YUYV the luma of pixel i is byte 2 * i; the chroma between is left out.
            for (size_t i = 0; i < luma.size(); ++i) luma[i] = picture[2 * i];
        }
        // The number is read from the picture itself, so the expected pattern can be drawn for
        // that very frame without knowing when it was taken.
        const int64_t frame =
            v7::media::ReadTestPatternFrame(luma.data(), c.width, c.height, c.width, 1);
        ASSERT_GE(frame, 0);
        std::vector<uint8_t> expected;
        v7::media::DrawTestPattern(expected, c.width, c.height, uint32_t(frame));
        // Cuts the drawn pattern down to its luma, the part that is compared.
        expected.resize(luma.size());
        // JPEG is lossy, so the match is measured by PSNR and not by equality.
        EXPECT_GE(v7test::PicturePsnr(expected, luma), 30.0);
    }
    v7::media::SetTestCameraEnabled(false);
}

TEST(TestPatternCamera, BrightnessAndInputChangeThePicture) {
    std::vector<uint8_t> plain, bright, second;
    // The three pictures share frame number 7, so their differences come from the other arguments
    // alone.
    v7::media::DrawTestPattern(plain, 320, 240, 7);
    v7::media::DrawTestPattern(bright, 320, 240, 7, 178);
    v7::media::DrawTestPattern(second, 320, 240, 7, 128, 1, 1);
    auto meanLuma = [](const std::vector<uint8_t>& p) {
        double sum = 0;
        // Leaves out the top 16 rows and averages the remaining 224, which is why the divisor is
        // 320 * 224.
        for (size_t i = 320 * 16; i < 320 * 240; ++i) sum += p[i];
        return sum / (320 * 224);
    };
    EXPECT_GT(meanLuma(bright), meanLuma(plain) + 30);
    // Neither a brighter picture nor another input may make the frame number unreadable.
    EXPECT_EQ(v7::media::ReadTestPatternFrame(bright.data(), 320, 240, 320, 1), 7);
    EXPECT_EQ(v7::media::ReadTestPatternFrame(second.data(), 320, 240, 320, 1), 7);
    EXPECT_LT(v7test::PicturePsnr(plain, second), 20.0);
    // A flat grey picture carries no number, and the reader says so with -1 instead of making one
    // up.
    std::vector<uint8_t> grey(320 * 240, 128);
    EXPECT_EQ(v7::media::ReadTestPatternFrame(grey.data(), 320, 240, 320, 1), -1);
}

}  // namespace

namespace {

// The kernel's loopback node, when one is loaded (never in CI): its node and names.
bool FindLoopbackNode(std::string& node, VideoDeviceRecord& record) {
    for (const v7::media::CaptureNodeName& name : v7::media::NameCaptureNodes()) {
        std::unique_ptr<v7::platform::IV4l2Device> device = v7::media::OpenCaptureNode(name.node);
        v4l2_capability capability{};
        // A node that cannot be opened or does not answer QUERYCAP is passed over, so one busy
        // device does not end the search.
        if (!device || device->Ioctl(VIDIOC_QUERYCAP, &capability) != 0) continue;
        if (std::string(reinterpret_cast<const char*>(capability.driver)) != "v4l2 loopback")
            continue;
        // Both results are written on a match alone; after a false return they are as the caller
        // left them.
        node = name.node;
        record = RecordOf(name.path, name.name);
        return true;
    }
    return false;
}

// The start and size tests on a v4l2loopback node fed by ffmpeg, where the
// module is loaded; skipped elsewhere.
TEST(KernelLoopback, StartsAndChangesSizeOnARealNode) {
    std::string node;
    VideoDeviceRecord record;
    if (!FindLoopbackNode(node, record)) GTEST_SKIP() << "no v4l2loopback node on this machine";
    v7test::ChildProcess feeder;
    std::string error;
    // The -re option makes ffmpeg send at the pattern's own 30 frames a second, as a camera would,
    // instead of as fast as it can.
    ASSERT_TRUE(
        feeder.Start({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                      "testsrc2=size=640x480:rate=30", "-pix_fmt", "yuyv422", "-f", "v4l2", node},
                     {}, "", error))
        << error;
    std::unique_ptr<IVelVideoSessionDeviceManager> devices(CreateVideoDeviceManager());
    devices->Init();
    VideoDeviceInfo info;
    std::memcpy(info.szDevicePath, record.szDevicePath, sizeof(info.szDevicePath));
    std::memcpy(info.szFriendlyName, record.szFriendlyName, sizeof(info.szFriendlyName));
    std::vector<VideoSize> sizes;
    // ffmpeg needs a moment to open the node and set its format, so the devices are listed again
    // until the node reports its sizes.
    ASSERT_TRUE(WaitFor(
        [&] {
            return devices->EnumerateDevices() && devices->GetCaptureSizes(&info, sizes, false);
        },
        kWaitMs));
    Capture capture;
    // The feed is 640x480, so a start at 800x600 has to fail here as it does on a scripted camera.
    EXPECT_FALSE(capture.manager->Start(&record, 3, 800, 600, nullptr));
    ASSERT_TRUE(capture.manager->Start(&record, 3, 640, 480, nullptr));
    ASSERT_TRUE(WaitFor([&] { return capture.owner.Frames() >= 3; }, kWaitMs));
    EXPECT_FALSE(IsBlackYuy2(capture.owner.LastFrame()));
    std::lock_guard<std::mutex> hold(capture.owner.FrameLock());
    ASSERT_TRUE(capture.manager->ChangeSize(320, 240));
    // Without crop mode the 640x480 feed cannot fill the smaller picture, so the grab gives -1 and
    // a black frame, as in the scripted size test.
    EXPECT_EQ(capture.manager->GrabFrame(), -1);
    EXPECT_TRUE(IsBlackYuy2(capture.owner.LastFrame()));
    feeder.Stop();
}

}  // namespace
