// The main frame's first form in-process: its menus, the statistics timer,
// the hot keys reaching it and Esc through the application's event filter.
#include <gtest/gtest.h>
#include <algorithm>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "core/conf_config.h"
#include "core/conferece_notification_receiver.h"
#include "core/message_args.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "main_frame.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "popup_test_env.h"
#include "ui_logic_layer/conf_state_holder.h"

namespace {

class MainFrameTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(2);
        session.SetVideoQuality(2);
        m_pFrame = new CMainFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Weekly", wxDefaultPosition,
                                     wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
        m_pFrame->Show();
        popup_test::RunEvents(200);
    }
    void TearDown() override {
        m_pFrame->Destroy();
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        PopupTest::TearDown();
    }
    CMainFrame* m_pFrame = nullptr;
};

std::vector<std::pair<int, wxString>> Items(wxMenu* menu) {
    std::vector<std::pair<int, wxString>> items;
    for (wxMenuItem* item : menu->GetMenuItems()) items.emplace_back(item->GetId(), item->GetItemLabelText());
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
    EXPECT_EQ(m_pFrame->GetLayoutPopup().GetAvailable(), (std::vector<int>{1, 2, 3, 4, 13, 5, 6, 7, 8, 11}));
    EXPECT_FALSE(m_pFrame->GetLayoutMenu()->IsEnabled(10309));
    // Not the presenter yet: no Layout menu, no extra pane.
    EXPECT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    EXPECT_FALSE(m_pFrame->IsExtraPaneShown());
    EXPECT_TRUE(m_pFrame->IsFollowLayout());
    EXPECT_FALSE(m_pFrame->IsHostSecondVideoOn());
    m_pFrame->SetMicWasOffForMedia(true);
    EXPECT_TRUE(m_pFrame->WasMicOffForMedia());

    KeyboardHook probe;  // the process's one target is the frame's
    probe.SetTarget(m_pFrame, KeyboardHook::kFrameCommandId);
    EXPECT_TRUE(probe.PostKey(113, false, false, true));
    EXPECT_FALSE(probe.PostKey(65, false, false, true));
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return !m_pFrame->GetHotKeys().empty(); }, 2000));
    EXPECT_EQ(m_pFrame->GetHotKeys(), std::vector<int>{101});
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return m_pFrame->GetStatisticsTicks() >= 1; }, 3000));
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

// Refreshes asked while one waits make no second event; after it was handled
// the next ask posts again.
TEST_F(MainFrameTest, ALayoutRefreshIsPostedOnceWhileItWaitsAndAgainAfterward) {
    int handled = 0;
    m_pFrame->Bind(EVT_MAIN_FRAME_REFRESH_LAYOUT, [&handled](wxCommandEvent& event) {
        ++handled;
        event.Skip();
    });
    m_pFrame->RefreshLayout();
    m_pFrame->RefreshLayout();
    popup_test::RunEvents(200);
    EXPECT_EQ(handled, 1);
    m_pFrame->RefreshLayout();
    popup_test::RunEvents(200);
    EXPECT_EQ(handled, 2);
}

}  // namespace

namespace {

// The frame with its hand-over to the models recorded instead of dispatched.
class RecordingFrame : public CMainFrame {
public:
    std::vector<int> m_dispatched;

protected:
    void DispatchToModels(const std::shared_ptr<IMessageArgs>& record) override {
        m_dispatched.push_back(record->GetId());
    }
};

class ConfMsgHandlerTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pFrame = new RecordingFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0", wxDefaultPosition, wxSize(640, 480),
                                     wxDEFAULT_FRAME_STYLE));
    }
    void TearDown() override {
        ConfStateHolder::Instance()->SetIgnoreNotifications(false);
        m_pFrame->Destroy();
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        PopupTest::TearDown();
    }
    void Post(int id) {
        wxQueueEvent(m_pFrame, new wxConfMsgNotification(new AbsMessageArgs(id, 0), wxEVT_CONF_MSG_NOTIFICATION, 0));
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
    conference_engine::SimulatedEngine& engine = *conference_engine::SimulationOf(mediator->GetController());
    engine.SetOwnIdForStart(9);
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-42");
    conference_engine::CopyToArea(params.clientName, u"C9||Local User");
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    ASSERT_EQ(mediator->GetController()->StartConference(&params), 0);
    ASSERT_TRUE(engine.WaitIdle());
    engine.Join(21, "Guest 21");
    ASSERT_TRUE(engine.WaitIdle());
    ASSERT_TRUE(popup_test::RunEventsUntil([&] {
        return std::count(m_pFrame->m_dispatched.begin(), m_pFrame->m_dispatched.end(), int(kMsgParticipantEnter)) > 0;
    }, 5000));

    ConfStateHolder::Instance()->SetAppShareOn(true);
    ASSERT_TRUE(m_pFrame->GetPresentation().StartOprDelayed(1, 4));
    m_pFrame->StopConferenceController();
    EXPECT_EQ(m_pFrame->GetPresentation().GetPendingStartCount(), 0u);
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
    EXPECT_EQ(m_pFrame->GetPresentation().GetPendingStartCount(), 1u);
    m_pFrame->StopConferenceController();
    EXPECT_EQ(m_pFrame->GetPresentation().GetPendingStartCount(), 0u);
    ConfUIModelMediator::Release();
}

}  // namespace
