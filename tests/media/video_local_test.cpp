// Local captures of the session on the test pattern camera: the capture
// size, scaling down from the preferred size, the no-encoder flag, a frame
// sink set while capturing, which sub ids are encoded, the key frame when
// sending starts, pause and resume, and reconfiguration (the bit rate alone,
// a device not probed, a new encoder that cannot open).

#include <gtest/gtest.h>

#include <vector>

#include "media/capture/capture_manager.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_base.h"
#include "media/video_session/video_session_box.h"
#include "media/video_session/video_session_local.h"
#include "video_session_fixtures.h"
#include "video_session_test_access.h"
#include "wx_test_app.h"

namespace {

using v7test::CheckingEncoders;
using v7test::SessionFixture;

// The count is the total since the sink began, not the number of new frames. To wait for more, a
// caller adds to the present count, as in frames + 5.
bool FramesReach(SessionFixture& f, int count) {
    return v7test::RunUntil([&] { return f.frames.Count() >= count; });
}

// The frame number of the frame sink's last I420 picture.
int64_t LastNumber(SessionFixture& f, int width = 320, int height = 240) {
    // Works on one copy of the picture, so the size check and the reading see the same frame. A
    // picture of another size or format gives -1, which callers waiting for a number of 0 or more
    // take as not yet.
    const std::vector<uint8_t> picture = f.frames.Last();
    if (int64_t(picture.size()) != GetPictureSize(kPictureI420, width, height)) return -1;
    // The number is read from the luma plane alone: rows are width bytes apart and samples one
    // byte.
    return v7::media::ReadTestPatternFrame(picture.data(), width, height, width, 1);
}

TEST(LocalCapture, ZeroRequestCapturesAt320x240) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    // The size goes in as a request and comes back as what was chosen, so 0 x 0 must have been
    // replaced by 320 x 240 after the call.
    VideoSize size{0, 0};
    ASSERT_TRUE(f.Session().StartLocalVideo(999, 0, &camera, &size, 2, 192, 15, nullptr, 2, false,
                                            320, 240, true, 4));
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
    CVelVideoSessionLocalManager* capture =
        CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 0);
    // The capture's own size is checked as well, since the size handed back could be right while
    // the camera runs at another.
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::Width(*capture), 320);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::Height(*capture), 240);
    ASSERT_TRUE(FramesReach(f, 3));
    // Raw frames in the session's display format (9, R G B).
    EXPECT_EQ(f.frames.LastSize(), int(GetPictureSize(9, 320, 240)));
}

TEST(LocalCapture, PreferredSizeScalesOnlySmallerRequestsDown) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    // Three captures of one camera run side by side under sub ids 0 to 2. With the fixture's
    // preferred size in force, the 640 x 480 request is taken as it is and the 320 x 240 one is
    // scaled down.
    ASSERT_TRUE(f.StartTester(999, 0, camera, 640, 480, true));
    ASSERT_TRUE(f.StartTester(999, 1, camera, 320, 240, true));
    EXPECT_FALSE(CVelVideoSessionLocalManagerTestAccess::ScalesDown(
        *CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 0)));
    EXPECT_TRUE(CVelVideoSessionLocalManagerTestAccess::ScalesDown(
        *CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 1)));
    // Scaling leaves the encoder with I420 pictures, while the capture without scaling below hands
    // on the camera's YUY2.
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::EncoderInputFormat(
                  *CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 1)),
              kPictureI420);
    // Without a preferred size the camera is opened at the size asked for.
    f.Session().SetPreferredCaptureSize(false, 0, 0);
    // The change counts for this start; the same 320 x 240 request that was scaled under sub id 1
    // is now not scaled.
    ASSERT_TRUE(f.StartTester(999, 2, camera, 320, 240, true));
    EXPECT_FALSE(CVelVideoSessionLocalManagerTestAccess::ScalesDown(
        *CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 2)));
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::EncoderInputFormat(
                  *CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 2)),
              kPictureYUY2);
}

TEST(LocalCapture, WithoutEncoderPreviewAndFrameSinkStillGetPictures) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 0, camera, 320, 240, true));
    ASSERT_TRUE(FramesReach(f, 10));
    // Fetched while the capture runs, because the stop further down removes the renderer.
    IVideoRenderBase* preview = CVelVideoSessionBoxTestAccess::RendererOf(
        *CVelVideoSessionTestAccess::Box(f.Session()), 999, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(preview->GetFrameLength(), 0);
    EXPECT_EQ(CVelVideoSessionTestAccess::Box(f.Session())->GetDisplayedStreamCount(), 1);
    f.Session().StopAllLocalVideo();
    // Counted after the stop, so it covers the whole run: at least ten pictures passed and not one
    // encoded frame was handed over.
    EXPECT_EQ(f.events.Count(), 0u);
    // The stop removed the preview.
    EXPECT_FALSE(f.Session().HasVideo(999, 0));
}

// Without a frame sink the raw frames go nowhere; a sink set while the camera
// runs gets the current pictures, in the display format (9, R G B), at once.
TEST(LocalCapture, AFrameSinkSetWhileCapturingGetsTheCurrentPictures) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    // Taken away before the start, so not even the first picture can reach it.
    f.Session().SetFrameSink(nullptr);
    ASSERT_TRUE(f.StartTester(999, 0, camera, 320, 240, true));
    // The session asks the event sink about the preview once a captured frame.
    ASSERT_TRUE(v7test::RunUntil([&] { return f.events.previewQuestions >= 5; }));
    // By now the camera has delivered at least five frames, so a count of 0 means they were
    // withheld and not that none had come.
    EXPECT_EQ(f.frames.Count(), 0);
    f.Session().SetFrameSink(&f.frames);
    ASSERT_TRUE(FramesReach(f, 3));
    EXPECT_EQ(f.frames.LastSize(), int(GetPictureSize(9, 320, 240)));
    // The frame number, read from the green bytes, moves on.
    auto number = [&] {
        const std::vector<uint8_t> picture = f.frames.Last();
        if (int64_t(picture.size()) != GetPictureSize(9, 320, 240)) return int64_t{-1};
        // One byte in is the green sample of the first pixel; rows are 320 * 3 = 960 bytes apart
        // and pixels 3 bytes.
        return v7::media::ReadTestPatternFrame(picture.data() + 1, 320, 240, 320 * 3, 3);
    };
    int64_t first = -1;
    ASSERT_TRUE(v7test::RunUntil([&] { return (first = number()) >= 0; }));
    // With a first number of 7 this waits for 10 or more, so one picture sent over and over would
    // not pass.
    ASSERT_TRUE(v7test::RunUntil([&] { return number() > first + 2; }));
}

TEST(LocalCapture, SubIdZeroEncodesOnlyForASinkOtherSubIdsAlways) {
    // Declared before the fixture and so destroyed after it, which keeps the log alive as long as
    // the session.
    CheckingEncoders encoders;
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    // Without an event sink nobody takes encoded frames, which is the condition under which sub id
    // 0 is expected not to encode.
    f.Session().SetEventSink(nullptr);
    ASSERT_TRUE(f.StartTester(999, 0, camera));
    ASSERT_TRUE(FramesReach(f, 10));
    f.Session().StopAllLocalVideo();
    EXPECT_EQ(encoders.log->encodes, 0);

    // Taken after the first capture has stopped, so the difference below counts only the second
    // one's frames.
    const int before = f.frames.Count();
    ASSERT_TRUE(f.StartTester(999, 1, camera));
    ASSERT_TRUE(FramesReach(f, before + 10));
    f.Session().StopAllLocalVideo();
    // The log still stood at 0 after the first capture, so its total is the second one's alone.
    // The capture is stopped before comparing, or a frame could arrive between the two readings.
    EXPECT_EQ(encoders.log->encodes, f.frames.Count() - before);
    EXPECT_EQ(encoders.log->wrongSize, 0);
}

TEST(LocalCapture, FirstFrameAfterSendingTurnsOnIsAKeyFrame) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 0, camera));
    ASSERT_TRUE(v7test::RunUntil([&] { return f.events.Count() >= 8; }));
    f.events.sendEnabled = false;
    // The condition is never true, so this only lets events run until the limit of 100. Frames
    // already on their way arrive before the count is taken.
    v7test::RunUntil([&] { return false; }, 100);
    const size_t sent = f.events.Count();
    const int frames = f.frames.Count();
    // Eight more raw frames show that the camera keeps running while sending is off, so the
    // unchanged event count is not just a stalled capture.
    ASSERT_TRUE(FramesReach(f, frames + 8));
    EXPECT_EQ(f.events.Count(), sent);
    f.events.sendEnabled = true;
    ASSERT_TRUE(v7test::RunUntil([&] { return f.events.Count() > sent; }));
    const std::vector<v7test::EncodedFrame> encoded = f.events.Frames();
    // The old count is the index of the first new frame: after 9 frames, index 9 is the tenth. It
    // must be a key frame, type 0, because a receiver that missed the frames in between cannot
    // decode a predicted one.
    EXPECT_EQ(encoded[sent].type, 0);
    EXPECT_EQ(encoded[sent].id, 999);
    EXPECT_EQ(encoded[sent].width, 320);
    EXPECT_EQ(encoded[sent].height, 240);
}

TEST(LocalCapture, PauseAndResumeOnlyFromTheirStates) {
    SessionFixture f;
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 0, camera, 320, 240, true));
    // Resume is refused while running and pause is refused while paused; each works once from its
    // own state. The frames awaited at the end show that the refused calls did not disturb the
    // capture.
    EXPECT_FALSE(f.Session().ResumeLocalVideo(999, 0));
    EXPECT_TRUE(f.Session().PauseLocalVideo(999, 0));
    EXPECT_FALSE(f.Session().PauseLocalVideo(999, 0));
    EXPECT_TRUE(f.Session().ResumeLocalVideo(999, 0));
    EXPECT_FALSE(f.Session().ResumeLocalVideo(999, 0));
    const int frames = f.frames.Count();
    EXPECT_TRUE(FramesReach(f, frames + 5));
}

TEST(LocalCapture, ReconfiguringTheBitrateResetsTheEncoder) {
    CheckingEncoders encoders;
    SessionFixture f;
    // LastNumber reads I420 pictures only and would return -1 for ever in the default display
    // format.
    f.Session().SetDisplayFormat(kPictureI420);
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 1, camera));
    ASSERT_TRUE(FramesReach(f, 5));
    VideoSize size{320, 240};
    ASSERT_TRUE(f.Session().ReconfigureLocalVideo(999, 1, &camera, &size, 2, 256, 15, 2, true, 320,
                                                  240, 4));
    // One reset and still one encoder made: the running encoder took the new rate and was not
    // replaced.
    EXPECT_EQ(encoders.log->resets, 1);
    EXPECT_EQ(encoders.log->made, 1);
    int64_t first = -1;
    // Frame numbers must go on rising after the change, with a first number of 7 up to at least
    // 11, so the camera is seen to keep delivering.
    ASSERT_TRUE(v7test::RunUntil([&] { return (first = LastNumber(f)) >= 0; }));
    ASSERT_TRUE(v7test::RunUntil([&] { return LastNumber(f) > first + 3; }));
    EXPECT_EQ(encoders.log->wrongSize, 0);
}

TEST(LocalCapture, ReconfiguringToAnUnprobedDeviceChangesNothing) {
    SessionFixture f;
    // The second camera offers the very size asked for, so the size is no reason for the refusal.
    f.nodes().Add(v7test::CameraSpec("Other Camera", {{V4L2_PIX_FMT_YUYV, {{320, 240}}}}),
                  "/dev/v4l/by-id/other");
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 0, camera));
    CVelVideoSessionLocalManager* capture =
        CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 0);
    // Noted before the call, to compare once it has failed.
    const int format = CVelVideoSessionLocalManagerTestAccess::CaptureFormat(*capture);
    VideoDeviceInfo other = f.Device("Other Camera");
    other.bFixedSize = 1;  // past the session's size check, to the capture's own
    VideoSize size{320, 240};
    EXPECT_FALSE(
        f.Session().ReconfigureLocalVideo(999, 0, &other, &size, 2, 192, 15, 2, true, 320, 240, 4));
    // The refusal leaves no error behind in the session, and the checks that follow find format,
    // size and state as before.
    EXPECT_EQ(f.Session().GetLastError(), 0);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::CaptureFormat(*capture), format);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::Width(*capture), 320);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::GetState(*capture),
              int(CVelVideoSessionLocalManager::kRunning));
    const int frames = f.frames.Count();
    EXPECT_TRUE(FramesReach(f, frames + 5));
}

// A new size whose encoder cannot open: the capture goes back to the old
// size, and the old encoder never sees a picture of the new one.
TEST(LocalCapture, FailedNewEncoderKeepsTheOldSizeFlowing) {
    CheckingEncoders encoders;
    // The first encoder opens as usual; the second, made for the new size, is the one that fails.
    encoders.log->failFromEncoder = 2;
    SessionFixture f;
    // Without a preferred size the camera itself is opened at the requested size, so the change to
    // 640 x 480 reaches the capture and has to be undone there.
    f.Session().SetPreferredCaptureSize(false, 0, 0);
    VideoDeviceInfo camera = f.Camera();
    ASSERT_TRUE(f.StartTester(999, 1, camera));
    ASSERT_TRUE(FramesReach(f, 5));
    VideoSize size{640, 480};
    EXPECT_FALSE(f.Session().ReconfigureLocalVideo(999, 1, &camera, &size, 2, 192, 15, 2, true, 320,
                                                   240, 4));
    // A second encoder was made, so the call failed at the intended point and not in an earlier
    // check.
    EXPECT_EQ(encoders.log->made, 2);
    CVelVideoSessionLocalManager* capture =
        CVelVideoSessionTestAccess::LocalCapture(f.Session(), 999, 1);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::Width(*capture), 320);
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::Height(*capture), 240);
    // The capture manager holds a target size of its own, which has to go back together with the
    // capture's.
    EXPECT_EQ(CVelVideoSessionLocalManagerTestAccess::CaptureManager(*capture)->TargetWidth(), 320);
    const int encodes = encoders.log->encodes;
    // Five more encodes show the old encoder at work again, and the log then tells whether it was
    // ever given a picture of the wrong size.
    ASSERT_TRUE(v7test::RunUntil([&] { return encoders.log->encodes >= encodes + 5; }));
    EXPECT_EQ(encoders.log->wrongSize, 0);
    // The preview came back at the old size.
    IVideoRenderBase* preview = CVelVideoSessionBoxTestAccess::RendererOf(
        *CVelVideoSessionTestAccess::Box(f.Session()), 999, 1);
    ASSERT_NE(preview, nullptr);
    int width = 0;
    int height = 0;
    preview->GetSize(&width, &height);
    EXPECT_EQ(width, 320);
}

}  // namespace
