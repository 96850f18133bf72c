// The docked room and its sliding windows over the desktop bar of the test's
// own (a screen, task bar and window manager of its choice): the bar's width
// for each view and screen, the shared rectangle beside it, the reservations
// and notifications it sends, the views it switches and the bars it borrows;
// the floating panel and the notice driven tick by tick; the confirmation's
// layout rule and its dismissal.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/app_bar.h"
#include "platform/x11/desktop_bar_fake.h"
#include "popup_test_env.h"
#include "logic/frame_model.h"
#include "window_snapshot.h"

using namespace popup_test;

namespace {

// The frame side of the bar: a menu bar, a status bar, two panels and the
// notifications it hears ("kind value").
class BarOwner : public wxFrame {
public:
    BarOwner() : wxFrame(nullptr, wxID_ANY, "Room - owner", wxPoint(40, 40), wxSize(600, 400)) {
        auto* bar = new wxMenuBar();
        auto* menu = new wxMenu();
        menu->Append(10201, "Share PPT...");
        bar->Append(menu, "Share");
        SetMenuBar(bar);
        CreateStatusBar(1);
        video =
            new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "video");
        video->SetBackgroundColour(wxColour(30, 30, 30));
        side = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "side");
        side->SetBackgroundColour(wxColour(200, 220, 240));
        // Each notification is kept as text, the event's int and then its extra long: int 5 with
        // value 0 becomes "5 0". Tests compare these strings, so the single space matters.
        Bind(EVT_FRAME_APP_BAR, [this](wxCommandEvent& e) {
            events.push_back(std::to_string(e.GetInt()) + " " + std::to_string(e.GetExtraLong()));
        });
        // Records the ids of button clicks that travel up to the frame. The handler does not skip
        // the event, so it ends here.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
    }
    wxPanel* video = nullptr;
    wxPanel* side = nullptr;
    std::vector<std::string> events;
    std::vector<int> clicks;
};

// Puts a fake desktop bar under every test. Tests steer it through m_desktop (screen size, task
// bar, full-screen flag, refusal of reservations) and read back the calls the bar made.
class AppBarTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // Installed before any bar exists, because a bar registers with the desktop as soon as it
        // is made.
        m_desktop = v7::platform::InstallFakeDesktopBar();
    }
    void TearDown() override {
        // The base is torn down first, so the fake is still in place while that happens.
        PopupTest::TearDown();
        v7::platform::RemoveFakeDesktopBar();
    }
    // A bar over a new owner on a screen of width × height.
    wxAppBar* MakeBar(int width, int height) {
        m_desktop->screen = v7::platform::BarRect{0, 0, width, height};
        m_pOwner = new BarOwner();
        m_pOwner->Show();
        // The null fourth argument is accepted: the bar insists on the two panels, the menu bar
        // and the status bar, as the test of a missing window shows.
        auto* bar = new wxAppBar(m_pOwner, m_pOwner->video, m_pOwner->side, nullptr,
                                 m_pOwner->GetMenuBar(), m_pOwner->GetStatusBar(), "Room");
        bar->SetHideWaitMs(0);
        return bar;
    }
    std::shared_ptr<v7::platform::FakeDesktopBarState> m_desktop;
    // Null until MakeBar runs; tests that build their own owner leave it so.
    BarOwner* m_pOwner = nullptr;
};

TEST_F(AppBarTest, TheBarsWidthFollowsTheViewAndTheScreen) {
    struct Case {
        int width, height, view, expected;
    };
    // View 10305 takes no width at all. On the 350 pixel screen the share's 100 pixels win over
    // 300, the smallest other width in the table: 350 - 100 = 250. At 800 wide, 300 still fits.
    const Case cases[] = {
        {1920, 1080, 10302, 300},
        {1920, 1080, 10304, 604},
        {1920, 1080, 10313, 388},
        {1920, 1080, 10301, 300},
        {1920, 1080, 10303, 300},
        {1920, 1080, 10305, 0},
        {2560, 1440, 10304, 844},
        {3840, 2160, 10302, 640},
        // Narrow screens keep 100 pixels for the share.
        {800, 600, 10304, 300},
        {350, 600, 10304, 250},
    };
    wxAppBar* bar = MakeBar(1920, 1080);
    for (const Case& c : cases) {
        m_desktop->screen = v7::platform::BarRect{0, 0, c.width, c.height};
        // Forced, because the last two rows use the same view on different screens: an unforced
        // switch to the current view does nothing and would keep the width of 300 where 250 is
        // expected.
        bar->SwitchView(c.view, true);
        const wxSize size = bar->GetAppBarSize();
        EXPECT_EQ(size.x, c.expected) << c.width << "x" << c.height << " view " << c.view;
        EXPECT_EQ(size.y, c.height) << "the work area's height";
    }
    // Assertions that fail inside the bar are collected instead of stopping the test, so an empty
    // list has to be checked for.
    EXPECT_TRUE(TakeAssertions().empty());
}

TEST_F(AppBarTest, HeightsOutsideTheTableFollowTheTablesOwnRule) {
    // Every row of the table: height - 99 below 1024, height - 109 from there.
    for (int height : {600, 720, 768, 800, 864, 900})
        EXPECT_EQ(wxAppBar::AvailableHeight(height), height - 99) << height;
    for (int height : {1024, 1050, 1080})
        EXPECT_EQ(wxAppBar::AvailableHeight(height), height - 109) << height;
    // Heights between and beyond the rows use the same two offsets, split at 1024: 1200 - 109 =
    // 1091, while 769 - 99 = 670, one more than the 669 of the 768 row.
    EXPECT_EQ(wxAppBar::AvailableHeight(1200), 1091);
    EXPECT_EQ(wxAppBar::AvailableHeight(1440), 1331);
    EXPECT_EQ(wxAppBar::AvailableHeight(2160), 2051);
    EXPECT_EQ(wxAppBar::AvailableHeight(768 + 1), 670);
    // A screen height the table lacks never makes the bar 0 pixels wide.
    wxAppBar* bar = MakeBar(1600, 1200);
    for (int view : {10302, 10304, 10313}) {
        bar->SwitchView(view, true);
        EXPECT_GE(bar->GetAppBarSize().x, 300) << view;
    }
    EXPECT_TRUE(TakeAssertions().empty());
}

TEST_F(AppBarTest, TheShareRectangleLiesBesideTheBarOrCoversAFullScreenApplication) {
    wxAppBar* bar = MakeBar(1920, 1080);
    m_desktop->taskbarHeight = 40;
    bar->SwitchView(10304, true);
    // The bar's 604 pixels come off the width, 1920 - 604 = 1316, and the task bar's 40 off the
    // height, 1080 - 40 = 1040.
    EXPECT_EQ(bar->GetShareRect(), wxRect(604, 0, 1316, 1040));
    m_desktop->fullScreenApp = true;
    // Setting the flag in the fake tells the bar nothing; the change is noticed when
    // WatchFullScreen looks. It compares with what it saw last, so a repeated look with the same
    // answer sends no event.
    bar->WatchFullScreen();
    EXPECT_TRUE(bar->IsFullScreenApp());
    EXPECT_EQ(bar->GetShareRect(), wxRect(0, 0, 1920, 1080));
    EXPECT_EQ(m_pOwner->events.back(), "6 1");
    m_desktop->fullScreenApp = false;
    bar->WatchFullScreen();
    EXPECT_EQ(m_pOwner->events.back(), "6 0");
    EXPECT_EQ(bar->GetShareRect(), wxRect(604, 0, 1316, 1040));
    // Nothing changed: nothing sent.
    const size_t heard = m_pOwner->events.size();
    bar->WatchFullScreen();
    EXPECT_EQ(m_pOwner->events.size(), heard);
}

TEST_F(AppBarTest, ReservationsAreAnnouncedOnlyWhenTheWindowManagerTakesThem) {
    wxAppBar* bar = MakeBar(1920, 1080);
    EXPECT_EQ(m_desktop->calls.front(), "register");
    // Drops what making the bar may have announced, so the last event below comes from this
    // switch.
    m_pOwner->events.clear();
    bar->SwitchView(10304, false);
    EXPECT_EQ(m_desktop->reservedWidth, 604);
    EXPECT_EQ(m_desktop->reservedHeight, 1080);
    ASSERT_FALSE(m_pOwner->events.empty());
    EXPECT_EQ(m_pOwner->events.back(), "5 0");
    // From here the fake refuses. The bar must still take its width for the view but must not tell
    // the frame of a strip it did not get.
    m_desktop->acceptsReservations = false;
    m_pOwner->events.clear();
    bar->SwitchView(10301, false);
    EXPECT_EQ(bar->GetSize().x, 300) << "sized anyway";
    EXPECT_TRUE(m_pOwner->events.empty());
    bar->Destroy();
    // Destroy on a top-level window is deferred, so events have to run before the bar is really
    // deleted and unregisters.
    RunEvents(20);
    EXPECT_EQ(m_desktop->calls.back(), "unregister");
}

TEST_F(AppBarTest, SwitchingToTheCurrentViewChangesNothingUnlessForced) {
    wxAppBar* bar = MakeBar(1920, 1080);
    bar->SwitchView(10304, false);
    EXPECT_EQ(bar->GetCurrentView(), 10304);
    EXPECT_TRUE(bar->GetView(10304)->IsShown());
    const size_t calls = m_desktop->calls.size();
    bar->SetSize(100, 900);
    // The resize itself makes a call to the desktop, so the count to compare with is taken after
    // it.
    const size_t afterResize = m_desktop->calls.size();
    EXPECT_GT(afterResize, calls);
    // Unforced, so the odd size of 100 by 900 survives; the forced switch below puts back 604 by
    // 1080 and reserves again.
    bar->SwitchView(10304, false);
    EXPECT_EQ(m_desktop->calls.size(), afterResize) << "nothing reserved";
    EXPECT_EQ(bar->GetSize(), wxSize(100, 900));
    bar->SwitchView(10304, true);
    EXPECT_EQ(m_desktop->calls.back(), "reserve 604 1080");
    EXPECT_EQ(bar->GetSize(), wxSize(604, 1080));
    // Another view hides the former one.
    bar->SwitchView(10301, false);
    EXPECT_FALSE(bar->GetView(10304)->IsShown());
    EXPECT_TRUE(bar->GetView(10301)->IsShown());
}

TEST_F(AppBarTest, TheSwitchButtonFlipsOnlyTheSwitchingViews) {
    wxAppBar* bar = MakeBar(1920, 1080);
    bar->SwitchView(10304, true);
    bar->Show(true);
    RunEvents(50);
    EXPECT_TRUE(m_pOwner->video->IsShown());
    EXPECT_FALSE(m_pOwner->side->IsShown());
    // View 10304 shows one panel at a time, video first, and the button swaps the two. View 10301
    // shows both, and there the same call must leave them alone.
    bar->OnSwitchBtnCall();
    EXPECT_FALSE(m_pOwner->video->IsShown());
    EXPECT_TRUE(m_pOwner->side->IsShown());
    bar->SwitchView(10301, true);
    bar->OnSwitchBtnCall();
    EXPECT_TRUE(m_pOwner->video->IsShown());
    EXPECT_TRUE(m_pOwner->side->IsShown());
    bar->Show(false);
    EXPECT_TRUE(TakeAssertions().empty());
}

TEST_F(AppBarTest, ShowingBorrowsTheMenuAndStatusBarsAndHidingGivesThemBack) {
    wxAppBar* bar = MakeBar(1920, 1080);
    // Taken before the bar is shown, since the owner gives up its menu bar then. The same two
    // objects are expected back later, not copies.
    wxMenuBar* menu = m_pOwner->GetMenuBar();
    wxStatusBar* status = m_pOwner->GetStatusBar();
    bar->SwitchView(10304, true);
    bar->Show(true);
    RunEvents(50);
    EXPECT_EQ(m_pOwner->GetMenuBar(), nullptr);
    EXPECT_EQ(bar->GetMenuBar(), menu);
    EXPECT_EQ(bar->GetStatusBar(), status);
    // The status bar is a child window, so lending it means a new parent; hiding the bar must
    // reverse that as well as hand back the pointer.
    EXPECT_EQ(status->GetParent(), bar);
    EXPECT_EQ(bar->GetTitle(), "Room - owner");
    EXPECT_EQ(m_desktop->calls.back(), "reserve 604 1080");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(bar, ScreenshotPath("meetingdesk_app_bar_docked")));
    bar->Show(false);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(m_pOwner->GetMenuBar(), menu);
    EXPECT_EQ(m_pOwner->GetStatusBar(), status);
    EXPECT_EQ(status->GetParent(), m_pOwner);
    EXPECT_EQ(bar->GetMenuBar(), nullptr);
    EXPECT_EQ(m_desktop->reservedWidth, 0) << "the strip is freed";
}

TEST_F(AppBarTest, DismissingHidesTheViewAndTellsTheFrame) {
    wxAppBar* bar = MakeBar(1920, 1080);
    bar->SwitchView(10301, true);
    // Switching the view announces a reservation, and the whole list is compared below, so it has
    // to start empty.
    m_pOwner->events.clear();
    EXPECT_TRUE(bar->Dismiss());
    EXPECT_FALSE(bar->GetView(10301)->IsShown());
    EXPECT_EQ(m_pOwner->events, std::vector<std::string>{"2 0"});
    // The close box asks the same.
    m_pOwner->events.clear();
    bar->Close();
    EXPECT_EQ(m_pOwner->events, std::vector<std::string>{"2 0"});
}

TEST_F(AppBarTest, AMissingWindowLeavesAnEmptyBar) {
    auto* owner = new BarOwner();
    auto* bar = new wxAppBar(owner, owner->video, nullptr, nullptr, owner->GetMenuBar(),
                             owner->GetStatusBar(), "x");
    // The recorded text is the failed condition itself. The constructor carries on to return an
    // object, so IsMade is what tells a usable bar from an empty one; the empty one has no size
    // and refuses to show.
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"pVP&&pCP&&menubar&&statusbar"});
    EXPECT_FALSE(bar->IsMade());
    EXPECT_EQ(bar->GetAppBarSize(), wxSize());
    EXPECT_FALSE(bar->Show(true));
    delete bar;
    owner->Destroy();
}

// ---- The sliding windows -----------------------------------------------------

class PointerAt : public wxFloatControlPanel {
public:
    using wxFloatControlPanel::wxFloatControlPanel;
    // Replaces the real pointer query with a flag, so the result does not depend on where the
    // pointer happens to be on the test's screen.
    bool IsMouseInside() override { return inside; }
    bool inside = false;
};

class NoticeAt : public wxAppBarTipWnd {
public:
    bool IsMouseInside() override { return inside; }
    bool inside = false;
};

TEST_F(AppBarTest, TheFloatingPanelPeeksOnceThenParksAndComesBackAfterHalfASecond) {
    wxFrame* frame = MakeParent();
    auto* side = new wxPanel(frame, wxID_ANY);
    side->SetBackgroundColour(wxColour(200, 220, 240));
    new wxStaticText(side, wxID_ANY, "Participants and chat", wxPoint(10, 10));
    auto* panel = new PointerAt(frame, side, "Participants");
    panel->ApplyLayout(10302);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_EQ(panel->GetState(), kAniShown);
    EXPECT_TRUE(panel->IsPeek());
    // The panel takes the side window over from the frame it was created in; the frame is no
    // longer its top-level parent.
    EXPECT_EQ(wxGetTopLevelParent(side), panel);
    EXPECT_EQ(panel->GetSize().x, 300);
    // The ticks are the test's: the timer stops before the events run, or a
    // slow picture lets it tick once on its own.
    panel->EnableAnimation(false, 100);
    RunEvents(50);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(panel, ScreenshotPath("meetingdesk_float_panel_shown")));
    panel->inside = true;
    // Placed by the layout: it slides out once even under the pointer.
    for (int tick = 1; tick <= 4; ++tick) panel->OnAniTimer();
    EXPECT_EQ(panel->GetState(), kAniShown);
    panel->OnAniTimer();
    EXPECT_EQ(panel->GetState(), kAniSliding) << "after 5 ticks";
    std::vector<int> xs;
    // The cap on the count ends the loop if the slide gets stuck, so the test fails instead of
    // hanging.
    while (panel->GetState() == kAniSliding && xs.size() < 20) {
        panel->OnAniTimer();
        xs.push_back(panel->GetPosition().x);
    }
    // Each tick moves 40 pixels. After -280 a full step would reach -320, so the last is cut short
    // at 2 - 300 = -298, which leaves a strip 2 pixels wide to rest the pointer on.
    EXPECT_EQ(xs, (std::vector<int>{-40, -80, -120, -160, -200, -240, -280, -298}));
    EXPECT_EQ(panel->GetState(), kAniParked);
    // The one forced slide is over; from now on the pointer counts, and it has been inside all
    // along.
    EXPECT_FALSE(panel->IsPeek());
    RunEvents(50);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(panel, ScreenshotPath("meetingdesk_float_panel_parked")));
    // Resting on the strip: 4 ticks are not enough, the 5th brings it back.
    for (int tick = 1; tick <= 4; ++tick) panel->OnAniTimer();
    EXPECT_EQ(panel->GetPosition().x, -298);
    panel->OnAniTimer();
    EXPECT_EQ(panel->GetPosition().x, 0);
    EXPECT_EQ(panel->GetState(), kAniShown);
    // While the pointer stays it stays.
    for (int tick = 0; tick < 10; ++tick) panel->OnAniTimer();
    EXPECT_EQ(panel->GetState(), kAniShown);
}

TEST_F(AppBarTest, RemoteCommandsHoldAndReleaseTheFloatingPanel) {
    wxFrame* frame = MakeParent();
    auto* panel = new PointerAt(frame, new wxPanel(frame, wxID_ANY), "Participants");
    panel->ApplyLayout(10304);
    panel->EnableAnimation(false, 100);
    panel->OnRemoteCmd("16500");
    EXPECT_EQ(panel->GetState(), kAniHeld);
    // Thirty ticks are well beyond the 13 that an unheld panel of this width needs, 5 of waiting
    // and 8 of sliding, so standing still here shows the hold.
    for (int tick = 0; tick < 30; ++tick) panel->OnAniTimer();
    EXPECT_EQ(panel->GetPosition().x, 0) << "held";
    // An unknown command must leave the hold as it is.
    panel->OnRemoteCmd("12345");
    EXPECT_EQ(panel->GetState(), kAniHeld);
    panel->OnRemoteCmd("16501");
    EXPECT_EQ(panel->GetState(), kAniShown);
    // Released with the pointer outside, the panel waits, slides out and then stays parked for the
    // ticks left over.
    for (int tick = 0; tick < 30; ++tick) panel->OnAniTimer();
    EXPECT_EQ(panel->GetPosition().x, -298);
    // AutoHide parks at once.
    panel->OnRemoteCmd("16501");
    panel->AutoHide();
    EXPECT_EQ(panel->GetState(), kAniParked);
    EXPECT_EQ(panel->GetPosition().x, -298);
}

TEST_F(AppBarTest, OtherLayoutsHideTheFloatingPanelAndStopItsTimer) {
    wxFrame* frame = MakeParent();
    auto* panel = new PointerAt(frame, new wxPanel(frame, wxID_ANY), "Participants");
    panel->ApplyLayout(10313);
    EXPECT_TRUE(panel->IsAnimating());
    // Layout 10301 has no floating panel. The timer must stop along with the window, or it would
    // go on ticking for something hidden.
    panel->ApplyLayout(10301);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->IsAnimating());
    // Full height follows the screen, else the work area.
    EXPECT_TRUE(panel->ShowFullScreen(true));
    EXPECT_EQ(panel->GetSize().y, wxDisplay(0u).GetGeometry().height);
}

TEST_F(AppBarTest, TheFloatingPanelPassesTheSidePanelsToolsOnToTheFrame) {
    auto* owner = new BarOwner();
    std::vector<int> menus;
    owner->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { menus.push_back(e.GetId()); });
    auto* panel = new PointerAt(owner, owner->side, "Participants");
    // The first three ids must reach the frame, in this order; 13200 must not arrive.
    for (int id : {13101, 13105, 10103, 13200}) {
        wxCommandEvent tool(wxEVT_MENU, id);
        panel->GetEventHandler()->ProcessEvent(tool);
    }
    EXPECT_EQ(menus, (std::vector<int>{13101, 13105, 10103}));
    panel->Destroy();
    owner->Destroy();
}

TEST_F(AppBarTest, TheNoticeShowsOnlyWhenAllowedAndSlidesUpAfterTenSeconds) {
    wxAppBar* bar = MakeBar(1920, 1080);
    auto* notice = new NoticeAt();
    ASSERT_TRUE(notice->Create(bar, nullptr));
    // Show has no effect until SetAllowShow has been called, and allowing it does not show the
    // notice by itself: Show must be called again.
    notice->Show(true);
    EXPECT_FALSE(notice->IsShown()) << "not allowed yet";
    notice->SetAllowShow(true);
    notice->Show(true);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_TRUE(notice->IsAnimating());
    EXPECT_EQ(notice->GetText()->GetLabel(), "You are sharing your screen");
    notice->EnableAnimation(false, 100);
    RunEvents(50);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(notice, ScreenshotPath("meetingdesk_app_bar_notice")));
    const int height = notice->GetSize().y;
    // This loop makes 99 ticks, and the single call after it is the 100th. At 100 ms a tick that
    // is the ten seconds.
    for (int tick = 1; tick < 100; ++tick) notice->OnAniTimer();
    EXPECT_EQ(notice->GetState(), kAniShown);
    notice->OnAniTimer();
    EXPECT_EQ(notice->GetState(), kAniSliding) << "after 100 ticks";
    std::vector<int> ys;
    while (notice->GetState() == kAniSliding && ys.size() < 50) {
        notice->OnAniTimer();
        ys.push_back(notice->GetPosition().y);
    }
    // An ASSERT because front() and back() below need at least one entry.
    ASSERT_GE(ys.size(), 1u);
    EXPECT_EQ(ys.front(), -8);
    EXPECT_EQ(ys.back(), 2 - height);
    // The last position is left out, as that step may be shorter. With a height of 60, say, the
    // slide goes -8, -16 and so on to -56, then stops at 2 - 60 = -58 instead of -64.
    for (size_t i = 1; i + 1 < ys.size(); ++i) EXPECT_EQ(ys[i], ys[i - 1] - 8);
    // Its stop button dismisses the bar: the frame stops sharing.
    m_pOwner->events.clear();
    wxCommandEvent stop(wxEVT_BUTTON, wxAppBarTipWnd::ID_STOP);
    notice->GetEventHandler()->ProcessEvent(stop);
    EXPECT_FALSE(notice->IsShown());
    EXPECT_EQ(m_pOwner->events, std::vector<std::string>{"2 0"});
    notice->Destroy();
}

TEST_F(AppBarTest, ANoticeWithoutABarIsRefused) {
    wxAppBarTipWnd notice;
    EXPECT_FALSE(notice.Create(nullptr, nullptr));
    // Create reports the missing bar through an assertion as well as its return value. The
    // assertion has to be taken here to be compared.
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"pAppBar"});
}

// ---- The confirmation ----------------------------------------------------------

TEST_F(AppBarTest, TheConfirmationPlacesItsControlsByItsRuleAndDismissesAsNo) {
    auto* owner = new BarOwner();
    owner->Show();
    auto* tip = new wxTipWnd(owner, "Share the work area");
    // A fixed client size makes the rule countable: the upper third is 600 / 3 = 200 pixels high,
    // the 200 used in the positions below.
    tip->SetClientSize(800, 600);
    EXPECT_GT(tip->GetText()->GetSize().y, 100) << "all five lines in the large font";
    tip->ApplyLayout();
    const wxSize icon = tip->GetIcon()->GetSize();
    const wxSize text = tip->GetText()->GetSize();
    const wxSize check = tip->GetCheck()->GetSize();
    const wxSize accept = tip->GetAcceptButton()->GetSize();
    const wxSize no = tip->GetNoButton()->GetSize();
    // Icon, a gap of 100 and text are centred as one block. With an icon 48 wide and a text 400
    // wide, left is (800 - 400 - 48 - 100) / 2 = 126, and the text starts at 126 + 48 + 100 = 274.
    const int left = (800 - text.x - icon.x - 100) / 2;
    EXPECT_EQ(tip->GetIcon()->GetPosition(), wxPoint(left, (200 - icon.y) / 2));
    EXPECT_EQ(tip->GetText()->GetPosition(), wxPoint(left + icon.x + 100, (200 - text.y) / 2));
    EXPECT_EQ(tip->GetCheck()->GetPosition(), wxPoint(left + icon.x + 100, 200));
    // The two buttons are centred as a pair with 10 pixels between them, 100 below the check box.
    // Widths of 100 and 80 would give (800 - 80 - 100 - 10) / 2 = 305 and 415.
    const int x = (800 - no.x - accept.x - 10) / 2;
    EXPECT_EQ(tip->GetAcceptButton()->GetPosition(), wxPoint(x, 200 + check.y + 100));
    EXPECT_EQ(tip->GetNoButton()->GetPosition(), wxPoint(x + accept.x + 10, 200 + check.y + 100));
    EXPECT_EQ(tip->GetBackgroundColour(), wxColour(221, 221, 221));
    EXPECT_GT(icon.x, 0) << "the icon was found in the skin";

    // Ticked beforehand so that the clearing can be seen: an answer given once must not carry over
    // to the next time the question is shown.
    tip->GetCheck()->SetValue(true);
    tip->Show(true);
    EXPECT_FALSE(tip->GetCheck()->GetValue()) << "cleared when shown";
    RunEvents(50);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(tip, ScreenshotPath("meetingdesk_work_area_tip")));
    // Dismissing without a button still has to give the frame an answer, so it arrives there as a
    // click on No.
    tip->Dismiss();
    EXPECT_FALSE(tip->IsShown());
    EXPECT_EQ(owner->clicks, std::vector<int>{wxTipWnd::ID_NO});
    // A button hides it and travels on to the frame.
    tip->Show(true);
    wxCommandEvent click(wxEVT_BUTTON, wxTipWnd::ID_ACCEPT);
    click.SetEventObject(tip->GetAcceptButton());
    // Sent from the button itself, so it climbs as a real click does: the tip sees it and hides,
    // then the owner records it. A tip that kept the event would leave the frame without its
    // answer.
    tip->GetAcceptButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(tip->IsShown());
    EXPECT_EQ(owner->clicks, (std::vector<int>{wxTipWnd::ID_NO, wxTipWnd::ID_ACCEPT}));
}

}  // namespace
