// The main frame's seams filled by the client's dialogs: its close opens the
// exit dialog in the form the role allows, the transfer command the transfer
// dialog and the About command the About dialog, modally. A program of its
// own: the frame's web views run threads of WebKit's that ThreadSanitizer
// cannot follow.

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <memory>

#include "logic/core/conf_config.h"
#include "frame/dialogs/about_dialog.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/frame_dialogs.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"

namespace {

class DialogFrame : public CMainFrame {
public:
    std::shared_ptr<IUser> self;
    unsigned users = 1;

protected:
    std::shared_ptr<IUser> LocalUser() override { return self; }
    unsigned UserCount() override { return users; }
    unsigned ParticipantListCount() override { return users; }
};

class FrameDialogsTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        InstallExitDialog();
        m_pFrame = new DialogFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - ", wxPoint(30, 30),
                                     wxSize(900, 650), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        m_pFrame->SetDialogs(std::make_unique<MeetingdeskFrameDialogs>());
        m_pFrame->Show();
        popup_test::RunEvents(100);
    }
    void TearDown() override {
        wxExitDialog::SetOpener({});
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* fake = dynamic_cast<wxFakeDialog*>(window)) fake->Destroy();
        popup_test::RunEvents(50);
        if (m_pFrame) {
            m_pFrame->StopConferenceController();
            m_pFrame->Destroy();
        }
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        PopupTest::TearDown();
    }
    template <typename Window>
    static Window* Find() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<Window*>(window))
                if (!found->IsBeingDeleted()) return found;
        return nullptr;
    }
    DialogFrame* m_pFrame = nullptr;
};

TEST_F(FrameDialogsTest, ClosingOpensTheExitDialogInTheFormTheRoleAllows) {
    struct Case {
        bool host;
        unsigned users;
        bool hostForm;
    };
    for (const Case& c : {Case{true, 1, false}, Case{true, 3, true}, Case{false, 3, false}}) {
        UserRecord record{};
        record.id = 1;
        record.role = c.host ? 1 : 0;
        m_pFrame->self = std::make_shared<UserImp>(record);
        m_pFrame->users = c.users;
        EXPECT_FALSE(m_pFrame->Close(false));
        wxExitDialog* dialog = Find<wxExitDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->IsHostMode(), c.hostForm) << c.host << " " << c.users;
        EXPECT_EQ(dialog->GetParent(), m_pFrame);
        dialog->Destroy();
        popup_test::RunEvents(50);
    }
}

TEST_F(FrameDialogsTest, TheTransferCommandOpensTheTransferDialog) {
    wxCommandEvent command(wxEVT_MENU, CMainFrame::ID_TRANSFER_HOST);
    command.SetEventObject(m_pFrame);
    m_pFrame->GetEventHandler()->ProcessEvent(command);
    wxChangeHostDlg* dialog = Find<wxChangeHostDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxT("Transfer Host Control"));
    // No conference: nobody to choose.
    EXPECT_TRUE(dialog->GetCandidates().empty());
}

TEST_F(FrameDialogsTest, TheAboutCommandShowsTheInstalledVersionsModally) {
    int escapes = 0;
    wxTheApp->CallAfter([&] {
        wxAboutDlg* about = Find<wxAboutDlg>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->GetVersion()->GetLabel().StartsWith(wxT("Version : ")));
        EXPECT_TRUE(about->GetLoad()->GetLabel().StartsWith(wxT("Load : ")));
        ++escapes;
        about->EndModal(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, CMainFrame::ID_ABOUT);
    command.SetEventObject(m_pFrame);
    m_pFrame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(escapes, 1);
}

}  // namespace
