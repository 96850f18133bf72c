// The capture side on a private X screen: the test pattern camera's preview
// measured in a grab of the screen against the generated pattern, the
// controls dialog (its brightness slider measured in the pictures that follow)
// and the input selector, each saved as a screenshot; the dialogs close with
// their manager, and a restart keeps the preview's window.

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/weakref.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture_fixtures.h"
#include "media/capture/capture_dialogs.h"
#include "media/capture/capture_manager_v4l2.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/test_pattern_camera.h"
#include "picture_signal.h"
#include "test_paths.h"
#include "window_grab.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// Runs the capture manager against the built-in test pattern camera and checks the result through
// real windows on a private X screen. Each test builds a CameraWindow, whose owner counts and
// keeps the delivered pictures and hands them back to the manager for preview. Tests pump wx
// events until enough pictures arrive, then look at screen pixels, picture bytes, dialogs or the
// device itself. Googletest sets up global environments in the order they are added, so the screen
// must be registered before the wx application that opens it.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager(1280, 1024)));
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"media_capture_screen_tests"}));

using v7test::Bytes;

std::string Artifact(const std::string& name) {
    const std::string dir = v7test::ArtifactDir("media_capture");
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

void SavePng(const Bytes& rgb, int width, int height, const std::string& name) {
    v7test::SaveRgbPng(rgb, width, height, Artifact(name));
}

// An owner that shows what it gets in the manager's preview, as the local capture does.
struct PreviewOwner : v7test::RecordingOwner {
    // Not owned; CameraWindow holds the manager.
    IVelVideoSessionCaptureManager* manager = nullptr;
};

// A visible 320x240 preview panel with a manager, its owner and the camera's device record.
// Building it does not start capture, so a test can check the idle manager before calling Start.
struct CameraWindow {
    PreviewOwner owner;
    // Held by pointer so that a test can destroy the manager early and watch what closes with it.
    std::unique_ptr<CVelVideoSessionCaptureManager_V4l2> manager =
        std::make_unique<CVelVideoSessionCaptureManager_V4l2>();
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    VideoDeviceRecord record;

    CameraWindow() {
        // The camera is enabled before any test can start or open it, and disabled last in the
        // destructor, once the manager is gone.
        v7::media::SetTestCameraEnabled(true);
        CopyDeviceText(record.szDevicePath, sizeof(record.szDevicePath),
                       "/dev/v4l/by-id/v7-test-pattern-camera");
        CopyDeviceText(record.szFriendlyName, sizeof(record.szFriendlyName),
                       v7::media::kTestCameraName);
        // Without a resize border the client area keeps the picture's size, so a grab can be
        // compared pixel for pixel, with no scaling.
        frame = new wxFrame(nullptr, wxID_ANY, "Capture preview", wxPoint(600, 40), wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
        frame->SetClientSize(320, 240);
        frame->Show();
        // Showing a window takes effect through events, so this waits until the panel is on screen
        // at its final size before a test hands it to Start.
        v7test::RunUntil(
            [&] { return panel->IsShownOnScreen() && panel->GetClientSize() == wxSize(320, 240); });
        owner.manager = manager.get();
        IVelVideoSessionCaptureManager* paced = manager.get();
        owner.onFrame = [paced](const uint8_t* picture, int size) {
            paced->RenderPreview(picture, size);
        };
        // Set last, after the picture callback is in place, so the manager gets a complete owner.
        manager->SetOwner(&owner);
    }
    ~CameraWindow() {
        // The manager goes first because it was given both the panel and the owner. Destroying a
        // wxFrame is deferred, so the events run afterwards let wx really delete it.
        manager.reset();
        frame->Destroy();
        v7test::RunEvents(50);
        v7::media::SetTestCameraEnabled(false);
    }
    bool Start() { return manager->Start(&record, 3, 320, 240, panel); }
    // Mean luma of the owner's last YUYV picture below the frame-number code.
    double MeanLuma() {
        const std::vector<uint8_t> picture = owner.LastFrame();
        double sum = 0;
        size_t count = 0;
        // A row is 320 pixels of two bytes, 640 in all, so the sum starts at byte 10240, below the
        // first 16 rows. Even bytes are luma in YUYV: a full 153600-byte picture gives 71680
        // samples. With no picture yet the count stays 0 and so does the result.
        for (size_t i = 640 * 16; i + 1 < picture.size(); i += 2, ++count) sum += picture[i];
        return count ? sum / double(count) : 0;
    }
};

TEST(CaptureScreen, PreviewShowsThePattern) {
    CameraWindow window;
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= 10; }));
    v7test::RunEvents(300);
    // Held still for the grab: a paused manager delivers nothing more.
    {
        std::lock_guard<std::mutex> hold(window.owner.FrameLock());
        ASSERT_TRUE(window.manager->Pause());
    }
    // Lets drawing that is still pending reach the screen before the grab.
    v7test::RunEvents(300);
    const v7test::ScreenGrab grab = v7test::GrabWindow(window.panel);
    const int width = grab.width, height = grab.height;
    const Bytes& rgb = grab.rgb;
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    SavePng(rgb, width, height, "preview_320x240.png");
    // The frame number is read from the grabbed pixels rather than taken from the owner's count,
    // so the reference is drawn for exactly the picture on screen.
    std::vector<uint8_t> grey(size_t(width) * height);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3);
    const int64_t number = v7::media::ReadTestPatternFrame(grey.data(), width, height, width, 1);
    // A negative number means no code was read; it has to stop here, before the cast to unsigned.
    ASSERT_GE(number, 0);
    std::vector<uint8_t> pattern;
    v7::media::DrawTestPattern(pattern, 320, 240, uint32_t(number));
    // The pattern as the camera sends it (YUYV), then to RGB by ffmpeg.
    std::vector<Bytes> reference =
        v7test::FfmpegConvert(pattern, {1, "", 320, 240}, {{0, "rgb24", 320, 240}});
    ASSERT_FALSE(reference.empty());
    SavePng(reference[0], 320, 240, "preview_reference.png");
    // A PSNR limit rather than equality, since two separate conversions to RGB may round
    // differently.
    EXPECT_GE(v7test::PicturePsnr(reference[0], rgb), 30.0);
}

TEST(CaptureScreen, ControlsDialogBrightnessChangesThePictures) {
    CameraWindow window;
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= 3; }));
    const double before = window.MeanLuma();
    ASSERT_TRUE(window.manager->ShowCaptureFilterPage(&window.record, window.frame));
    wxDialog* dialog = window.manager->Dialogs().Controls();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle().ToStdString(),
              v7::media::ControlsDialogTitle(v7::media::kTestCameraName));
    wxSlider* slider = dynamic_cast<wxSlider*>(dialog->FindWindowByName("Brightness"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 128);
    EXPECT_NE(dialog->FindWindowByName("Test Pattern"), nullptr);  // the menu's label
    EXPECT_TRUE(v7test::SaveWindowSnapshot(dialog, Artifact("controls_dialog.png")));

    // SetValue moves the slider without sending an event, so the event a user's drag would cause
    // is built and processed by hand.
    slider->SetValue(200);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetInt(200);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    // Counted after the change, and four pictures are awaited, because one made with the old
    // brightness may still be on its way.
    const int seen = window.owner.Frames();
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= seen + 4; }));
    // The control rose by 72, from 128 to 200; the mean has to rise by more than 40.
    EXPECT_GT(window.MeanLuma(), before + 40);
    // The weak reference turns null when wx deletes the dialog, so it can be tested where the
    // plain pointer would dangle.
    wxWeakRef<wxDialog> open(dialog);
    window.manager.reset();
    v7test::RunUntil([&] { return !open; });
    EXPECT_FALSE(open) << "the dialog outlived its manager";
}

TEST(CaptureScreen, InputSelectorOnlyWhileCapturing) {
    CameraWindow window;
    // With a record but no capture running, the call succeeds yet opens nothing; a null record
    // makes it fail.
    EXPECT_TRUE(window.manager->ShowCrossbarPage(&window.record, window.frame));
    EXPECT_EQ(window.manager->Dialogs().Inputs(), nullptr);
    EXPECT_FALSE(window.manager->ShowCrossbarPage(nullptr, window.frame));
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(window.manager->ShowCrossbarPage(&window.record, window.frame));
    wxDialog* dialog = window.manager->Dialogs().Inputs();
    ASSERT_NE(dialog, nullptr);
    wxChoice* choice = nullptr;
    // The cast is assigned on each pass, so choice ends null if no child matches and the assertion
    // below catches it.
    for (wxWindow* child : dialog->GetChildren())
        if ((choice = dynamic_cast<wxChoice*>(child))) break;
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(1).ToStdString(), "Camera 2");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(dialog, Artifact("input_selector.png")));
    choice->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(1);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
    int input = -1;
    // Asks the device itself rather than the dialog. Inputs count from 0, so the second entry is
    // input 1; the initial -1 cannot pass by accident.
    ASSERT_EQ(window.manager->Device()->Ioctl(VIDIOC_G_INPUT, &input), 0);
    EXPECT_EQ(input, 1);
    // The second input draws its bars the other way round: black at the left.
    const int seen = window.owner.Frames();
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= seen + 3; }));
    // Row 100, byte 20: the luma of pixel 10, near the left edge.
    EXPECT_LT(window.owner.LastFrame()[640 * 100 + 20], 30);
}

TEST(CaptureScreen, RestartInANewFormatKeepsThePreviewWindow) {
    CameraWindow window;
    ASSERT_TRUE(window.Start());
    ASSERT_NE(window.manager->PreviewRenderer(), nullptr);
    {
        // The owner's frame lock is held across the restart, as it is for Pause, and released
        // before events run.
        std::lock_guard<std::mutex> hold(window.owner.FrameLock());
        ASSERT_TRUE(window.manager->Restart(nullptr, 12, 1280, 720, false));
    }
    ASSERT_NE(window.manager->PreviewRenderer(), nullptr);
    EXPECT_EQ(window.manager->PreviewWindow(), window.panel);
    // Polled with the renderer fetched anew each time, since the window may be attached only once
    // events have run.
    EXPECT_TRUE(v7test::RunUntil(
        [&] { return window.manager->PreviewRenderer()->GetHostWindow() == window.panel; }));
    EXPECT_EQ(window.manager->PreviewRenderer()->GetFormat(), 12);
    const int seen = window.owner.Frames();
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= seen + 3; }));
}

}  // namespace

namespace {

TEST(CaptureScreen, ControlsDialogOpensTheDeviceWhenNotCapturing) {
    CameraWindow window;
    ASSERT_TRUE(window.manager->ShowCaptureFilterPage(&window.record, window.frame));
    wxDialog* dialog = window.manager->Dialogs().Controls();
    ASSERT_NE(dialog, nullptr);
    // The slider is found although Start was never called, so the dialog does not depend on a
    // running capture.
    wxSlider* slider = dynamic_cast<wxSlider*>(dialog->FindWindowByName("Brightness"));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(window.manager->ShowCaptureFilterPage(nullptr, window.frame));
}

// A display error names another renderer kind: the preview switches on the
// delivery path and keeps its window; errors of other renderers or kinds are ignored.
TEST(CaptureScreen, DisplayErrorSwitchesThePreviewRenderer) {
    CameraWindow window;
    ASSERT_TRUE(window.Start());
    IVideoRenderBase* first = window.manager->PreviewRenderer();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(v7test::RunUntil([&] { return first->GetHostWindow() == window.panel; }));
    // Only an address that differs from the renderer's; it must be compared and never
    // dereferenced.
    IVideoRenderBase* other = reinterpret_cast<IVideoRenderBase*>(&window);
    // Three reports that must change nothing: a valid kind from a foreign renderer, then kinds 0
    // and 7 from the right one.
    window.manager->OnDisplayError(other, 1);
    window.manager->OnDisplayError(first, 0);
    window.manager->OnDisplayError(first, 7);
    // A switch would happen as pictures are delivered, so three more must pass before an unchanged
    // renderer proves anything.
    int seen = window.owner.Frames();
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= seen + 3; }));
    EXPECT_EQ(window.manager->PreviewRenderer(), first);
    window.manager->OnDisplayError(first, 1);
    // From here on, first serves only for comparison, as the switch may have destroyed what it
    // points to.
    ASSERT_TRUE(v7test::RunUntil([&] { return window.manager->PreviewRenderer() != first; }));
    IVideoRenderBase* second = window.manager->PreviewRenderer();
    EXPECT_TRUE(v7test::RunUntil([&] { return second->GetHostWindow() == window.panel; }));
    EXPECT_EQ(second->GetFormat(), 3);
    // More pictures after the switch show that delivery goes on and that the second renderer stays
    // in place.
    seen = window.owner.Frames();
    ASSERT_TRUE(v7test::RunUntil([&] { return window.owner.Frames() >= seen + 3; }));
    const v7test::ScreenGrab grab = v7test::GrabWindow(window.panel);
    SavePng(grab.rgb, grab.width, grab.height, "preview_after_switch.png");
    EXPECT_EQ(window.manager->PreviewRenderer(), second);
}

}  // namespace
