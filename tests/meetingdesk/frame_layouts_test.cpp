// The frame's layouts: its fourteen views over its three panels, shown one at
// a time (a screenshot of each, its panels' rectangles from the windows'
// geometry), the layout commands of the menu, the popup and the conference,
// folding, full screen, the app bar's place while presenting, and the
// popup's views and hit counts with general.ini.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "command_client.h"
#include "conference_engine/simulated_engine.h"
#include "frame/side_panel/control_panel.h"
#include "frame/app_bar.h"
#include "frame/data_panel/data_panel.h"
#include "frame/data_panel/render_pages.h"
#include "popups/fold_splitter.h"
#include "popups/frame_window_events.h"
#include "frame/view_sel_popup.h"
#include "logic/core/conf_config.h"
#include "popups/layout_views.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "popups/preview_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "popups/video_wnd_size.h"
#include "window_snapshot.h"
#include "test_temp.h"

using namespace popup_test;
using conference_engine::SimulatedEngine;

namespace {

// Stands in for the desktop and the local user, so the tests decide the screen geometry and who
// presents. It answers the frame's overridable queries from public fields that a test may change
// between two commands, and counts the waiting rounds and the capture pauses the frame asks for.
class LayoutFrame : public CMainFrame {
public:
    // Read anew at each LocalUser() call, so switching it takes effect at the next command without
    // building another frame.
    bool presenter = false;
    // The work area: the display's width unless told otherwise.
    int workAreaWidth = 1280;
    // Calls of WaitRound() since a test last set it to 0.
    int rounds = 0;
    // Requests to hold the share's capture. They are passed on to the frame's own code, so the
    // engine's journal shows them as well.
    int pauses = 0;

protected:
    // Builds a new user record with id 1 on each call. Nothing is cached, so a user object handed
    // out earlier keeps the presenter flag it was made with.
    std::shared_ptr<IUser> LocalUser() override {
        UserRecord record{};
        record.id = 1;
        record.presenter = presenter ? 1 : 0;
        return std::make_shared<UserImp>(record);
    }
    // With the default width of 1280 the work area is as wide as the display, as if no docked bar
    // had taken space from it. A smaller value such as 1200 plays a desktop that has already made
    // room.
    wxRect WorkArea() override { return wxRect(0, 0, workAreaWidth, 1000); }
    wxSize DisplaySize() override { return wxSize(1280, 1024); }
    // Counts and returns at once, so a wait of ten rounds costs the test no time.
    void WaitRound() override { ++rounds; }
    void PauseShareCapture() override {
        ++pauses;
        CMainFrame::PauseShareCapture();
    }
};

// Gives each test a mapped frame of its own over the simulated engine, with a command socket in a
// temporary folder. The state holder, the configuration, the mediator and the user collection are
// shared by the whole process, so they are reset or released around each test; otherwise one
// test's layout or mode would leak into the next.
class FrameLayouts : public PopupTest {
protected:
    // The order matters: the scenario variable, the cleared state and the socket path come before
    // the frame exists, so whatever the frame reads while being created is already the test's. The
    // controller starts after the window is mapped, and the engine can be looked up after that.
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(4);
        session.SetVideoQuality(4);
        // mkdtemp replaces the X characters in the string it is given, hence the writable local
        // string; afterwards it holds the folder's actual name.
        std::string folder = v7test::RunTempPath("v7-frame-layouts-XXXXXX");
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_strFolder = folder;
        CMainFrame::SetCommandSocketPath(m_strFolder + "/dravenholtium7");
        m_pFrame = new LayoutFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Layouts",
                                     wxPoint(20, 20), wxSize(1000, 700), wxDEFAULT_FRAME_STYLE));
        // With this timer stopped, its ticks cannot run inside the RunEvents calls of the tests.
        m_pFrame->StopStatisticsTimer();
        // The rectangles and IsShownOnScreen() checks below need a window that is really on the
        // screen, not just one that was told to show itself.
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pFrame));
        ASSERT_TRUE(m_pFrame->StartConferenceController());
        // Borrowed from the controller and not deleted here; it is of no use once the controller
        // has been stopped.
        m_pEngine =
            conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        ASSERT_NE(m_pEngine, nullptr);
        RunEvents(100);
    }
    // Undoes SetUp from the outside in: the client's socket first, then the controller while its
    // frame still exists, then the frame, and the shared objects last.
    void TearDown() override {
        if (m_nClient >= 0) ::close(m_nClient);
        m_pFrame->StopConferenceController();
        // Destroy() on a top-level window merely queues it for deletion. The event run after it
        // lets the deletion happen while the configuration and the mediator still exist; releasing
        // them first could leave the frame's destructor without them.
        m_pFrame->Destroy();
        RunEvents(100);
        CMainFrame::SetCommandSocketPath("");
        std::filesystem::remove_all(m_strFolder);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        PopupTest::TearDown();
    }
    // Sends a menu command straight through the frame's handler, so its effects are there when the
    // call returns. The value travels as the event's integer: the tests use 100 for an order of
    // the conference, 1 for the user's own choice, and 1 or 0 to check or uncheck the folding
    // item.
    void Command(int id, int value) {
        wxCommandEvent command(wxEVT_COMMAND_MENU_SELECTED, id);
        command.SetInt(value);
        command.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
    }
    // A panel's rectangle in the frame's client area.
    wxRect InFrame(wxWindow* panel) const {
        // A panel may sit in a splitter inside a view, or in another top-level window, so its own
        // position says little. The way over screen coordinates works for any depth of nesting: a
        // panel at x 284 in a splitter that starts at the frame's left edge gives x 284.
        const wxPoint origin =
            m_pFrame->ScreenToClient(panel->GetParent()->ClientToScreen(panel->GetPosition()));
        return wxRect(origin, panel->GetSize());
    }
    // IsShownOnScreen() looks at the parents too. A panel whose own flag is set but whose view is
    // hidden therefore counts as not showing.
    bool Showing(wxWindow* panel) const { return panel->IsShownOnScreen(); }
    bool LayoutChecked(int id) const { return m_pFrame->GetLayoutMenu()->IsChecked(id); }
    // The sash put elsewhere, as a drag leaves it.
    static void MoveSash(wxSplitterWindowEx* splitter, int position) {
        // Splits again with the panes it already has, so just the position changes. The assertion
        // below leaves this helper alone and not the calling test, which goes on after a failure.
        splitter->SplitVertically(splitter->GetFirstPane(), splitter->GetSecondPane(), position,
                                  true);
        ASSERT_EQ(splitter->GetSashPosition(), position);
    }
    // The test driver's client: the layout broadcasts it reads.
    void ConnectClient() {
        // A connect can succeed before the frame has accepted the client, so events run until the
        // frame knows of it. What arrived up to then is read and dropped, and later reads hold
        // just the answers to the test's own commands.
        m_nClient = command_client::Connect(m_strFolder + "/dravenholtium7");
        ASSERT_GE(m_nClient, 0);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->HasPipeClient(); }, 10000));
        command_client::Pending(m_nClient);
    }
    // Reading consumes: a second call gives what came after the first. The tests use this to show
    // that a later command sent nothing.
    std::vector<std::string> LayoutReplies() const {
        return command_client::LayoutReplies(command_client::Pending(m_nClient));
    }
    // Owned by the toolkit once created; it ends through Destroy() and must not be deleted.
    LayoutFrame* m_pFrame = nullptr;
    SimulatedEngine* m_pEngine = nullptr;
    std::string m_strFolder;
    // Stays -1 while no client was connected, which keeps TearDown from closing a descriptor the
    // test does not own.
    int m_nClient = -1;
};

// Walks through the fourteen views one after another in the same frame, so each layout also has to
// undo what the one before it did to the shared panels.
TEST_F(FrameLayouts, EachLayoutPlacesThePanelsOfItsView) {
    const std::vector<int> order = {10300, 10301, 10302, 10303, 10304, 10305, 10306,
                                    10307, 10308, 10309, 10310, 10311, 10312, 10313};
    ASSERT_EQ(m_pFrame->GetViews().size(), 14u);
    size_t i = 0;
    for (const auto& [id, view] : m_pFrame->GetViews()) {
        EXPECT_EQ(id, order[i]);
        // The map is walked in ascending order of ids, and the sizer must hold the same views at
        // the same positions.
        EXPECT_EQ(m_pFrame->GetMainSizer()->GetItem(i)->GetWindow(), view);
        ++i;
    }
    // No layout is current until the first switch, so the first SwitchView() below cannot be taken
    // for a repeat.
    EXPECT_EQ(m_pFrame->GetCurLayout(), -1);
    wxWindow* vp = m_pFrame->GetVideoPanel();
    wxWindow* cp = m_pFrame->GetControlPanel();
    wxWindow* dp = m_pFrame->GetDataPanel();
    // The side panel is never narrower than its participant toolbar: the
    // splitters keep each pane at its best size at least.
    const int side = [&](int w) {
        // For a client width of 1000 a fifth is 200; the toolbar's best width takes over when it
        // is larger. The value is worked out once, before the loop, and holds because the frame is
        // not resized.
        return std::max(w / 5, cp->GetBestSize().x);
    }(m_pFrame->GetClientSize().x);
    for (int id : order) {
        SCOPED_TRACE(id);
        // The switch is not forced, which suffices because each id differs from the one before.
        // The event run lets the size events reach the nested splitters before anything is
        // measured.
        m_pFrame->SwitchView(id, false);
        RunEvents(60);
        const wxSize client = m_pFrame->GetClientSize();
        const int w = client.x, h = client.y;
        EXPECT_TRUE(
            v7test::SaveWindowSnapshot(m_pFrame, ScreenshotPath("layout-" + std::to_string(id))));
        int shownViews = 0;
        for (const auto& [other, view] : m_pFrame->GetViews())
            shownViews += view->IsShown() ? 1 : 0;
        // The views share one sizer, so a second visible view would take part of the client area
        // from the first.
        EXPECT_EQ(shownViews, 1);
        EXPECT_TRUE(m_pFrame->GetViews().at(id)->IsShown());
        switch (id) {
            case 10300:
                // The video strip spans the whole width and is as high as one video a fifth as
                // wide: for a width of 1000, CalcVideoWndHeight(200). The 4 added to the next
                // panel's offset, here and below, is the sash.
                EXPECT_EQ(InFrame(vp), wxRect(0, 0, w, CalcVideoWndHeight(w / 5)));
                EXPECT_EQ(InFrame(cp), wxRect(0, CalcVideoWndHeight(w / 5) + 4, side,
                                              h - CalcVideoWndHeight(w / 5) - 4));
                EXPECT_EQ(InFrame(dp).x, side + 4);
                break;
            case 10301:
                // The video column is fixed at 320 whatever the frame's width, so the data area
                // begins at 320 + 4 = 324 and takes the rest.
                EXPECT_EQ(InFrame(vp).width, 320);
                EXPECT_EQ(InFrame(cp).x, 0);
                EXPECT_EQ(InFrame(dp), wxRect(324, 0, w - 324, h));
                break;
            case 10302:
            case 10304:
            case 10313: {
                // The column is as wide as one video of the stacked rows: with a height of 600 the
                // rows are 150, 300 and 200 high for 10302, 10304 and 10313, and the width follows
                // from CalcVideoWndWidth().
                const int rows = id == 10302 ? 4 : id == 10304 ? 2 : 3;
                EXPECT_EQ(InFrame(vp), wxRect(0, 0, CalcVideoWndWidth(h / rows), h));
                EXPECT_EQ(InFrame(dp).x, CalcVideoWndWidth(h / rows) + 4);
                // The side panel rides in the floating panel.
                EXPECT_EQ(wxGetTopLevelParent(cp), m_pFrame->GetFloatControlPanel());
                break;
            }
            case 10303:
                EXPECT_EQ(InFrame(cp), wxRect(0, 0, side, h));
                EXPECT_EQ(InFrame(dp), wxRect(side + 4, 0, w - side - 4, h));
                EXPECT_FALSE(Showing(vp));
                break;
            case 10306:
                // The video would like the height that suits half the width, but the side panel
                // below keeps its best height. With a height of 600 and a best height of 300 the
                // video gets at most 600 - 300 - 4 = 296.
                EXPECT_EQ(InFrame(vp).height,
                          std::min(CalcVideoWndHeight(w / 2), h - cp->GetBestSize().y - 4));
                EXPECT_EQ(InFrame(cp).y, InFrame(vp).height + 4);
                EXPECT_FALSE(Showing(dp));
                break;
            case 10311:
            case 10312:
                EXPECT_EQ(InFrame(vp), wxRect(0, 0, w, h));
                EXPECT_EQ(wxGetTopLevelParent(cp), m_pFrame->GetFloatControlPanel());
                EXPECT_FALSE(Showing(dp));
                break;
            default:  // the multi views
                // Reached by 10305 and by 10307 to 10310. The side panel is 280 wide, and with the
                // sash the video starts at 284.
                EXPECT_EQ(InFrame(cp), wxRect(0, 0, 280, h));
                EXPECT_EQ(InFrame(vp), wxRect(284, 0, w - 284, h));
                EXPECT_FALSE(Showing(dp));
        }
        EXPECT_EQ(ConfStateHolder::Instance()->GetViewId(), id);
        // The stored number is the id less 10300, so 10307 gives 7. The layouts 10300, 10310 and
        // 10312 are not stored as themselves; 4 is written in their place.
        EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetGeneral().GetLastView(),
                  id == 10300 || id == 10310 || id == 10312 ? 4 : id - 10300);
    }
}

TEST_F(FrameLayouts, SwitchingToTheShownLayoutDoesNothingUnlessForced) {
    m_pFrame->SwitchView(10305, false);
    auto* multi = dynamic_cast<wxSplitView*>(m_pFrame->GetViews().at(10305));
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetSplitter()->GetSashPosition(), 280);
    // Dragged elsewhere, the sash stays where it is for the same layout...
    MoveSash(multi->GetSplitter(), 400);
    m_pFrame->SwitchView(10305, false);
    EXPECT_EQ(multi->GetSplitter()->GetSashPosition(), 400);
    // ...and goes back when the layout is forced: the view was laid out again.
    m_pFrame->SwitchView(10305, true);
    EXPECT_EQ(multi->GetSplitter()->GetSashPosition(), 280);
    EXPECT_TRUE(m_pFrame->GetViews().at(10305)->IsShown());
}

// With the app bar on, a switch goes to the bar's window, and the frame keeps showing 10301
// underneath. The current layout, the state holder and the stored number still follow the order,
// 10305 being stored as 5.
TEST_F(FrameLayouts, WhilePresentingWithTheAppBarTheBarsViewChanges) {
    m_pFrame->SwitchView(10301, false);
    m_pFrame->SetAppBar(1, 1);
    m_pFrame->SwitchView(10305, false);
    EXPECT_EQ(m_pFrame->GetAppBarWindow()->GetCurrentView(), 10305);
    EXPECT_TRUE(m_pFrame->GetViews().at(10301)->IsShown());
    EXPECT_FALSE(m_pFrame->GetViews().at(10305)->IsShown());
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10305);
    EXPECT_EQ(ConfStateHolder::Instance()->GetViewId(), 10305);
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetGeneral().GetLastView(), 5);
}

// The client is connected before the order is given, so a broadcast would be seen if one were
// sent. The layout's menu item is checked as for a choice of the user.
TEST_F(FrameLayouts, AConferenceOrderInModeThreeSwitchesLocally) {
    ConfStateHolder::Instance()->SetConfMode(3);
    ConnectClient();
    Command(10305, 100);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10305);
    EXPECT_TRUE(LayoutChecked(10305));
    EXPECT_EQ(LayoutReplies(), std::vector<std::string>{}) << "not broadcast";
    EXPECT_NE(LogText().find("切换到布局:1 Video"), std::string::npos);
    // Ordered again while checked: neither switched again nor broadcast.
    auto* multi = dynamic_cast<wxSplitView*>(m_pFrame->GetViews().at(10305));
    MoveSash(multi->GetSplitter(), 400);
    Command(10305, 100);
    EXPECT_EQ(multi->GetSplitter()->GetSashPosition(), 400);
    EXPECT_EQ(LayoutReplies(), std::vector<std::string>{});
}

TEST_F(FrameLayouts, ThePresentersChangeIsBroadcastWithItsLayoutIndex) {
    m_pFrame->presenter = true;
    ConfStateHolder::Instance()->SetConfMode(1);
    ConnectClient();
    Command(10307, 1);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10307);
    // Everybody gets it; the driver hears it under the engine's number of the layout.
    const int index = ConfUIModelMediator::Instance()->MapLayout(8) == 10307 ? 8 : -1;
    // The number sent is the engine's own and not the id less 10300: 10307 travels as 8, not 7. If
    // MapLayout() no longer led from 8 to 10307, the expected text would end in -1 and the
    // comparison would fail.
    EXPECT_EQ(LayoutReplies(), std::vector<std::string>{"19506," + std::to_string(index)});
    // Not the presenter in another mode: local, logged, not broadcast.
    m_pFrame->presenter = false;
    Command(10308, 1);
    EXPECT_EQ(LayoutReplies(), std::vector<std::string>{});
    EXPECT_TRUE(LayoutChecked(10308));
    EXPECT_FALSE(LayoutChecked(10307));
}

// The page is selected in a layout with a data area, and each case then changes the share type or
// the layout. The toolbar must be gone either when the layout has no data area or when an
// application is shared, as the last case shows for 10304.
TEST_F(FrameLayouts, TheSlideToolbarFollowsTheLayoutWhileTheSlidePageIsShown) {
    wxDataPanel* data = m_pFrame->GetDataArea();
    ASSERT_NE(data, nullptr);
    wxFullScreenPage* slide = data->GetFullScreenPage(wxDataPanel::eSlidePage);
    ASSERT_NE(slide, nullptr);
    Command(10304, 100);
    ASSERT_TRUE(data->SelectPage(wxDataPanel::eSlidePage));
    RunEvents(50);
    const struct {
        int layout;
        int shareType;
        bool shown;
    } cases[] = {{10305, 0, false},  // no data area: the panel is off the screen
                 {10304, 0, true},
                 {10303, 0, true},
                 {10311, 0, false},
                 {10304, 1, false}};  // an application is shared
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Set before the command, because the toolbar is decided while the layout command is
        // handled.
        data->SetShareType(c.shareType);
        Command(c.layout, 100);
        EXPECT_EQ(slide->IsToolbarShown(), c.shown);
    }
    data->SetShareType(0);
}

// Both the share's flag and its user id are set, the id being the frame's own, which makes this
// the user's own share and not one that is being watched.
TEST_F(FrameLayouts, ADataLayoutDuringTheOwnApplicationSharePausesAndResumesOnce) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetAppShareOn(true);
    state->SetAppShareUserId(m_pFrame->GetPresentation().GetSelfId());
    m_pEngine->Journal().Clear();
    Command(10302, 100);
    EXPECT_EQ(m_pFrame->pauses, 1);
    EXPECT_EQ(m_pEngine->Journal().Count("StartControllerShare"), 1u)
        << "the capture is held in the engine";
    // The flag stays up from the pause to the delayed resume and marks the time in which the
    // capture is held.
    EXPECT_TRUE(state->m_bLayoutSwitch);
    EXPECT_EQ(m_pEngine->Journal().Count("ResumeCapture"), 0u) << "the capture resumes later";
    ASSERT_TRUE(
        RunEventsUntil([&] { return m_pEngine->Journal().Count("ResumeCapture") == 1; }, 10000));
    EXPECT_FALSE(state->m_bLayoutSwitch);
    // A layout without a data area pauses nothing and so resumes nothing.
    Command(10305, 100);
    EXPECT_EQ(m_pFrame->pauses, 1);
    EXPECT_EQ(m_pEngine->Journal().Count("StartControllerShare"), 1u);
    // The journal adds up since it was cleared. These 2.5 seconds leave room for a second, late
    // resume, and the count must still be 1.
    RunEvents(2500);
    EXPECT_EQ(m_pEngine->Journal().Count("ResumeCapture"), 1u);
}

// The simulated full screen is entered first and the real one on top of it, so both are on. Each
// call ends one of them and returns true; the third finds nothing to end and returns false.
TEST_F(FrameLayouts, LeavingFullScreenEndsTheSimulatedOneThenTheRealOne) {
    m_pFrame->SwitchView(10305, false);
    ASSERT_TRUE(m_pFrame->ShowFFSAttachWnd(m_pFrame->GetVideoPanel(), true));
    m_pFrame->ShowFullScreen(true, wxFULLSCREEN_ALL);
    RunEvents(100);
    ASSERT_TRUE(m_pFrame->IsSimulatedFullScreen());
    EXPECT_TRUE(m_pFrame->LeaveFullScreen());
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
    EXPECT_TRUE(m_pFrame->LeaveFullScreen());
    EXPECT_FALSE(m_pFrame->IsFullScreen());
    EXPECT_FALSE(m_pFrame->LeaveFullScreen());
}

// Two foldable views are watched, of which one is on the screen, so the test also sees whether the
// hidden view is folded along with it.
TEST_F(FrameLayouts, FoldingFollowsTheFoldableLayoutsOnly) {
    auto* multi = dynamic_cast<wxSplitView*>(m_pFrame->GetViews().at(10305));
    auto* slide = dynamic_cast<wxSplitView*>(m_pFrame->GetViews().at(10303));
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(slide, nullptr);
    // Item 10710 folds every foldable view.
    m_pFrame->SwitchView(10305, false);
    Command(10710, 1);
    EXPECT_TRUE(multi->GetSplitter()->IsFolded());
    EXPECT_TRUE(slide->GetSplitter()->IsFolded());
    // Folded means that the side panel keeps no width at all, although it is still a pane of the
    // splitter.
    EXPECT_EQ(m_pFrame->GetControlPanel()->GetSize().x, 0);
    Command(10710, 0);
    EXPECT_FALSE(multi->GetSplitter()->IsFolded());
    // A fold event in a foldable layout folds them all and checks the item.
    multi->GetSplitter()->Fold(true, true);
    RunEvents(50);
    EXPECT_TRUE(slide->GetSplitter()->IsFolded());
    EXPECT_TRUE(m_pFrame->GetMenuBar()->IsChecked(10710));
    multi->GetSplitter()->Fold(false, true);
    RunEvents(50);
    EXPECT_FALSE(slide->GetSplitter()->IsFolded());
    // In 10300 a fold event changes nothing.
    m_pFrame->SwitchView(10300, false);
    // Sent by hand with the value 1, which asks for folding. In 10300 neither the splitters nor
    // the menu item may follow it.
    wxCommandEvent fold(wxEVT_SPLITTER_FOLD_CHANGED, 1);
    fold.SetInt(1);
    m_pFrame->GetEventHandler()->ProcessEvent(fold);
    EXPECT_FALSE(slide->GetSplitter()->IsFolded());
    EXPECT_FALSE(m_pFrame->GetMenuBar()->IsChecked(10710));
}

// The work area keeps answering with the display's full width of 1280, so the frame uses up its
// ten rounds and then shows the bar all the same. A desktop that makes no room delays the bar but
// does not prevent it.
TEST_F(FrameLayouts, TheAppBarWaitsAtMostTenRoundsForTheWorkArea) {
    m_pFrame->ShowAppBar(true);
    EXPECT_EQ(m_pFrame->rounds, 10);
    EXPECT_TRUE(m_pFrame->GetAppBarWindow()->IsShown());
    EXPECT_FALSE(m_pFrame->IsShown());
    EXPECT_EQ(m_pFrame->GetAppBarDockState(), 2);
    // The work area shrinks at once: no waiting on the way back either.
    m_pFrame->rounds = 0;
    m_pFrame->workAreaWidth = 1280;
    m_pFrame->ShowAppBar(false);
    EXPECT_EQ(m_pFrame->rounds, 0);
    EXPECT_TRUE(m_pFrame->IsShown());
    EXPECT_FALSE(m_pFrame->GetAppBarTipWnd()->IsShown());
}

// The first call comes before any sharing and must be refused. Afterwards mode 2 is the frame on
// the screen with its menu item 10709 enabled, and mode 1 is the docked bar with that item
// disabled.
TEST_F(FrameLayouts, PresentModeTogglesOnlyWhileSharing) {
    m_pEngine->Journal().Clear();
    EXPECT_FALSE(m_pFrame->TogglePresentMode());
    m_pFrame->SwitchView(10302, false);
    m_pFrame->SetAppBar(1, 1);
    // Narrower than the 1280 of the display, as if the desktop had already made room for the
    // docked bar.
    m_pFrame->workAreaWidth = 1200;
    EXPECT_TRUE(m_pFrame->TogglePresentMode());
    EXPECT_EQ(m_pFrame->GetPresentMode(), 2);
    EXPECT_TRUE(m_pFrame->IsShown());
    EXPECT_TRUE(m_pFrame->FrameMenuBar()->IsEnabled(10709));
    EXPECT_TRUE(m_pFrame->GetViews().at(10302)->IsShown());
    // The slot of the app bar's return calls it too.
    m_pFrame->ReturnToAppBar();
    EXPECT_EQ(m_pFrame->GetPresentMode(), 1);
    // The docked bar holds the frame's menu bar meanwhile.
    EXPECT_EQ(m_pFrame->GetMenuBar(), nullptr);
    EXPECT_TRUE(m_pFrame->GetAppBarWindow()->IsShown());
    EXPECT_FALSE(m_pFrame->FrameMenuBar()->IsEnabled(10709));
    // Each toggle ended the share's view at the engine a little later (no presenter here).
    EXPECT_TRUE(
        RunEventsUntil([&] { return m_pEngine->Journal().Count("EndLocalAppShare") == 2; }, 10000));
    // Ends the sharing, so that the frame is not torn down while its bar is docked.
    m_pFrame->SetAppBar(0, 1);
}

// The iconize events are handed to the frame directly, so the outcome does not depend on a window
// manager. The sash is set to 50 in between, and its return to the side panel's width proves that
// the view was laid out again.
TEST_F(FrameLayouts, MinimisingHidesTheLocalWindowsAndRestoringBringsThemBack) {
    m_pFrame->SwitchView(10305, false);
    m_pFrame->ShowLocalWindows(true);
    RunEvents(50);
    wxWindow* preview = m_pFrame->GetPreviewWnd();
    ASSERT_TRUE(preview->IsShown());
    wxIconizeEvent minimised(m_pFrame->GetId(), true);
    minimised.SetEventObject(m_pFrame);
    m_pFrame->GetEventHandler()->ProcessEvent(minimised);
    EXPECT_FALSE(preview->IsShown());
    // Restored: the view is laid out again for the frame and the windows come back.
    auto* multi = dynamic_cast<wxSplitView*>(m_pFrame->GetViews().at(10305));
    multi->GetSplitter()->SplitVertically(m_pFrame->GetControlPanel(), m_pFrame->GetVideoPanel(),
                                          50, true);
    wxIconizeEvent restored(m_pFrame->GetId(), false);
    restored.SetEventObject(m_pFrame);
    m_pFrame->GetEventHandler()->ProcessEvent(restored);
    EXPECT_TRUE(preview->IsShown());
    EXPECT_EQ(multi->GetSplitter()->GetSashPosition(), wxMultiView::kSideWidth);
}

// ---- The popup ----------------------------------------------------------------

std::vector<wxString> Captions(wxViewSelPopup* popup) {
    // The shown items are indexes in display order; each caption is looked up through its index,
    // so the result keeps that order.
    std::vector<wxString> captions;
    for (int index : popup->GetShownItems())
        captions.push_back(popup->GetItem(index)->GetCaption());
    return captions;
}

TEST_F(FrameLayouts, TheCommonViewShowsTheMostPickedLayouts) {
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    popup->SetAvailableViews({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13});
    popup->SetCommonViews({});
    popup->SetMoreMode(false);
    EXPECT_EQ(Captions(popup),
              (std::vector<wxString>{"Lecture", "4 Video + Slide", "Slide", "2 Video + Slide"}));
    // The common view has four places. Layout 8 with 5 picks and layout 5 with 3 come first, and
    // the layouts without picks fill the rest in ascending order, which gives 8, 5, 1, 2.
    popup->GetItem(8)->SetHitFreq(5);
    popup->GetItem(5)->SetHitFreq(3);
    popup->SetMoreMode(false);
    EXPECT_EQ(popup->GetShownItems(), (std::vector<int>{8, 5, 1, 2}));
    // A list of its own wins over the counts.
    popup->SetCommonViews({13, 0, 6});
    popup->SetMoreMode(false);
    EXPECT_EQ(popup->GetShownItems(), (std::vector<int>{13, 6}));
    // The more view: every allowed and enabled layout in its order.
    popup->SetMoreMode(true);
    EXPECT_EQ(popup->GetShownItems(), (std::vector<int>{1, 4, 13, 2, 3, 5, 6, 7, 8, 9, 11}));
    EXPECT_EQ(popup->GetClientSize(), wxSize(250, 630));
    EXPECT_EQ(popup->GetMoreButton()->GetLabel(), "Common Views");
}

// Five layouts are enough for the button and four are not, since the common view can show four by
// itself. Losing the fifth while the more view is open also falls back to the common view.
TEST_F(FrameLayouts, MoreNeedsMoreThanFourLayouts) {
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    popup->SetAvailableViews({1, 2, 3, 4, 5});
    EXPECT_TRUE(popup->GetMoreButton()->IsEnabled());
    popup->SetMoreMode(true);
    popup->SetAvailableViews({1, 2, 3, 4});
    EXPECT_FALSE(popup->GetMoreButton()->IsEnabled());
    EXPECT_FALSE(popup->IsMoreMode());
    EXPECT_EQ(popup->GetMoreButton()->GetLabel(), "More");
}

TEST_F(FrameLayouts, PicksCountOnlyInTheMoreViewAndReachTheFrame) {
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    popup->SetAvailableViews({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13});
    popup->SetCommonViews({});
    popup->SetMoreMode(false);
    popup->PopupAt(wxPoint(100, 700));
    popup->PickItem(1);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10301);
    // One count for each of the layouts 0 to 13; the pick in the common view switched the frame
    // but left them all at zero.
    EXPECT_EQ(popup->GetHitCounts(), std::vector<int>(14, 0));
    popup->SetMoreMode(true);
    popup->PopupAt(wxPoint(100, 700));
    popup->PickItem(7);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10307);
    EXPECT_EQ(popup->GetHitCounts()[7], 1);
    // A count never wraps.
    popup->GetItem(9)->SetHitFreq(INT_MAX);
    // One more on top of the largest int would overflow, so the count has to stop there.
    popup->PickItem(9);
    EXPECT_EQ(popup->GetHitCounts()[9], INT_MAX);
}

// The point given to PopupAt() is the lower left corner. The common view is 250 high and starts at
// y 550, the more view is 630 high and starts at y 170, and both end at 800.
TEST_F(FrameLayouts, MoreReopensTallerWithTheSameBottomEdge) {
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    popup->SetAvailableViews({1, 2, 3, 4, 5, 6, 7, 8});
    popup->SetMoreMode(false);
    popup->PopupAt(wxPoint(100, 800));
    EXPECT_EQ(popup->GetPosition(), wxPoint(100, 800 - 250));
    wxCommandEvent more(wxEVT_BUTTON, wxViewSelPopup::ID_MORE);
    more.SetEventObject(popup->GetMoreButton());
    popup->GetMoreButton()->GetEventHandler()->ProcessEvent(more);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->IsMoreMode());
    EXPECT_EQ(popup->GetPosition(), wxPoint(100, 800 - 630));
    EXPECT_EQ(popup->GetClientSize().y, 630);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(popup, ScreenshotPath("layout-popup-more")));
}

TEST_F(FrameLayouts, TheCountsReachGeneralIniAtExitAndDamagedOnesCountNone) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    const std::string path = ScreenshotPath("layout-counts-general.ini");
    {
        // The stream lives in a block of its own, so it is closed and its text is on the disk
        // before ReadConfig() opens the file.
        std::ofstream out(path, std::ios::trunc);
        out << "[Conference]\nViewHitFreq3=-4\nViewHitFreq4=many\nViewHitFreq8=6\n";
    }
    general.SetFilePath(wxString::FromUTF8(path));
    ASSERT_TRUE(general.ReadConfig());
    std::vector<int> expected(14, 0);
    // The negative count and the word both read as 0, which leaves layout 8 as the one with picks.
    expected[8] = 6;
    EXPECT_EQ(general.GetViewHitFreq(), expected);

    // A fresh popup loads them; a pick in the more view, then the exit.
    auto* popup = new wxViewSelPopup(m_pFrame, wxBORDER_SIMPLE);
    EXPECT_EQ(popup->GetHitCounts(), expected);
    popup->SetAvailableViews({1, 2, 3, 4, 5, 6, 7, 8});
    popup->SetMoreMode(true);
    popup->PickItem(7);
    expected[7] = 1;
    popup->Destroy();
    // The frame saves the counts of its own popup, not those of the one just destroyed, so the
    // same two counts are entered there before saving.
    m_pFrame->GetLayoutPopup()->GetItem(7)->SetHitFreq(1);
    m_pFrame->GetLayoutPopup()->GetItem(8)->SetHitFreq(6);
    m_pFrame->SaveViewHitCounts();
    // Reads the file again, so the comparison is with what was written and not with what is still
    // in memory.
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetViewHitFreq(), expected);
}

}  // namespace
