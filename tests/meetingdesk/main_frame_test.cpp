// The main frame's first form in-process: its menus, the statistics timer,
// the hot keys reaching it and Esc through the application's event filter.
#include <gtest/gtest.h>
#include <algorithm>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>

#include "conn_server_script.h"
#include "frame_presentation_test_access.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "test_server.h"
#include "logic/core/message_args.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "frame/main_frame.h"
#include "popups/preview_wnd.h"
#include "popups/chart_panel.h"
#include "popups/custom_status_bar.h"
#include "frame/view_sel_popup.h"
#include "logic/conf_ui_model_mediator.h"
#include "popup_test_env.h"
#include "window_snapshot.h"
#include "logic/conf_state_holder.h"
#include "frame/conn_info_wnd.h"
#include "frame/frame_questions.h"
#include "popups/fly_message_box.h"
#include "popups/session_info_wnd.h"
#include "logic/cmd_args.h"
#include "logic/conf_command_distributor.h"
#include "logic/user_collection.h"
#include <wx/filename.h>
#include <fstream>

namespace {

class MainFrameTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(2);
        session.SetVideoQuality(2);
        m_pFrame = new CMainFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Weekly",
                                     wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
        m_pFrame->Show();
        popup_test::RunEvents(200);
    }
    void TearDown() override {
        m_pFrame->Destroy();
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        PopupTest::TearDown();
    }
    CMainFrame* m_pFrame = nullptr;
};

std::vector<std::pair<int, wxString>> Items(wxMenu* menu) {
    std::vector<std::pair<int, wxString>> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.emplace_back(item->GetId(), item->GetItemLabelText());
    return items;
}

TEST_F(MainFrameTest, TheFirstFormHasItsMenusTimerAndHotKeyTarget) {
    using Items_t = std::vector<std::pair<int, wxString>>;
    EXPECT_EQ(Items(m_pFrame->GetModeMenu()), (Items_t{{11000, "Host Control"},
                                                       {11002, "Interactive"},
                                                       {11004, "Boss/Secretary"},
                                                       {11003, "Video Conference"}}));
    const Items_t layouts = Items(m_pFrame->GetLayoutMenu());
    ASSERT_EQ(layouts.size(), 11u);
    EXPECT_EQ(layouts.front(), std::make_pair(10301, wxString("Lecture  Alt+1")));
    EXPECT_EQ(layouts.back(), std::make_pair(10311, wxString("1 + 5  Alt+q")));
    // Quality power 2 and quality 2: 960x720 checked over 800x600 and 640x480.
    const Items_t quality = Items(m_pFrame->GetQualityMenu());
    EXPECT_EQ(quality, (Items_t{{10127, "960x720"}, {10125, "800x600"}, {10122, "640x480"}}));
    EXPECT_TRUE(m_pFrame->GetQualityMenu()->IsChecked(10127));
    // Operation 44 is operation 19: nothing doubles.
    m_pFrame->RebuildCaptureSizeMenu();
    EXPECT_EQ(Items(m_pFrame->GetQualityMenu()), quality);
    // The layout family of quality 2 went to the popup; 16 Video is off.
    EXPECT_EQ(m_pFrame->GetLayoutPopup()->GetAvailableItems(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 13}));
    EXPECT_FALSE(m_pFrame->GetLayoutMenu()->IsEnabled(10309));
    // Not the presenter yet: no Layout menu, no extra pane.
    EXPECT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    EXPECT_FALSE(m_pFrame->IsExtraPaneShown());
    EXPECT_TRUE(m_pFrame->IsFollowLayout());
    EXPECT_FALSE(m_pFrame->IsHostSecondVideoOn());
    m_pFrame->SetMicWasOffForMedia(true);
    EXPECT_TRUE(m_pFrame->WasMicOffForMedia());

    KeyboardHook probe;  // the process's one target is the frame's
    EXPECT_EQ(probe.GetTarget(), m_pFrame);
    EXPECT_EQ(probe.GetCommandId(), KeyboardHook::kFrameCommandId);
    // The frame's hook listens to the whole display, so the window's own key
    // route posts nothing (the listener has seen the key already); without a
    // listener that route posts the table's code.
    if (m_pFrame->IsKeyHookListening()) {
        EXPECT_FALSE(probe.PostKey(113, false, false, true));
        auto* code = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, KeyboardHook::kFrameCommandId);
        code->SetInt(101);
        wxQueueEvent(m_pFrame, code);
    } else {
        EXPECT_TRUE(probe.PostKey(113, false, false, true));
    }
    EXPECT_FALSE(probe.PostKey(65, false, false, true));
    // F2's code shows the preview window.
    EXPECT_TRUE(
        popup_test::RunEventsUntil([&] { return m_pFrame->GetPreviewWnd()->IsShown(); }, 2000));
    // The statistics timer ticked: the status bar's network bars show the reading in their tip.
    wxAudioNetStatePanel* bars = m_pFrame->GetCustomStatusBar()->GetChart()->GetNetPanel();
    EXPECT_TRUE(popup_test::RunEventsUntil(
        [&] { return bars->GetToolTipText().StartsWith("Network:"); }, 3000));
}

TEST_F(MainFrameTest, EscLeavesTheSimulatedFullScreenAndOtherwiseGoesOn) {
    auto* text = new wxTextCtrl(m_pFrame, wxID_ANY);
    wxKeyEvent esc(wxEVT_KEY_DOWN);
    esc.m_keyCode = WXK_ESCAPE;
    esc.SetEventObject(text);

    m_pFrame->ShowFFSAttachWnd(nullptr, true);
    EXPECT_TRUE(FilterKeyForFrame(m_pFrame, esc));
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
    // Neither full screen: the key goes on to the focused window.
    EXPECT_FALSE(FilterKeyForFrame(m_pFrame, esc));
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    m_pFrame->ShowFFSAttachWnd(nullptr, true);
    EXPECT_FALSE(FilterKeyForFrame(m_pFrame, other));
    EXPECT_TRUE(m_pFrame->IsSimulatedFullScreen());
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_ESCAPE;
    EXPECT_FALSE(FilterKeyForFrame(m_pFrame, up));
    EXPECT_FALSE(FilterKeyForFrame(nullptr, esc));

    // The real full screen is left the same way, after the simulated one.
    m_pFrame->ShowFFSAttachWnd(nullptr, false);
    m_pFrame->ShowFullScreen(true);
    ASSERT_TRUE(m_pFrame->IsFullScreen());
    EXPECT_TRUE(FilterKeyForFrame(m_pFrame, esc));
    EXPECT_FALSE(m_pFrame->IsFullScreen());
    EXPECT_FALSE(FilterKeyForFrame(m_pFrame, esc));
}

}  // namespace

namespace {

// The room-information request (view slot 30) asked while one waits makes no
// second one; the one handled fills the room page, and the next ask posts again.
TEST_F(MainFrameTest, TheRoomRequestIsPostedOnceWhileItWaitsAndFillsTheRoomPage) {
    int handled = 0;
    m_pFrame->Bind(wxEVT_FRAME_START, [&handled](wxCommandEvent& event) {
        ++handled;
        event.Skip();
    });
    wxListCtrl* rows = m_pFrame->GetSessionInfoWnd()->GetRoomList();
    EXPECT_EQ(rows->GetItemCount(), 0);
    m_pFrame->RefreshLayout();
    m_pFrame->RefreshLayout();
    popup_test::RunEvents(200);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(rows->GetItemText(0, 1), "Company: ");
    EXPECT_EQ(rows->GetItemCount(), 9);
    m_pFrame->RefreshLayout();
    popup_test::RunEvents(200);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(rows->GetItemCount(), 9);
}

}  // namespace

namespace {

// The frame with its hand-over to the models recorded instead of dispatched,
// unless a test lets them through.
class RecordingFrame : public CMainFrame {
public:
    std::vector<int> m_dispatched;
    int m_nExits = 0;
    bool m_bDispatch = false;

protected:
    void FinishExit() override { ++m_nExits; }
    void DispatchToModels(const std::shared_ptr<IMessageArgs>& record) override {
        m_dispatched.push_back(record->GetId());
        if (m_bDispatch) CMainFrame::DispatchToModels(record);
    }
};

class ConfMsgHandlerTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pFrame = new RecordingFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0", wxDefaultPosition,
                                     wxSize(640, 480), wxDEFAULT_FRAME_STYLE));
    }
    void TearDown() override {
        ConfStateHolder::Instance()->SetIgnoreNotifications(false);
        m_pFrame->Destroy();
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        // After the frame: its model leaves the mediator's registry first.
        ConfUIModelMediator::Release();
        PopupTest::TearDown();
    }
    void Post(int id) {
        wxQueueEvent(m_pFrame, new wxConfMsgNotification(new AbsMessageArgs(id, 0),
                                                         wxEVT_CONF_MSG_NOTIFICATION, 0));
    }
    RecordingFrame* m_pFrame = nullptr;
};

TEST_F(ConfMsgHandlerTest, RecordsReachTheModelsUnlessIgnoredLeavingAfterRecordingOrClosing) {
    Post(6);
    popup_test::RunEvents(100);
    EXPECT_EQ(m_pFrame->m_dispatched, std::vector<int>{6});

    ConfStateHolder::Instance()->SetIgnoreNotifications(true);
    Post(6);
    Post(76);
    popup_test::RunEvents(100);
    ConfStateHolder::Instance()->SetIgnoreNotifications(false);
    EXPECT_EQ(m_pFrame->m_dispatched, std::vector<int>{6});

    // Waiting for the recording to be saved: only the saving status passes.
    m_pFrame->SetLeaveAfterRecording(true);
    Post(6);
    Post(76);
    Post(24);
    popup_test::RunEvents(100);
    EXPECT_EQ(m_pFrame->m_dispatched, (std::vector<int>{6, 76}));

    // Posted before the closing flag, handled after it: dropped.
    m_pFrame->SetLeaveAfterRecording(false);
    Post(6);
    Post(76);
    m_pFrame->SetClosing();
    popup_test::RunEvents(100);
    EXPECT_EQ(m_pFrame->m_dispatched, (std::vector<int>{6, 76}));
}

}  // namespace

namespace {

// Against the engine stand-in: the participants' notifications reach the
// frame's handler; stopping detaches the presentation (its pending start
// never fires) and keeps only the restart state.
TEST_F(ConfMsgHandlerTest, TheControllerPostsToTheFrameAndStoppingDetachesThePresentation) {
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    conference_engine::SimulatedEngine& engine =
        *conference_engine::SimulationOf(mediator->GetController());
    engine.SetOwnIdForStart(9);
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-42");
    conference_engine::CopyToArea(params.clientName, u"C9||Local User");
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    ASSERT_EQ(mediator->GetController()->StartConference(&params), 0);
    ASSERT_TRUE(engine.WaitIdle());
    engine.Join(21, "Guest 21");
    ASSERT_TRUE(engine.WaitIdle());
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] {
            return std::count(m_pFrame->m_dispatched.begin(), m_pFrame->m_dispatched.end(),
                              int(kMsgParticipantEnter)) > 0;
        },
        5000));

    ConfStateHolder::Instance()->SetAppShareOn(true);
    ASSERT_TRUE(m_pFrame->GetPresentation().StartOprDelayed(1, 4));
    m_pFrame->StopConferenceController();
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(m_pFrame->GetPresentation()), 0u);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsAppShareOn());
    EXPECT_EQ(mediator->GetController(), nullptr);
    ConfUIModelMediator::Release();
}

}  // namespace

namespace {

// A start runs the controller and leaves one delayed connection start; a
// large room says how long it waits.
TEST_F(ConfMsgHandlerTest, StartingTheConferenceLeavesOneDelayedConnectionStart) {
    m_pFrame->SetParticipantCount(120);
    m_pFrame->StartConference(true, 5);
    const wxString status = m_pFrame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status == "Please wait 2 seconds" || status == "Please wait 3 seconds") << status;
    EXPECT_NE(ConfUIModelMediator::Instance()->GetController(), nullptr);
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(m_pFrame->GetPresentation()), 1u);
    m_pFrame->StopConferenceController();
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(m_pFrame->GetPresentation()), 0u);
    ConfUIModelMediator::Release();
}

}  // namespace

namespace {

// The frame's conference side with conference parameters of the test's own.
class FrameConferenceTest : public ConfMsgHandlerTest {
protected:
    void SetUp() override {
        ConfMsgHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        m_strDir = wxFileName::CreateTempFileName("v7-md-frame").utf8_string();
        wxRemoveFile(wxString::FromUTF8(m_strDir));
        wxFileName::Mkdir(wxString::FromUTF8(m_strDir), 0700, wxPATH_MKDIR_FULL);
        m_pFrame->Show();
        popup_test::RunEvents(100);
    }
    void TearDown() override {
        ConfStateHolder::Instance()->SetAppShareOn(false);
        ConfStateHolder::Instance()->SetAppShareUserId(0);
        if (m_pFrame) m_pFrame->StopConferenceController();
        ConfMsgHandlerTest::TearDown();
        wxFileName::Rmdir(wxString::FromUTF8(m_strDir), wxPATH_RMDIR_RECURSIVE);
    }
    void LoadSession(const std::string& text) {
        meetingdesk::ConfigHolder::Release();
        const std::string path = m_strDir + "/session.ini";
        std::ofstream(path) << text;
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(path)));
        ASSERT_TRUE(holder->GetSession().Read());
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(m_strDir + "/general.ini"));
    }
    wxString ConnLog() const { return m_pFrame->GetConnInfoWnd()->GetLogControl()->GetValue(); }
    std::vector<std::pair<wxString, wxString>> Attendance() const {
        wxListCtrl* list = m_pFrame->GetSessionInfoWnd()->GetAttendanceList();
        std::vector<std::pair<wxString, wxString>> rows;
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows.emplace_back(list->GetItemText(row, 1), list->GetItemText(row, 2));
        return rows;
    }
    std::string m_strDir;
};

constexpr char kSession[] =
    "[Room]\nSessionID=room-5\nClientID=1001\nHostID=1000\nClientDisplayName=Ada\nTitle=Weekly\nMyStream=127.0.0.1\n"
    "[Properties]\nConfMode=1\n";

TEST_F(FrameConferenceTest,
       TheConnectionHandsTheEngineTheStartAndTheEntryClosesTheConnectionWindow) {
    // The stand-in server chooses the stream server.
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    ASSERT_TRUE(conn_test::ScriptGoodStreamChoice(server, address));
    ASSERT_TRUE(server.Script(std::string(R"({"path": ")") + conn_test::kManagementPath +
                              R"(", "params": {"functionid": "get_protocol_type"}, "body": )" +
                              v7test::TestServer::Quote(conn_test::VelMsg("0", "")) + "}"));
    LoadSession(std::string(kSession).replace(0, 7, "[Room]\nServer=" + address + "\n"));
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetProxyUseType(0);
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    conference_engine::SimulatedEngine& engine =
        *conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
    wxConnInfoWnd* conn = m_pFrame->GetConnInfoWnd();
    ASSERT_NE(conn, nullptr);
    conn->SetStartDelay(std::chrono::milliseconds(0));
    conn->Show(true);
    EXPECT_FALSE(m_pFrame->IsEnabled());  // the frame waits behind the window
    m_pFrame->StartConnection(0);
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return conn->GetLastOutcome() == wxConnThread::kStarted; }, 10000));
    EXPECT_EQ(engine.Journal().Count("SetCandidates"), 1u);
    const auto starts = engine.Journal().Calls("StartConference");
    ASSERT_EQ(starts.size(), 1u);
    // The server's module name.
    EXPECT_EQ(starts[0].texts.at(0), u"M1");
    EXPECT_NE(ConnLog().Find("Fetching available server list..."), wxNOT_FOUND) << ConnLog();
    EXPECT_NE(ConnLog().Find("Found the best conference server."), wxNOT_FOUND) << ConnLog();
    EXPECT_NE(ConnLog().Find("Start Conference..."), wxNOT_FOUND) << ConnLog();
    // The session log window has every line too.
    EXPECT_NE(m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue().Find("Start Conference..."),
              wxNOT_FOUND);

    ChannelConnectionPara channel{};
    channel.protocol = 1;
    channel.port = 443;
    conference_engine::CopyToArea(channel.server, u"10.0.0.7");
    m_pFrame->ShowConnectStatus(
        ConnectionParaAdvisor(ConnectionParaAdvisor::kConnecting, &channel, 1));
    EXPECT_NE(ConnLog().Find("Control Connecting to 10.0.0.7:443 TCP ..."), wxNOT_FOUND)
        << ConnLog();
    m_pFrame->ShowConnectStatus(
        ConnectionParaAdvisor(ConnectionParaAdvisor::kConnected, &channel, 2));
    EXPECT_NE(ConnLog().Find("Audio channel connected."), wxNOT_FOUND) << ConnLog();
    m_pFrame->ShowConnectStatus(ConnectionParaAdvisor(ConnectionParaAdvisor::kFailed, &channel, 3));
    EXPECT_NE(ConnLog().Find("Failed to connect Video channel."), wxNOT_FOUND) << ConnLog();
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        conn, popup_test::ScreenshotPath("meetingdesk_connection_window")));

    m_pFrame->OnEnterConferenceResult(true, wxString());
    EXPECT_FALSE(conn->IsShown());
    EXPECT_TRUE(m_pFrame->IsEnabled());
}

TEST_F(FrameConferenceTest, UnusableParametersAndARefusedEntryLeaveTheWindowWithClose) {
    LoadSession("[Room]\nClientID=1001\n");
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    wxConnInfoWnd* conn = m_pFrame->GetConnInfoWnd();
    conn->Show(true);
    m_pFrame->StartConnection(0);
    EXPECT_FALSE(conn->IsConnecting());
    EXPECT_NE(ConnLog().Find("SessionID"), wxNOT_FOUND) << ConnLog();
    EXPECT_TRUE(conn->GetButton()->IsEnabled());
    EXPECT_EQ(conn->GetButton()->GetLabel(), "Close");

    conn->Show(false);
    m_pFrame->OnEnterConferenceResult(false, "The conference is full.");
    EXPECT_TRUE(conn->IsShown());
    EXPECT_NE(ConnLog().Find("The conference is full."), wxNOT_FOUND);
    // Its button ends the client.
    wxCommandEvent click(wxEVT_BUTTON, wxConnInfoWnd::ID_CONN_BUTTON);
    conn->GetButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_pFrame->m_nExits, 1);
}

TEST_F(FrameConferenceTest, TheExitMessageIsShownOnceAndItsAnswerEndsTheClient) {
    m_pFrame->EndWithMessage("The host has ended the conference.");
    wxFMMsgDlg* box = m_pFrame->GetExitBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessageText()->GetLabel(), "The host has ended the conference.");
    m_pFrame->EndWithMessage("Another exit");
    EXPECT_EQ(m_pFrame->GetExitBox(), box);
    EXPECT_EQ(m_pFrame->GetExitText(), "The host has ended the conference.");
    EXPECT_EQ(m_pFrame->m_nExits, 0);
    wxCommandEvent ok(wxEVT_BUTTON, ID_FLY_OK);
    ok.SetEventObject(box->GetButton(ID_FLY_OK));
    box->GetButton(ID_FLY_OK)->GetEventHandler()->ProcessEvent(ok);
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return m_pFrame->m_nExits == 1; }, 3000));
    EXPECT_EQ(m_pFrame->GetExitBox(), nullptr);
    popup_test::RunEvents(100);
    EXPECT_EQ(m_pFrame->m_nExits, 1);

    m_pFrame->ExitQuietly();
    EXPECT_EQ(m_pFrame->m_nExits, 1);  // not from inside the caller
    popup_test::RunEvents(100);
    EXPECT_EQ(m_pFrame->m_nExits, 2);
}

// A lost channel ends the conference: its text is the exit message.
TEST_F(FrameConferenceTest, ALostChannelIsShownAsTheExitMessage) {
    auto* lost = new wxCommandEvent(EVT_CHANNEL_LOST, -1);
    lost->SetString("Audio channel disconnected.\r\n");
    lost->SetInt(2);
    wxQueueEvent(m_pFrame, lost);
    ASSERT_TRUE(
        popup_test::RunEventsUntil([&] { return m_pFrame->GetExitBox() != nullptr; }, 3000));
    EXPECT_EQ(m_pFrame->GetExitBox()->GetMessageText()->GetLabel(), "Audio channel disconnected.");
    // Closed without an answer, the client ends all the same.
    m_pFrame->GetExitBox()->Destroy();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return m_pFrame->m_nExits == 1; }, 3000));
}

TEST_F(FrameConferenceTest, ParticipantsBecomeAttendanceRowsAndTheMenuShowsThatPage) {
    m_pFrame->ParticpantEnterEvent(21, "Guest 21");
    m_pFrame->ParticpantEnterEvent(22, "Lee, Smith");
    m_pFrame->ParticpantLeaveEvent(21, "Guest 21");
    using Rows = std::vector<std::pair<wxString, wxString>>;
    EXPECT_EQ(Attendance(),
              (Rows{{"Guest 21", "Enter"}, {"Lee, Smith", "Enter"}, {"Guest 21", "Leave"}}));
    // The user column is wide enough for the longest name.
    wxListCtrl* list = m_pFrame->GetSessionInfoWnd()->GetAttendanceList();
    EXPECT_GE(list->GetColumnWidth(1), list->GetTextExtent("Lee, Smith").GetWidth());
    wxCommandEvent page(wxEVT_COMMAND_MENU_SELECTED, CMainFrame::ID_SESSION_LOG_ATTENDANCE);
    m_pFrame->GetEventHandler()->ProcessEvent(page);
    EXPECT_TRUE(m_pFrame->GetSessionInfoWnd()->IsShown());
    EXPECT_EQ(m_pFrame->GetSessionInfoWnd()->GetNotebook()->GetSelection(), 1);
}

TEST_F(FrameConferenceTest, RestartTitleMenusStatesAndInvitations) {
    LoadSession(std::string(kSession) + "AutoAccept=1\n");
    m_pFrame->RestartConference();
    EXPECT_EQ(m_pFrame->GetTitle(), "Dravenholtium 7.0 - Weekly");

    m_pFrame->UpdateHostControlMenu(3);
    EXPECT_TRUE(m_pFrame->GetModeMenu()->IsChecked(CMainFrame::ID_MODE_BOSS_SECRETARY));
    EXPECT_EQ(m_pFrame->GetConfMenu()->GetLabelText(CMainFrame::ID_TAKE_HOST),
              "Take secretary control...");
    EXPECT_EQ(m_pFrame->GetConfMenu()->GetLabelText(CMainFrame::ID_TRANSFER_HOST),
              "Transfer secretary Control...");
    m_pFrame->UpdateHostControlMenu(0);
    EXPECT_EQ(m_pFrame->GetConfMenu()->GetLabelText(CMainFrame::ID_TAKE_HOST),
              "Take Host Control...");
    EXPECT_EQ(m_pFrame->GetConfMenu()->GetLabelText(CMainFrame::ID_TRANSFER_HOST),
              "Transfer Host Control...");
    // Outside a ZEL session there is no "Follow layout": the frame follows.
    EXPECT_EQ(m_pFrame->GetMenuBar()->FindItem(CMainFrame::ID_FOLLOW_LAYOUT), nullptr);
    m_pFrame->SetCommandState(32, 4);
    EXPECT_TRUE(m_pFrame->IsFollowLayout());

    m_pFrame->SetVideoInfo("640x480", "512kbps");
    EXPECT_EQ(m_pFrame->GetVideoInfo(), "640x480 512kbps");

    // AutoAccept answers no participant's control request: accepting hands
    // the local mouse and keyboard over, so the question is still asked.
    std::vector<std::pair<int, long>> accepted;
    m_pFrame->Bind(
        wxEVT_COMMAND_MENU_SELECTED,
        [&](wxCommandEvent& e) { accepted.emplace_back(e.GetInt(), e.GetExtraLong()); },
        CMainFrame::ID_ACCEPT_SCREEN_CONTROL);
    m_pFrame->ShowInviteRequest(2, "Guest 21 asks to control your screen", 21);
    m_pFrame->ShowInviteRequest(7, "ignored", 23);
    popup_test::RunEvents(100);
    EXPECT_TRUE(accepted.empty());
    auto* question = dynamic_cast<wxFMReqScrShare*>(wxFakeDialog::GetCurrent());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetRequester(), 21);
    EXPECT_EQ(question->GetMessageText()->GetLabel(), "Guest 21 asks to control your screen");
    EXPECT_NE(m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue().Find("user 21"),
              wxNOT_FOUND);
    question->BtnsOP(ID_FLY_NO);
    popup_test::RunEvents(100);
    EXPECT_TRUE(accepted.empty());
}

// A host's request to control the screen arrives as a command from his
// client; it is the frame's question, which AutoAccept answers at once, in
// mode 3 with the secretary's mark, naming the host in the session log.
TEST_F(FrameConferenceTest, AHostsScreenRequestIsTheFramesQuestionWhichAutoAcceptAnswers) {
    LoadSession(std::string(kSession) + "AutoAccept=1\n");
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    conference_engine::SimulatedEngine& engine = *conference_engine::SimulationOf(controller);
    engine.SetOwnIdForStart(9);
    ASSERT_TRUE(engine.Join(21, "Guest 21", kRoleHost));
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"room-5");
    conference_engine::CopyToArea(params.clientName, u"1001||Ada");
    ASSERT_EQ(controller->StartConference(&params), 0);
    ASSERT_TRUE(engine.WaitIdle());
    popup_test::RunEvents(100);  // the start's records, not dispatched
    UserCollection::Instance()->SetController(controller);
    UserCollection::Instance()->Invalidate();
    m_pFrame->m_bDispatch = true;

    std::vector<std::pair<int, long>> accepted;
    m_pFrame->Bind(
        wxEVT_COMMAND_MENU_SELECTED,
        [&](wxCommandEvent& e) { accepted.emplace_back(e.GetInt(), e.GetExtraLong()); },
        CMainFrame::ID_ACCEPT_SCREEN_CONTROL);
    for (const int mode : {1, 3}) {
        accepted.clear();
        ConfStateHolder::Instance()->SetConfMode(mode);
        ASSERT_TRUE(engine.Custom(21, 2, {}));
        ASSERT_TRUE(engine.WaitIdle());
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return !accepted.empty(); }, 3000)) << mode;
        EXPECT_EQ(accepted, (std::vector<std::pair<int, long>>{{21, mode == 3 ? 2463 : 0}}));
    }
    const wxString log = m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue();
    EXPECT_NE(
        log.Find(
            "Request of Guest 21 to control this computer accepted automatically (AutoAccept)"),
        wxNOT_FOUND);

    // From a participant who is not the host, nothing is asked.
    ASSERT_TRUE(engine.Join(22, "Guest 22"));
    accepted.clear();
    const auto commands = [this] {
        return std::count(m_pFrame->m_dispatched.begin(), m_pFrame->m_dispatched.end(), 96);
    };
    const auto before = commands();
    ASSERT_TRUE(engine.Custom(22, 2, {}));
    ASSERT_TRUE(engine.WaitIdle());
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return commands() > before; }, 3000));
    EXPECT_TRUE(accepted.empty());
    EXPECT_NE(
        popup_test::LogText().find(
            "Drop Custom Command:[nCommandType=2, nSender=22, reason=sender is not the host]"),
        std::string::npos);
    m_pFrame->m_bDispatch = false;
    UserCollectionHolder::Release();
}

TEST_F(FrameConferenceTest, AModeChangeEndsOnlyTheLocalUsersApplicationShare) {
    LoadSession(kSession);
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    conference_engine::SimulatedEngine& engine = *conference_engine::SimulationOf(controller);
    engine.SetOwnIdForStart(9);
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"room-5");
    conference_engine::CopyToArea(params.clientName, u"1001||Ada");
    ASSERT_EQ(controller->StartConference(&params), 0);
    ASSERT_TRUE(engine.WaitIdle());
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetIgnoreNotifications(true);  // the models are not what is looked at here

    struct Case {
        int shareUser;
        int expectedAppBar;
    };
    for (const Case& c : {Case{21, 2}, Case{9, 0}}) {
        m_pFrame->SetAppBarState(2);
        state->SetAppShareOn(true);
        state->SetAppShareUserId(c.shareUser);
        AbsCmdArgs mode(9, 4);
        EXPECT_FALSE(ConfCommandDistributor().ChangeConfMode(&mode));
        popup_test::RunEvents(100);
        EXPECT_EQ(m_pFrame->GetAppBarState(), c.expectedAppBar) << c.shareUser;
        EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetSession().GetConfMode(), 4);
    }
    EXPECT_EQ(engine.Journal().Count("SetConfMode"), 2u);
}

TEST_F(FrameConferenceTest, ASlideShowThatEndedByItselfIsClosedTwoTicksLater) {
    // Every tick of the statistics timer asks the engine for the network figures.
    ASSERT_TRUE(m_pFrame->StartConferenceController());
    conference_engine::SimulatedEngine& engine =
        *conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
    auto ticks = [&] { return engine.Journal().Count("GetNetworkInfo"); };
    m_pFrame->SetAppBarState(1);
    EXPECT_TRUE(m_pFrame->IsAppBarKind1());
    // A show ended by the user closes nothing on the ticks after.
    m_pFrame->OnSlideShowEnd(1);
    size_t from = ticks();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return ticks() >= from + 3; }, 8000));
    EXPECT_EQ(m_pFrame->GetAppBarState(), 1);
    // One that ended by itself is still there after one tick and gone after the second.
    m_pFrame->OnSlideShowEnd(0);
    from = ticks();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return ticks() >= from + 1; }, 4000));
    EXPECT_EQ(m_pFrame->GetAppBarState(), 1);
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return ticks() >= from + 2; }, 4000));
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
}

}  // namespace
