// The whole road on a private screen: the test pattern camera captured and
// encoded with the device tester's values, its frames fed back as a remote
// stream and decoded into a second window. The encoded stream is measured on
// the capture's clock (a hand-driven one: ten seconds of it take what the
// machine needs), the decoded picture against the pattern, and a screenshot
// of both windows side by side is kept as an artifact.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "media/capture/capture_manager_v4l2.h"
#include "media/capture/capture_nodes.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/video_session/video_session_box.h"
#include "media/video_session/video_test_window.h"
#include "test_paths.h"
#include "video_session_fixtures.h"
#include "video_session_test_access.h"
#include "window_grab.h"
#include "wx_test_app.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 15;

// The capture and the camera on one hand clock; each sleep of the pacing
// thread waits until the camera holds the frame that is due by then.
struct HandPacedCamera {
    v7test::HandClock clock;
    std::atomic<CVelVideoSessionCaptureManager_V4l2*> capture{nullptr};
    std::atomic<bool> stopping{false};
    int64_t start = 0;

    HandPacedCamera() {
        start = clock.Now();
        clock.afterSleep = [this] {
            CVelVideoSessionCaptureManager_V4l2* paced = capture;
            if (paced == nullptr || stopping) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                return;
            }
            const int64_t due = (clock.Now() - start) * kRate / 1000000;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!stopping && paced->GrabbedSequence() < due &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        v7::media::SetTestCameraFrameRate(kRate);
        v7::media::SetTestCameraClock(clock.Microseconds());
        SetLocalCaptureClock(clock.Clock());
    }
    ~HandPacedCamera() {
        SetLocalCaptureClock({});
        v7::media::SetTestCameraClock(nullptr);
        v7::media::SetTestCameraFrameRate(30);
    }
};

// The screen's pixels of a window's client area, as R, G, B rows.
std::vector<uint8_t> Grab(wxWindow* window, int& width, int& height) {
    v7test::ScreenGrab grab = v7test::GrabWindow(window);
    width = grab.width;
    height = grab.height;
    return std::move(grab.rgb);
}

// The share of a panel's pixels that are not black.
double LitShare(const std::vector<uint8_t>& rgb, int width, int x0, int x1, int height) {
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            lit += p[0] + p[1] + p[2] > 60;
        }
    return double(lit) / double((x1 - x0) * height);
}

// PSNR of two luma planes over their first `rows` rows.
double LumaPsnr(const uint8_t* a, const uint8_t* b, int width, int rows) {
    double sum = 0;
    for (int i = 0; i < width * rows; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(width * rows);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(SessionEndToEnd, CaptureEncodedAndDecodedIntoASecondWindow) {
    HandPacedCamera paced;
    v7test::SessionFixture f;
    f.events.clockUs = paced.clock.Microseconds();
    CVelVideoSession& session = f.Session();
    // The camera opened at the size asked for, so that the pictures are the pattern itself.
    session.SetPreferredCaptureSize(false, 0, 0);
    v7test::PanelWindow window("Video session", 2, kWidth, kHeight, 40, 40);
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 0, camera));
    paced.capture = static_cast<CVelVideoSessionCaptureManager_V4l2*>(
        CVelVideoSessionLocalManagerTestAccess::CaptureManager(
            *CVelVideoSessionTestAccess::LocalCapture(session, 999, 0)));
    ASSERT_TRUE(session.SetVideoWindow(999, 0, window.panels[0]));
    session.ShowVideo(999, 0);

    // Ten seconds of the capture's clock, and a little more.
    ASSERT_TRUE(v7test::RunUntil(
        [&] {
            const std::vector<v7test::EncodedFrame> frames = f.events.Frames();
            return frames.size() > 2 && frames.back().clockUs - frames.front().clockUs >= 10500000;
        },
        120000));
    paced.stopping = true;
    ASSERT_TRUE(session.PauseLocalVideo(999, 0));
    const std::vector<v7test::EncodedFrame> frames = f.events.Frames();

    const int64_t t0 = frames.front().clockUs;
    int count = 0;
    int64_t bytes = 0;
    int sinceKey = 0;
    int longestKeyGap = 0;
    for (const v7test::EncodedFrame& frame : frames) {
        EXPECT_EQ(frame.id, 999);
        EXPECT_EQ(frame.width, kWidth);
        EXPECT_EQ(frame.height, kHeight);
        if (frame.clockUs - t0 >= 10000000) break;
        ++count;
        bytes += int64_t(frame.data.size());
        sinceKey = frame.type == 0 ? 0 : sinceKey + 1;
        longestKeyGap = std::max(longestKeyGap, sinceKey);
    }
    EXPECT_EQ(frames.front().type, 0);
    EXPECT_GE(count, 14 * 10);
    EXPECT_LE(count, 16 * 10);
    const double kbits = double(bytes) * 8.0 / 10.0 / 1000.0;
    EXPECT_GE(kbits, 192 * 0.8);
    EXPECT_LE(kbits, 192 * 1.2);
    EXPECT_LT(longestKeyGap, 30);
    std::printf("encoded: %d frames in 10 s, %.1f kbit/s, key frames %d frames apart at most\n",
                count, kbits, longestKeyGap + 1);

    // The encoded stream fed back as a remote stream into the second window.
    ASSERT_TRUE(session.AddRemoteVideo(1000, 0, 2, kWidth, kHeight, false, 320, 240));
    ASSERT_TRUE(session.SetVideoWindow(1000, 0, window.panels[1]));
    session.ShowVideo(1000, 0);
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t blue[3] = {0, 0, 160};
    ASSERT_TRUE(session.SetCaption(1000, 0, "Decoded 1000", false, white, blue, 1));
    for (const v7test::EncodedFrame& frame : frames)
        session.DeliverRemoteFrame(1000, 0, frame.data.data(), int(frame.data.size()), 2,
                                   frame.width, frame.height);
    EXPECT_EQ(session.GetDisplayedStreamCount(), 2);

    std::vector<uint8_t> picture;
    int format = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CVelVideoSessionBoxTestAccess::CopyPicture(
        *CVelVideoSessionTestAccess::Box(session), 1000, 0, picture, format, width, height));
    ASSERT_EQ(width, kWidth);
    std::vector<uint8_t> i420(size_t(GetPictureSize(kPictureI420, kWidth, kHeight)));
    if (format == kPictureI420) {
        i420 = picture;
    } else {
        CFormatConvertor convertor;
        ASSERT_TRUE(convertor.Open(kWidth, kHeight, format, kWidth, kHeight, kPictureI420, false));
        ASSERT_TRUE(convertor.Convert(picture.data(), int(picture.size()), i420.data()));
    }
    const int64_t number = v7::media::ReadTestPatternFrame(i420.data(), kWidth, kHeight, kWidth, 1);
    ASSERT_GE(number, 0);
    std::vector<uint8_t> pattern;
    v7::media::DrawTestPattern(pattern, kWidth, kHeight, uint32_t(number));
    // The band of noise at the bottom (from five sixths of the height) is left out.
    const double psnr = LumaPsnr(pattern.data(), i420.data(), kWidth, kHeight * 5 / 6);
    std::printf("decoded frame %lld: %.1f dB against the pattern\n", static_cast<long long>(number),
                psnr);
    EXPECT_GE(psnr, 30.0);

    // Both windows on the screen: the preview and the decoded stream with its caption. The
    // renderers' drawing threads put their last pictures up in their own time, which on a loaded
    // machine can be long after the frames were handed over.
    int grabWidth = 0;
    int grabHeight = 0;
    std::vector<uint8_t> rgb;
    const auto bothLit = [&] {
        rgb = Grab(window.frame, grabWidth, grabHeight);
        return grabWidth == 2 * kWidth + 8 &&
               LitShare(rgb, grabWidth, 0, kWidth, grabHeight) > 0.5 &&
               LitShare(rgb, grabWidth, kWidth + 8, grabWidth, grabHeight) > 0.5;
    };
    v7test::RunUntil(bothLit);
    ASSERT_EQ(grabWidth, 2 * kWidth + 8);
    EXPECT_GT(LitShare(rgb, grabWidth, 0, kWidth, grabHeight), 0.5);
    EXPECT_GT(LitShare(rgb, grabWidth, kWidth + 8, grabWidth, grabHeight), 0.5);
    const std::string dir = v7test::ArtifactDir("media_video_session");
    std::filesystem::create_directories(dir);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(grabWidth, grabHeight);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    EXPECT_TRUE(image.SaveFile(dir + "/preview_and_decoded.png", wxBITMAP_TYPE_PNG));

    f.Destroy();
    paced.capture = nullptr;
}

// The window for trying cameras: the test camera listed with its sizes (the
// crop sizes among them), and a preview of 320 x 240 that shows the pattern.
TEST(SessionTestWindow, ListsCamerasAndSizesAndRunsThePreview) {
    v7::media::SetTestCameraEnabled(true);
    v7test::ScriptedNodes nodes;
    auto* window = new CVideoSessionTestWindow(nullptr);
    window->Show();
    ASSERT_TRUE(v7test::RunUntil([&] { return window->Preview()->IsShownOnScreen(); }));
    ASSERT_EQ(window->Cameras()->GetCount(), 1u);
    EXPECT_EQ(window->Cameras()->GetString(0), v7::media::kTestCameraName);
    const wxArrayString sizes = window->Sizes()->GetStrings();
    for (const char* size : {"320 x 240", "640 x 480", "1280 x 720", "160 x 120", "960 x 720"})
        EXPECT_NE(sizes.Index(size), wxNOT_FOUND) << size;

    ASSERT_TRUE(window->StartPreview());
    IVelVideoSession* session = window->Session();
    ASSERT_TRUE(v7test::RunUntil([&] { return session->GetDisplayedStreamCount() == 1; }));
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    v7test::RunUntil([&] {
        rgb = Grab(window->Preview(), width, height);
        return width == kWidth && LitShare(rgb, width, 0, width, height) > 0.5;
    });
    ASSERT_EQ(width, kWidth);
    EXPECT_GT(LitShare(rgb, width, 0, width, height), 0.5);
    EXPECT_TRUE(window->ShowControls());
    // The camera has two inputs: its record names a selector.
    EXPECT_TRUE(window->ShowInputs());
    window->StopPreview();
    EXPECT_FALSE(session->HasVideo(CVideoSessionTestWindow::kPreviewId,
                                   CVideoSessionTestWindow::kPreviewSubId));
    window->Destroy();
    v7test::RunEvents(100);
    v7::media::SetTestCameraEnabled(false);
}

}  // namespace
