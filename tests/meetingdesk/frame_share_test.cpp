// The main frame's Share and Panel commands over the engine stand-in, with a
// desktop bar and a slide show of the test's own: what each command does for
// the presenter and for a participant with or without shares running, asked
// or unasked (what the engine was told, the screen shares tried, the popups
// opened, the boxes and file choices through its dialogs, the commands queued
// for the role's grant), the pending commands the grant applies, the Panel
// menu and the end of presenting.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "conference_engine/engine_texts.h"
#include "logic/misc_panel_model.h"
#include "frame/side_panel/control_panel.h"
#include "frame/app_bar.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_panel.h"
#include "popups/flywindow.h"
#include "frame/frame_questions.h"
#include "frame/main_frame.h"
#include "platform/x11/desktop_bar_fake.h"
#include "platform/x11/input_injection.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "slide_bridge_test_access.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/participant_list_model.h"
#include "logic/user_collection.h"

namespace {

using conference_engine::SimulatedEngine;
using popup_test::RunEvents;
using Lines = std::vector<std::string>;

// What the frame asked of its dialogs.
struct DialogRecord {
    Lines calls;
    wxString chosenFile;  // the file choice's answer
    int deviceAnswer = 0;
};

class RecordingDialogs : public IFrameDialogs {
public:
    explicit RecordingDialogs(DialogRecord* record) : m_pRecord(record) {}
    wxString SelectFile(wxWindow*, const wxString& message, const wxString&) override {
        m_pRecord->calls.push_back("file: " + message.utf8_string());
        return m_pRecord->chosenFile;
    }
    int ShowMessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        m_pRecord->calls.push_back("box " + caption.utf8_string() + ": " + text.utf8_string());
        return wxOK;
    }
    int SelectVideoDevice(wxWindow*) override {
        m_pRecord->calls.push_back("device dialog");
        return m_pRecord->deviceAnswer;
    }

private:
    DialogRecord* m_pRecord;
};

class ShareFrame : public CMainFrame {
public:
    void SetRoles(bool presenter, bool host) {
        UserRecord record{};
        record.id = 1;
        record.role = host ? 1 : 0;
        record.presenter = presenter ? 1 : 0;
        record.speaking = 1;
        m_pSelf = std::make_shared<UserImp>(record);
    }
    int waits = 0;

protected:
    std::shared_ptr<IUser> LocalUser() override { return m_pSelf; }
    void WaitFor(int) override { ++waits; }
    void WaitRound() override {}

private:
    std::shared_ptr<IUser> m_pSelf = std::make_shared<UserImp>();
};

// The slide show of the tests: a plain window of the asked size; counts the
// calls and can tell the frame that the show ended by itself.
struct FakeShow {
    static FakeShow& Get() {
        static FakeShow s_show;
        return s_show;
    }
    int inits = 0;
    int releases = 0;
    IVelPPTPresentationEvent* target = nullptr;
    wxFrame* window = nullptr;
};

const SlideBridgeFunctions kFakeShow = {
    [](const char16_t*, const char16_t*, int top, int left, int width, int height, unsigned long*,
       int* w, int* h) {
        FakeShow& show = FakeShow::Get();
        ++show.inits;
        show.window =
            new wxFrame(nullptr, wxID_ANY, "Slide show", wxPoint(left, top), wxSize(width, height));
        show.window->Show();
        if (w) *w = width;
        if (h) *h = height;
        return true;
    },
    [](IVelPPTPresentationEvent* target) { FakeShow::Get().target = target; },
    [](int, int, int width, int height, int* w, int* h, bool) {
        if (w) *w = width;
        if (h) *h = height;
        return true;
    },
    [] {
        FakeShow& show = FakeShow::Get();
        ++show.releases;
        if (show.window) show.window->Destroy();
        show.window = nullptr;
        return true;
    }};

class FrameShareTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_desktop = v7::platform::InstallFakeDesktopBar();
        FakeShow::Get() = FakeShow();
        SlideBridgeTestAccess::SetStandIn(&kFakeShow);
        *ConfStateHolder::Instance() = ConfStateHolder();
        while (ConfCommandCache::Instance()->Pop() != 0) {
        }
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(2);
        session.SetVideoQuality(2);
        session.SetThirdVideo(true);
        m_pFrame = new ShareFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Share",
                                     wxPoint(30, 30), wxSize(900, 650), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        m_pFrame->SetDialogs(std::make_unique<RecordingDialogs>(&m_dialogs));
        m_pFrame->Show();
        ASSERT_TRUE(m_pFrame->StartConferenceController());
        m_pEngine =
            conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        ASSERT_NE(m_pEngine, nullptr);
        ASSERT_NE(m_pFrame->GetAppBarWindow(), nullptr) << "the frame made its app bar";
        m_pFrame->GetAppBarWindow()->SetHideWaitMs(0);
        RunEvents(50);
    }
    void TearDown() override {
        CloseCurrentFakeDialog();
        m_pFrame->StopConferenceController();
        m_pFrame->Destroy();
        RunEvents(100);
        SlideBridgeTestAccess::SetStandIn(nullptr);
        if (FakeShow::Get().window) FakeShow::Get().window->Destroy();
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        while (ConfCommandCache::Instance()->Pop() != 0) {
        }
        SetPrivilegeMode(false);
        PopupTest::TearDown();
        v7::platform::RemoveFakeDesktopBar();
    }
    void Command(int id, int value = 0, long extra = 0) {
        wxCommandEvent command(wxEVT_COMMAND_MENU_SELECTED, id);
        command.SetInt(value);
        command.SetExtraLong(extra);
        command.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
    }
    static Lines Queued() {
        Lines ids;
        for (int id = ConfCommandCache::Instance()->Pop(); id != 0;
             id = ConfCommandCache::Instance()->Pop())
            ids.insert(ids.begin(), std::to_string(id));
        return ids;
    }
    // The popups of the frame shown now: "confirm N" (wxFMRP with its
    // confirmation setting), "replace K".
    Lines Popups() const {
        Lines shown;
        for (wxWindow* window : m_pFrame->GetChildren()) {
            if (!window->IsShown()) continue;
            if (auto* confirm = dynamic_cast<wxFMRP*>(window))
                shown.push_back("confirm " + std::to_string(confirm->GetCommand().GetExtraLong()));
            if (auto* ask = dynamic_cast<wxFMReqColseAppShare*>(window))
                shown.push_back("replace " + std::to_string(ask->GetValue()));
        }
        return shown;
    }
    std::string EventsLog() const {
        return m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue().utf8_string();
    }
    // The screen shares tried: outside a conference each says so in the session log.
    size_t ScreenSharesTried() const {
        const std::string log = EventsLog();
        size_t count = 0;
        for (size_t at = log.find("Screen share failed"); at != std::string::npos;
             at = log.find("Screen share failed", at + 1))
            ++count;
        return count;
    }
    // The participant the next screen share hands control to (0 nobody).
    static int PendingGrant() {
        auto* misc = dynamic_cast<MiscPanelModel*>(
            ConfUIModelMediator::Instance()->GetModel(kMiscPanelModelId));
        return misc != nullptr ? misc->GetPendingGrant() : -1;
    }
    // What a command did beyond its dialogs and popups: "take" for each
    // request of the presenter role, "screen" for each screen share tried,
    // "grant N" for control handed with it, "pending screen" for a share
    // left until the role comes.
    Lines Effects(size_t sharesBefore, bool pendingBefore) const {
        Lines effects;
        for (size_t i = 0; i < m_pEngine->Journal().Count("RequestPresenter"); ++i)
            effects.push_back("take");
        for (size_t i = sharesBefore; i < ScreenSharesTried(); ++i) effects.push_back("screen");
        if (PendingGrant() > 0) effects.push_back("grant " + std::to_string(PendingGrant()));
        if (!pendingBefore && m_pFrame->GetPendingScreenShare() != nullptr)
            effects.push_back("pending screen");
        return effects;
    }
    // The local user enters the conference and is its presenter.
    void EnterAsPresenter() {
        constexpr int kSelf = 9;
        m_pEngine->SetOwnIdForStart(kSelf);
        ConferenceStartParams params{};
        conference_engine::CopyToArea(params.sessionId, u"session-share");
        conference_engine::CopyToArea(params.clientName, u"C9||Local User");
        conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
        params.layout = 5;
        params.moderator = 1;
        ASSERT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(&params), 0);
        ASSERT_TRUE(m_pEngine->WaitIdle());
        RunEvents(200);
        ASSERT_TRUE(m_pEngine->MakePresenter(kSelf));
        ASSERT_TRUE(m_pEngine->WaitIdle());
        RunEvents(200);
        UserCollection::Instance()->Invalidate();
    }
    ShareFrame* m_pFrame = nullptr;
    SimulatedEngine* m_pEngine = nullptr;
    DialogRecord m_dialogs;
    std::shared_ptr<v7::platform::FakeDesktopBarState> m_desktop;
};

TEST_F(FrameShareTest, EachShareCommandActsAsTheRoleAndTheRunningSharesSay) {
    struct Case {
        const char* name;
        bool presenter;
        int id;
        int value;
        long extra;
        bool prompt;       // the command's prompt flag
        int appShareUser;  // 0 none
        int screenSharer;  // 0 none, -1 the local user; else the screen share runs
        bool secondVideo;  // a second video runs (its flag clear)
        Lines effects;
        Lines dialogs;
        Lines popups;
        Lines queued;
    };
    const std::string busy =
        "box Error: Sharing in session. Please close current session and try again.";
    const Case cases[] = {
        {"participant_ppt_unasked",
         false,
         10201,
         0,
         0,
         false,
         0,
         0,
         false,
         {},
         {"file: Choose a MS Office File"},
         {},
         {}},
        {"participant_ppt_asked", false, 10201, 0, 0, true, 0, 0, false, {}, {}, {"confirm 0"}, {}},
        {"participant_ppt_confirmed",
         false,
         10201,
         0,
         2463,
         true,
         0,
         0,
         false,
         {},
         {"file: Choose a MS Office File"},
         {},
         {}},
        {"participant_ppt_busy", false, 10201, 0, 0, true, 7, 0, false, {}, {busy}, {}, {}},
        {"participant_others_unasked",
         false,
         10202,
         0,
         0,
         false,
         0,
         0,
         false,
         {"take"},
         {},
         {},
         {}},
        {"participant_screen_queues_pending",
         false,
         10210,
         0,
         0,
         false,
         0,
         0,
         false,
         {"take", "pending screen"},
         {},
         {},
         {}},
        {"participant_screen_while_sharing",
         false,
         10210,
         0,
         0,
         false,
         0,
         9,
         false,
         {"take"},
         {},
         {},
         {"10210"}},
        {"participant_media",
         false,
         10221,
         0,
         0,
         false,
         0,
         0,
         false,
         {},
         {"file: Select a Media File"},
         {},
         {}},
        {"participant_media_asked",
         false,
         10221,
         0,
         0,
         true,
         0,
         0,
         false,
         {},
         {},
         {"confirm 2"},
         {}},
        {"participant_camera_while_video",
         false,
         10222,
         0,
         0,
         false,
         0,
         0,
         true,
         {"take"},
         {},
         {},
         {"10222"}},
        {"participant_files_asked",
         false,
         10230,
         0,
         0,
         true,
         0,
         0,
         false,
         {},
         {},
         {"confirm 5"},
         {}},
        {"presenter_ppt",
         true,
         10201,
         0,
         0,
         true,
         0,
         0,
         false,
         {},
         {"file: Choose a Powerpoint File"},
         {},
         {}},
        {"presenter_screen_busy", true, 10210, 0, 0, false, 7, 0, false, {}, {busy}, {}, {}},
        {"presenter_ppt_replaces_screen",
         true,
         10201,
         0,
         0,
         false,
         0,
         9,
         false,
         {},
         {},
         {"replace 6"},
         {}},
        {"presenter_others_replaces_screen",
         true,
         10202,
         0,
         0,
         false,
         0,
         9,
         false,
         {},
         {},
         {"replace 7"},
         {}},
        {"presenter_screen_replaces_screen",
         true,
         10210,
         0,
         0,
         false,
         0,
         9,
         false,
         {},
         {},
         {"replace 2"},
         {}},
        {"presenter_media_replaces_video",
         true,
         10221,
         0,
         0,
         false,
         0,
         0,
         true,
         {},
         {},
         {"replace 3"},
         {}},
        {"presenter_camera_replaces_video",
         true,
         10222,
         0,
         0,
         false,
         0,
         0,
         true,
         {},
         {},
         {"replace 4"},
         {}},
        {"presenter_own_screen_nothing", true, 10210, 0, 0, false, 0, -1, false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (CloseCurrentFakeDialog()) RunEvents(10);
        RunEvents(20);
        m_pFrame->SetRoles(c.presenter, false);
        m_pFrame->SwitchView(10304, false);
        ConfStateHolder* state = ConfStateHolder::Instance();
        state->SetAppShareOn(c.appShareUser != 0);
        state->SetAppShareUserId(c.appShareUser);
        state->m_nLocalScreenShareState = c.screenSharer != 0 ? 2 : 0;
        state->SetScreenShareUserId(c.screenSharer == -1 ? m_pFrame->GetPresentation().GetSelfId()
                                                         : c.screenSharer);
        state->SetSecondVideoOn(c.secondVideo);
        state->SetSecondVideoFlag(false);
        meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
        for (int index = 0; index < 6; ++index) general.SetFMRPFlag(index, c.prompt);
        m_pEngine->Journal().Clear();
        const size_t shares = ScreenSharesTried();
        const bool pending = m_pFrame->GetPendingScreenShare() != nullptr;
        m_dialogs.calls.clear();
        Command(c.id, c.value, c.extra);
        EXPECT_EQ(Effects(shares, pending), c.effects);
        EXPECT_EQ(m_dialogs.calls, c.dialogs);
        EXPECT_EQ(Popups(), c.popups);
        EXPECT_EQ(Queued(), c.queued);
    }
}

TEST_F(FrameShareTest, APresentersScreenShareInANormalLayoutFirstSwitchesToTheDocumentLayout) {
    m_pFrame->SetRoles(true, false);
    m_pFrame->SwitchView(10300, false);
    const size_t shares = ScreenSharesTried();
    Command(10210, 0);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10304);
    EXPECT_EQ(ScreenSharesTried(), shares + 1);
}

TEST_F(FrameShareTest, ControlOfTheScreenGoesOnlyToWhomTheRequestAllowed) {
    m_pFrame->SetRoles(true, false);
    m_pFrame->SwitchView(10304, false);
    // Nobody asked: a plain screen share.
    size_t shares = ScreenSharesTried();
    Command(10210, 21);
    EXPECT_EQ(ScreenSharesTried(), shares + 1);
    EXPECT_EQ(PendingGrant(), 0);
    // The local user said yes to 21's request: once, to 21.
    m_pFrame->ShowInviteRequest(2, "Guest 21 asks to control your screen", 21);
    auto* ask = dynamic_cast<wxFMReqScrShare*>(wxFakeDialog::GetCurrent());
    ASSERT_NE(ask, nullptr);
    shares = ScreenSharesTried();
    ask->BtnsOP(ID_FLY_YES);
    ASSERT_TRUE(
        popup_test::RunEventsUntil([&] { return ScreenSharesTried() == shares + 1; }, 3000));
    EXPECT_EQ(PendingGrant(), 21);
    Command(10210, 21);
    EXPECT_EQ(ScreenSharesTried(), shares + 2);
    EXPECT_EQ(PendingGrant(), 0) << "the grant was used up";
}

TEST_F(FrameShareTest, FailingToCloseTheAppShareWritesARedErrorLineAndTakesNothing) {
    m_pFrame->SetRoles(false, false);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetFMRPFlag(0, false);
    // The screen share runs; the engine refuses to close a share of nobody.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    m_pEngine->Journal().Clear();
    Command(10201);
    EXPECT_EQ(Queued(), Lines{"10201"});
    EXPECT_EQ(m_pEngine->Journal().Count("RequestPresenter"), 0u) << "the role is not taken";
    EXPECT_NE(EventsLog().find("Error: Failed to close app share!"), std::string::npos)
        << EventsLog();
}

TEST_F(FrameShareTest, TheHostsSecondVideoAsksForADeviceAndClosesWithoutAQuestion) {
    wxMenuBar* menu = m_pFrame->GetMenuBar();
    ASSERT_NE(menu->FindItem(10232), nullptr);
    // Checked: the device dialog; without a device the item unchecks again.
    menu->Check(10232, true);
    Command(10232);
    EXPECT_EQ(m_dialogs.calls, Lines{"device dialog"});
    EXPECT_FALSE(menu->IsChecked(10232));
    m_dialogs.deviceAnswer = 5100;
    menu->Check(10232, true);
    Command(10232);
    EXPECT_TRUE(menu->IsChecked(10232));
    // Unchecked: channel 1 closes, nothing is asked.
    m_dialogs.calls.clear();
    m_pEngine->Journal().Clear();
    menu->Check(10232, false);
    Command(10232);
    EXPECT_EQ(m_pEngine->Journal().ValuesOf("CloseVideoChannel"),
              (std::vector<std::vector<int64_t>>{{1}}));
    EXPECT_TRUE(m_dialogs.calls.empty());
    EXPECT_TRUE(Popups().empty());
}

TEST_F(FrameShareTest, TheGrantAppliesWhatAParticipantsCommandLeftPending) {
    m_pFrame->SetRoles(false, false);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetFMRPFlag(3, false);
    m_pFrame->SwitchView(10305, false);
    Command(10231);
    ASSERT_NE(m_pFrame->GetPendingPage(), nullptr);
    EXPECT_EQ(*m_pFrame->GetPendingPage(), std::make_pair(5, 10304));
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10305) << "nothing switched before the grant";

    m_pFrame->SetRoles(true, false);
    m_pFrame->OnGainPresenter();
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10304);
    EXPECT_EQ(m_pFrame->GetPendingPage(), nullptr);
    EXPECT_EQ(m_pFrame->GetDataArea()->GetNotebook()->GetSelection(), 5) << "the poll page";

    // A pending screen share starts once.
    m_pFrame->SetPendingScreenShare(0);
    const size_t shares = ScreenSharesTried();
    m_pFrame->OnBecomePresenter();
    m_pFrame->OnBecomePresenter();
    EXPECT_EQ(ScreenSharesTried(), shares + 1);
}

TEST_F(FrameShareTest, BecomingPresenterRunsItsStepsInOrderAndSendsTheLayoutTwice) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetConfMode(1);
    m_pFrame->SetRoles(true, true);
    m_pFrame->SwitchView(10304, false);
    EnterAsPresenter();
    // The role arrives now: the presenter is changing.
    state->SetPresenterChanging(true);
    m_pFrame->SetPendingPage(4, 10304);
    wxMenuBar* menu = m_pFrame->GetMenuBar();
    for (int id : {10200, 10230, 10231}) menu->Enable(id, false);
    m_pFrame->ShowExtraPane(false);
    m_pEngine->Journal().Clear();
    m_pFrame->OnBecomePresenter();
    // The layout pane and the Layout menu, the sharing commands, the page
    // left pending, and the presenter's layout for everybody.
    EXPECT_TRUE(m_pFrame->IsExtraPaneShown());
    EXPECT_NE(m_pFrame->FrameMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    for (int id : {10200, 10230, 10231}) EXPECT_TRUE(menu->IsEnabled(id)) << id;
    EXPECT_EQ(m_pFrame->GetDataArea()->GetNotebook()->GetSelection(), 4);
    const int index = ConfUIModelMediator::Instance()->MapLayout(5);
    ASSERT_EQ(index, 10304);
    // Twice by the role's steps, once more by the pending page's layout command.
    EXPECT_EQ(m_pEngine->Journal().ValuesOf("SetLayoutVideo").size(), 3u);
    for (const auto& values : m_pEngine->Journal().ValuesOf("SetLayoutVideo"))
        EXPECT_EQ(values.at(0), 5);
    // In the large conference the layout is not sent.
    state->SetConfMode(3);
    m_pEngine->Journal().Clear();
    m_pFrame->ShowExtraPane(false);
    m_pFrame->OnBecomePresenter();
    EXPECT_TRUE(m_pFrame->IsExtraPaneShown());
    EXPECT_EQ(m_pEngine->Journal().Count("SetLayoutVideo"), 0u);
}

TEST_F(FrameShareTest, ThePanelMenuEndsFullScreenFoldsPassesTheHotKeyAndSwitchesPrivilege) {
    // 10709 while the simulated full screen is on only ends it.
    auto* target = new wxPanel(m_pFrame, wxID_ANY);
    ASSERT_TRUE(m_pFrame->ShowFFSAttachWnd(target, true));
    EXPECT_TRUE(m_pFrame->IsSimulatedFullScreen());
    Command(10709);
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
    EXPECT_FALSE(m_pFrame->IsFullScreen());
    // 10710 folds the foldable views without touching its item.
    m_pFrame->SwitchView(10305, false);
    Command(10710, 1);
    EXPECT_EQ(m_pFrame->GetControlPanel()->GetSize().x, 0);
    EXPECT_FALSE(m_pFrame->GetMenuBar()->IsChecked(10710));
    Command(10710, 0);
    // 10711: the full-screen slide show's hot key, for the own slide show.
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetAppShareOn(true);
    state->SetAppShareUserId(m_pFrame->GetPresentation().GetSelfId());
    m_pFrame->SetAppBar(1, 1);
    Command(10711);
    EXPECT_TRUE(state->m_bSlideShow) << "the show went full screen";
    state->m_bSlideShow = false;
    state->SetAppShareOn(false);
    m_pFrame->SetAppBar(0, 1);
    // 10712: the privilege mode, in the session log.
    Command(10712);
    EXPECT_TRUE(IsPrivilegeModeOn());
    Command(10712);
    EXPECT_FALSE(IsPrivilegeModeOn());
    const std::string log = EventsLog();
    const size_t on = log.find("开启Privilege");
    const size_t off = log.find("停止Privilege");
    ASSERT_NE(on, std::string::npos) << log;
    ASSERT_NE(off, std::string::npos) << log;
    EXPECT_LT(on, off);
}

TEST_F(FrameShareTest, StoppingPresentingReleasesTheShowHidesTheBarAndResets) {
    EXPECT_FALSE(m_pFrame->StopPresenting(true)) << "nothing shared";
    m_pFrame->SetRoles(true, false);
    m_pFrame->SwitchView(10304, false);
    // A slide show in the app bar.
    unsigned long window = 0;
    int w = 0, h = 0;
    ASSERT_TRUE(PPTP_Init(u"Room", u"/tmp/deck.pptx", 0, 604, 800, 600, &window, &w, &h));
    m_pFrame->SetAppBar(1, 1);
    m_pFrame->ShowAppBar(true);
    EXPECT_TRUE(m_pFrame->GetAppBarWindow()->IsShown());
    m_pFrame->GetDataArea()->SelectPage(wxDataPanel::ePollingPage);
    m_pEngine->Journal().Clear();
    EXPECT_TRUE(m_pFrame->StopPresenting(false));
    EXPECT_EQ(FakeShow::Get().releases, 1);
    EXPECT_FALSE(m_pFrame->GetAppBarWindow()->IsShown());
    EXPECT_TRUE(m_pFrame->IsShown());
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
    EXPECT_EQ(m_pFrame->GetPresentMode(), 0);
    // The application share closed at the engine; the presenter is back on the start page.
    EXPECT_EQ(m_pEngine->Journal().Count("CloseAppShare"), 1u);
    EXPECT_EQ(m_pFrame->GetDataArea()->GetNotebook()->GetSelection(), 0);
    // Present mode 2 only releases and resets.
    m_pFrame->SetAppBar(1, 2);
    m_pFrame->GetDataArea()->SelectPage(wxDataPanel::ePollingPage);
    m_pEngine->Journal().Clear();
    EXPECT_TRUE(m_pFrame->StopPresenting(true));
    EXPECT_EQ(m_pEngine->Journal().Count("CloseAppShare"), 1u);
    EXPECT_EQ(m_pFrame->GetDataArea()->GetNotebook()->GetSelection(), wxDataPanel::ePollingPage);
    EXPECT_EQ(FakeShow::Get().releases, 2);
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
}

TEST_F(FrameShareTest, AShowEndingByItselfStopsPresentingTwoTicksLater) {
    m_pFrame->SetRoles(false, false);
    ASSERT_NE(FakeShow::Get().target, nullptr) << "the frame is the show's notification target";
    m_pFrame->SetAppBar(1, 2);
    FakeShow::Get().target->OnSlideShowEnd(0);
    m_pFrame->OnStatisticsTick();
    EXPECT_EQ(FakeShow::Get().releases, 0);
    m_pFrame->OnStatisticsTick();
    EXPECT_EQ(FakeShow::Get().releases, 1);
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
}

TEST_F(FrameShareTest, TheAppBarsDismissalStopsPresenting) {
    m_pFrame->SetRoles(false, false);
    m_pFrame->SwitchView(10304, false);
    m_pFrame->SetAppBar(2, 1);
    m_pFrame->ShowAppBar(true);
    m_pFrame->GetAppBarWindow()->Dismiss();
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
    EXPECT_FALSE(m_pFrame->GetAppBarWindow()->IsShown());
    EXPECT_NE(m_pFrame->GetMenuBar(), nullptr) << "the menu bar came home";
}

}  // namespace

namespace {

TEST_F(FrameShareTest, AcceptingTheWorkAreaTipLetsTheNoticeShowAndKeepsTheAnswer) {
    wxTipWnd* tip = m_pFrame->GetTipWnd();
    wxAppBarTipWnd* notice = m_pFrame->GetAppBarTipWnd();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsShowAllowed());
    tip->Show(true);
    tip->GetCheck()->SetValue(true);
    wxCommandEvent click(wxEVT_BUTTON, wxTipWnd::ID_ACCEPT);
    click.SetEventObject(tip->GetAcceptButton());
    tip->GetAcceptButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(tip->IsShown());
    EXPECT_TRUE(notice->IsShowAllowed());
    EXPECT_FALSE(meetingdesk::ConfigHolder::Instance()->GetGeneral().GetTipWnd());
    notice->Show(true);
    EXPECT_TRUE(notice->IsShown());
    notice->Show(false);
}

}  // namespace

namespace {

TEST_F(FrameShareTest, BecomingPresenterDuringAnApplicationShareMovesThePointerToTheDocument) {
    m_pFrame->SetRoles(true, false);
    m_pFrame->SwitchView(10304, false);
    m_pFrame->GetDataArea()->SelectPage(1);
    ASSERT_EQ(m_pFrame->GetDataArea()->GetShownPageKind(), 1);
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(7);
    auto recording = std::make_unique<v7::platform::RecordingInputInjector>(1280, 1024);
    v7::platform::RecordingInputInjector* injector = recording.get();
    std::unique_ptr<v7::platform::IInputInjector> previous =
        v7::platform::InstallInputInjector(std::move(recording));
    m_pFrame->GetMenuBar()->Enable(10230, false);
    m_pFrame->OnBecomePresenter();
    ASSERT_EQ(injector->calls.size(), 2u) << "where it is, then the middle of the data area";
    const wxRect data = m_pFrame->GetDataPanel()->GetScreenRect();
    EXPECT_EQ(injector->calls[1].at(0).dx, (data.x + data.width / 2) * 65535 / 1279);
    EXPECT_EQ(injector->calls[1].at(0).dy, (data.y + data.height / 2) * 65535 / 1023);
    // The share runs: the view is laid out again, and nothing of the share menu opens.
    EXPECT_FALSE(m_pFrame->GetMenuBar()->IsEnabled(10230));
    v7::platform::InstallInputInjector(std::move(previous));
}

}  // namespace
