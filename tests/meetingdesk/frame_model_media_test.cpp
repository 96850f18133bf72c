// The frame model's local devices, sharing, capture size and recording over
// the engine stand-in with a recording frame view: volumes and name tags,
// the region and window shares with their sizes, the application share and
// its boxes, the second video, the capture-size journals, the layout's video
// parameters, the recorder's start record and trace, the recording visitors,
// the repair-failure box, and the device switchers.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "caught_stderr.h"
#include "v7_common/profile_dir.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conf_record_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "popups/fly_message_box.h"
#include "frame_model_fixture.h"
#include "platform/core/text_encoding.h"
#include "popup_test_env.h"
#include "recording_frame_view.h"
#include "popups/session_info_wnd.h"
#include "logic/audio_initializer.h"
#include "logic/cmd_args.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/desktop.h"
#include "logic/device_switcher.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/screen_share.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "popups/wait_wnd.h"
#include "window_snapshot.h"

namespace {

namespace fs = std::filesystem;
using conference_engine::SimulatedEngine;
using frame_test::RecordingFrameView;
using Values = std::vector<std::vector<int64_t>>;

std::string U8(const wxString& text) { return text.utf8_string(); }

// Looks the configuration up on each call instead of keeping a reference, because
// ReleaseConference releases the ConfigHolder after each case. A reference taken in one case must
// not be carried into the next.
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// The box that a modal call shows, answered with OK from inside its loop;
// its text is kept, and a picture of it when a name is given.
struct ModalAnswer {
    std::string text;
    std::string title;
    // Set once the box has been found. A case checks it so that a modal call that never showed a
    // box isn't mistaken for one with an empty text.
    bool seen = false;
    // Must be called before the modal call, which does not return until the box is answered. The
    // queued function captures this object, so the ModalAnswer has to live until the event loop
    // has run it.
    void Arm(const std::string& snapshot = std::string()) {
        wxTheApp->CallAfter([this, snapshot] {
            auto* box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent());
            // Inside the lambda a failed assertion leaves only the lambda, not the test. The case
            // then goes on with seen still false.
            ASSERT_NE(box, nullptr);
            seen = true;
            // Text and title are copied before the click, since the box need not outlive the OK
            // that ends it and the case reads both after the modal call has returned.
            text = U8(box->GetMessageText()->GetLabel());
            title = U8(box->GetTitle());
            if (!snapshot.empty()) {
                EXPECT_TRUE(v7test::SaveWindowSnapshot(box, popup_test::ScreenshotPath(snapshot)));
            }
            // The click is handed straight to the button's handler, so it is processed within this
            // call and depends on neither mouse position nor focus.
            wxCommandEvent click(wxEVT_BUTTON, ID_FLY_OK);
            box->GetButton(ID_FLY_OK)->GetEventHandler()->ProcessEvent(click);
        });
    }
};

// Adds to the fixture a wait window, the path of the profile folder and a Start that leaves a case
// with an entered room, a bound model and empty records. Cases then count just the calls they
// cause themselves.
class FrameMediaTest : public frame_test::FrameModelFixture {
protected:
    FrameMediaTest() : FrameModelFixture(true) {}

    void SetUp() override {
        FrameModelFixture::SetUp();
        m_pWait = new wxWaitWnd(nullptr, "Wait");
        m_profile = fs::path(GetPellinord7ProfileDir());
    }
    // TearDown calls this after the model is gone and the conference is released, so nothing shown
    // here still uses the wait window or the files. The error_code overloads keep a missing folder
    // or file from throwing, which is the normal state for cases that never record.
    void RemoveFiles() override {
        m_pWait->Destroy();
        std::error_code error;
        fs::remove_all(m_profile / "conf_temp", error);
        fs::remove(m_profile / "config" / "conf_record.ini", error);
    }

    // The controller with the frame sink and the room entered (the local user
    // id 1, host when moderator, presenter when presenter) in mode.
    SimulatedEngine& Start(bool moderator = true, int mode = 1, bool presenter = true) {
        // The order matters: the controller has to be idle before the room is entered, and the
        // user has to be in the room before being made presenter. Each step waits for the engine,
        // since its answers come later than the calls.
        SimulatedEngine& engine = StartController();
        EnterRoom(engine, moderator, mode);
        if (presenter) {
            EXPECT_TRUE(engine.MakePresenter(1));
        }
        EXPECT_TRUE(engine.WaitIdle());
        // Mode and view are written into the state holder directly. View 10303 is a slide layout,
        // which several cases rely on; those that need another view set it themselves.
        ConfStateHolder::Instance()->SetConfMode(mode);
        ConfStateHolder::Instance()->SetViewId(10303);
        // The profile's general.ini, which the switchers save and read back.
        General().SetFilePath(wxString());
        EXPECT_TRUE(General().ReadConfig());
        m_pModel = std::make_unique<FrameModel>();
        // The start's messages reach the visitors while no frame model listens.
        ConfUIModelMediator::Instance()->UnregisterModel(kFrameModelId, m_pModel.get());
        // Handles the messages queued by the start now, while the model is unregistered. Left in
        // the queue, they would reach it in the middle of a case and add calls to the view.
        popup_test::RunEvents(20);
        ConfUIModelMediator::Instance()->RegisterModel(kFrameModelId, m_pModel.get());
        // The users are read again after the start's messages have been handled, so the collection
        // knows the local user's final role before the presentation is bound.
        UserCollection::Instance()->Reload();
        m_presentation.Init(&m_view, m_pModel.get());
        // Everything the setup caused is wiped from the journal, the view and the sink's menus.
        // Without this, checks for an exact count or an empty list would also see the start's own
        // calls.
        engine.Journal().Clear();
        m_view.m_calls.clear();
        m_sink.m_menus.clear();
        return engine;
    }

    std::string SessionLog() const { return U8(m_pLog->GetEventsLog()->GetValue()); }

    // No wait is left counted: one more wait shows the window and its end hides
    // it again. A count still above zero would keep the window hidden at that
    // begin, or leave it shown after that end.
    void ExpectNoWaitLeft() {
        m_pWait->BeginWaiting(false, 0);
        EXPECT_TRUE(m_pWait->IsShown()) << "a wait is still counted";
        m_pWait->EndWaiting();
        EXPECT_FALSE(m_pWait->IsShown()) << "a wait is still counted";
    }

    void WriteRecordConfig(const std::string& ini) {
        fs::create_directories(m_profile / "config");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the model reads a complete file. Truncating drops what an earlier write left behind.
        std::ofstream(m_profile / "config" / "conf_record.ini", std::ios::trunc) << ini;
    }

    fs::path m_profile;
    wxWaitWnd* m_pWait = nullptr;
};

// ---- Audio settings and name tags ------------------------------------------------

TEST_F(FrameMediaTest, VolumesOutsideTheScaleSendNothingAndNameTagsSwapTheMiddle) {
    // 101 and -1 lie one step outside the scale, 100 and 0 are its ends. The empty journal shows
    // that a refused volume never reaches the engine, not merely that the call returned false.
    SimulatedEngine& engine = Start();
    for (int volume : {101, -1}) {
        EXPECT_FALSE(m_pModel->SetMicVolume(volume));
        EXPECT_FALSE(m_pModel->SetSpeakerVolume(volume));
    }
    EXPECT_EQ(engine.Journal().Size(), 0u);
    EXPECT_TRUE(m_pModel->SetMicVolume(100));
    EXPECT_TRUE(m_pModel->SetSpeakerVolume(0));
    EXPECT_TRUE(m_pModel->SetAudioLevel(7));
    EXPECT_TRUE(m_pModel->SetSpeakerOn(false));
    EXPECT_FALSE(ConfStateHolder::Instance()->IsSpeakerOn());
    EXPECT_TRUE(m_pModel->ShowNameTag(1, 2, 3, 4));
    EXPECT_EQ(engine.Journal().ValuesOf("SetMicVolume"), (Values{{100}}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeakerVolume"), (Values{{0}}));
    // The engine call takes one more value than the model's method: a 0 goes ahead of the level.
    EXPECT_EQ(engine.Journal().ValuesOf("SetAudioLevel"), (Values{{0, 7}}));
    // The sense is turned round on the way to the engine: speaker on = false is sent as mute = 1.
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeakerMute"), (Values{{1}}));
    // The arguments 1, 2, 3, 4 arrive as 1, 3, 2, 4: the second and third change places while the
    // first and last stay.
    EXPECT_EQ(engine.Journal().ValuesOf("ShowNameTags"), (Values{{1, 3, 2, 4}}));
}

TEST_F(FrameMediaTest, DeviceSettingsCarryTheConfiguredDevice) {
    SimulatedEngine& engine = Start();
    General().SetAudioCaptureDevice("mic-id", "Desk Microphone");
    // 600 characters are more than the record's id field takes, so this id exercises the cut
    // checked at the end of the case.
    General().SetVideoCaptureDevice(wxString('c', 600), "Camera");
    EXPECT_TRUE(m_pModel->ShowAudioDeviceSettings());
    int parent = 0;
    EXPECT_TRUE(m_pModel->ShowVideoDeviceSettings(&parent));
    const auto audio = engine.Journal().Calls("ShowAudioDeviceSettings");
    const auto video = engine.Journal().Calls("ShowVideoDeviceSettings");
    ASSERT_EQ(audio.size(), 1u);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_FALSE(audio[0].records.empty());
    DeviceInfoRecord a{};
    // The journal keeps records as raw bytes. Copying them into a zeroed record avoids reading
    // through a pointer of the wrong type or alignment.
    std::memcpy(&a, audio[0].records[0].data(), sizeof(a));
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(std::u16string(a.id), u"mic-id");
    EXPECT_EQ(std::u16string(a.name), u"Desk Microphone");
    ASSERT_FALSE(video[0].records.empty());
    DeviceInfoRecord v{};
    std::memcpy(&v, video[0].records[0].data(), sizeof(v));
    EXPECT_EQ(v.kind, 1);
    // The string is built by reading up to the first zero, so a length of 511 also proves that the
    // cut id is still terminated.
    EXPECT_EQ(std::u16string(v.id).size(), 511u) << "a long id is cut to 511 characters";
}

TEST_F(FrameMediaTest, DisablingADeviceReportsTheDeviceStatesAndButtons) {
    SimulatedEngine& engine = Start();
    // Both devices are marked as running first, so that the video flag found cleared below is the
    // work of DisableLocalVideo and not the starting state.
    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);
    ConfStateHolder::Instance()->SetVideoDeviceStarted(true);
    EXPECT_TRUE(m_pModel->DisableLocalVideo());
    EXPECT_FALSE(ConfStateHolder::Instance()->IsVideoDeviceStarted());
    // The last report is the one that counts, as it holds the states after the device was
    // disabled; its first value is the local user's id, 1.
    EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState").back(),
              (std::vector<int64_t>{1, 0, 0}));
    EXPECT_TRUE(m_view.Has("Command 3 5"));
    EXPECT_TRUE(m_view.Has("Command 2 4"));
}

// ---- Sharing -------------------------------------------------------------------------

TEST_F(FrameMediaTest, RegionShareCutsToStepsOfFourAroundTheCentre) {
    SimulatedEngine& engine = Start();
    // Worked through: 1023 is cut to 1020, and half of the 3 pixels lost, rounded down to 1, moves
    // left from 10 to 11. Likewise 767 becomes 764 and top moves from 20 to 21. The journal lists
    // top before left.
    m_view.m_shareRect = wxRect(10, 20, 1023, 767);
    ASSERT_TRUE(m_pModel->StartRegionShare(false));
    const Values capture = engine.Journal().ValuesOf("StartScreenCapture");
    ASSERT_EQ(capture.size(), 1u);
    const std::vector<int64_t>& v = capture[0];
    ASSERT_GE(v.size(), 13u);
    EXPECT_EQ(v[4], 21) << "top moved by 1";
    EXPECT_EQ(v[5], 11) << "left moved by 1";
    EXPECT_EQ(v[6], 1020);
    EXPECT_EQ(v[7], 764);
    EXPECT_EQ(v[10], 0) << "region, not window";
    EXPECT_TRUE(ConfStateHolder::Instance()->IsAppShareOn());
    // The sharing user is the local one, id 1. Other code compares this id to tell one's own share
    // from somebody else's.
    EXPECT_EQ(ConfStateHolder::Instance()->GetAppShareUserId(), 1);
    EXPECT_TRUE(m_view.Has("Command 27 4"));
    EXPECT_TRUE(m_view.Has("Command 7 4"));

    // Closing takes two engine calls, one to stop the capture and one to close the share. Command
    // 27, sent with 4 when the share began, is now sent with 5.
    ASSERT_TRUE(m_pModel->CloseAppShare());
    EXPECT_EQ(engine.Journal().Count("StopAppShareCapture"), 1u);
    EXPECT_EQ(engine.Journal().Count("CloseAppShare"), 1u);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsAppShareOn());
    EXPECT_TRUE(m_view.Has("Command 27 5"));
}

TEST_F(FrameMediaTest, AFailedRegionShareShowsItsBoxAndClosesTheView) {
    SimulatedEngine& engine = Start();
    // A width of 0 leaves no area to share. The attempt ends before the engine is asked, which the
    // zero count of StartScreenCapture at the end confirms.
    m_view.m_shareRect = wxRect(0, 0, 0, 10);
    EXPECT_FALSE(m_pModel->StartRegionShare(false));
    // This box doesn't block: StartRegionShare has already returned while it is still the current
    // dialog. It is therefore answered here directly and needs no ModalAnswer.
    auto* box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(U8(box->GetMessageText()->GetLabel()), "Failed to open application share");
    EXPECT_EQ(U8(box->GetTitle()), "Error");
    box->BtnsOP(ID_FLY_OK);
    EXPECT_TRUE(m_view.Has("CloseShareView"));
    EXPECT_EQ(engine.Journal().Count("StartScreenCapture"), 0u);
}

TEST_F(FrameMediaTest, TheShareOwnerModeMovesTheControlOfAParticipantsOwnShare) {
    // The local user is neither host nor presenter but owns the running share, as the user id 1
    // set below says. The view is still the slide layout 10303 from Start.
    SimulatedEngine& engine = Start(false, 1, false);
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(1);
    m_pModel->ApplyShareOwnerMode(2);
    m_pModel->ApplyShareOwnerMode(1);  // the view is the slide layout
    ConfStateHolder::Instance()->SetViewId(10307);
    m_pModel->ApplyShareOwnerMode(1);
    // Three mode changes give a single start and a single stop of the control, since the view has
    // a say in it as well. The pipe is told of both changes to mode 1 and of the one to mode 2.
    EXPECT_EQ(engine.Journal().Count("StartControllerShare"), 1u);
    EXPECT_EQ(engine.Journal().Count("StopControllerShare"), 1u);
    EXPECT_EQ(std::count(m_view.m_calls.begin(), m_view.m_calls.end(), "Pipe 65 1 0"), 2);
    EXPECT_TRUE(m_view.Has("Pipe 65 2 0"));
}

TEST_F(FrameMediaTest, FitCaptureSizeKeepsSmallAreasAndScalesLargeOnes) {
    Start();
    struct Case {
        wxRect rect;
        int width, height;
    };
    // The limit is 480000 pixels. 1920x400 has 768000, so both sides shrink by the root of
    // 480000/768000, about 0.79, to 1517 and 316; cut down to multiples of 16 that gives 1504x304.
    // For 1600x1200 the factor is 0.5, giving 800x600, and 600 is cut to 592.
    const Case cases[] = {
        {wxRect(0, 0, 643, 482), 640, 480},  // small: steps of 4, then 16
        {wxRect(0, 0, 800, 600), 800, 592},
        {wxRect(0, 0, 1600, 1200), 800, 592},  // same area as 800x600, wider than 480000 pixels
        {wxRect(0, 0, 1920, 400), 1504, 304},  // the scaled area stays below 480001 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height));
        // A copy is needed because the method changes the rectangle it is given as well as the two
        // sizes; a width of 643, for instance, has to come back as a multiple of 4.
        wxRect rect = c.rect;
        int width = 0;
        int height = 0;
        m_pModel->FitCaptureSize(rect, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(rect.width % 4, 0);
    }
}

TEST_F(FrameMediaTest, ApplicationShareOpensClosesAndFailsWithItsBoxes) {
    SimulatedEngine& engine = Start();
    // The notification carries the result of a share being started: true opens the share view
    // without any box, false shows the error box.
    m_pModel->EnableStartingAppShareNtf(true);
    EXPECT_TRUE(m_view.Has("OpenShareView "));
    EXPECT_EQ(wxFakeDialog::GetCurrent(), nullptr);

    m_pModel->EnableStartingAppShareNtf(false);
    auto* box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(U8(box->GetMessageText()->GetLabel()), "Failed to open application share");
    box->BtnsOP(ID_FLY_OK);
    // Lets whatever the closed box left in the queue be handled before the next share is tried, so
    // the later lookup of the current dialog finds the new box.
    popup_test::RunEvents(20);

    EXPECT_TRUE(m_pModel->ShareOtherApplication());
    EXPECT_EQ(engine.Journal().Count("OpenAppShare"), 1u);
    // From here the engine refuses the operation. A refused call gives another box than the failed
    // notification above: the text says "app share" and the title is "Information".
    engine.Faults().FailOperation("OpenAppShare");
    EXPECT_FALSE(m_pModel->ShareOtherApplication());
    box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(U8(box->GetMessageText()->GetLabel()), "Failed to open app share");
    EXPECT_EQ(U8(box->GetTitle()), "Information");
    box->BtnsOP(ID_FLY_OK);

    // A document that fails to open is reported as a line in the session log, so the text is
    // looked for there and not in a box.
    m_pModel->OnOpenFileResult("/docs/a.ppt", false);
    EXPECT_NE(SessionLog().find("Open file /docs/a.ppt failed!"), std::string::npos);
}

TEST_F(FrameMediaTest, ADocumentOfANonPresenterOpensOnceThePresenterRoleWasAskedFor) {
    SimulatedEngine& engine = Start(false, 1, false);
    // The call succeeds although the user may not present yet: it sends the request for the role
    // at once and leaves the opening for later. That is why OpenAppShare has to be awaited with
    // the event loop running.
    ASSERT_TRUE(m_pModel->OpenSharedDocument("/docs/slides.ppt"));
    EXPECT_EQ(engine.Journal().ValuesOf("RequestPresenter"), (Values{{1}}));
    EXPECT_TRUE(popup_test::RunEventsUntil(
        [&] { return engine.Journal().Count("OpenAppShare") == 1; }, 20000));
}

TEST_F(FrameMediaTest, AOneShotTimerWithAnEmptyActionDoesNothing) {
    Start();
    // The action adds 1 for the right text and 100 for a wrong one, so the final value of 1 proves
    // both the text and the single run.
    int calls = 0;
    (new OpenFileCmdTimer(nullptr, "x"))->StartOnce(1);
    (new BeginCaptureTimer([&calls](const wxString& text) { calls += text == "y" ? 1 : 100; }, "y"))
        ->StartOnce(1);
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return calls > 0; }, 20000));
    // The loop runs on after the first hit, to give a timer that wrongly repeats the chance to
    // fire again, and the one without an action the chance to expire too.
    popup_test::RunEvents(50);
    EXPECT_EQ(calls, 1);
}

TEST_F(FrameMediaTest, SecondVideoOpensWithItsRecord) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(m_pModel->OpenSecondVideo("/media/clip.mp4"));
    EXPECT_FALSE(m_pModel->IsSecondVideoPathEmpty());
    const auto calls = engine.Journal().Calls("StartSecondVideo");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_FALSE(calls[0].records.empty());
    SecondVideoStartParams record{};
    std::memcpy(&record, calls[0].records[0].data(), sizeof(record));
    // For a played file the device id field of the record carries the path, and the kind is 1.
    EXPECT_EQ(std::u16string(record.video.id), u"/media/clip.mp4");
    EXPECT_EQ(record.kind, 1);
    EXPECT_GT(record.width, 0);
}

// The custom session's full-HD slide rate is for a camera as second video; a
// media file played as second video keeps 1024 kbps.
TEST_F(FrameMediaTest, APlayedFileKeepsTheSlideRateOfTheCustomSessionDown) {
    SimulatedEngine& engine = Start();
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    // Both settings are needed for the higher rate. The same size request is then sent twice for
    // the same view; the one difference between them is the file opened in between, which takes
    // the rate from 2048 to 1024.
    session.SetCustomSession("ZEL");
    session.SetVideoQuality(4);
    EXPECT_TRUE(ConfCommandDistributor().SetScreenShareVideoSize(10303));
    ASSERT_TRUE(m_pModel->OpenSecondVideo("/media/clip.mp4"));
    EXPECT_TRUE(ConfCommandDistributor().SetScreenShareVideoSize(10303));
    const Values sizes = engine.Journal().ValuesOf("SetScreenShareVideoSize");
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0][1], 2048);
    EXPECT_EQ(sizes[1][1], 1024);
}

// ---- Capture size and the layout's video parameters -------------------------------

TEST_F(FrameMediaTest, ChangeCaptureSizeJournalsAndAdjustsTheLayout) {
    SimulatedEngine& engine = Start();
    // With auto size on, a new capture size may also change the layout. The second half of the
    // case switches it off and expects no menu command.
    General().SetVideoAutoSize(1);
    const int32_t size640 = ConfCommandDistributor::CaptureSize(640, 480);
    EXPECT_TRUE(m_pModel->ChangeCaptureSize(size640, 10308));
    // 640x480 is quality tier 0 and 800x600 is tier 1. With auto size on the tier is read from the
    // session; with it off, the case reads the custom quality of the general configuration.
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetSession().GetVideoQuality(), 0);
    const std::vector<std::string> ops = engine.Journal().Operations();
    // Gives the position of an operation's first entry, or the size of the list when it is
    // missing. A missing first operation would make the comparisons meaningless, hence the
    // assertion before them.
    const auto at = [&ops](const char* op) {
        return std::find(ops.begin(), ops.end(), op) - ops.begin();
    };
    ASSERT_NE(at("SetCameraBitRate"), static_cast<long>(ops.size()));
    // The bit rate and the channel's parameters have to be in place before the camera is told its
    // new size, so the order of the journal is checked and not just its content.
    EXPECT_LT(at("SetCameraBitRate"), at("SetChannelVideoParams"));
    EXPECT_LT(at("SetChannelVideoParams"), at("SetCaptureSize"));
    EXPECT_EQ(engine.Journal().ValuesOf("SetCaptureSize"), (Values{{size640}}));
    EXPECT_EQ(m_sink.m_menus, std::vector<int>{10307}) << "9 videos become 4 at 640x480";

    m_sink.m_menus.clear();
    General().SetVideoAutoSize(0);
    EXPECT_TRUE(m_pModel->ChangeCaptureSize(ConfCommandDistributor::CaptureSize(800, 600), 10306));
    EXPECT_EQ(General().GetCustomVideoQuality(), 1);
    EXPECT_TRUE(m_sink.m_menus.empty());
}

TEST_F(FrameMediaTest, ApplyCaptureSizeSetsTheChannelChecksTheMenuAndTellsThePipe) {
    SimulatedEngine& engine = Start();
    General().SetVideoAutoSize(1);
    m_pModel->ApplyCaptureSize(800, 600);
    // The tier follows from the size alone: 800x600 gives quality 1, and that in turn decides the
    // checked menu item.
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetSession().GetVideoQuality(), 1);
    EXPECT_EQ(engine.Journal().Count("SetCameraBitRate"), 1u);
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), 1u);
    EXPECT_TRUE(m_view.Has("Check 18 2")) << "the 800x600 item";
    EXPECT_TRUE(m_view.Has("RefreshLayout"));
    EXPECT_TRUE(m_view.Has("Pipe 75 800 600")) << "the height whole, not as a flag";
}

TEST_F(FrameMediaTest, LayoutVideoParamsAreSentByThePresenterOrTheBossOnly) {
    struct Case {
        bool moderator;
        bool presenter;
        int mode;
        bool boss;
        size_t sent;
    };
    // In mode 1 the presenter sends the parameters and a plain participant doesn't. In mode 3 it
    // is the boss who sends them, even without being host or presenter.
    const Case cases[] = {{true, true, 1, false, 1},
                          {false, false, 1, false, 0},
                          {false, false, 3, true, 1},
                          {false, false, 3, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.presenter ? " presenter" : "") +
                     (c.boss ? " boss" : ""));
        SimulatedEngine& engine = Start(c.moderator, c.mode, c.presenter);
        if (c.boss) {
            EXPECT_TRUE(engine.MakeBoss(1, true));
            EXPECT_TRUE(engine.WaitIdle());
            // The boss role reaches the user collection by message. The events are run and the
            // users reloaded before the call, or the local user would still count as a plain
            // participant; the journal is cleared to drop the traffic this causes.
            popup_test::RunEvents(20);
            UserCollection::Instance()->Reload();
            engine.Journal().Clear();
        }
        // Tier 0 stands for 640x480 at 384 kbps and 15 frames per second, the values the record is
        // compared with below.
        meetingdesk::ConfigHolder::Instance()->GetSession().SetVideoQuality(0);
        AbsCmdArgs args(10, 10305);
        // The call returns true in all four cases, also when nothing is sent, so the journal is
        // what tells the cases apart.
        EXPECT_TRUE(ConfCommandDistributor().ApplyUserVideoParams(&args));
        const auto calls = engine.Journal().Calls("SetLayoutVideo");
        ASSERT_EQ(calls.size(), c.sent);
        if (c.sent) {
            // The record's size in bytes is fixed at 12, because the engine receives it as raw
            // memory. A changed field or padding would shift what it reads.
            ASSERT_EQ(calls[0].records.at(0).size(), 12u);
            LayoutVideoParams record{};
            std::memcpy(&record, calls[0].records[0].data(), sizeof(record));
            EXPECT_EQ(record.layout, 6);
            EXPECT_EQ(record.cellCount, 1);
            EXPECT_EQ(record.constant10, 10);
            EXPECT_EQ(record.videoSize,
                      static_cast<uint32_t>(ConfCommandDistributor::ModeSize(640, 480)));
            EXPECT_EQ(record.kbps, 384);
            EXPECT_EQ(record.fps, 15);
        }
        // Each pass needs a fresh conference, so the fixture is taken down and set up again by
        // hand. The loop ends after a SetUp, and an assertion that returns early does so before
        // the TearDown, so the framework's own TearDown always meets a fixture that is set up.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameMediaTest, AppShareEncodeParamsFollowTheSlideLayoutWithADebugLine) {
    SimulatedEngine& engine = Start();
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(1);
    m_view.m_shareWindowRect = wxRect(0, 0, 1024, 768);
    meetingdesk::ConfigHolder::Instance()->GetSession().SetVideoQuality(0);
    // The refused view sends nothing either: the journal holds a single ChangeAppShareEncodeParams
    // at the end, the one for view 10303.
    EXPECT_FALSE(ConfCommandDistributor().ChangeAppShareEncodeParams(m_pModel.get(), 10305))
        << "not a slide layout";
    const wxString capture = wxFileName::CreateTempFileName("app_share_stderr");
    // Standard error is caught in a temporary file just before the call under test, and the text
    // is read before that file is removed.
    v7test::CaughtStandardError caught(capture.utf8_string());
    EXPECT_TRUE(ConfCommandDistributor().ChangeAppShareEncodeParams(m_pModel.get(), 10303));
    const std::string text = caught.Text();
    wxRemoveFile(capture);
    const Values encode = engine.Journal().ValuesOf("ChangeAppShareEncodeParams");
    ASSERT_EQ(encode.size(), 1u);
    EXPECT_EQ(encode[0][0], 2);
    EXPECT_EQ(encode[0][1], 2) << "tier 0, Slide: 384 kbps at 2 fps";
    EXPECT_EQ(encode[0][2], 384);
    EXPECT_EQ(encode[0][3], 15);
    // In the slide layout the change does more than set the encoder: it also starts the control of
    // the share and sets the captured area once.
    EXPECT_EQ(engine.Journal().Count("StartControllerShare"), 1u);
    EXPECT_EQ(engine.Journal().Count("SetAppShareCaptureArea"), 1u);
    EXPECT_NE(
        text.find(
            "APP share Change encode param : CODEC=VIDEO_CODEC_H264 Frame Rate =2 kbps= 384 Key rate = 15"),
        std::string::npos)
        << text;
}

// ---- Recording -------------------------------------------------------------------

TEST_F(FrameMediaTest, RecordStartsWithItsRecordAndTraceThenPausesResumesAndStops) {
    SimulatedEngine& engine = Start();
    // The values differ from one another so that a mixed-up field shows. The height 470 is no
    // multiple of 16, so it also exercises the rounding: 470/16 is 29.4, raised to 30 steps, which
    // is 480.
    WriteRecordConfig(
        "[Audio]\nEnableRecordAudio=1\nEncodeAudio=0\nCodecType=3\nSamplesPerSec=22050\nAudioChannels=2\n"
        "[Video]\nEnableRecordVideo=1\nEncodeVideo=1\nCodecType=5\nVideoWidth=640\nVideoHeight=470\n"
        "FrameRate=4\nKeyFrameRate=12\nBitRate=300\n[Misc]\nEnableIndex=1\n");
    const fs::path output = m_profile / "recordings";
    General().SetAutoConfPath(wxString::FromUTF8(output.string()));
    ASSERT_TRUE(m_pModel->Record(0));
    EXPECT_TRUE(m_pModel->IsRecording());

    const auto calls = engine.Journal().Calls("StartRecording");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].records.at(0).size(), sizeof(RecordTraceParams));
    RecordTraceParams r{};
    std::memcpy(&r, calls[0].records[0].data(), sizeof(r));
    // The width depends on the shape of the screen the test runs on, so the expected value is
    // worked out with the same function and the ratio of display 0. Both sizes are passed by
    // reference and changed.
    int width = 640;
    int height = 470;
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ScaleWidthToRatio(width, height,
                      static_cast<float>(screen.width) / static_cast<float>(screen.height));
    EXPECT_EQ(r.HasAudio, 1);
    EXPECT_EQ(r.EncodeAudio, 0);
    EXPECT_EQ(r.AudioCodecID, 3);
    // Sample format, audio bit rate, video format, record type and the MP4 flag have no key in the
    // configuration written above; the model supplies them itself.
    EXPECT_EQ(r.AudioSampleFmt, 2);
    EXPECT_EQ(r.AudioSampleRate, 22050);
    EXPECT_EQ(r.AudioBitRate, 16000);
    EXPECT_EQ(r.AudioChannels, 2);
    EXPECT_EQ(r.HasVideo, 1);
    EXPECT_EQ(r.EncodeVideo, 1);
    EXPECT_EQ(r.VideoCodecID, 5);
    EXPECT_EQ(r.VideoFmt, 7);
    EXPECT_EQ(r.VideoFrameRate, 4);
    EXPECT_EQ(r.VideoKeyRate, 12);
    EXPECT_EQ(r.VideoBitRate, 300);
    EXPECT_EQ(r.VideoWidth, width);
    EXPECT_EQ(r.VideoHeight, 480) << "470 raised to a multiple of 16";
    EXPECT_EQ(r.VideoWidth % 16, 0);
    EXPECT_EQ(r.HasIndex, 1);
    EXPECT_EQ(r.IndexInterval, General().GetIndexInterval());
    EXPECT_EQ(r.RecordType, 1);
    EXPECT_EQ(r.GenerateMP4, 1);
    ASSERT_EQ(calls[0].texts.size(), 3u);
    // The three texts come in a fixed order: the final file, the working folder, the banner
    // picture. value() throws if a text can't be converted, which fails the case.
    const std::string outputFile = v7::platform::Utf16ToUtf8(calls[0].texts[0]).value();
    const std::string temp = v7::platform::Utf16ToUtf8(calls[0].texts[1]).value();
    const std::string banner = v7::platform::Utf16ToUtf8(calls[0].texts[2]).value();
    EXPECT_EQ(fs::path(outputFile).parent_path(), output);
    const std::string name = fs::path(outputFile).filename().string();
    // The name is made from the current time, so only its shape can be checked: the same length as
    // the sample, dashes at 4, 7, 13 and 16, a blank at 10, and the extension after the 19
    // characters of date and time.
    ASSERT_EQ(name.size(), std::string("2026-12-17 19-05-00.zyph").size()) << name;
    EXPECT_EQ(name.substr(4, 1) + name.substr(7, 1) + name.substr(10, 1) + name.substr(13, 1) +
                  name.substr(16, 1),
              "-- --");
    EXPECT_EQ(name.substr(19), ".zyph");
    wxString folder;
    wxString file;
    m_pModel->GetRecordingPath(folder, file);
    EXPECT_EQ(U8(file), name);
    EXPECT_EQ(fs::path(temp).parent_path(), m_profile / "conf_temp");
    EXPECT_EQ(fs::path(banner).filename(), "banner.jpg");

    // The trace beside the recording's media.
    meetingdesk::RecordTraceCfg trace;
    ASSERT_TRUE(trace.Load(wxString::FromUTF8((fs::path(temp) / "tmp.ini").string())));
    EXPECT_EQ(v7::platform::Utf16ToUtf8(trace.GetOption().MP4Folder).value(), temp);
    EXPECT_EQ(v7::platform::Utf16ToUtf8(trace.GetOption().SaveDestFolder).value(), outputFile);
    EXPECT_EQ(trace.GetOption().VideoWidth, width);
    EXPECT_EQ(trace.GetOption().AudioSampleRate, 22050);
    // The file is opened a second time as plain text, because the loader would not show whether
    // something stands ahead of the section. The very first bytes must be "[Option]".
    std::ifstream in(fs::path(temp) / "tmp.ini");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 8), "[Option]");

    // 1 pauses and 3 resumes, journalled as 1 and 0. 5 is no known command: it returns false and
    // adds nothing to the journal.
    EXPECT_TRUE(m_pModel->Record(1));
    EXPECT_TRUE(m_pModel->Record(3));
    EXPECT_FALSE(m_pModel->Record(5));
    EXPECT_EQ(engine.Journal().ValuesOf("PauseRecording"), (Values{{1}, {0}}));

    // Stopped: the stand-in saves, the visitors show the wait and the notice.
    EXPECT_TRUE(m_pModel->Record(2));
    // Stopping returns before the recording is saved. The notice comes with the final status
    // message, so the state of the model, the wait window and the files is checked after it.
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return m_view.Has("RecordNotice 1 1"); }, 20000));
    EXPECT_FALSE(m_pModel->IsRecording());
    EXPECT_EQ(U8(m_pWait->GetText()), "");
    EXPECT_FALSE(m_pWait->IsShown());
    ExpectNoWaitLeft();
    EXPECT_TRUE(fs::is_regular_file(outputFile)) << "the stand-in's saved recording";
    // Saved, the working folder is used up: the next entry finds nothing to repair.
    EXPECT_FALSE(fs::exists(temp)) << temp;
}

TEST_F(FrameMediaTest, RecordWithoutItsConfigurationShowsTheErrorBox) {
    SimulatedEngine& engine = Start();
    // Record shows its error in a modal box and doesn't return until it is answered, so the answer
    // is queued first. No configuration is there to be loaded, since RemoveFiles deletes
    // conf_record.ini after each case.
    ModalAnswer answer;
    answer.Arm();
    EXPECT_FALSE(m_pModel->Record(0));
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.text, "Failed to load Conference record configuration file");
    EXPECT_EQ(answer.title.rfind("Dravenholtium 7", 0), 0u) << answer.title;
    EXPECT_EQ(engine.Journal().Count("StartRecording"), 0u);
}

TEST_F(FrameMediaTest, SavingStatusAndRecordingRightVisitors) {
    Start(false, 1, false);
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    // Dispatches on the spot instead of through the event queue, so each effect can be checked on
    // the very next line.
    const auto status = [mediator](int code) {
        TAbsMesssageArg<IntArgs> record(kMsgRecorderSavingStatus, IntArgs(code));
        mediator->Dispatch(&record);
    };
    // Status 0 begins a wait, 2 ends it with the notice, and 1 ends it too. The 3 is sent with no
    // wait open; if it took the count below zero, the following 0 would not show the window.
    status(0);
    EXPECT_TRUE(m_pWait->IsShown());
    EXPECT_EQ(U8(m_pWait->GetText()), "Saving record...");
    status(2);
    EXPECT_FALSE(m_pWait->IsShown());
    ExpectNoWaitLeft();
    EXPECT_TRUE(m_view.Has("RecordNotice 1 1"));
    status(3);  // a report nobody waited for
    status(0);
    EXPECT_TRUE(m_pWait->IsShown()) << "an unmatched end does not swallow the next wait";
    status(1);
    EXPECT_FALSE(m_pWait->IsShown());

    m_view.m_calls.clear();
    // User 7 is somebody else: the message must change neither buttons nor state. The same message
    // for the local user, id 1, sets the right and enables the command.
    TAbsMesssageArg<U16BoolArgs> other(kMsgEnableRecording, U16BoolArgs(7, true));
    mediator->Dispatch(&other);
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_FALSE(ConfStateHolder::Instance()->m_bRecordingAllowed);
    TAbsMesssageArg<U16BoolArgs> own(kMsgEnableRecording, U16BoolArgs(1, true));
    mediator->Dispatch(&own);
    EXPECT_TRUE(m_view.Has("Command 30 5"));
    EXPECT_TRUE(ConfStateHolder::Instance()->m_bRecordingAllowed);
}

TEST_F(FrameMediaTest, RepairResultsShowTheFailureBoxOrTheNotice) {
    Start();
    std::shared_ptr<RecordRepairStatus> status = m_pModel->GetRepairStatus();
    // Start keeps the model unregistered while the entry message goes by, so the status may not
    // exist yet. The entry is then reported to the model by hand, which creates it.
    if (!status) {
        const EnterConferenceMsgArg entered(true, 0, 7);
        m_pModel->EnterConferenceNtf(&entered);
        status = m_pModel->GetRepairStatus();
    }
    ASSERT_NE(status, nullptr);
    // A repair that is still running could change the status as well. It is stopped first, so the
    // pending mark and the failed folders are the ones set here.
    m_pModel->StopRecordRepair();
    status->SetPending();
    status->AddFailed("/home/user/conf_temp/2026_12_17_10_00_00_abcde");
    status->AddFailed("/home/user/conf_temp/2026_12_17_11_30_00_fghij");
    ModalAnswer answer;
    // Armed before the dispatch, because the failure box is shown modally from inside it.
    answer.Arm("repair_failure_box");
    m_view.m_calls.clear();
    // Status 2 is also what an ordinary save ends with. The pending mark makes the visitor treat
    // it as the result of a repair, so the mark has to be cleared afterwards, or the next save
    // would be taken for a repair.
    TAbsMesssageArg<IntArgs> done(kMsgRecorderSavingStatus, IntArgs(2));
    ConfUIModelMediator::Instance()->Dispatch(&done);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title.rfind("Repair conference record error", 0), 0u) << answer.title;
    EXPECT_EQ(answer.text.rfind("The following conference recording cannot be recovered:", 0), 0u);
    EXPECT_NE(answer.text.find("2026_12_17_10_00_00_abcde"), std::string::npos);
    EXPECT_NE(answer.text.find("2026_12_17_11_30_00_fghij"), std::string::npos);
    EXPECT_FALSE(status->IsPending());
    EXPECT_TRUE(status->GetFailed().empty());
    // With failures the box takes the place of the notice. A repair without failures gives "0 1",
    // where an ordinary save gives "1 1".
    EXPECT_FALSE(m_view.Has("RecordNotice 1 1"));

    status->SetPending();
    ConfUIModelMediator::Instance()->Dispatch(&done);
    EXPECT_TRUE(m_view.Has("RecordNotice 0 1")) << "nothing failed: the folder link only";
    EXPECT_FALSE(status->IsPending());
}

// ---- Device switching -------------------------------------------------------------

DeviceInfoRecord Camera(const wxString& id, const wxString& name) {
    DeviceInfoRecord record = AudioInitializer::MakeRecord(id, name);
    // The kind has to be set afterwards, because the record comes from the audio helper. The
    // microphone and speaker records below use its result unchanged.
    record.kind = kDeviceCamera;
    return record;
}

TEST_F(FrameMediaTest, TwoCamerasWrapRoundAndTheChoiceIsSaved) {
    SimulatedEngine& engine = Start();
    engine.SetDevices(kDeviceCamera, false,
                      {Camera("cam-a", "Camera A"), Camera("cam-b", "Camera B")});
    // cam-b is the last of the list, so the next camera is found by going back to the front:
    // cam-a. The second Switch then moves on to cam-b.
    General().SetVideoCaptureDevice("cam-b", "Camera B");
    ConfStateHolder::Instance()->SetVideoDeviceStarted(false);
    VideoDevSwitcher switcher;
    switcher.SetTarget(&m_presentation);
    switcher.Switch();
    EXPECT_EQ(U8(General().GetVideoCaptureDeviceId()), "cam-a");
    // A second configuration object reads the file again. Checking General() alone would show the
    // choice in memory but not that it was saved.
    meetingdesk::CGeneralConfig stored;
    stored.SetFilePath(wxString());
    ASSERT_TRUE(stored.ReadConfig());
    EXPECT_EQ(U8(stored.GetVideoCaptureDeviceId()), "cam-a");
    EXPECT_EQ(U8(stored.GetVideoCaptureDeviceName()), "Camera A");
    // Whether the camera really starts is left open; what must hold is that the switch is marked
    // exactly when the device, stopped before, is running afterwards. A running one must have a
    // single entry in the use list.
    EXPECT_EQ(ConfStateHolder::Instance()->IsVideoDeviceStarted(), switcher.IsSwitched());
    if (ConfStateHolder::Instance()->IsVideoDeviceStarted()) {
        const auto& uses = VideoDeviceUseList::Instance()->GetEntries();
        ASSERT_EQ(uses.size(), 1u);
        EXPECT_EQ(U8(uses.front()->strDeviceId), "cam-a");
    }
    switcher.Switch();
    EXPECT_EQ(U8(General().GetVideoCaptureDeviceId()), "cam-b");
}

TEST_F(FrameMediaTest, AnUnpluggedDeviceChangesNothing) {
    SimulatedEngine& engine = Start();
    engine.SetDevices(kDeviceCamera, false,
                      {Camera("cam-a", "Camera A"), Camera("cam-b", "Camera B")});
    // The configured id is in neither record, so there is no position from which to go to the next
    // device.
    General().SetVideoCaptureDevice("cam-gone", "Camera Gone");
    VideoDevSwitcher switcher;
    switcher.SetTarget(&m_presentation);
    engine.Journal().Clear();
    switcher.Switch();
    EXPECT_EQ(U8(General().GetVideoCaptureDeviceId()), "cam-gone");
    // The channel must not be closed first and the list searched afterwards: that would stop the
    // running video without a new camera to replace it.
    EXPECT_EQ(engine.Journal().Count("CloseVideoChannel"), 0u);
    EXPECT_FALSE(switcher.IsSwitched());
}

TEST_F(FrameMediaTest, ARunningRecordingIsPausedAroundTheSwitch) {
    SimulatedEngine& engine = Start();
    // A short configuration is enough to start: keys that are left out don't stop the recording.
    WriteRecordConfig("[Video]\nVideoWidth=640\nVideoHeight=480\n");
    General().SetAutoConfPath(wxString::FromUTF8((m_profile / "recordings").string()));
    ASSERT_TRUE(m_pModel->Record(0));
    engine.SetDevices(kDeviceAudio, false,
                      {AudioInitializer::MakeRecord("mic-a", "Mic A"),
                       AudioInitializer::MakeRecord("mic-b", "Mic B")});
    General().SetAudioCaptureDevice("mic-a", "Mic A");
    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);
    // Cleared just before the switch, so that the list holds the commands of the switch alone.
    m_sink.m_menus.clear();
    AudioCaptureSwitcher switcher;
    switcher.SetTarget(&m_presentation);
    switcher.Switch();
    EXPECT_EQ(U8(General().GetAudioCaptureDeviceId()), "mic-b");
    ASSERT_TRUE(ConfStateHolder::Instance()->IsAudioDeviceStarted());
    // Pausing and resuming use the same menu id, so it must come exactly twice. A single one would
    // leave the recording paused.
    EXPECT_EQ(m_sink.m_menus, (std::vector<int>{10133, 10133})) << "paused, then resumed";
    EXPECT_TRUE(switcher.IsSwitched() == false) << "the microphone ran before the switch";
    // The recording is stopped before the fixture takes down the model and the conference.
    m_pModel->Record(2);
}

TEST_F(FrameMediaTest, ThePlaybackSwitcherNeverMarksASwitch) {
    SimulatedEngine& engine = Start();
    // The second argument selects the direction: true for playback devices here, false for the
    // microphones and cameras of the other cases.
    engine.SetDevices(kDeviceAudio, true,
                      {AudioInitializer::MakeRecord("spk-a", "Speaker A"),
                       AudioInitializer::MakeRecord("spk-b", "Speaker B")});
    General().SetAudioPlaybackDevice("spk-a", "Speaker A");
    ConfStateHolder::Instance()->SetAudioDeviceStarted(false);
    AudioPlaybackSwitcher switcher;
    switcher.SetTarget(&m_presentation);
    switcher.Switch();
    EXPECT_EQ(U8(General().GetAudioPlaybackDeviceId()), "spk-b");
    EXPECT_EQ(switcher.GetCount(), 2u);
}

TEST(Desktop, ForwardsToItsImplementationAndToleratesNone) {
    struct Counting : IDesktop {
        explicit Counting(int* count) : m_count(count) {}
        void MinimizeMainWindow() override { ++*m_count; }
        int* m_count;
    };
    int count = 0;
    {
        // The count is declared outside the block, so the forwarded call can still be checked
        // after the desktop object is gone.
        Desktop desktop(new Counting(&count));
        desktop.MinimizeMainWindow();
    }
    EXPECT_EQ(count, 1);
    // Without an implementation the call does nothing; reaching the next line is the check.
    Desktop none(nullptr);
    none.MinimizeMainWindow();
    std::unique_ptr<IDesktop> impl(CreateDesktopImpl());
    EXPECT_NE(impl, nullptr);
}

TEST(ShareSizes, DisplayRatioAndBitRate) {
    int width = 640;
    int height = 480;
    // The height 480 at a ratio of 16:9 asks for a width of 853.3, which is raised to the next
    // multiple of 16: 54 steps, or 864. The old width of 640 plays no part in the result.
    ScaleWidthToRatio(width, height, 1920.0f / 1080.0f);
    EXPECT_EQ(width, 864);
    EXPECT_EQ(height, 480);
    // The rate grows with the picture: 64 kbps at 320x240, 100 at 640x480 and 300 at 1280x720.
    EXPECT_EQ(ScreenShareKbpsForSize(640, 480), 100);
    EXPECT_EQ(ScreenShareKbpsForSize(1280, 720), 300);
    EXPECT_EQ(ScreenShareKbpsForSize(320, 240), 64);
}

}  // namespace
