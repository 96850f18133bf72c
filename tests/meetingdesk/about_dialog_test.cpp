// The About dialog's labels and keys, and the second camera's choice over
// the engine stand-in's cameras: no camera, one camera, and a second choice
// that replaces the first in the list of cameras in use.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/richtext/richtextctrl.h>

#include <functional>

#include "conference_engine/simulated_engine.h"
#include "frame/dialogs/about_dialog.h"
#include "frame_model_fixture.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "logic/audio_initializer.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/video_device_use_list.h"
#include "window_snapshot.h"

namespace {

using conference_engine::SimulatedEngine;

// Tests a dialog of labels and a camera chooser, the chooser against a simulated engine reached
// through the application's own mediator. For the chooser, each test first replaces the engine's
// camera list or clears its journal, then drives the dialog with events handed straight to its
// handler. Results are read back from the modal return code, the engine's journal of calls and the
// process-wide list of devices in use. That list and the mediator are singletons, so the fixture
// clears the one and releases the other around each test.
class AboutDialogTest : public popup_test::PopupTest {};

TEST_F(AboutDialogTest, LabelsUntilSetAndTheirNewTexts) {
    wxAboutDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, wxT("About...")));
    EXPECT_EQ(dialog.GetClientSize(), wxSize(400, 300));
    EXPECT_EQ(dialog.GetVersion()->GetLabel(), wxT("Version : 7.0"));
    EXPECT_EQ(dialog.GetLoad()->GetLabel(), wxT("Load : "));
    EXPECT_EQ(dialog.GetPatch()->GetLabel(), wxT("Patch : "));
    // An empty text leaves the bare prefix, so the load label reads the same before and after the
    // call while the other two change.
    EXPECT_TRUE(dialog.SetVersionInfo(wxT("7.2"), wxEmptyString, wxT("3")));
    EXPECT_EQ(dialog.GetVersion()->GetLabel(), wxT("Version : 7.2"));
    EXPECT_EQ(dialog.GetLoad()->GetLabel(), wxT("Load : "));
    EXPECT_EQ(dialog.GetPatch()->GetLabel(), wxT("Patch : 3"));
    EXPECT_TRUE(dialog.SetHyperLink(wxT("example"), wxT("https://example.org/")));
    EXPECT_EQ(dialog.GetHyperLink()->GetURL(), wxT("https://example.org/"));
    dialog.Show();
    popup_test::RunEvents(100);
    ASSERT_TRUE(v7test::SaveWindowSnapshot(&dialog, popup_test::ScreenshotPath("about_dialog")));
}

TEST_F(AboutDialogTest, EscapeEndsWith5101AndOkWith5100) {
    struct Case {
        bool escape;
        int result;
    };
    for (const Case& c : {Case{true, 5101}, Case{false, 5100}}) {
        wxAboutDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr));
        // Queued before ShowModal because that call blocks: the modal loop runs the lambda, which
        // ends the dialog. The case is copied, and the dialog reference stays valid because
        // ShowModal returns within the same round.
        dialog.CallAfter([&dialog, c] {
            if (c.escape) {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(&dialog);
                dialog.GetEventHandler()->ProcessEvent(key);
            } else {
                wxCommandEvent click(wxEVT_BUTTON, wxAboutDlg::ID_OK);
                click.SetEventObject(&dialog);
                dialog.GetEventHandler()->ProcessEvent(click);
            }
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
    }
}

// A model to register with the mediator. Its command handler is empty, so a cooperation command
// that reaches it changes nothing.
struct MiscModel : AbsViewModel {
    void DoCooperation(ICmdArgs* /*args*/) override {}
};

class SecondCameraTest : public popup_test::PopupTest {
protected:
    // The scenario variable is set before the controller starts, and WaitIdle lets the engine
    // settle before a test replaces its devices. A failed ASSERT here leaves SetUp early; gtest
    // then skips the test body, so a null m_pEngine is not used there, but still runs TearDown.
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_pLog = new wxSessionInfoWnd(nullptr, nullptr);
        VideoDeviceUseList::Instance()->Clear();
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        mediator->RegisterModel(kMiscPanelModelId, &m_misc);
        ASSERT_TRUE(mediator->StartController(nullptr));
        m_pEngine = conference_engine::SimulationOf(mediator->GetController());
        ASSERT_TRUE(m_pEngine->WaitIdle());
    }
    // Undoes SetUp in reverse: the conference is released while m_misc is still alive, and the
    // base fixture goes last.
    void TearDown() override {
        frame_test::ReleaseConference(&m_misc, nullptr);
        VideoDeviceUseList::Instance()->Clear();
        PopupTest::TearDown();
    }
    static DeviceInfoRecord Camera(const wxString& id, const wxString& name) {
        DeviceInfoRecord record = AudioInitializer::MakeRecord(id, name);
        // MakeRecord comes from the audio side, so the kind is set here to make the record a
        // camera.
        record.kind = kDeviceCamera;
        return record;
    }
    // Runs the dialog modally; `act` runs inside it and ends it.
    int Run(const std::function<void(SelectVideoDev&)>& act) {
        SelectVideoDev dialog(nullptr);
        // Captured by reference, which holds because both objects outlive the modal loop. An `act`
        // that leaves the dialog open would keep ShowModal from returning.
        dialog.CallAfter([&] { act(dialog); });
        return dialog.ShowModal();
    }
    // The event goes to the dialog rather than through the button, so it arrives whether or not
    // the button is enabled.
    static void Press(SelectVideoDev& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(click);
    }
    static int KindTwo() {
        int count = 0;
        for (const auto& entry : VideoDeviceUseList::Instance()->GetEntries())
            count += entry->nKind == 2;
        return count;
    }

    MiscModel m_misc;
    SimulatedEngine* m_pEngine = nullptr;
    wxSessionInfoWnd* m_pLog = nullptr;
};

TEST_F(SecondCameraTest, NoCameraLogsTheErrorAndKeepsOkDisabled) {
    m_pEngine->SetDevices(kDeviceCamera, false, {});
    const int result = Run([](SelectVideoDev& dialog) {
        // EXPECT rather than ASSERT: a failed ASSERT would return from the lambda before Press,
        // and the dialog would stay open.
        EXPECT_FALSE(dialog.GetOk()->IsEnabled());
        EXPECT_EQ(dialog.GetChoice()->GetCount(), 0u);
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(m_pLog->GetEventsLog()->GetValue().Contains(wxT("Load video device list error")));
    EXPECT_EQ(KindTwo(), 0);
}

TEST_F(SecondCameraTest, OneCameraIsPreselectedAndChoosingTwiceLeavesOneEntry) {
    m_pEngine->SetDevices(kDeviceCamera, false, {Camera(wxT("cam-9"), wxT("Desk Camera"))});
    for (int round = 0; round < 2; ++round) {
        // Cleared each round, so the calls checked below belong to this round's dialog and not to
        // the one before.
        m_pEngine->Journal().Clear();
        const int result = Run([round](SelectVideoDev& dialog) {
            EXPECT_EQ(dialog.GetChoice()->GetSelection(), 0);
            EXPECT_EQ(dialog.GetChoice()->GetString(0), wxT("Desk Camera"));
            EXPECT_TRUE(dialog.GetOk()->IsEnabled());
            if (round == 0) {
                EXPECT_TRUE(v7test::SaveWindowSnapshot(
                    &dialog, popup_test::ScreenshotPath("second_camera_dialog")));
            }
            Press(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        // The preview went to channel 1 and ended with the dialog.
        EXPECT_FALSE(m_pEngine->Journal().Calls("SetPreviewWindow").empty());
        EXPECT_FALSE(m_pEngine->Journal().Calls("CloseVideoChannel").empty());
    }
    // Both rounds confirmed the same camera; a list that merely appended would count 2 here.
    EXPECT_EQ(KindTwo(), 1);
    EXPECT_EQ(VideoDeviceUseList::Instance()->GetEntries().back()->strDeviceId, wxT("cam-9"));
}

TEST_F(SecondCameraTest, OpeningTheSecondChannelAsksTheEngine) {
    SelectVideoDev dialog(nullptr);
    // Cleared after the dialog is built, so whatever its constructor asked of the engine does not
    // count.
    m_pEngine->Journal().Clear();
    EXPECT_TRUE(dialog.OpenSecondChannel());
    const auto values = m_pEngine->Journal().ValuesOf("OpenChannel");
    // Must stop the test when it fails, since back() on an empty vector is undefined.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().front(), 1);
}

}  // namespace
