// The data area's full-screen pages on the run's display: the render window's
// picture and native window, the full-screen request and state with the data
// panel's tab marks, the floating toolbars' auto-hide stepped by hand with the
// pointer given through the pages' seam, the pipe commands, the remote input
// of the slide and screen-share pages through a recording sender, the
// second-video page's tools and time display, the screen-share tip window's
// list, sound and sliding, an end-to-end pointer through xdotool, and
// screenshots of the pages.

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/bmpcbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "popups/frame_window_events.h"
#include "popups/bitmap_buttons.h"
#include "popups/progress.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_panel.h"
#include "frame/data_panel/render_pages.h"
#include "frame/data_panel/screen_share_tip_wnd.h"
#include "frame/dialogs/web_browser_win.h"
#include "platform/sound/sound_player.h"
#include "popup_test_env.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/mouse_keyboard_sender.h"
#include "logic/user_collection.h"
#include "popups/program_folder.h"
#include "screen_share_tip_wnd_test_access.h"
#include "window_snapshot.h"

namespace {

using popup_test::RunEvents;
using popup_test::RunEventsUntil;

// Text is compared as UTF-8 std::string, so a failed check prints readable text in the test log.
std::string U8(const wxString& text) { return text.utf8_string(); }

// What the pages hand to the engine's queues.
struct SentMouse {
    // The record is kept by value next to the size that came with it. The slide tests expect that
    // size to be the display's (300 x 200), the screen-share tests the shared area's (640 x 480).
    tag_MouseMsg record;
    int width;
    int height;
};

// Stands in for the real sender through its three virtual calls and stores what it is given, in
// order of arrival. Mouse and key records go to separate lists, so the order between a mouse and a
// key record is not kept.
class RecordingSender : public MouseKeyboardEventSender {
public:
    RecordingSender() : MouseKeyboardEventSender(nullptr) {}
    void SendMouseEvent(tag_MouseMsg record, int width, int height) override {
        mouse.push_back({record, width, height});
    }
    void SendKeyEvent(const tag_KeyboardMsg& record) override { keys.push_back(record); }
    // This overrides the base class's call, so a Clear made through a base pointer empties the
    // recordings too. The tests call it between steps to count from zero.
    void Clear() override {
        mouse.clear();
        keys.clear();
    }
    std::vector<SentMouse> mouse;
    std::vector<tag_KeyboardMsg> keys;
};

// The pages with the engine's rectangles given by the test.
class TestSlidePage : public wxSlidePage {
public:
    // Create runs in the constructor's body, when the rectangles below already hold their initial
    // values and this class's GetShareRects is in effect. A call to it from within Create
    // therefore gets the test's values.
    TestSlidePage(wxWindow* parent, wxWindow* panel) { Create(parent, panel); }
    wxRect picture{0, 0, 640, 480};
    wxRect display{0, 0, 640, 480};
    // Set to false, it makes GetShareRects report failure while still filling both rectangles, so
    // a page has to heed the return value and not the contents.
    bool answers = true;

protected:
    bool GetShareRects(wxRect& p, wxRect& d) override {
        p = picture;
        d = display;
        return answers;
    }
};

// The screen-share counterpart of the slide page above. Its rectangles are given at every call, so
// there is no switch for a failing answer.
class TestScrSharePage : public wxScrSharePage {
public:
    explicit TestScrSharePage(wxWindow* parent) { Create(parent); }
    wxRect picture{0, 0, 640, 480};
    wxRect shared{0, 0, 640, 480};

protected:
    bool GetShareRects(wxRect& p, wxRect& s) override {
        p = picture;
        s = shared;
        return true;
    }
};

// One full-screen request as the frame received it: the event's id, the window it is about, and 1
// for entering or 0 for leaving.
struct Request {
    int id;
    wxObject* object;
    int value;
};

// Shared ground of the page tests and, through TipTest, of the tip window tests. It puts the
// pointer, the held keys and the sound under the test's control and gives the singletons back
// afterwards, so one test's state does not reach the next.
class PagesTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetShowHelpHtml(false);
        session.SetShow3rdTable(false);
        // With a factory that returns null, the data panel gets no tip window from it. The tip
        // tests make their own in MakeTip.
        SetScreenShareTipFactory([](wxWindow*, MiscPanelPresentation*) { return nullptr; });
        // The lambda reads m_pointer at the moment of the call, so a test moves the pointer just
        // by assigning the member. The held keys below work in the same way through m_held.
        SetPointerSource([this] { return m_pointer; });
        SetKeyStateSource([this](int key) { return m_held.count(key) != 0; });
        // The fake counts plays by path. Resetting it right after switching it on makes the counts
        // of this test start at zero.
        v7::platform::UseFakeSound(true);
        v7::platform::ResetFakeSound();
    }
    void TearDown() override {
        // The panel is shut down first, and events get 20 ms to drain, while the pointer, key and
        // tip sources are still in place. m_pPanel is null in tests that never call MakeFrame.
        if (m_pPanel) m_pPanel->Shutdown();
        RunEvents(20);
        // The pointer and key sources are lambdas that capture this fixture. They must be taken
        // out before it is destroyed, or a later call would read a dead object.
        SetPointerSource(nullptr);
        SetKeyStateSource(nullptr);
        SetScreenShareTipFactory(nullptr);
        v7::platform::UseFakeSound(false);
        // The singletons are released after the panel has been shut down. The conference state is
        // not released but overwritten with a fresh object, which also turns off an application
        // share that a test switched on.
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        PopupTest::TearDown();
    }

    // A frame with a notebook of the test's pages beside a data panel (which
    // the slide page needs as its pointer handler); the frame stands in for the
    // main frame's full-screen handling: it answers each request with the state.
    void MakeFrame() {
        // The frame is put at (0, 0) with a fixed size, so the screen positions worked out from
        // the notebook fall on the display.
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(1300, 700));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_pBook = new wxNotebook(m_pFrame, wxID_ANY, wxDefaultPosition, wxSize(820, 660));
        m_pPanel = new wxDataPanel(m_pFrame, wxID_ANY);
        sizer->Add(m_pBook, 0, wxEXPAND);
        sizer->Add(m_pPanel, 1, wxEXPAND);
        m_pFrame->SetSizer(sizer);
        // These three pages belong to the test's own notebook and are separate from the pages that
        // the data panel creates for itself. Tests that look at tab marks or render parents use
        // the panel's pages, the others use these.
        m_pSlide = new TestSlidePage(m_pBook, m_pPanel);
        m_pScreen = new TestScrSharePage(m_pBook);
        m_pVideo = new wx2ndVideoPage(m_pBook);
        m_pBook->AddPage(m_pSlide, "Document", true);
        m_pBook->AddPage(m_pScreen, "Screen Share");
        m_pBook->AddPage(m_pVideo, "Secondary Video");
        // The request is recorded first and then answered at once: a state event with the same
        // integer goes straight to the window named in the request. ProcessEvent is synchronous,
        // so the answer has been handled before this handler returns.
        m_pFrame->Bind(EVT_FAKE_FULL_SCREEN_REQUEST, [this](wxCommandEvent& e) {
            m_requests.push_back({e.GetId(), e.GetEventObject(), e.GetInt()});
            auto* target = dynamic_cast<wxWindow*>(e.GetEventObject());
            // With m_bAnswer off the request is recorded but no state follows, which shows what a
            // page does on its own before the frame has answered.
            if (!m_bAnswer || target == nullptr) return;
            wxCommandEvent state(EVT_FAKE_FULL_SCREEN_STATE, target->GetId());
            state.SetEventObject(m_pFrame);
            state.SetInt(e.GetInt());
            target->GetEventHandler()->ProcessEvent(state);
        });
        // In wxWidgets a tool event has the same type as a menu event, so toolbar commands that
        // travel up to the frame land here with their id and integer.
        m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            m_commands.push_back({e.GetId(), e.GetInt()});
        });
        m_pFrame->Show();
        m_pFrame->Layout();
        // gtest's ASSERT macros need a function that returns void, and a failure here leaves
        // MakeFrame alone, not the test that called it. The width is checked as well because a
        // window can be shown before its sizer has given it its size.
        ASSERT_TRUE(RunEventsUntil(
            [this] { return m_pFrame->IsShownOnScreen() && m_pBook->GetSize().x > 700; }, 5000));
        RunEvents(100);
    }
    // The index is the position in the test's own notebook: 0 slide, 1 screen share, 2 second
    // video. The short event run lets the page change settle before the next check.
    void Select(int page) {
        m_pBook->SetSelection(static_cast<size_t>(page));
        RunEvents(30);
    }

    // A pointer event of the render window at (x, y).
    static void Mouse(wxWindow* window, wxEventType type, int x, int y, bool control = false,
                      bool shift = false, int wheel = 0) {
        // The event is built by hand and handed to the window's handler synchronously, so neither
        // the real pointer nor the event queue takes part.
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.SetPosition(wxPoint(x, y));
        event.SetControlDown(control);
        event.SetShiftDown(shift);
        event.m_wheelRotation = wheel;
        // One notch is 120, so a rotation of -240 means two notches in the other direction.
        event.m_wheelDelta = 120;
        // The left button counts as down for a press or a double click. A motion made here never
        // carries it, so a page under test cannot learn about a drag from the motion event itself.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        window->GetEventHandler()->ProcessEvent(event);
    }
    // No modifiers are set on the event. What a page reports as Shift, Alt or the Windows key has
    // to come from m_held through the key source.
    static void Key(wxWindow* window, wxEventType type, int code) {
        wxKeyEvent event(type);
        event.SetEventObject(window);
        event.m_keyCode = code;
        window->GetEventHandler()->ProcessEvent(event);
    }
    // The pointer in the notebook's right-hand strip, `fromRight` pixels in.
    wxPoint StripPoint(int fromRight) const {
        // The x is counted back from the right edge of the client area and the y is the middle of
        // the notebook. With the client area starting at x = 0 and 820 pixels wide, fromRight = 10
        // gives x = 810.
        const wxRect area = m_pBook->GetScreenRect();
        const wxPoint origin = m_pBook->ClientToScreen(wxPoint(0, 0));
        return wxPoint(origin.x + m_pBook->GetClientSize().x - fromRight, area.y + area.height / 2);
    }
    // Steps the page's toolbar by hand until it appears and returns the number of the step that
    // did it. Counting starts at 1, so 0 can only mean that the limit was reached without a
    // toolbar.
    int StepsUntilShown(wxFullScreenPage* page, int limit) {
        for (int i = 1; i <= limit; ++i) {
            page->ToolbarStep(true);
            if (page->IsToolbarShown()) return i;
        }
        return 0;
    }

    wxFrame* m_pFrame = nullptr;
    wxNotebook* m_pBook = nullptr;
    wxDataPanel* m_pPanel = nullptr;
    TestSlidePage* m_pSlide = nullptr;
    TestScrSharePage* m_pScreen = nullptr;
    wx2ndVideoPage* m_pVideo = nullptr;
    // Whether the frame answers a request with the state. On by default; the tests that count
    // requests switch it off.
    bool m_bAnswer = true;
    std::vector<Request> m_requests;
    // Pairs of command id and event integer, in the order in which the frame received them.
    std::vector<std::pair<int, int>> m_commands;
    // Starts far outside any window, so no toolbar strip is under the pointer until a test puts it
    // there.
    wxPoint m_pointer{-5000, -5000};
    std::set<int> m_held;
};

// ---- Render window ------------------------------------------------------------------------------

TEST_F(PagesTest, TheRenderWindowIsGreyUnderItsEmptyPictureAndHasANativeWindow) {
    MakeFrame();
    wxRenderer* renderer = m_pSlide->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetId(), 14200);
    EXPECT_EQ(U8(renderer->GetName()), "wxSlidePage::Renderer");
    EXPECT_EQ(U8(m_pScreen->GetRenderer()->GetName()), "wxScrSharePage::Renderer");
    EXPECT_EQ(U8(m_pVideo->GetRenderer()->GetName()), "wx2ndVideoPage::Renderer");
    EXPECT_TRUE(renderer->GetBackground().IsOk()) << "logo/blank2.png";
    EXPECT_NE(renderer->GetNativeHandle(), nullptr);
    // The data panel hands the engine its pages' render windows as X11 windows.
    for (int kind : {1, 2, 3}) {
        // Kinds 1 to 3 are the data panel's own pages. The handle given out for each must be that
        // of the page's render window, not of the page around it.
        wxRenderer* page = static_cast<wxFullScreenPage*>(m_pPanel->GetPage(kind))->GetRenderer();
        ASSERT_NE(m_pPanel->GetRenderParent(kind), nullptr) << kind;
        EXPECT_EQ(m_pPanel->GetRenderParent(kind), page->GetNativeHandle());
    }
    // A kind without a render window gives null and not some other page's handle.
    EXPECT_EQ(m_pPanel->GetRenderParent(4), nullptr);

    const std::string path = popup_test::ScreenshotPath("render-window");
    ASSERT_TRUE(v7test::SaveWindowSnapshot(renderer, path));
    // The snapshot is read back from the PNG, so the checks below see the pixels as drawn and not
    // the bitmap the window was given.
    wxImage shot(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    // The picture's grey border and its lighter play mark in the middle.
    EXPECT_NEAR(shot.GetRed(1, 1), 128, 8);
    EXPECT_NEAR(shot.GetGreen(1, 1), 128, 8);
    EXPECT_NEAR(shot.GetBlue(1, 1), 128, 8);
    int light = 0;
    // Looks along the middle row, in the middle tenth of the width: for a width of 800 that is x =
    // 360 to 439. A red value above 160 is clearly lighter than the grey of about 128, and one
    // such pixel is enough.
    for (int x = shot.GetWidth() * 45 / 100; x < shot.GetWidth() * 55 / 100; ++x)
        if (shot.GetRed(x, shot.GetHeight() / 2) > 160) ++light;
    EXPECT_GT(light, 0) << "the play mark is drawn scaled to the window";
}

// ---- Full screen --------------------------------------------------------------------------------

TEST_F(PagesTest, SetFullScreenTwiceSendsOneRequestForEachPage) {
    MakeFrame();
    // Without an answer from the frame, refusing the second call has to rest on what the page
    // itself remembers from its own request.
    m_bAnswer = false;
    // The slide and screen-share pages hand over their render window. The second-video page hands
    // over the panel that GetShowPanel returns.
    const struct {
        wxFullScreenPage* page;
        int id;
        wxWindow* target;
    } pages[] = {{m_pSlide, 14051, m_pSlide->GetRenderer()},
                 {m_pScreen, 14052, m_pScreen->GetRenderer()},
                 {m_pVideo, 14053, m_pVideo->GetShowPanel()}};
    for (const auto& row : pages) {
        m_requests.clear();
        EXPECT_TRUE(row.page->SetFullScreen(true));
        // The page already counts as full screen from its first call, so this one returns false
        // and the frame sees no second request.
        EXPECT_FALSE(row.page->SetFullScreen(true));
        ASSERT_EQ(m_requests.size(), 1u) << row.id;
        EXPECT_EQ(m_requests[0].id, row.id);
        EXPECT_EQ(m_requests[0].object, row.target);
        EXPECT_EQ(m_requests[0].value, 1);
        EXPECT_TRUE(row.page->SetFullScreen(false));
        ASSERT_EQ(m_requests.size(), 2u);
        EXPECT_EQ(m_requests[1].value, 0);
    }
    // The second-video page marks itself as switching while it asks.
    bool switching = false;
    // wxWidgets runs the handler bound last first, so this one looks at the page while it is still
    // inside SetFullScreen. Skip then lets the recording handler from MakeFrame run as well.
    m_pFrame->Bind(EVT_FAKE_FULL_SCREEN_REQUEST, [&](wxCommandEvent& e) {
        switching = m_pVideo->IsSwitching();
        e.Skip();
    });
    m_pVideo->SetFullScreen(true);
    EXPECT_TRUE(switching);
    // The mark is gone again once SetFullScreen has returned, although the frame sent no state.
    EXPECT_FALSE(m_pVideo->IsSwitching());
}

TEST_F(PagesTest, TheStateMovesTheTargetAndTheDataPanelTakesAndGivesBackItsMark) {
    MakeFrame();
    // This is the notebook inside the data panel, not m_pBook, because the panel sets the tab
    // marks on its own pages.
    wxNotebook* tab = m_pPanel->GetNotebook();
    m_pPanel->SetPres(1);
    tab->SetSelection(1);
    RunEvents(20);
    ASSERT_EQ(tab->GetPageImage(1), 9);
    auto* slide = static_cast<wxFullScreenPage*>(m_pPanel->GetPage(1));
    wxWindow* target = slide->GetRenderer();
    // Checked before the change, so the null expected later proves that the switch took the window
    // out of the sizer.
    ASSERT_NE(slide->GetSizer()->GetItem(target), nullptr);

    // The frame answers within this call, so the page, its toolbar and the tab mark can be checked
    // on the next lines without running events.
    ASSERT_TRUE(slide->SetFullScreen(true));
    EXPECT_TRUE(slide->IsFullScreen());
    EXPECT_TRUE(m_pPanel->IsPageFullScreen(1));
    // Page -1 also answers true while page 1 is full screen.
    EXPECT_TRUE(m_pPanel->IsPageFullScreen(-1));
    EXPECT_EQ(slide->GetSizer()->GetItem(target), nullptr) << "taken out of the page's sizer";
    // The two tools work as a pair: 14210 is checked in full screen and 14211 in window mode, one
    // of them at a time.
    EXPECT_TRUE(slide->GetToolBar()->GetToolState(14210));
    EXPECT_FALSE(slide->GetToolBar()->GetToolState(14211));
    EXPECT_EQ(tab->GetPageImage(1), -1);
    // The notebook keeps the page; only the start page's own command moves it.
    EXPECT_TRUE(m_pPanel->SelectPage(4));
    EXPECT_EQ(tab->GetSelection(), 1);
    // The start page's command is imitated with the first browser as its source. Unlike SelectPage
    // it does move the notebook, to page 0.
    wxWebBrowserWinEvent start(wxEVT_WEBBROWSERWIN, 14100);
    start.SetEventObject(m_pPanel->GetBrowser(0));
    start.SetInt(1);
    m_pPanel->GetEventHandler()->ProcessEvent(start);
    EXPECT_EQ(tab->GetSelection(), 0);

    // The full-screen page is 1 while the notebook now shows 0. Leaving must still restore the
    // sizer item, the tool pair and the tab image of page 1.
    ASSERT_TRUE(slide->SetFullScreen(false));
    EXPECT_FALSE(slide->IsFullScreen());
    EXPECT_NE(slide->GetSizer()->GetItem(target), nullptr) << "back in the page's sizer";
    EXPECT_TRUE(target->IsShown());
    EXPECT_FALSE(slide->GetToolBar()->GetToolState(14210));
    EXPECT_TRUE(slide->GetToolBar()->GetToolState(14211));
    EXPECT_EQ(tab->GetPageImage(1), 9);
    EXPECT_TRUE(m_pPanel->IsFollowingPresenter());
}

// ---- Floating toolbar ---------------------------------------------------------------------------

TEST_F(PagesTest, TheToolbarShowsAfterFiveStepsInTheStripAndHidesTenStepsAfterLeaving) {
    MakeFrame();
    const struct {
        int page;
        wxFullScreenPage* window;
        int cells;
    } rows[] = {{0, m_pSlide, 4}, {1, m_pScreen, 8}, {2, m_pVideo, 27}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        // The page has to be the selected one. The second-video page does not count steps while it
        // is hidden, as the next test shows.
        Select(row.page);
        wxFullScreenPage* page = row.window;
        EXPECT_EQ(page->GetToolImages().GetImageCount(), row.cells);
        ASSERT_TRUE(page->GetToolbarColour().IsOk()) << "the strip's pixel (0, 0)";
        EXPECT_EQ(page->GetToolBar()->GetBackgroundColour(), page->GetToolbarColour());
        // Starts from a hidden toolbar, because the strip's width depends on whether the toolbar
        // is shown.
        page->ShowToolbar(false);
        // Hidden: the strip is 20 pixels and a margin of one.
        m_pointer = StripPoint(21);
        EXPECT_TRUE(page->IsMouseOverStrip());
        m_pointer = StripPoint(22);
        EXPECT_FALSE(page->IsMouseOverStrip());
        m_pointer = StripPoint(10);
        // One step stands for 100 ms. Four steps make 400 ms and must not be enough; the fifth
        // completes the 500 ms.
        for (int i = 0; i < 4; ++i) page->ToolbarStep(true);
        EXPECT_FALSE(page->IsToolbarShown()) << "400 ms";
        page->ToolbarStep(true);
        ASSERT_TRUE(page->IsToolbarShown()) << "500 ms";
        EXPECT_EQ(page->GetToolState(), 2);
        // Shown at the target's right edge, as tall as it.
        wxWindow* target = page->GetFullScreenTarget();
        const wxRect placed = page->GetToolFrame()->GetRect();
        // wxRect::GetRight is the last column inside the rectangle, x + width - 1, so it is
        // compared with the target's last client column and not with its width.
        EXPECT_EQ(placed.GetRight(),
                  target->ClientToScreen(wxPoint(target->GetClientSize().x - 1, 0)).x);
        EXPECT_EQ(placed.height, target->GetClientSize().y);
        // Shown, the strip is the toolbar's width.
        m_pointer = StripPoint(placed.width);
        for (int i = 0; i < 30; ++i) page->ToolbarStep(true);
        EXPECT_TRUE(page->IsToolbarShown());
        m_pointer = wxPoint(-5000, -5000);
        // Leaving takes twice as long as arriving: nine steps keep the toolbar and the tenth, at
        // 1000 ms, hides it.
        for (int i = 0; i < 9; ++i) page->ToolbarStep(true);
        EXPECT_TRUE(page->IsToolbarShown()) << "900 ms after leaving";
        page->ToolbarStep(true);
        EXPECT_FALSE(page->IsToolbarShown()) << "1000 ms";
        // A step while the panel is hidden counts as leaving.
        m_pointer = StripPoint(10);
        // The pointer is in the strip, where five steps with true would bring the toolbar up. Ten
        // steps with false must not.
        for (int i = 0; i < 10; ++i) page->ToolbarStep(false);
        EXPECT_FALSE(page->IsToolbarShown());
        // A resize hides it.
        page->ShowToolbar(true);
        // Ten pixels less in height are enough for a size event. The event run lets it arrive
        // before the check.
        page->SetSize(page->GetSize() + wxSize(0, -10));
        RunEvents(20);
        EXPECT_FALSE(page->IsToolbarShown());
    }
}

TEST_F(PagesTest, ThePresentersSlideShareAndAHiddenSecondVideoPageNeverShowTheToolbar) {
    MakeFrame();
    // The pointer stays in the strip for the whole test, so whether the toolbar appears depends on
    // the share type and the page's visibility alone.
    m_pointer = StripPoint(10);
    Select(0);
    m_pSlide->ShowToolbar(true);
    m_pSlide->SetShareType(1);
    m_pSlide->ToolbarStep(true);
    EXPECT_FALSE(m_pSlide->IsToolbarShown()) << "a shown toolbar goes at the next step";
    // Thirty steps are six times what normally suffices, so 0 means never and not merely late.
    EXPECT_EQ(StepsUntilShown(m_pSlide, 30), 0);
    m_pSlide->SetShareType(0);
    // Exactly 5 and not 1: the steps made under share type 1 were not saved up towards showing.
    EXPECT_EQ(StepsUntilShown(m_pSlide, 30), 5);

    // The second-video page while another page is selected.
    m_pVideo->ShowToolbar(false);
    EXPECT_FALSE(m_pVideo->IsShown());
    EXPECT_EQ(StepsUntilShown(m_pVideo, 30), 0);
    Select(2);
    // Hidden by hand after the page change, so that the count below starts from a hidden toolbar.
    m_pVideo->ShowToolbar(false);
    EXPECT_EQ(StepsUntilShown(m_pVideo, 30), 5);
}

TEST_F(PagesTest, PipeCommandsActOnlyThroughEnabledToolsAndCarryTheToolsState) {
    MakeFrame();
    // Requests are counted here. The page still treats itself as full screen after its first
    // request, which the refused second FULL below relies on.
    m_bAnswer = false;
    // FULL while its tool is disabled: nothing.
    m_pSlide->GetToolBar()->EnableTool(14210, false);
    m_pSlide->OnPipeCommand("14210");
    EXPECT_TRUE(m_requests.empty());
    m_pSlide->GetToolBar()->EnableTool(14210, true);
    m_pSlide->OnPipeCommand("14211");
    EXPECT_TRUE(m_requests.empty()) << "WIN while not full screen";
    // The blanks around the number are accepted. This is the first command of the test that leads
    // to a request.
    m_pSlide->OnPipeCommand(" 14210 ");
    ASSERT_EQ(m_requests.size(), 1u);
    m_pSlide->OnPipeCommand("14210");
    EXPECT_EQ(m_requests.size(), 1u) << "FULL while full screen";
    m_pSlide->OnPipeCommand("14211");
    EXPECT_EQ(m_requests.size(), 2u);
    // Text that is no number and a number without a tool are both ignored: the request count stays
    // at 2.
    m_pSlide->OnPipeCommand("x");
    m_pSlide->OnPipeCommand("14999");
    EXPECT_EQ(m_requests.size(), 2u);

    // 14303 goes to the data panel's side with the tool's toggle.
    m_pScreen->OnPipeCommand("14303");
    EXPECT_TRUE(m_commands.empty()) << "the tool is disabled until the panel enables it";
    m_pScreen->EnableControlRequest(true);
    m_pScreen->OnPipeCommand("14303");
    // The integer sent follows the tool's toggle: 0 in the first command, 1 after this call.
    m_pScreen->SetControlRequestToggle(true);
    m_pScreen->OnPipeCommand("14303");
    EXPECT_EQ(m_commands, (std::vector<std::pair<int, int>>{{14303, 0}, {14303, 1}}));
    // Disabling also takes the toggle back, so the tool does not come up checked when it is
    // enabled again.
    m_pScreen->EnableControlRequest(false);
    EXPECT_FALSE(m_pScreen->IsRequestToggled());
    EXPECT_FALSE(m_pScreen->IsRequestEnabled());

    // 14412-14417 arrive with integer 0, a checked MUTE too.
    m_commands.clear();
    // Kind 0 in file mode while running enables all six tools, so each command in the loop below
    // gets through.
    m_pVideo->UpdateState(0, true, true);
    // A checked tool would send 1 if the toggle were passed on, as with 14303. The expected list
    // has 0 for it.
    m_pVideo->GetToolBar()->ToggleTool(14417, true);
    // STOP last: it resets the playback tools.
    for (int id : {14412, 14414, 14415, 14416, 14417, 14413})
        m_pVideo->OnPipeCommand(wxString::Format("%d", id));
    EXPECT_EQ(m_commands,
              (std::vector<std::pair<int, int>>{
                  {14412, 0}, {14414, 0}, {14415, 0}, {14416, 0}, {14417, 0}, {14413, 0}}));
    m_commands.clear();
    m_pVideo->ResetToIdle();
    m_pVideo->OnPipeCommand("14412");
    EXPECT_TRUE(m_commands.empty()) << "PLAY is disabled while idle";
}

// ---- Remote input -------------------------------------------------------------------------------

struct MouseRow {
    wxEventType type;
    uint16_t message;
};
// The codes run without a gap from 512 for a motion to 522 for the wheel. Each button has three in
// a row, for down, up and double click, in the order left, right, middle.
const MouseRow kMouseRows[] = {
    {wxEVT_MOTION, 512},        {wxEVT_LEFT_DOWN, 513},   {wxEVT_LEFT_UP, 514},
    {wxEVT_LEFT_DCLICK, 515},   {wxEVT_RIGHT_DOWN, 516},  {wxEVT_RIGHT_UP, 517},
    {wxEVT_RIGHT_DCLICK, 518},  {wxEVT_MIDDLE_DOWN, 519}, {wxEVT_MIDDLE_UP, 520},
    {wxEVT_MIDDLE_DCLICK, 521}, {wxEVT_MOUSEWHEEL, 522},
};

TEST_F(PagesTest, TheSlidePageSendsEachPointerEventAsItsMessageInsideTheDisplayOnly) {
    MakeFrame();
    RecordingSender sender;
    m_pSlide->SetInputSender(&sender);
    wxWindow* view = m_pSlide->GetRenderer();
    const wxSize client = view->GetClientSize();
    // A picture 100 narrower and 60 lower than the window is centred with 50 pixels free on each
    // side and 30 above and below. These are the 50 and 30 taken off in the checks.
    m_pSlide->picture = wxRect(0, 0, client.x - 100, client.y - 60);
    m_pSlide->display = wxRect(10, 20, 300, 200);
    // Without an open application share nothing goes.
    Mouse(view, wxEVT_MOTION, 50, 50);
    EXPECT_TRUE(sender.mouse.empty());
    // The slide page sends pointer events only while an application share is open. The motion
    // above, at a place inside the display, proves the other case.
    ConfStateHolder::Instance()->SetAppShareOn(true);

    int x = 100;
    for (const MouseRow& row : kMouseRows) {
        sender.Clear();
        // Each event gets a new x, so none can be dropped as a repeat of the one before. The first
        // is x = 101, which is sent as 101 - 50 - 10 = 41, and y = 60 as 60 - 30 - 20 = 10.
        ++x;
        // Control is down for each event and Shift for the wheel alone, so the bits are 1 for the
        // others and 1 + 2 = 3 for the wheel. The rotation of -240 has to arrive unscaled.
        Mouse(view, row.type, x, 60, true, row.type == wxEVT_MOUSEWHEEL,
              row.type == wxEVT_MOUSEWHEEL ? -240 : 0);
        ASSERT_EQ(sender.mouse.size(), 1u) << row.message;
        const SentMouse& sent = sender.mouse[0];
        EXPECT_EQ(sent.record.nMouseMsg, row.message);
        // Centred picture, display origin taken off.
        EXPECT_EQ(sent.record.x, x - 50 - 10);
        EXPECT_EQ(sent.record.y, 60 - 30 - 20);
        EXPECT_EQ(sent.record.wheel, row.type == wxEVT_MOUSEWHEEL ? -240 : 0);
        EXPECT_EQ(sent.record.modifiers, row.type == wxEVT_MOUSEWHEEL ? 3u : 1u)
            << "Control bit 0, Shift bit 1";
        EXPECT_EQ(sent.width, 300);
        EXPECT_EQ(sent.height, 200);
    }
    // A repeated motion goes once, a repeated wheel twice.
    sender.Clear();
    Mouse(view, wxEVT_MOTION, 70, 70);
    Mouse(view, wxEVT_MOTION, 70, 70);
    Mouse(view, wxEVT_MOUSEWHEEL, 70, 70, false, false, 120);
    Mouse(view, wxEVT_MOUSEWHEEL, 70, 70, false, false, 120);
    // One motion and two wheel turns make 3. Two turns at the same place are two actions, while a
    // second motion there tells nothing new.
    EXPECT_EQ(sender.mouse.size(), 3u);
    // The display's edges count as inside; beyond them nothing goes.
    const struct {
        // The limits are checked in window coordinates. The display starts at (10, 20) and is 300
        // x 200, so 10 to 310 across and 20 to 220 down still count, and one pixel further in any
        // direction does not.
        int x, y;
        bool sent;
    } edges[] = {{10, 20, true},    {310, 220, true}, {9, 100, false},
                 {311, 100, false}, {100, 19, false}, {100, 221, false}};
    for (const auto& edge : edges) {
        sender.Clear();
        Mouse(view, wxEVT_MOTION, edge.x, edge.y);
        EXPECT_EQ(sender.mouse.size(), edge.sent ? 1u : 0u) << edge.x << "," << edge.y;
    }
    // No rectangles from the engine: nothing.
    sender.Clear();
    // The page keeps quiet when GetShareRects returns false, even though both rectangles are
    // filled in and the point lies inside the display.
    m_pSlide->answers = false;
    Mouse(view, wxEVT_MOTION, 90, 90);
    EXPECT_TRUE(sender.mouse.empty());
}

TEST_F(PagesTest, TheScreenSharePageMapsThePointerIntoTheSharedArea) {
    MakeFrame();
    Select(1);
    RecordingSender sender;
    // No application share is switched on in this test. The screen-share page sends without one,
    // unlike the slide page.
    m_pScreen->SetInputSender(&sender);
    wxWindow* view = m_pScreen->GetRenderer();
    // A picture of 640 x 480 centred in 800 x 600 starts at (80, 60), which makes the expected
    // numbers below easy to follow.
    view->SetSize(800, 600);
    ASSERT_EQ(view->GetClientSize(), wxSize(800, 600));
    m_pScreen->picture = wxRect(0, 0, 640, 480);
    m_pScreen->shared = wxRect(0, 0, 640, 480);
    // The start of the picture, (80, 60), is taken off: (100, 100) becomes (20, 40) and (80, 60)
    // becomes (0, 0). Points left of or above that start are not sent, and x = 639 is sent while x
    // = 640 is not.
    const struct {
        int x, y;
        bool sent;
        int mx, my;
    } points[] = {{100, 100, true, 20, 40},   {50, 100, false, 0, 0},  {100, 50, false, 0, 0},
                  {639, 479, true, 559, 419}, {640, 300, false, 0, 0}, {80, 60, true, 0, 0}};
    for (const auto& p : points) {
        sender.Clear();
        Mouse(view, wxEVT_MOTION, p.x, p.y);
        ASSERT_EQ(sender.mouse.size(), p.sent ? 1u : 0u) << p.x << "," << p.y;
        if (!p.sent) continue;
        EXPECT_EQ(sender.mouse[0].record.x, p.mx);
        EXPECT_EQ(sender.mouse[0].record.y, p.my);
        EXPECT_EQ(sender.mouse[0].width, 640);
        EXPECT_EQ(sender.mouse[0].height, 480);
    }
    int y = 100;
    for (const MouseRow& row : kMouseRows) {
        sender.Clear();
        // A new y for each event keeps repeats out, as the new x does in the slide test.
        ++y;
        Mouse(view, row.type, 200, y, false, true, row.type == wxEVT_MOUSEWHEEL ? 120 : 0);
        ASSERT_EQ(sender.mouse.size(), 1u) << row.message;
        EXPECT_EQ(sender.mouse[0].record.nMouseMsg, row.message);
        // Shift alone is bit 1, which is 2. It has to go with each kind of event, not just with
        // the wheel.
        EXPECT_EQ(sender.mouse[0].record.modifiers, 2u);
        EXPECT_EQ(sender.mouse[0].record.wheel, row.type == wxEVT_MOUSEWHEEL ? 120 : 0);
    }
    // A repeated motion once, a repeated wheel twice.
    sender.Clear();
    for (int i = 0; i < 2; ++i) Mouse(view, wxEVT_MOTION, 300, 300);
    for (int i = 0; i < 2; ++i) Mouse(view, wxEVT_MOUSEWHEEL, 300, 300, false, false, -120);
    EXPECT_EQ(sender.mouse.size(), 3u);
    // Without a sender nothing goes.
    m_pScreen->SetInputSender(nullptr);
    Mouse(view, wxEVT_MOTION, 310, 300);
    EXPECT_EQ(sender.mouse.size(), 3u);
}

TEST_F(PagesTest, KeysGoWithTheirModifiersAndNavigationKeysAreReleasedOnFocusLoss) {
    MakeFrame();
    // Needed for the slide page, which is one of the two pages in the loop.
    ConfStateHolder::Instance()->SetAppShareOn(true);
    for (wxRemoteInputPage* page :
         {static_cast<wxRemoteInputPage*>(m_pSlide), static_cast<wxRemoteInputPage*>(m_pScreen)}) {
        SCOPED_TRACE(page->GetName().utf8_string());
        RecordingSender sender;
        page->SetInputSender(&sender);
        wxWindow* view = page->GetRenderer();
        // The pointer is put just inside the render window because the slide page sends keys only
        // while the pointer is over it.
        m_pointer = view->GetScreenRect().GetPosition() + wxPoint(5, 5);
        // Shift is 2, Alt is 4 and the Windows key is 8, so the three together give 14.
        const struct {
            std::vector<int> held;
            uint32_t bits;
        } modifiers[] = {{{}, 0},
                         {{WXK_SHIFT}, 2},
                         {{WXK_ALT}, 4},
                         {{WXK_WINDOWS_LEFT}, 8},
                         {{WXK_SHIFT, WXK_ALT, WXK_WINDOWS_LEFT}, 14}};
        for (const auto& row : modifiers) {
            sender.Clear();
            // The modifiers are set as held keys and not on the event, so a page that read them
            // from the event would report 0.
            m_held = std::set<int>(row.held.begin(), row.held.end());
            Key(view, wxEVT_KEY_DOWN, 'A');
            Key(view, wxEVT_KEY_UP, 'A');
            ASSERT_EQ(sender.keys.size(), 2u);
            // 256 is the key going down and 257 the key coming up.
            EXPECT_EQ(sender.keys[0].message, 256);
            EXPECT_EQ(sender.keys[1].message, 257);
            for (const tag_KeyboardMsg& key : sender.keys) {
                EXPECT_EQ(key.keyCode, 'A');
                EXPECT_EQ(key.repeat, 1);
                EXPECT_EQ(key.modifiers, row.bits);
            }
        }
        m_held.clear();
        for (int nav : {WXK_LEFT, WXK_UP, WXK_RIGHT, WXK_DOWN, WXK_TAB}) {
            sender.Clear();
            // A navigation event carries no key code. The page finds out which key it was by
            // asking the key source, so the key must be held while the event is handled.
            m_held = {nav};
            wxNavigationKeyEvent event;
            event.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(event);
            // Let go before the check, so the pending key has to be one the page remembered and
            // not one it reads again.
            m_held.clear();
            EXPECT_EQ(page->GetPendingNavKey(), nav);
            wxFocusEvent lost(wxEVT_KILL_FOCUS);
            lost.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(lost);
            // The down message came from the navigation event and the up message from the loss of
            // focus. Without the second one the other side would see the key as still held.
            ASSERT_EQ(sender.keys.size(), 2u) << nav;
            EXPECT_EQ(sender.keys[0].message, 256);
            EXPECT_EQ(sender.keys[0].keyCode, nav);
            EXPECT_EQ(sender.keys[1].message, 257);
            EXPECT_EQ(sender.keys[1].keyCode, nav);
            EXPECT_EQ(page->GetPendingNavKey(), 0);
        }
        // A pending navigation key is released before the next key.
        sender.Clear();
        m_held = {WXK_TAB};
        wxNavigationKeyEvent tab;
        view->GetEventHandler()->ProcessEvent(tab);
        m_held.clear();
        Key(view, wxEVT_KEY_DOWN, 'B');
        // Tab down, Tab up, then B down. The release has to come before B, or B would arrive
        // together with a held Tab.
        ASSERT_EQ(sender.keys.size(), 3u);
        EXPECT_EQ(sender.keys[1].message, 257);
        EXPECT_EQ(sender.keys[1].keyCode, WXK_TAB);
        EXPECT_EQ(sender.keys[2].keyCode, 'B');
        // The sender lives for one turn of the loop and the page lives longer, so the page must
        // let go of it here.
        page->SetInputSender(nullptr);
    }
    // The slide page sends no key while the pointer is elsewhere; the
    // screen-share page does.
    RecordingSender sender;
    m_pSlide->SetInputSender(&sender);
    m_pScreen->SetInputSender(&sender);
    // Both pages share one sender now. With the pointer outside, the slide page's key must leave
    // the list empty before the screen-share page's key is recorded.
    m_pointer = wxPoint(-5000, -5000);
    Key(m_pSlide->GetRenderer(), wxEVT_KEY_DOWN, 'C');
    EXPECT_TRUE(sender.keys.empty());
    Key(m_pScreen->GetRenderer(), wxEVT_KEY_DOWN, 'C');
    EXPECT_EQ(sender.keys.size(), 1u);
}

TEST_F(PagesTest, AButtonHeldWhenThePointerLeavesOrTheFocusGoesIsReleasedAtTheLastPlace) {
    MakeFrame();
    Select(1);
    ConfStateHolder::Instance()->SetAppShareOn(true);
    for (wxRemoteInputPage* page :
         {static_cast<wxRemoteInputPage*>(m_pSlide), static_cast<wxRemoteInputPage*>(m_pScreen)}) {
        SCOPED_TRACE(page->GetName().utf8_string());
        RecordingSender sender;
        page->SetInputSender(&sender);
        wxWindow* view = page->GetRenderer();
        // With 800 x 600 and a picture of 640 x 480, the points from 200 to 250 used below lie
        // inside on both pages.
        view->SetSize(800, 600);
        // A leave with nothing held sends nothing.
        Mouse(view, wxEVT_MOTION, 200, 200);
        Mouse(view, wxEVT_LEAVE_WINDOW, 0, 0);
        // The one record is the motion. The leave adds nothing because no button was pressed.
        EXPECT_EQ(sender.mouse.size(), 1u);
        // Each row is a press, the code of the release it must lead to, and the event that ends
        // the hold. Left and right end by leaving the window, middle by losing the focus.
        const struct {
            wxEventType press;
            uint16_t release;
            wxEventType end;
        } rows[] = {{wxEVT_LEFT_DOWN, 514, wxEVT_LEAVE_WINDOW},
                    {wxEVT_RIGHT_DOWN, 517, wxEVT_LEAVE_WINDOW},
                    {wxEVT_MIDDLE_DOWN, 520, wxEVT_KILL_FOCUS}};
        for (const auto& row : rows) {
            sender.Clear();
            Mouse(view, row.press, 210, 210, true);
            // The drag moves away from the press, so a release at the press's place can be told
            // from one at the last place: (230, 240) is sent as (150, 180).
            Mouse(view, wxEVT_MOTION, 230, 240, true);  // a drag
            if (row.end == wxEVT_KILL_FOCUS) {
                wxFocusEvent lost(wxEVT_KILL_FOCUS);
                view->GetEventHandler()->ProcessEvent(lost);
            } else {
                // (900, 900) is far outside the picture. The release must not use it but repeat
                // the position of the last motion.
                Mouse(view, wxEVT_LEAVE_WINDOW, 900, 900);
            }
            ASSERT_EQ(sender.mouse.size(), 3u) << row.release;
            const tag_MouseMsg& motion = sender.mouse[1].record;
            const tag_MouseMsg& release = sender.mouse[2].record;
            EXPECT_EQ(release.nMouseMsg, row.release);
            EXPECT_EQ(release.x, motion.x);
            EXPECT_EQ(release.y, motion.y);
            // Control was held during the press and the drag, yet the release made by the page
            // carries no modifiers.
            EXPECT_EQ(release.modifiers, 0u);
            EXPECT_EQ(sender.mouse[2].width, sender.mouse[1].width);
            // Only once.
            Mouse(view, wxEVT_LEAVE_WINDOW, 900, 900);
            EXPECT_EQ(sender.mouse.size(), 3u);
        }
        // Released by its own button-up first: the leave has nothing to release.
        sender.Clear();
        Mouse(view, wxEVT_LEFT_DOWN, 250, 250);
        Mouse(view, wxEVT_LEFT_UP, 250, 250);
        Mouse(view, wxEVT_LEAVE_WINDOW, 900, 900);
        // The press and the button-up are the two records. The button-up has cleared the held
        // state, so the leave adds none.
        EXPECT_EQ(sender.mouse.size(), 2u);
        page->SetInputSender(nullptr);
    }
}

// ---- Second video -------------------------------------------------------------------------------

TEST_F(PagesTest, UpdateStateSetsToolsAndControlsForEachKindModeAndRun) {
    MakeFrame();
    Select(2);
    wxToolBar* bar = m_pVideo->GetToolBar();
    // Idle: only OPEN.
    for (int id = 14412; id <= 14417; ++id) EXPECT_EQ(bar->GetToolEnabled(id), id == 14414) << id;
    EXPECT_TRUE(bar->GetToolEnabled(14410));
    EXPECT_TRUE(bar->GetToolState(14411)) << "window mode at start";

    // One state of the page and what must be seen in it. The enabled flags follow the tool ids
    // from 14412 upwards, and a null play text means that the PLAY label is not checked for that
    // row.
    struct Row {
        int kind;
        bool file;
        bool running;
        // PLAY STOP OPEN VDO ADO MUTE
        bool enabled[6];
        bool seek;
        bool volume;
        int videoCell, audioCell;
        const char* play;
    };
    // Kind 0 leaves both sending tools enabled, kind 1 only VDO and kind 2 only ADO. PLAY, OPEN,
    // the seek panel and the volume controls belong to file mode. When not running, MUTE is the
    // one tool left enabled.
    const Row rows[] = {
        {0, true, true, {true, true, true, true, true, true}, true, true, 6, 8, "Pause"},
        {1, true, true, {true, true, true, true, false, true}, true, true, 6, 8, "Pause"},
        {2, true, true, {true, true, true, false, true, true}, true, true, 6, 8, "Pause"},
        {0, true, false, {false, false, false, false, false, true}, false, true, 6, 8, nullptr},
        {0, false, true, {false, true, false, true, true, true}, false, false, 10, 12, nullptr},
        {1, false, true, {false, true, false, true, false, true}, false, false, 10, 12, nullptr},
        {2, false, true, {false, true, false, false, true, true}, false, false, 10, 12, nullptr},
        {0, false, false, {false, false, false, false, false, true}, false, false, 10, 12, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.kind << (row.file ? " file " : " device ") << row.running);
        // Each row starts from idle at position 0, so the order of the rows does not matter.
        m_pVideo->ResetToIdle();
        m_pVideo->SetPosition(0);
        // Checked beforehand, so the test can see that UpdateState takes the toggle back and
        // restores cell 14.
        bar->ToggleTool(14417, true);
        m_pVideo->UpdateState(row.kind, row.file, row.running);
        RunEvents(10);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bar->GetToolEnabled(14412 + i), row.enabled[i]) << 14412 + i;
        EXPECT_EQ(m_pVideo->GetSeekPanel()->IsShown(), row.seek);
        EXPECT_EQ(m_pVideo->GetVolumeSlider()->IsShown(), row.volume);
        EXPECT_EQ(m_pVideo->GetLevelGauge()->IsShown(), row.volume);
        EXPECT_EQ(m_pVideo->GetToolCell(14415), row.videoCell);
        EXPECT_EQ(m_pVideo->GetToolCell(14416), row.audioCell);
        // The picture for the disabled state depends on the mode as well: cell 22 in file mode, 24
        // in device mode.
        EXPECT_EQ(m_pVideo->GetToolDisabledCell(14415), row.file ? 22 : 24);
        EXPECT_FALSE(bar->GetToolState(14417)) << "MUTE un-toggled";
        EXPECT_EQ(m_pVideo->GetToolCell(14417), 14);
        if (row.play) {
            EXPECT_EQ(U8(bar->FindById(14412)->GetLabel()), row.play);
            EXPECT_EQ(U8(bar->GetToolShortHelp(14412)), row.play);
            // The button shows what a click would do: Pause with cell 3 while playing, Play with
            // cell 2 while paused.
            EXPECT_EQ(m_pVideo->GetToolCell(14412), 3);
        }
    }
    // Pause and play again; a stop brings back PLAY and the start.
    m_pVideo->UpdateState(0, true, true);
    // A position other than 0 makes the return to the start visible after ResetPlayback.
    m_pVideo->SetPosition(40);
    m_pVideo->TogglePause();
    EXPECT_TRUE(m_pVideo->IsPausedByUser());
    EXPECT_EQ(U8(bar->FindById(14412)->GetLabel()), "Play");
    EXPECT_EQ(m_pVideo->GetToolCell(14412), 2);
    m_pVideo->TogglePause();
    EXPECT_EQ(U8(bar->FindById(14412)->GetLabel()), "Pause");
    // The third call pauses again, so ResetPlayback has a user's pause to clear.
    m_pVideo->TogglePause();
    m_pVideo->ResetPlayback();
    EXPECT_FALSE(m_pVideo->IsPausedByUser());
    EXPECT_EQ(m_pVideo->GetSeekSlider()->GetValue(), 0);
    EXPECT_EQ(U8(bar->FindById(14412)->GetLabel()), "Play");
    for (int id : {14413, 14415, 14416}) EXPECT_FALSE(bar->GetToolEnabled(id)) << id;
}

TEST_F(PagesTest, TheTimeDisplayAndTheSeekSliderStayInRange) {
    MakeFrame();
    // The text without a duration ends in a space, and the comparison includes it.
    EXPECT_EQ(U8(m_pVideo->GetTimeText()->GetLabel()), "00:00:00/00:00:00 ");
    m_pVideo->SetDuration("1:10:00");
    EXPECT_EQ(U8(m_pVideo->GetTimeText()->GetLabel()), "00:00:00/1:10:00");
    // The slider must reach beyond 3725, as SetPosition holds the value within the slider's range.
    m_pVideo->GetSeekSlider()->SetRange(0, 5000);
    const struct {
        double seconds;
        const char* shown;
    } times[] = {
        {3725, "1:02:05"}, {0.5, "00:00:00"}, {1, "0:00:01"}, {59.9, "0:00:59"}, {-3, "00:00:00"}};
    for (const auto& t : times) {
        m_pVideo->SetPosition(t.seconds);
        EXPECT_EQ(U8(m_pVideo->GetTimeText()->GetLabel()), std::string(t.shown) + "/1:10:00")
            << t.seconds;
    }
    // An empty duration brings back the text for an unknown one, with its closing space.
    m_pVideo->SetDuration("");
    EXPECT_EQ(U8(m_pVideo->GetTimeText()->GetLabel()), "00:00:00/00:00:00 ");
    // Beyond the range: the maximum above, the minimum below.
    m_pVideo->GetSeekSlider()->SetRange(0, 100);
    m_pVideo->SetPosition(150);
    EXPECT_EQ(m_pVideo->GetSeekSlider()->GetValue(), 100);
    // The text follows the limited value: 150 was cut to 100 seconds, which is 1 minute and 40
    // seconds.
    EXPECT_EQ(U8(m_pVideo->GetTimeText()->GetLabel()), "0:01:40/00:00:00 ");
    m_pVideo->GetSeekSlider()->SetRange(10, 100);
    // Below a minimum of 10 the slider stops at 10 and not at 3 or 0.
    m_pVideo->SetPosition(3);
    EXPECT_EQ(m_pVideo->GetSeekSlider()->GetValue(), 10);
}

TEST_F(PagesTest, TheSendingAndMuteToolsFlipTheirCellsAndHelpAndADoubleClickTogglesFullScreen) {
    MakeFrame();
    Select(2);
    wxToolBar* bar = m_pVideo->GetToolBar();
    // Imitates a click by sending the tool event with the checked flag as its integer. The
    // toolbar's own toggle is not touched, so the new cell and help text have to come from the
    // event's handler.
    auto click = [&](int id, bool checked) {
        wxCommandEvent tool(wxEVT_TOOL, id);
        tool.SetEventObject(bar);
        tool.SetInt(checked ? 1 : 0);
        bar->GetEventHandler()->ProcessEvent(tool);
    };
    // The help text names what the next click does, so a checked tool offers to enable and an
    // unchecked one to disable. File and device mode use different cells for the same tool.
    const struct {
        bool file;
        int id;
        int on, off;
        const char* onHelp;
        const char* offHelp;
    } rows[] = {{true, 14415, 7, 6, "Enable Video Sending", "Disable Video Sending"},
                {true, 14416, 9, 8, "Enable Audio Sending", "Disable Audio Sending"},
                {false, 14415, 11, 10, "Enable Video Sending", "Disable Video Sending"},
                {false, 14416, 13, 12, "Enable Audio Sending", "Disable Audio Sending"},
                {true, 14417, 15, 14, "Not Mute", "Mute"}};
    for (const auto& row : rows) {
        // Sets the mode for the row, which decides the cells, and puts the tools back to
        // unchecked.
        m_pVideo->UpdateState(0, row.file, true);
        m_commands.clear();
        click(row.id, true);
        EXPECT_EQ(m_pVideo->GetToolCell(row.id), row.on) << row.id;
        EXPECT_EQ(U8(bar->GetToolShortHelp(row.id)), row.onHelp);
        click(row.id, false);
        EXPECT_EQ(m_pVideo->GetToolCell(row.id), row.off) << row.id;
        EXPECT_EQ(U8(bar->GetToolShortHelp(row.id)), row.offHelp);
        // Each command goes on to the data panel's side.
        EXPECT_EQ(m_commands, (std::vector<std::pair<int, int>>{{row.id, 1}, {row.id, 0}}));
    }
    // A double click on the picture: full screen, and back.
    Mouse(m_pVideo->GetRenderer(), wxEVT_LEFT_DCLICK, 30, 30);
    EXPECT_TRUE(m_pVideo->IsFullScreen());
    EXPECT_TRUE(bar->GetToolState(14410));
    EXPECT_EQ(m_pVideo->GetSizer()->GetItem(m_pVideo->GetShowPanel()), nullptr);
    Mouse(m_pVideo->GetRenderer(), wxEVT_LEFT_DCLICK, 30, 30);
    EXPECT_FALSE(m_pVideo->IsFullScreen());
    EXPECT_TRUE(bar->GetToolState(14411));
    // The list was not cleared in this test, so the two double clicks are its only requests and
    // the tool clicks made none.
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests[0].object, m_pVideo->GetShowPanel());
}

// ---- Screen-share tip window --------------------------------------------------------------------

// Participants as the engine describes them.
std::vector<std::unique_ptr<IUser>> MakeUsers(int count, const std::set<int>& asking, int holder) {
    std::vector<std::unique_ptr<IUser>> users;
    // Ids start at 1, so 0 as the holder means that nobody has control.
    for (int i = 1; i <= count; ++i) {
        UserRecord record;
        // The whole record is zeroed first, so the name copied below without its closing zero is
        // still terminated.
        std::memset(&record, 0, sizeof(record));
        record.id = static_cast<uint16_t>(i);
        // The name has a prefix, two bars and the shown part: user 3 is "C3||UserD", and the combo
        // box lists it as "UserD". Digit and letter wrap at 10 and 26, so names repeat in a long
        // list and the ids have to tell the users apart.
        const std::u16string name = u"C" + std::u16string(1, u'0' + static_cast<char16_t>(i % 10)) +
                                    u"||User" +
                                    std::u16string(1, u'A' + static_cast<char16_t>(i % 26));
        std::copy(name.begin(), name.end(), record.name);
        record.asksForControl = asking.count(i) ? 1 : 0;
        record.screenControl = i == holder ? 1 : 0;
        users.push_back(std::make_unique<UserImp>(record));
    }
    return users;
}

// The pointers are borrowed. The vector of users has to outlive the list made from it.
std::vector<IUser*> Pointers(const std::vector<std::unique_ptr<IUser>>& users) {
    std::vector<IUser*> out;
    for (const auto& user : users) out.push_back(user.get());
    return out;
}

// Compares size and colour but not transparency. The sizes are compared first, so both buffers
// have the same length of three bytes a pixel.
bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    return std::memcmp(x.GetData(), y.GetData(),
                       static_cast<size_t>(x.GetWidth()) * x.GetHeight() * 3) == 0;
}

class TipTest : public PagesTest {
protected:
    // Makes the tip window without a parent and waits until it is on the screen. It uses EXPECT
    // and not ASSERT because the function returns a value.
    wxScrShareTipWnd* MakeTip() {
        m_pTip = new wxScrShareTipWnd(nullptr);
        m_pTip->Show(true);
        EXPECT_TRUE(RunEventsUntil([this] { return m_pTip->IsShownOnScreen(); }, 5000));
        RunEvents(50);
        return m_pTip;
    }
    wxScrShareTipWnd* m_pTip = nullptr;
};

TEST_F(TipTest, AnEmptyListTakesFiftyAFilledOneAllInTheOrderHolderAskingRest) {
    MakeTip();
    wxBitmapComboBox* combo = m_pTip->GetUserCombo();
    // Sixty users, with 3 holding control and 7 and 40 asking for it.
    auto users = MakeUsers(60, {7, 40}, 3);
    m_pTip->UpdateRequestList(Pointers(users));
    ASSERT_EQ(combo->GetCount(), 50u);
    // The first call stopped at 50. The same list given again, now to a filled window, brings in
    // the remaining ten.
    m_pTip->UpdateRequestList(Pointers(users));
    ASSERT_EQ(combo->GetCount(), 60u);
    EXPECT_EQ(combo->GetSelection(), 0);
    // The holder comes first, then those asking in id order, then the rest in id order with 3 and
    // 7 left out.
    const int expected[] = {3, 7, 40, 1, 2, 4, 5};
    for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(m_pTip->GetItemUserId(i), expected[i]) << i;
    EXPECT_EQ(U8(combo->GetString(0)), "UserD");
    wxImageList cells;
    wxImage strip(GetConferenceImageFolder() + "icon/scrshare_other.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(strip.IsOk());
    // The strip has four cells side by side. The first and the third are cut out to compare with
    // the pictures in the list.
    const int side = strip.GetWidth() / 4;
    const wxBitmap cell0(strip.GetSubImage(wxRect(0, 0, side, strip.GetHeight())));
    const wxBitmap cell2(strip.GetSubImage(wxRect(2 * side, 0, side, strip.GetHeight())));
    // The holder and the two asking users take places 0 to 2 and share cell 0. The remaining 57
    // have cell 2.
    for (unsigned i = 0; i < 3; ++i) EXPECT_TRUE(SamePicture(combo->GetItemBitmap(i), cell0)) << i;
    for (unsigned i = 3; i < 60; ++i) EXPECT_TRUE(SamePicture(combo->GetItemBitmap(i), cell2)) << i;
    // An empty list leaves the old one.
    m_pTip->UpdateRequestList({});
    EXPECT_EQ(combo->GetCount(), 60u);
}

TEST_F(TipTest, TheRequestsCountTheAskingUsersAnimateAndRingOncePerRise) {
    MakeTip();
    // Plays are counted by path, so the window's own path serves as the key.
    const std::string ding = U8(m_pTip->GetSoundPath());
    EXPECT_EQ(ding, U8(GetProgramFolder()) + "/skin/sound/ding.wav");
    wxAnimationCtrl* animation = m_pTip->GetRequestAnimation();
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(U8(animation->GetToolTipText()), "No user is asking to control your screen");

    auto two = MakeUsers(5, {2, 4}, 0);
    m_pTip->UpdateRequestList(Pointers(two));
    EXPECT_EQ(U8(m_pTip->GetRequestCountText()->GetLabel()), "2");
    EXPECT_EQ(U8(animation->GetToolTipText()), "2 users are asking to control your screen");
    EXPECT_TRUE(animation->IsPlaying());
    // Two users asking at once ring a single time: the sound belongs to the rise of the count, not
    // to each user.
    EXPECT_EQ(v7::platform::FakeSoundPlays(ding), 1);
    // The same requests again: no new sound; hidden, no animation.
    m_pTip->UpdateRequestList(Pointers(two));
    EXPECT_EQ(v7::platform::FakeSoundPlays(ding), 1);
    m_pTip->Show(false);
    EXPECT_FALSE(animation->IsPlaying());
    m_pTip->Show(true);
    EXPECT_TRUE(animation->IsPlaying());
    // One more user asks, so the count rises from 2 to 3 and the sound plays a second time.
    auto three = MakeUsers(5, {1, 2, 4}, 0);
    m_pTip->UpdateRequestList(Pointers(three));
    EXPECT_EQ(v7::platform::FakeSoundPlays(ding), 2);
    // User 1 holds control but does not ask, and the holder is not counted as a request. The count
    // falls to 0, which stops the animation and plays nothing.
    auto none = MakeUsers(5, {}, 1);
    m_pTip->UpdateRequestList(Pointers(none));
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(U8(m_pTip->GetRequestCountText()->GetLabel()), "0");
    EXPECT_EQ(v7::platform::FakeSoundPlays(ding), 2);
}

TEST_F(TipTest, ItSlidesUpEightPixelsATickAndComesBackUnderAResstingPointer) {
    MakeTip();
    m_pTip->EnableAnimation(false, 100);  // the test ticks by hand
    const wxPoint home = m_pTip->GetHome();
    EXPECT_EQ(home.y, 0);
    const int height = m_pTip->GetSize().y;
    // Pinned, 28 rows of the window stay on the screen; not pinned, 2. The second round also
    // proves that a full cycle leaves the window ready for the next one.
    for (bool pinned : {true, false}) {
        SCOPED_TRACE(pinned);
        wxCommandEvent pin(wxEVT_TOGGLEBUTTON, wxScrShareTipWnd::ID_PIN);
        // SetValue on a toggle button sends no event, so the event is handed to the window
        // separately.
        m_pTip->GetPinButton()->SetValue(pinned);
        m_pTip->GetEventHandler()->ProcessEvent(pin);
        EXPECT_EQ(m_pTip->IsPinned(), pinned);
        EXPECT_EQ(U8(m_pTip->GetPinButton()->GetToolTipText()), pinned ? "Unlock" : "Lock");
        m_pointer = wxPoint(-5000, -5000);
        // Each tick stands for 100 ms. Four leave the window in state 2, the fifth starts the
        // slide with state 3, and the sixth makes the first move of 8 pixels.
        for (int i = 0; i < 4; ++i) m_pTip->OnAniTimer();
        EXPECT_EQ(m_pTip->GetState(), 2) << "400 ms after the pointer left";
        m_pTip->OnAniTimer();
        EXPECT_EQ(m_pTip->GetState(), 3);
        m_pTip->OnAniTimer();
        EXPECT_EQ(m_pTip->GetPosition().y, home.y - 8);
        // The window's top when it has come to rest, negative because the window goes above the
        // screen. A height of 100 would give -72 pinned and -98 not pinned.
        const int target = (pinned ? 28 : 2) - height;
        // Starts at 1 for the move made above. The limit of 200 keeps a window that never comes to
        // rest from hanging the test.
        int ticks = 1;
        while (m_pTip->GetState() == 3 && ticks < 200) {
            m_pTip->OnAniTimer();
            ++ticks;
        }
        EXPECT_EQ(m_pTip->GetState(), 0);
        EXPECT_EQ(m_pTip->GetPosition().y, target);
        // One tick for each whole 8 pixels and one to finish. A way of 72 pixels takes 72 / 8 + 1
        // = 10 ticks, and so does one of 73, as the division drops the rest.
        EXPECT_EQ(ticks, (home.y - target) / 8 + 1);
        EXPECT_EQ(wxScrShareTipWndTestAccess::DropDownTicks(*m_pTip), 20);
        // The pointer resting on what is left: back after 500 ms.
        m_pointer = m_pTip->ClientToScreen(wxPoint(m_pTip->GetClientSize().x / 2, height - 1));
        for (int i = 0; i < 4; ++i) m_pTip->OnAniTimer();
        EXPECT_EQ(m_pTip->GetState(), 0) << "400 ms";
        m_pTip->OnAniTimer();
        EXPECT_EQ(m_pTip->GetState(), 2);
        // One tick brings the window all the way home. Unlike the way up, the way back is not made
        // in steps of 8.
        EXPECT_EQ(m_pTip->GetPosition(), home);
        EXPECT_EQ(wxScrShareTipWndTestAccess::DropDownTicks(*m_pTip), 15);
    }
}

// ---- The display: a pointer moved by xdotool, and pictures
// ---------------------------------------

bool Xdotool(const std::string& arguments) {
    // The timeout keeps a stuck xdotool from hanging the test. A missing program, a failure and a
    // timeout all give a status other than 0 and so return false.
    return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(PagesTest, ThePointerMovedToTheRightEdgeBringsUpTheToolbarThroughTheTimer) {
    // Checked before any window is made, so a run without xdotool is reported as skipped and not
    // as failed.
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    // Takes the test's pointer away so that the page reads the real one, which xdotool moves.
    SetPointerSource(nullptr);
    MakeFrame();
    wxNotebook* tab = m_pPanel->GetNotebook();
    tab->SetSelection(1);
    RunEvents(50);
    // The page is the data panel's own. No step is called here, so the toolbar can appear only if
    // the page is stepped while events run.
    auto* slide = static_cast<wxFullScreenPage*>(m_pPanel->GetPage(1));
    slide->ShowToolbar(false);
    const wxPoint origin = tab->ClientToScreen(wxPoint(0, 0));
    // Eight pixels in from the right edge, which is inside the strip of 20.
    const wxPoint edge(origin.x + tab->GetClientSize().x - 8,
                       origin.y + tab->GetClientSize().y / 2);
    ASSERT_TRUE(
        Xdotool("mousemove --sync " + std::to_string(edge.x) + " " + std::to_string(edge.y)));
    // The toolbar is due after about 500 ms. The 10 seconds are a generous limit for a slow
    // display and not a delay, as the wait ends as soon as it is shown.
    EXPECT_TRUE(RunEventsUntil([slide] { return slide->IsToolbarShown(); }, 10000));
    ASSERT_TRUE(Xdotool("mousemove --sync 0 0"));
    EXPECT_TRUE(RunEventsUntil([slide] { return !slide->IsToolbarShown(); }, 10000));
}

TEST_F(TipTest, ScreenshotsOfThePagesAndTheTipWindow) {
    MakeFrame();
    Select(0);
    m_pSlide->ShowToolbar(true);
    RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pSlide, popup_test::ScreenshotPath("slide-page")));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pSlide->GetToolFrame(),
                                           popup_test::ScreenshotPath("slide-page-toolbar")));
    Select(2);
    // File mode is needed for this picture, because the seek panel and the volume controls are
    // hidden in device mode.
    m_pVideo->UpdateState(0, true, true);
    m_pVideo->GetSeekSlider()->SetRange(0, 300);
    m_pVideo->SetDuration("0:05:00");
    // 75 of 300 seconds puts the slider at a quarter and the text at 0:01:15.
    m_pVideo->SetPosition(75);
    m_pVideo->GetLevelGauge()->SetValue(60);
    m_pVideo->ShowToolbar(true);
    RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_pVideo, popup_test::ScreenshotPath("second-video-page-file-mode")));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_pVideo->GetToolFrame(), popup_test::ScreenshotPath("second-video-page-toolbar")));

    // The screen-share page full screen in a window of the test's own, as the frame's would hold
    // it.
    auto* full = new wxFrame(nullptr, wxID_ANY, "full screen", wxPoint(0, 0), wxSize(900, 600));
    // Bound after the handler in MakeFrame, so it runs before it. The window has its new parent by
    // the time the state is sent, and Skip passes the request on so that it is recorded and
    // answered.
    m_pFrame->Bind(
        EVT_FAKE_FULL_SCREEN_REQUEST,
        [&](wxCommandEvent& e) {
            auto* target = dynamic_cast<wxWindow*>(e.GetEventObject());
            if (e.GetInt() == 1 && target) {
                target->Reparent(full);
                target->SetSize(full->GetClientSize());
                full->Show();
            } else if (target) {
                full->Hide();
                // The window goes back to its page before the state arrives, so the page can put
                // it into its sizer again as a child of its own.
                target->Reparent(m_pScreen);
            }
            e.Skip();
        },
        wxID_ANY, wxID_ANY);
    Select(1);
    m_pScreen->SetFullScreen(true);
    RunEventsUntil([full] { return full->IsShownOnScreen(); }, 5000);
    RunEvents(100);
    EXPECT_TRUE(m_pScreen->IsFullScreen());
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        full, popup_test::ScreenshotPath("screen-share-page-full-screen")));
    m_pScreen->SetFullScreen(false);
    EXPECT_EQ(m_pScreen->GetRenderer()->GetParent(), m_pScreen);

    MakeTip();
    auto users = MakeUsers(4, {2}, 1);
    m_pTip->UpdateRequestList(Pointers(users));
    RunEvents(100);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(m_pTip, popup_test::ScreenshotPath("screen-share-tip-shown")));
    m_pTip->EnableAnimation(false, 100);
    m_pointer = wxPoint(-5000, -5000);
    // Ticked by hand until the window rests in state 0, with a limit of 200 ticks in case it never
    // does.
    for (int i = 0; i < 200 && !(m_pTip->GetState() == 0); ++i) m_pTip->OnAniTimer();
    RunEvents(100);
    EXPECT_EQ(m_pTip->GetState(), 0);
    // What the top of the screen shows of it: its last 28 rows.
    const std::string collapsed = popup_test::ScreenshotPath("screen-share-tip-collapsed");
    ASSERT_TRUE(v7test::SaveWindowSnapshot(m_pTip, collapsed));
    wxImage whole(wxString::FromUTF8(collapsed), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(whole.IsOk());
    // The top is negative by now, so adding it to the height gives the rows still on the screen: a
    // height of 100 at -72 leaves 28.
    const int visible = whole.GetHeight() + m_pTip->GetPosition().y;
    ASSERT_EQ(visible, 28);
    // Cuts out the bottom rows and writes them over the snapshot of the whole window, so the saved
    // picture shows just the part that stays in view.
    EXPECT_TRUE(whole.GetSubImage(wxRect(0, whole.GetHeight() - visible, whole.GetWidth(), visible))
                    .SaveFile(wxString::FromUTF8(collapsed), wxBITMAP_TYPE_PNG));
}

}  // namespace
