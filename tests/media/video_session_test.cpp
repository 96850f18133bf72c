// The video session's interface: its error codes as one table, the fixed-size
// capture cards, the preferred capture size and the renderer type, the
// crossbar page of a record without one, and the teardown of a session with
// running captures and remote streams.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "media/capture/capture_manager_v4l2.h"
#include "media/capture/device_manager.h"
#include "media/render/video_render_factory.h"
#include "media/render/video_render_manager.h"
#include "media/video_session/video_session_box.h"
#include "platform/core/debug_trace.h"
#include "video_session_fixtures.h"
#include "video_session_test_access.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// GoogleTest owns these environments, sets them up in the order of registration and tears them
// down in reverse. The screen therefore stands before the wxWidgets application starts, and the
// render pool comes last and goes first. The pointers serve only to make the registration run
// during static initialisation, before the tests start.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager(1280, 1024)));
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"media_video_session_tests"}));
const auto* const g_pool = ::testing::AddGlobalTestEnvironment(new v7test::RenderPoolEnvironment());

using v7test::SessionFixture;

// One row of the table. Each row runs on a fixture of its own, so no error or capture carries over
// from the row before.
struct ErrorCase {
    const char* name;
    // Runs the calls and returns the result of the one under test.
    std::function<bool(SessionFixture&)> run;
    bool result;
    // A call that succeeds does not reset it: FourAgainAfterStopAll expects true together with the
    // 4 left by an earlier refusal.
    int error;  // the last error afterwards
};

// A record whose path and name match no device that the tests add, for rows that must fail before
// or at the size listing.
VideoDeviceInfo Unknown() {
    VideoDeviceInfo device;
    CopyDeviceText(device.szDevicePath, sizeof(device.szDevicePath), "/dev/v4l/by-id/nothing-here");
    CopyDeviceText(device.szFriendlyName, sizeof(device.szFriendlyName), "No Such Camera");
    return device;
}

// Starts the fixture's camera under the key (999, subId), so different sub ids give separate
// captures of one camera. Without an encoder the codec is not checked: codec 5 then starts, but
// fails with 7 when noEncoder is false. With an encoder the bitrate must lie in 32 to 4096; 31 and
// 4097 both give error 8.
bool StartWith(SessionFixture& f, int codec, int bitrate, bool noEncoder, int16_t subId = 0) {
    VideoDeviceInfo camera = f.Camera();
    VideoSize size{320, 240};
    return f.Session().StartLocalVideo(999, subId, &camera, &size, codec, bitrate, 15, nullptr, 2,
                                       true, 320, 240, noEncoder, 4);
}

const ErrorCase kErrorCases[] = {
    {"InitTwice",
     [](SessionFixture& f) {
         CVelVideoSession& session = f.Session();
         CVelVideoSessionBox* box = CVelVideoSessionTestAccess::Box(session);
         IVelVideoSessionDeviceManager* devices =
             CVelVideoSessionTestAccess::DeviceManager(session);
         // The second Init must fail without rebuilding anything, which is why both pointers are
         // taken beforehand and compared afterwards.
         const bool again = session.Init();
         EXPECT_EQ(CVelVideoSessionTestAccess::Box(session), box);
         EXPECT_EQ(CVelVideoSessionTestAccess::DeviceManager(session), devices);
         return again;
     },
     false, 2},
    {"DevicesBeforeInit",
     [](SessionFixture& f) {
         uint16_t count = 0;
         return f.Session(false).GetDevices(count, nullptr);
     },
     false, 3},
    {"SizesBeforeInit",
     [](SessionFixture& f) {
         VideoDeviceInfo device = Unknown();
         std::vector<VideoSize> sizes;
         return f.Session(false).GetCaptureSizes(&device, sizes, false);
     },
     false, 3},
    {"StartBeforeInit",
     [](SessionFixture& f) {
         VideoDeviceInfo device = Unknown();
         VideoSize size{320, 240};
         return f.Session(false).StartLocalVideo(1, 0, &device, &size, 2, 192, 15, nullptr, 2,
                                                 false, 320, 240, false, 4);
     },
     false, 3},
    {"ReconfigureBeforeInit",
     [](SessionFixture& f) {
         VideoDeviceInfo device = Unknown();
         VideoSize size{320, 240};
         return f.Session(false).ReconfigureLocalVideo(1, 0, &device, &size, 2, 192, 15, 2, false,
                                                       320, 240, 4);
     },
     false, 3},
    {"BoxOperationsBeforeInitFailQuietly",
     [](SessionFixture& f) {
         CVelVideoSession& session = f.Session(false);
         const uint8_t colour[3] = {0, 0, 0};
         // The chain stops at the first true, so every call in it is reached only while all of
         // them return false, as expected here.
         bool any = session.AddRemoteVideo(1, 0, 2, 320, 240, false, 320, 240) ||
                    session.HasVideo(1, 0) || session.RemoveVideo(1, 0) ||
                    session.RemoveAllRemoteVideo() || session.SetVideoWindow(1, 0, nullptr) ||
                    session.SetCaption(1, 0, "x", false, colour, colour, 0) ||
                    session.ClearCaption(1, 0) || session.IsHardwareDecoding(1, 0);
         // These four calls return nothing. The row can only show that they come back without a
         // session set up and leave the last error at 0.
         session.DeliverRemoteFrame(1, 0, colour, 3, 2, 320, 240);
         session.ShowVideo(1, 0);
         session.HideVideo(1, 0);
         session.SetVideoBlank(1, 0, true, 0);
         any = any || session.GetDisplayedStreamCount() != 0;
         return any;
     },
     false, 0},
    {"FifthCapture",
     [](SessionFixture& f) {
         for (int16_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(StartWith(f, 2, 192, true, sub)) << sub;
         // Sub ids 0 to 3 fill the four places. Sub id 4 is a new key, so the refusal comes from
         // the limit (4) and not from a key in use (9).
         return StartWith(f, 2, 192, true, 4);
     },
     false, 4},
    {"FourAgainAfterStopAll",
     [](SessionFixture& f) {
         for (int16_t sub = 0; sub < 4; ++sub) EXPECT_TRUE(StartWith(f, 2, 192, true, sub));
         // This refusal sets the error 4 that the row still expects at its end, after the later
         // starts have succeeded.
         EXPECT_FALSE(StartWith(f, 2, 192, true, 4));
         EXPECT_TRUE(f.Session().StopAllLocalVideo());
         EXPECT_EQ(CVelVideoSessionTestAccess::LocalCaptureCount(f.Session()), 0u);
         bool all = true;
         // StartWith stands before `&& all` so that every start is made even after one has failed.
         for (int16_t sub = 0; sub < 4; ++sub) all = StartWith(f, 2, 192, true, sub) && all;
         return all;
     },
     true, 4},
    {"SizeListingFails",
     [](SessionFixture& f) {
         // Codec 2 and bitrate 192 are accepted in other rows, so the unknown device is what makes
         // this start fail, with 5.
         VideoDeviceInfo device = Unknown();
         VideoSize size{320, 240};
         return f.Session().StartLocalVideo(1, 0, &device, &size, 2, 192, 15, nullptr, 2, false,
                                            320, 240, false, 4);
     },
     false, 5},
    {"NoNearestSize",
     [](SessionFixture& f) {
         VideoDeviceInfo camera = f.Camera();
         std::vector<VideoSize> sizes;
         // Shows that listing works for this camera, so that the failure below is about the size
         // (6) and not about the listing (5).
         EXPECT_TRUE(f.Session().GetCaptureSizes(&camera, sizes, false));
         VideoSize size{10000, 10000};
         return f.Session().StartLocalVideo(1, 0, &camera, &size, 2, 192, 15, nullptr, 2, false,
                                            320, 240, false, 4);
     },
     false, 6},
    {"Codec5", [](SessionFixture& f) { return StartWith(f, 5, 192, false); }, false, 7},
    {"Codec5WithoutEncoder", [](SessionFixture& f) { return StartWith(f, 5, 192, true); }, true, 0},
    {"Bitrate31", [](SessionFixture& f) { return StartWith(f, 2, 31, false); }, false, 8},
    {"Bitrate4097", [](SessionFixture& f) { return StartWith(f, 2, 4097, false); }, false, 8},
    {"Bitrate32", [](SessionFixture& f) { return StartWith(f, 2, 32, false); }, true, 0},
    {"Bitrate4096", [](SessionFixture& f) { return StartWith(f, 2, 4096, false); }, true, 0},
    {"SecondStartOfOneKey",
     [](SessionFixture& f) {
         // The first capture is still running under (999, 0) when the same key is asked for again.
         EXPECT_TRUE(StartWith(f, 2, 192, true));
         return StartWith(f, 2, 192, true);
     },
     false, 9},
    {"StopOfAMissingKey", [](SessionFixture& f) { return f.Session().StopLocalVideo(5, 5); }, false,
     9},
    {"ReconfigureOfAMissingKey",
     [](SessionFixture& f) {
         VideoDeviceInfo camera = f.Camera();
         std::vector<VideoSize> sizes;
         // Camera, size, codec and bitrate are all acceptable here, which leaves the missing key
         // (5, 5) as the cause of error 9.
         EXPECT_TRUE(f.Session().GetCaptureSizes(&camera, sizes, false));
         VideoSize size{320, 240};
         return f.Session().ReconfigureLocalVideo(5, 5, &camera, &size, 2, 192, 15, 2, false, 320,
                                                  240, 4);
     },
     false, 9},
    {"ReconfigureChecksTheCodecWithoutAnEncoder",
     [](SessionFixture& f) {
         // Codec 5 is let through because this capture has no encoder. ReconfigureLocalVideo takes
         // no such flag and checks the codec regardless, so naming the same codec again fails with
         // 7.
         EXPECT_TRUE(StartWith(f, 5, 192, true));
         VideoDeviceInfo camera = f.Camera();
         VideoSize size{320, 240};
         return f.Session().ReconfigureLocalVideo(999, 0, &camera, &size, 5, 192, 15, 2, false, 320,
                                                  240, 4);
     },
     false, 7},
    {"FailedLocalStart",
     [](SessionFixture& f) {
         // The camera offers no 352 x 288 without cropping: a fixed-size record
         // skips the size check, and the capture cannot open it.
         VideoDeviceInfo camera = f.Camera();
         std::vector<VideoSize> sizes;
         EXPECT_TRUE(f.Session().GetCaptureSizes(&camera, sizes, false));
         // Set after the listing, because GetCaptureSizes may write these fields itself, as the
         // test of the fixed-size card shows.
         camera.bFixedSize = 1;
         camera.nFixedWidth = 352;
         camera.nFixedHeight = 288;
         // While the preference is on, a camera that offers the preferred size is opened at that
         // size and scaled down, which could hide the failure wanted here.
         f.Session().SetPreferredCaptureSize(false, 0, 0);
         VideoSize size{352, 288};
         const bool started = f.Session().StartLocalVideo(1, 0, &camera, &size, 2, 192, 15, nullptr,
                                                          2, false, 320, 240, false, 4);
         // A capture that could not be opened must not stay in the list, where it would take up
         // one of the four places.
         EXPECT_EQ(CVelVideoSessionTestAccess::LocalCaptureCount(f.Session()), 0u);
         return started;
     },
     false, 11},
    {"CrossbarPageWithoutCrossbarLeavesTheError",
     [](SessionFixture& f) {
         // Puts a known non-zero value in place first. Ending at 9 then shows that
         // ShowCrossbarPage neither set an error of its own nor reset the last one to 0.
         EXPECT_FALSE(f.Session().StopLocalVideo(5, 5));  // error 9 before
         VideoDeviceInfo camera = f.Camera();
         camera.bHasCrossbar = 0;
         return f.Session().ShowCrossbarPage(999, 0, &camera, nullptr);
     },
     false, 9},
};

class SessionErrors : public ::testing::TestWithParam<ErrorCase> {};

// The row's calls run first and the error is read from the same session afterwards. Session(false)
// is used for reading so that a row about an uninitialised session is not initialised by the check
// itself.
TEST_P(SessionErrors, ResultAndLastError) {
    SessionFixture fixture;
    const ErrorCase& row = GetParam();
    EXPECT_EQ(row.run(fixture), row.result);
    EXPECT_EQ(fixture.Session(false).GetLastError(), row.error);
}

// The row names become test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SessionErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SessionDevices, FixedSizeCardIsListedAt352x288) {
    SessionFixture fixture;
    // A card that lists its fixed size among others.
    fixture.nodes().Add(v7test::CameraSpec("Acme UCAP2860 Video Grabber",
                                           {{V4L2_PIX_FMT_YUYV, {{352, 288}, {720, 576}}}}),
                        "/dev/v4l/by-id/acme-grabber");
    fixture.nodes().Add(v7test::CameraSpec("Plain Camera", {{V4L2_PIX_FMT_YUYV, {{640, 480}}}}),
                        "/dev/v4l/by-id/plain");
    CVelVideoSession& session = fixture.Session();
    VideoDeviceInfo card = fixture.Device("Acme UCAP2860 Video Grabber");
    // The record starts without a fixed size, so the 1 found below was written by GetCaptureSizes.
    ASSERT_EQ(card.bFixedSize, 0);
    std::vector<VideoSize> sizes;
    ASSERT_TRUE(session.GetCaptureSizes(&card, sizes, false));
    EXPECT_TRUE(CVelVideoSessionTestAccess::DeviceManager(session)->IsFixedSize());
    EXPECT_EQ(card.bFixedSize, 1);
    EXPECT_EQ(card.nFixedWidth, 352);
    EXPECT_EQ(card.nFixedHeight, 288);
    // The card also offers 720 x 576, which must be gone from the list once the fixed size
    // applies.
    for (const VideoSize& size : sizes) {
        EXPECT_LE(size.width, 352);
        EXPECT_LE(size.height, 288);
    }

    // Another device takes its own record's fixed-size values again.
    VideoDeviceInfo plain = fixture.Device("Plain Camera");
    sizes.clear();
    ASSERT_TRUE(session.GetCaptureSizes(&plain, sizes, false));
    // The flag lives in the device manager, which both devices share. Without being replaced at
    // each listing, the card's fixed size would also hold for the plain camera.
    EXPECT_FALSE(CVelVideoSessionTestAccess::DeviceManager(session)->IsFixedSize());
    EXPECT_EQ(plain.bFixedSize, 0);
}

TEST(SessionSettings, PreferredSizeAndRendererType) {
    SessionFixture fixture;
    auto camera = fixture.nodes().Add(
        v7test::CameraSpec("Sized Camera",
                           {{V4L2_PIX_FMT_YUYV, {{1280, 720}, {640, 480}, {320, 240}}}}),
        "/dev/v4l/by-id/sized");
    CVelVideoSession& session = fixture.Session();
    // The format the camera is set to for a capture of 320 x 240: the preferred size,
    // scaled down from, while it is on and the camera offers it.
    auto opened = [&] {
        // The record is fetched afresh on each call, so nothing an earlier start wrote into it
        // affects the next one.
        VideoDeviceInfo device = fixture.Device("Sized Camera");
        VideoSize size{320, 240};
        // The journal keeps growing over all calls of this lambda; the length before the start
        // marks where this start's entries begin.
        const size_t before = camera->Journal().size();
        if (!session.StartLocalVideo(1, 0, &device, &size, 2, 192, 15, nullptr, 2, false, 320, 240,
                                     true, 4))
            return std::string("not started");
        std::string format;
        const std::vector<std::string> journal = camera->Journal();
        // Looks only at entries that begin with S_FMT and keeps the last, the format in force when
        // the capture runs.
        for (size_t i = before; i < journal.size(); ++i)
            if (journal[i].rfind("S_FMT", 0) == 0) format = journal[i];
        // Frees the key (1, 0) for the next call; a second start under a running key would fail.
        EXPECT_TRUE(session.StopLocalVideo(1, 0));
        return format;
    };
    // Before any setting is made the preference is already on, at 640 x 480: the camera offers the
    // requested 320 x 240 and is still opened larger.
    EXPECT_EQ(opened(), "S_FMT YUYV 640x480");
    session.SetPreferredCaptureSize(true, 1280, 720);
    EXPECT_EQ(opened(), "S_FMT YUYV 1280x720");
    // A size with a side of 0 is not taken: the last one stays.
    session.SetPreferredCaptureSize(true, 0, 480);
    EXPECT_EQ(opened(), "S_FMT YUYV 1280x720");
    // With the preference off the camera is opened at the requested size itself, and the zero
    // sides do not matter.
    session.SetPreferredCaptureSize(false, 0, 0);
    EXPECT_EQ(opened(), "S_FMT YUYV 320x240");

    // Types 1, 2 and 5 are kept as given, while 0, 7 and -1 all end up as 6.
    const struct {
        int given;
        int kept;
    } types[] = {{1, 1}, {0, 6}, {5, 5}, {7, 6}, {2, 2}, {-1, 6}};
    for (const auto& type : types) {
        session.SetRendererType(type.given);
        EXPECT_EQ(
            CVelVideoSessionBoxTestAccess::RendererType(*CVelVideoSessionTestAccess::Box(session)),
            type.kept)
            << type.given;
    }
}

// A frame sink held inside its callback: clearing it waits until the call
// has returned, and no call comes after.
TEST(SessionSinks, ClearingASinkWaitsForTheCallInProgress) {
    // The callback reports that it is inside and then blocks until the test opens the gate.
    // Waiting on the condition variable releases the lock, so the test can meanwhile read `inside`
    // and set `open`. `calls` is atomic because the test reads it without the lock.
    struct GateSink : IVelVideoSessionFrameEvent {
        std::mutex lock;
        std::condition_variable changed;
        bool inside = false;
        bool open = false;
        std::atomic<int> calls{0};
        void OnLocalFrame(int16_t, int16_t, const uint8_t*, int) override {
            std::unique_lock<std::mutex> hold(lock);
            ++calls;
            inside = true;
            changed.notify_all();
            changed.wait(hold, [&] { return open; });
            inside = false;
        }
    };
    SessionFixture fixture;
    CVelVideoSession& session = fixture.Session();
    GateSink gate;
    session.SetFrameSink(&gate);
    VideoDeviceInfo camera = fixture.Camera();
    ASSERT_TRUE(fixture.StartTester(999, 0, camera, 320, 240, true));
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        // Clearing the sink proves something only while a call is in progress, so the test first
        // waits for one, for at most 20 seconds.
        ASSERT_TRUE(
            gate.changed.wait_for(hold, std::chrono::seconds(20), [&] { return gate.inside; }));
    }
    std::atomic<bool> cleared{false};
    // SetFrameSink is expected to block, so it runs on a thread of its own; on this one it would
    // keep the gate from ever being opened.
    std::thread clearing([&] {
        session.SetFrameSink(nullptr);
        cleared = true;
    });
    // Gives the other thread time to reach SetFrameSink. If clearing did not wait for the
    // callback, `cleared` would most likely be true by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(cleared);
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        // Changed under the lock, so the sink cannot check `open`, miss the change and then sleep
        // through the notification.
        gate.open = true;
    }
    gate.changed.notify_all();
    clearing.join();
    EXPECT_TRUE(cleared);
    const int calls = gate.calls;
    const int previews = fixture.events.previewQuestions;
    // Five more preview questions show that the capture is still working, so an unchanged call
    // count means the sink is detached and not that frames have stopped.
    ASSERT_TRUE(v7test::RunUntil([&] { return fixture.events.previewQuestions >= previews + 5; }));
    EXPECT_EQ(gate.calls, calls);
    // The gate is declared after the fixture and therefore destroyed before it, so the captures
    // are stopped while it still exists.
    session.StopAllLocalVideo();
}

// Guards g_traced, since trace lines can come from the capture thread while the test uses the
// list.
std::mutex g_tracedLock;
std::vector<std::string> g_traced;

// A frame sink that fails on its first frame: the failure stops at the
// session (the capture thread goes on handing frames over) and is logged once,
// with the sink's own reason.
TEST(SessionSinks, AFailingSinkIsLoggedOnceAndTheCaptureGoesOn) {
    struct FailingSink : IVelVideoSessionFrameEvent {
        std::atomic<int> calls{0};
        void OnLocalFrame(int16_t, int16_t, const uint8_t*, int) override {
            // Only the first call sees 0 and throws; later calls just count.
            if (calls++ == 0) throw std::runtime_error("the sink's disk is full");
        }
    };
    {
        std::lock_guard<std::mutex> hold(g_tracedLock);
        g_traced.clear();
    }
    // Installed before the session exists, so that no line is missed. The handler uses only
    // globals and refers to nothing in this test's scope.
    v7::platform::SendDebugTraceTo([](const std::string& line) {
        std::lock_guard<std::mutex> hold(g_tracedLock);
        g_traced.push_back(line);
    });
    SessionFixture fixture;
    CVelVideoSession& session = fixture.Session();
    FailingSink sink;
    session.SetFrameSink(&sink);
    VideoDeviceInfo camera = fixture.Camera();
    ASSERT_TRUE(fixture.StartTester(999, 0, camera, 320, 240, true));
    // The first call threw, so reaching five means that at least four more frames were handed over
    // after the failure.
    EXPECT_TRUE(v7test::RunUntil([&] { return sink.calls >= 5; }));
    // The captures stop first, then the sink is detached, and tracing ends last, so a failure
    // logged up to the end is still counted.
    session.StopAllLocalVideo();
    session.SetFrameSink(nullptr);
    v7::platform::SendDebugTraceTo(nullptr);
    std::lock_guard<std::mutex> hold(g_tracedLock);
    int failures = 0;
    for (const std::string& line : g_traced)
        if (line.find("video-session: HandLocalFrame failed: the sink's disk is full") !=
            std::string::npos)
            ++failures;
    EXPECT_EQ(failures, 1);
}

// Two captures and three remote streams at the destruction: the captures
// stop, their threads end, every renderer goes back, and the render registry
// is released unless switched off.
TEST(SessionTeardown, StopsCapturesFreesStreamsAndReleasesTheRegistry) {
    CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current();
    ASSERT_NE(manager, nullptr);
    for (const bool release : {true, false}) {
        // Waits for renderers still out from earlier tests or the previous round, so that the
        // counts taken next are a true baseline.
        v7test::RunUntil([&] { return manager->InUseCount() == 0; });
        const int threads = v7test::ThreadCount();
        const int releases = RenderRegistryReleases();
        {
            SessionFixture fixture;
            CVelVideoSession& session = fixture.Session();
            session.SetReleaseRenderRegistry(release);
            VideoDeviceInfo camera = fixture.Camera();
            ASSERT_TRUE(fixture.StartTester(999, 0, camera));
            ASSERT_TRUE(fixture.StartTester(999, 1, camera));
            for (int16_t id = 1; id <= 3; ++id)
                ASSERT_TRUE(session.AddRemoteVideo(id, 0, 2, 320, 240, false, 320, 240));
            // Ten delivered frames show that the captures are really running when the session is
            // destroyed.
            ASSERT_TRUE(v7test::RunUntil([&] { return fixture.frames.Count() >= 10; }));
            // Two local captures and three remote streams make five, and each needs a renderer,
            // hence the count of at least 5 below.
            EXPECT_EQ(CVelVideoSessionBoxTestAccess::StreamCount(
                          *CVelVideoSessionTestAccess::Box(session)),
                      5);
            EXPECT_GT(v7test::ThreadCount(), threads);
            EXPECT_GE(manager->InUseCount(), 5);
            // Destroys the session while the fixture and its frame counter live on, so that a
            // frame arriving late would still be noticed.
            fixture.Destroy();
            const int framesAtEnd = fixture.frames.Count();
            v7test::RunEvents(200);
            EXPECT_EQ(fixture.frames.Count(), framesAtEnd);
        }
        // The count rises by one in the first round and stays the same in the second, where the
        // release is switched off.
        EXPECT_EQ(RenderRegistryReleases(), releases + (release ? 1 : 0));
        EXPECT_TRUE(v7test::RunUntil([&] { return manager->InUseCount() == 0; }));
        // Threads may take a moment to disappear, so the count is polled. Fewer than the baseline
        // is fine, as threads from earlier work may have ended too.
        EXPECT_TRUE(v7test::RunUntil([&] { return v7test::ThreadCount() <= threads; }))
            << v7test::ThreadCount();
    }
}

}  // namespace
