// The main frame's own video panel end to end on the engine stand-in: four
// participants with cameras fill the cells of "4 Video" and one leaving
// frees its cell; a renderer lent to the frame's full-screen window comes
// back before its window is reset or destroyed; pictures of "4 Video",
// "1 + 5", "1 + N" and of a video window with its context menu open are
// saved with the build's screenshots.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "video_panel/video_panel.h"
#include "video_panel/video_wnd.h"
#include "popups/wait_wnd.h"
#include "window_grab.h"
#include "window_snapshot.h"

namespace {

using conference_engine::SimulatedEngine;
using Ints = std::vector<int>;
using Entries = std::vector<tagRotationVideoPosition>;

// Has nothing of its own; it only gives the mediator an object to hold under kMiscPanelModelId
// while a test runs.
struct StandInMiscModel : AbsViewModel {};

// The state holder is a singleton that outlives a test, so it is overwritten with a fresh one in
// both SetUp and TearDown. Tests call Enter, then Layout, then Fill, since each step builds on
// what the one before has settled.
class VideoPanelScreenTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        m_strDir = wxFileName::CreateTempFileName("v7-md-vpanel").utf8_string();
        // CreateTempFileName leaves a real file under the unique name; it must go before a
        // directory can take that name.
        wxRemoveFile(wxString::FromUTF8(m_strDir));
        wxFileName::Mkdir(wxString::FromUTF8(m_strDir), 0700, wxPATH_MKDIR_FULL);
        const std::string path = m_strDir + "/session.ini";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the session opens it.
        std::ofstream(path)
            << "[Room]\\nSessionID=room-7\\nClientID=1001\\nHostID=1000\\nClientDisplayName=Ada\\n"
               "Title=Weekly\\nMyStream=127.0.0.1\\n[Properties]\\nConfMode=1\\n";
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(path)));
        ASSERT_TRUE(holder->GetSession().Read());
        // The general settings live in the test's own directory too, so they vanish with it in
        // TearDown.
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(m_strDir + "/general.ini"));
        m_pFrame = new CMainFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0", wxDefaultPosition,
                                     wxSize(900, 650), wxDEFAULT_FRAME_STYLE));
        m_pFrame->Show();
        m_pPanel = dynamic_cast<wxVideoPanel*>(m_pFrame->GetVideoPanel());
        ASSERT_NE(m_pPanel, nullptr);
        ConfUIModelMediator::Instance()->RegisterModel(kMiscPanelModelId, &m_misc);
        popup_test::RunEvents(100);
    }
    void TearDown() override {
        // The mediator was given a plain pointer to a fixture member, so it is taken back before
        // the fixture goes.
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
        // Null when an assertion in SetUp failed before the frame was made; TearDown runs even
        // then.
        if (m_pFrame) {
            m_pFrame->StopConferenceController();
            m_pFrame->Destroy();
        }
        // Destroy on a top-level window only queues its deletion. The events run here let the
        // frame go while the singletons released below still exist.
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        wxFileName::Rmdir(wxString::FromUTF8(m_strDir), wxPATH_RMDIR_RECURSIVE);
        PopupTest::TearDown();
    }

    // The local user (1) enters as host in Interactive, in "4 Video".
    SimulatedEngine& Enter() {
        ConfStateHolder::Instance()->SetViewId(10307);
        ConfStateHolder::Instance()->SetConfMode(1);
        EXPECT_TRUE(m_pFrame->StartConferenceController());
        SimulatedEngine& engine =
            *conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        // Set before the start, so the local user enters as 1; the ids given to Fill must
        // therefore differ from 1.
        engine.SetOwnIdForStart(1);
        ConferenceStartParams params{};
        conference_engine::CopyToArea(params.sessionId, u"room-7");
        conference_engine::CopyToArea(params.clientName, u"C1||Ada");
        params.moderator = 1;
        params.confMode = 1;
        // A result of 0 is not yet entry: that is noted in the state holder later, hence the wait
        // that follows.
        EXPECT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(&params), 0);
        EXPECT_TRUE(
            Settle(engine, [] { return ConfStateHolder::Instance()->HasEnteredConference(); }));
        return engine;
    }
    // The engine finishes its queued work first, then the event loop runs until the condition
    // holds or the limit passes. If the engine does not become idle, the condition is not tried at
    // all.
    static bool Settle(SimulatedEngine& engine, const std::function<bool()>& done) {
        return engine.WaitIdle() && popup_test::RunEventsUntil(done, 10000);
    }
    // The layout through the frame's layout command.
    void Layout(int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
        // The result of the wait is dropped because the assertion below checks the same thing and
        // prints the actual id.
        popup_test::RunEventsUntil([&] { return m_pPanel->GetLayoutId() == id; }, 10000);
        ASSERT_EQ(m_pPanel->GetLayoutId(), id);
    }
    // The user in each cell of the layout, 0 for an empty one.
    Ints CellUsers() const {
        // A negative count is raised to 0 first; cast to size_t directly it would ask for an
        // enormous vector.
        Ints users(size_t(std::max(m_pPanel->GetCellCount(), 0)), 0);
        for (const VideoWnd* window : m_pPanel->GetVideoWnds()) {
            const int cell = window->GetCellPos();
            // Windows outside the layout's cells are passed over. With four cells and users 2, 4
            // and 5 in cells 0, 2 and 3 the result is {2, 0, 4, 5}.
            if (cell >= 0 && cell < int(users.size())) users[size_t(cell)] = window->GetUserId();
        }
        return users;
    }
    // Expects a panel without videos and a room with only the local user, since the waits compare
    // whole counts: for {2, 3, 4, 5} they want 5 users, 4 opened videos and 4 windows.
    void Fill(SimulatedEngine& engine, std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids) ASSERT_TRUE(engine.Join(id, "User " + std::to_string(id)));
        ASSERT_TRUE(Settle(
            engine, [&] { return UserCollection::Instance()->GetUserCount() == ids.size() + 1; }));
        Entries entries;
        // The position is worked out before the entry is added, so it counts from 1: users 2, 3,
        // 4, 5 get 1, 2, 3, 4 and end up in cells 0 to 3.
        for (uint16_t id : ids)
            entries.push_back({id, 0, static_cast<uint16_t>(entries.size() + 1)});
        engine.OrderRotationList(0, entries);
        ASSERT_TRUE(Settle(
            engine, [&] { return m_pPanel->GetModel().GetOpenedList().GetCount() == ids.size(); }));
        // The id is captured by value because the callback may run after this loop has moved on.
        for (int id : ids)
            engine.Raise(SimulatedEngine::kSessionLane,
                         [id](INotificationReceiver& r) { r.OnActivateVideo(id, 0); });
        ASSERT_TRUE(Settle(engine, [&] { return m_pPanel->GetVideoWnds().size() == ids.size(); }));
    }
    void Snapshot(const std::string& name) {
        m_pFrame->Raise();
        EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pFrame, popup_test::ScreenshotPath(name))) << name;
    }

    std::string m_strDir;
    CMainFrame* m_pFrame = nullptr;    // destroyed by the toolkit
    wxVideoPanel* m_pPanel = nullptr;  // the frame's
    StandInMiscModel m_misc;
};

TEST_F(VideoPanelScreenTest, FourCamerasFillFourVideoAndALeaveFreesACell) {
    SimulatedEngine& engine = Enter();
    Layout(10307);
    Fill(engine, {2, 3, 4, 5});
    EXPECT_EQ(CellUsers(), (Ints{2, 3, 4, 5}));
    const wxSize client = m_pPanel->GetClientSize();
    // Three pixels go to the left edge, the gap and the right edge. A client width of 803 gives
    // cells 400 wide, starting at x = 1 and x = 402; an odd pixel left by the division stays
    // unused.
    const int cw = (client.x - 3) / 2;
    const int ch = (client.y - 3) / 2;
    for (const VideoWnd* window : m_pPanel->GetVideoWnds()) {
        const int cell = window->GetCellPos();
        EXPECT_EQ(window->GetRect(),
                  wxRect(1 + (cell % 2) * (cw + 1), 1 + (cell / 2) * (ch + 1), cw, ch))
            << cell;
        EXPECT_TRUE(window->IsShownOnScreen()) << cell;
        EXPECT_EQ(window->GetTitleText(),
                  wxString::Format("User %d [0 kbps]", window->GetUserId()));
        // Channel 0 of each user must be bound to a renderer in the engine too, not just have a
        // window in the panel.
        EXPECT_EQ(engine.Snapshot().renderBindings.count({window->GetUserId(), 0}), 1u);
    }
    Snapshot("video_panel_4_video");

    ASSERT_TRUE(engine.Leave(3));
    // Cell 1 stays empty: the users behind the one who left keep their cells and do not move up.
    ASSERT_TRUE(Settle(engine, [&] {
        return CellUsers() == Ints{2, 0, 4, 5};
    })) << ::testing::PrintToString(CellUsers());
    EXPECT_EQ(m_pPanel->GetVideoWnds().size(), 3u);

    for (int id : {10311, 10312}) {
        Layout(id);
        ASSERT_TRUE(Settle(engine, [&] { return !m_pPanel->GetVideoWnds().empty(); }));
        Snapshot(id == 10311 ? "video_panel_1_plus_5" : "video_panel_1_plus_n");
        // The engine's size and bit-rate tables have no "1 + N" row: the
        // layout command reports that, and goes on with their defaults.
        if (id == 10312) {
            // An empty list passes as well; any other text fails the test.
            for (const std::string& text : popup_test::TakeAssertions()) EXPECT_EQ(text, "0");
        }
    }
}

TEST_F(VideoPanelScreenTest, ARendererInTheFullScreenWindowComesBackFirst) {
    SimulatedEngine& engine = Enter();
    Layout(10307);
    Fill(engine, {2});
    VideoWnd* window = m_pPanel->GetVideoWnds().front();
    wxAttachWnd* fullScreen = m_pFrame->GetFFSAttachWnd();
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(window->SetFullScreen(true));
    EXPECT_EQ(fullScreen->GetAttached(), window->GetRenderer());
    EXPECT_TRUE(window->IsFullScreen());
    // Reset by the models while lent: the renderer is given back first.
    window->Reset();
    EXPECT_EQ(fullScreen->GetAttached(), nullptr);
    // Detaching is only half of it: the renderer must also be a child of its video window again.
    EXPECT_EQ(window->GetRenderer()->GetParent(), window);
    EXPECT_TRUE(m_pFrame->IsShown());

    // Destroyed while lent: the full-screen window does not keep it.
    VideoWnd* spare = m_pPanel->CreateVideoWnd(77);
    // The spare window borrows the key of user 2's first camera.
    spare->SetRenderId(VideoPanelModel::Key(2, 0));
    ASSERT_TRUE(spare->SetFullScreen(true));
    ASSERT_EQ(fullScreen->GetAttached(), spare->GetRenderer());
    spare->Destroy();
    // No events run between Destroy and this check, so the renderer must be released within the
    // call itself. The spare pointer is not used after it.
    EXPECT_EQ(fullScreen->GetAttached(), nullptr);
    EXPECT_TRUE(m_pFrame->IsShown());
}

TEST_F(VideoPanelScreenTest, AVideoWindowWithItsContextMenuOpen) {
    SimulatedEngine& engine = Enter();
    Layout(10307);
    Fill(engine, {2});
    VideoWnd* window = m_pPanel->GetVideoWnds().front();
    bool opened = false;
    wxTimer grab;
    // The picture is taken from a timer because the open menu holds up the test body; timers still
    // fire meanwhile.
    grab.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const v7test::ScreenGrab picture = v7test::GrabWindow(m_pFrame);
        if (picture.width > 0)
            v7test::SaveRgbPng(picture.rgb, picture.width, picture.height,
                               popup_test::ScreenshotPath("video_window_context_menu"));
        // Closes the menu even when the grab came back empty, so the click helper can return.
        gtk_menu_popdown(GTK_MENU(window->GetMenu().m_menu));
    });
    window->GetMenu().Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        opened = true;
        // Time for the menu to be drawn before the picture is taken.
        grab.StartOnce(500);
        event.Skip();
    });
    // A fallback that closes the menu after ten seconds, should the grab timer not have done so,
    // to keep the test from hanging.
    wxTimer safety;
    safety.Bind(wxEVT_TIMER,
                [window](wxTimerEvent&) { gtk_menu_popdown(GTK_MENU(window->GetMenu().m_menu)); });
    safety.StartOnce(10000);
    EXPECT_TRUE(popup_test::RightClickUntilOpened(window->GetRenderer(), [&] { return opened; }));
    safety.Stop();
    EXPECT_TRUE(window->GetMenu().IsEnabled(VideoWnd::ID_MENU_FULL_SCREEN));
}

}  // namespace
