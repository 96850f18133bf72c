// The data panel in a frame of the test's own, over the engine stand-in: its
// pages on the program's own local pages, presenter following, the web pages'
// commands as frame commands (an event recorder on the frame), the pipe
// commands, the values the file and poll pages get, the screen-share refresh
// with a recording tip, the user-list timer driven tick by tick, and a
// screenshot of the eight tabs.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "conference_engine/simulated_engine.h"
#include "popups/frame_window_events.h"
#include "popups/progress.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "frame/data_panel/camera_strip.h"
#include "frame/data_panel/data_pages.h"
#include "frame/data_panel/data_panel.h"
#include "frame/data_panel/file_offer.h"
#include "frame/data_panel/screen_share_tip.h"
#include "frame/data_panel/screen_share_tip_wnd.h"
#include "frame/dialogs/web_browser_win.h"
#include "opr/opr_core.h"
#include "page_snapshot.h"
#include "popup_test_env.h"
#include "stand_in_room.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/message_custom.h"
#include "logic/user_collection.h"
#include "v7_common/program_dir.h"
#include "web_browser_win_test_access.h"
#include "window_snapshot.h"
#include "test_temp.h"

namespace {

using conference_engine::SimulatedEngine;
using popup_test::RunEvents;
using popup_test::RunEventsUntil;

// The id under which the room knows the local user. Tests use it to hand the host role back after
// Ada had it, and they expect it as the sender's id among the values of a custom message.
constexpr int kSelf = 1;
constexpr int kAda = 5;

// Turns a wxString into UTF-8 bytes, so that the checks compare plain std::string values and print
// them readably when they fail.
std::string U8(const wxString& text) { return text.utf8_string(); }

// The tip window of the local screen share, noting what it is told.
struct RecordingTip : IScreenShareTip {
    // Borrowed, not owned: the vector must outlive the tip, since closing the tip still writes to
    // it. The fixture passes its own m_tip; one test passes a local vector instead.
    std::vector<std::string>* calls;
    explicit RecordingTip(std::vector<std::string>* c) : calls(c) {}
    void ShowTip(bool show) override { calls->push_back(show ? "show" : "hide"); }
    // Notes the length of the list and not its members, so "users 2" in the checks stands for the
    // local user and Ada.
    void SetUserList(const std::vector<IUser*>& users) override {
        calls->push_back("users " + std::to_string(users.size()));
    }
    void ClearMark() override { calls->push_back("clear mark"); }
    // The tip owns itself and must therefore come from new. The note is written before the delete
    // because the pointer to the vector dies with the object; after this call the caller's pointer
    // is dead.
    void CloseTip() override {
        calls->push_back("close");
        delete this;
    }
};

// A test either calls MakePanel for a bare panel, or Start, which makes the panel if needed and
// then enters the room. Settings that decide which pages exist must be changed before either call,
// because the notebook is filled while the panel is built.
class DataPanelTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        // The configuration is shared by the whole process, so both page switches are set here
        // explicitly and not assumed. With both off the panel has six pages; the eight-page test
        // turns them on before it makes its panel.
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetShowHelpHtml(false);
        session.SetShow3rdTable(false);
        // The factory is process-wide and the lambda holds this fixture's address, so TearDown has
        // to take it out again. Left in place, a later share start would write into a destroyed
        // fixture.
        SetScreenShareTipFactory(
            [this](wxWindow*, MiscPanelPresentation*) { return new RecordingTip(&m_tip); });
    }
    void TearDown() override {
        // The panel is shut down while its frame and the room still exist. The null checks matter
        // because a test may end before it has made a panel.
        if (m_pPanel) m_pPanel->Shutdown();
        if (m_pFrame) m_pFrame->Destroy();
        m_pFrame = nullptr;
        m_pPanel = nullptr;
        // Destroying a top-level window in wxWidgets is put off until events run, so this loop is
        // what really deletes the frame, and the panel as its child. It must come before the room
        // is left and before the fixture's recorders go.
        RunEvents(30);
        SetScreenShareTipFactory(nullptr);
        // The stream-server choice is process-wide as well; clearing it keeps the value of one
        // test's table out of the next test.
        meetingdesk::SetCurrentASStreamAddress("");
        m_room.Leave();
        RunEvents(20);
        PopupTest::TearDown();
    }

    // A frame with the data-page menu, the panel in it and a recorder of
    // what reaches the frame.
    wxDataPanel* MakePanel() {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "data area", wxPoint(0, 0), wxSize(900, 600));
        auto* bar = new wxMenuBar();
        auto* pages = new wxMenu();
        // Eight items are made even when the panel has six pages, and the id is 10701 plus the
        // page number, so page 3 is item 10704. Neighbouring radio items form one group in
        // wxWidgets: checking one unchecks the rest, so a single checked item identifies the page.
        for (int i = 0; i < 8; ++i)
            pages->AppendRadioItem(10701 + i, wxString::Format("page %d", i));
        bar->Append(pages, "Data Pages");
        m_pFrame->SetMenuBar(bar);
        // Bound without an id, so it takes each menu command that climbs up to the frame. Id and
        // integer are joined to one text: command 10201 with integer 1 is noted as "10201 1". The
        // event is not skipped, so its way ends here.
        m_pFrame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            m_commands.push_back(std::to_string(e.GetId()) + " " + std::to_string(e.GetInt()));
        });
        m_pFrame->Bind(EVT_FRAME_APP_BAR,
                       [this](wxCommandEvent& e) { m_appBar.push_back(e.GetInt()); });
        m_pFrame->Bind(EVT_DATA_PANEL_PAGE_CHANGED,
                       [this](wxCommandEvent& e) { m_pageChanges.push_back(e.GetInt()); });
        m_pPanel = new wxDataPanel(m_pFrame, wxID_ANY);
        m_pFrame->Show();
        RunEvents(50);
        return m_pPanel;
    }

    // The room entered with the local user (host and presenter) and, unless
    // alone, Ada; the panel made first, so that its model is the misc model.
    SimulatedEngine& Start(bool alone = false) {
        // A test that needs its panel earlier may call MakePanel itself; Start then keeps that one
        // and does not build a second.
        if (m_pPanel == nullptr) MakePanel();
        // The room's messages reach the panel only once it is entered.
        m_room.sink.dispatch = false;
        SimulatedEngine* entered = m_room.Enter();
        // The function returns a reference, so it cannot use an ASSERT macro, which needs a void
        // function. The exception ends the test as a failure before the null pointer is used.
        if (entered == nullptr) throw std::runtime_error("the room was not entered");
        SimulatedEngine& engine = *entered;
        if (!alone) {
            EXPECT_TRUE(engine.Join(kAda, "C5||Ada"));
            EXPECT_TRUE(engine.WaitIdle());
        }
        ConfStateHolder::Instance()->SetConfMode(1);
        ConfStateHolder::Instance()->SetViewId(10307);
        // These events run while the room's dispatch is still off, so what the join announced is
        // used up without reaching the panel. After that the user list is read afresh, dispatch
        // goes on, and the journal is emptied. Calls counted by a test are thus its own, not those
        // of the setup.
        RunEvents(20);
        UserCollection::Instance()->Reload();
        m_room.sink.dispatch = true;
        engine.Journal().Clear();
        return engine;
    }
    // Brings engine, windows and user list into step: first the engine finishes its work, then the
    // events it queued are handled, then the cached users are dropped so that the next lookup sees
    // new roles. The order matters, as events run earlier could miss the engine's last notices. A
    // failed ASSERT in here leaves this helper, not the test.
    void Settle(SimulatedEngine& engine) {
        ASSERT_TRUE(engine.WaitIdle());
        RunEvents(40);
        UserCollection::Instance()->Invalidate();
    }
    // Gives null for the document, screen-share and second-video pages, which hold no browser.
    // Scripts and WaitForLocalPage dereference the result, so they suit the other pages alone.
    CWebBrowserWin* Browser(int page) const { return m_pPanel->GetBrowser(page); }
    // The page calls made on a page since the last look.
    std::vector<std::string> Scripts(int page) {
        std::vector<std::string> out;
        const std::vector<wxString>& all = CWebBrowserWinTestAccess::Scripts(*Browser(page));
        // A cursor per page into the growing list of calls, starting at 0 because the map creates
        // a missing entry as zero. If three calls were seen and the list now has five, entries 3
        // and 4 are returned and the cursor moves to 5. Calling Scripts and ignoring its result is
        // therefore the way to discard what came before.
        size_t& seen = m_seen[page];
        for (size_t i = seen; i < all.size(); ++i) out.push_back(U8(all[i]));
        seen = all.size();
        return out;
    }
    // Uses up the page's new calls whether or not it finds the one asked for, so a second
    // HasScript on the same page would not see them again. To look for several calls, take the
    // vector from Scripts once and search that.
    bool HasScript(int page, const std::string& script) {
        for (const std::string& s : Scripts(page))
            if (s == script) return true;
        return false;
    }
    int Selection() const { return m_pPanel->GetNotebook()->GetSelection(); }
    int Image(int page) const {
        return m_pPanel->GetNotebook()->GetPageImage(static_cast<size_t>(page));
    }
    bool MenuChecked(int page) const { return m_pFrame->GetMenuBar()->IsChecked(10701 + page); }
    // A user's own click on a tab.
    void UserSelects(int page) { m_pPanel->GetNotebook()->SetSelection(static_cast<size_t>(page)); }
    // Hands over the recorded commands and leaves the recorder empty, so a test reads each command
    // once.
    std::vector<std::string> TakeCommands() {
        std::vector<std::string> out;
        out.swap(m_commands);
        return out;
    }
    bool WaitForLocalPage(int page) {
        // The web view loads through the event loop, hence the waiting while events run. After 20
        // seconds without success the result is false, which the tests assert on.
        return RunEventsUntil([&] { return Browser(page)->ShowsLocalPage(); }, 20000);
    }

    // Belongs to wxWidgets, not to the fixture: it is released through Destroy and never by
    // delete. The panel is its child and goes with it, which is why TearDown sets both pointers to
    // null together.
    wxFrame* m_pFrame = nullptr;
    wxDataPanel* m_pPanel = nullptr;
    stand_in_room::Room m_room;
    std::vector<std::string> m_commands;
    std::vector<int> m_appBar;
    std::vector<int> m_pageChanges;
    std::vector<std::string> m_tip;
    // Must not be shared between panels: the positions count calls of this test's browsers and
    // start anew with each fixture.
    std::map<int, size_t> m_seen;
};

// ---- The pages --------------------------------------------------------------------------------

TEST_F(DataPanelTest, WithoutTheSwitchesSixPagesWithTheirIdsNamesAndPageWindows) {
    MakePanel();
    wxNotebook* tab = m_pPanel->GetNotebook();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetId(), 14000);
    EXPECT_EQ(U8(tab->GetName()), "notebook");
    EXPECT_TRUE(tab->HasFlag(wxNB_BOTTOM));
    ASSERT_EQ(tab->GetPageCount(), 6u);
    const struct {
        const char* caption;
        const char* name;
        int browserId;  // 0: no page window
    } pages[] = {{"Start", "wxStartPage", 14100},
                 {"Document", "wxSlidePage", 0},
                 {"Screen Share", "wxScrSharePage", 0},
                 {"Secondary Video", "wx2ndVideoPage", 0},
                 {"File Transfer", "wxFileTransPage", 14500},
                 {"Poll", "wxPollingPage", 14600}};
    // The window ids follow the page number, so File Transfer, page 4, has id 14054. The image is
    // -1 on each tab because nobody has presented a page yet.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(U8(tab->GetPageText(i)), pages[i].caption);
        EXPECT_EQ(tab->GetPage(i), m_pPanel->GetPage(i));
        EXPECT_EQ(tab->GetPage(i)->GetId(), 14050 + i);
        EXPECT_EQ(U8(tab->GetPage(i)->GetName()), pages[i].name);
        EXPECT_EQ(Image(i), -1);
        CWebBrowserWin* browser = Browser(i);
        if (pages[i].browserId == 0) {
            // For the three pages without a browser the check ends here; going on would
            // dereference null.
            EXPECT_EQ(browser, nullptr);
            continue;
        }
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->GetId(), pages[i].browserId);
        EXPECT_EQ(U8(browser->GetName()), "CWebBrowserWin");
        EXPECT_EQ(browser->GetLanguage(), SystemPageLanguage());
    }
    EXPECT_EQ(Selection(), 0);
    // Pages 6 and 7 are valid numbers whose switches are off, while -1 lies outside the range. All
    // three give null, so callers have to test the result of GetPage.
    EXPECT_EQ(m_pPanel->GetPage(6), nullptr);
    EXPECT_EQ(m_pPanel->GetPage(7), nullptr);
    EXPECT_EQ(m_pPanel->GetPage(-1), nullptr);
    // Finding the classes by name shows that both are registered with the wxWidgets run-time type
    // information; the lookup gives null for an unregistered name.
    EXPECT_TRUE(wxClassInfo::FindClass("wxDataPanel") && wxClassInfo::FindClass("wxFileTransPage"));
    ASSERT_NE(m_pPanel->GetFileTransPage()->GetFileWndMgr(), nullptr);
    // The start and poll pages load their own pages; the file page waits.
    EXPECT_EQ(CWebBrowserWinTestAccess::PageLoads(*Browser(0), CWebBrowserWin::kPageStart), 1);
    EXPECT_EQ(CWebBrowserWinTestAccess::PageLoads(*Browser(5), CWebBrowserWin::kPagePoll), 1);
    EXPECT_EQ(CWebBrowserWinTestAccess::PageLoads(*Browser(4), CWebBrowserWin::kPageFile), 0);
    EXPECT_TRUE(WaitForLocalPage(0));
    EXPECT_TRUE(WaitForLocalPage(5));
    EXPECT_EQ(U8(Browser(0)->GetWebView()->GetCurrentURL()),
              "file://" + v7::common::GetProgramDir() +
                  "/html/start/default.htm?lang=" + U8(SystemPageLanguage()));
    // The timers: the toolbars' every 100 ms.
    EXPECT_TRUE(m_pPanel->GetToolbarTimer().IsRunning());
    EXPECT_EQ(m_pPanel->GetToolbarTimer().GetInterval(), 100);
    EXPECT_EQ(m_pPanel->GetDocMenu().GetMenu().GetMenuItemCount(), 2u);
    EXPECT_NE(m_pPanel->GetDocMenu().GetMenu().FindItem(14010), nullptr);
    EXPECT_NE(m_pPanel->GetDocMenu().GetMenu().FindItem(14011), nullptr);
}

TEST(LocalPage, OnlyTheProgramsOwnFilesUnderHtmlAreLocalPages) {
    // The cases below build on this prefix. A query and a fragment are ignored, but a step up out
    // of the html folder is refused, written plainly or percent-encoded. The bare folder is no
    // page, a folder whose name merely begins with html does not count, and the right path under
    // another scheme fails as well.
    const std::string root = "file://" + v7::common::GetProgramDir();
    const struct {
        std::string url;
        bool local;
    } cases[] = {
        {root + "/html/start/default.htm", true},
        {root + "/html/start/default.htm?lang=en-US#top", true},
        {U8(CWebBrowserWin::LocalPageUrl(CWebBrowserWin::kPagePoll, "de-DE")), true},
        {root + "/html/../config/general.ini", false},
        {root + "/html/%2e%2e/config/x.htm", false},
        {root + "/html/", false},
        {root + "/htmlx/a.htm", false},
        {"file:///etc/passwd", false},
        {"http://example.com" + v7::common::GetProgramDir() + "/html/start/default.htm", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CWebBrowserWin::IsLocalPageUrl(wxString::FromUTF8(c.url)), c.local) << c.url;
    // Asking for a page kind that has no local page yields an empty address, so the caller can
    // tell it from a real one.
    EXPECT_TRUE(CWebBrowserWin::LocalPageUrl(7, "en-US").empty());
}

TEST(PageLanguage, UnderscoresBecomeHyphens) {
    // The second case below has two underscores and shows that each of them is replaced, not just
    // the first.
    EXPECT_EQ(U8(PageLanguage("en_US")), "en-US");
    EXPECT_EQ(U8(PageLanguage("zh_Hans_CN")), "zh-Hans-CN");
    EXPECT_EQ(U8(PageLanguage("de")), "de");
}

TEST_F(DataPanelTest, WithBothSwitchesEightPagesAndTheHelpPageIsTheProgramsOwn) {
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    session.SetShowHelpHtml(true);
    session.SetShow3rdTable(true);
    // With no help address configured the help page falls back to the program's own help file,
    // which the wait below looks for.
    session.SetHelpUrl("");
    session.SetURL("about:blank");
    MakePanel();
    wxNotebook* tab = m_pPanel->GetNotebook();
    ASSERT_EQ(tab->GetPageCount(), 8u);
    EXPECT_EQ(U8(tab->GetPageText(6)), "Help");
    EXPECT_EQ(U8(tab->GetPageText(7)), "Customized Function");
    EXPECT_EQ(U8(m_pPanel->GetPage(6)->GetName()), "wxHelpPage");
    EXPECT_EQ(U8(m_pPanel->GetPage(7)->GetName()), "wxCustomPage");
    // The help page and the customized page share one browser id, so the id cannot tell them
    // apart; the page number or the event's sender has to.
    EXPECT_EQ(Browser(6)->GetId(), 14700);
    EXPECT_EQ(Browser(7)->GetId(), 14700);
    const std::string help = "file://" + v7::common::GetProgramDir() + "/html/help/default.htm";
    // The current address changes only while the event loop runs, so it is polled for up to 20
    // seconds. On failure the address reached is printed.
    ASSERT_TRUE(RunEventsUntil(
        [&] { return U8(Browser(6)->GetWebView()->GetCurrentURL()) == help; }, 20000))
        << U8(Browser(6)->GetWebView()->GetCurrentURL());

    ASSERT_TRUE(WaitForLocalPage(0));
    RunEvents(300);
    m_pFrame->SetSize(1000, 640);
    RunEvents(200);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(m_pPanel, popup_test::ScreenshotPath("data-panel-tabs")));
    EXPECT_GT(page_test::SavePageSnapshot(Browser(0)->GetWebView(),
                                          popup_test::ScreenshotPath("data-panel-start-page")),
              8u);
    UserSelects(6);
    RunEvents(300);
    EXPECT_GT(page_test::SavePageSnapshot(Browser(6)->GetWebView(),
                                          popup_test::ScreenshotPath("data-panel-help-page")),
              8u);
}

// ---- Presenter following ----------------------------------------------------------------------

TEST_F(DataPanelTest, PresenterFollowingAsOneScriptedTable) {
    SimulatedEngine& engine = Start();
    // Ada has to be presenter: the local user starts with that role, and a presenter's own page
    // changes would be presented and not compared with someone else's.
    ASSERT_TRUE(engine.MakePresenter(kAda));
    Settle(engine);
    ASSERT_FALSE(m_pPanel->GetPresentation().GetSelf()->IsPresenter());
    // Emptied so that the two entries expected at the end come from the script. They belong to
    // rows 1 and 5, where the tab moved along with the presenter; row 3 moved the mark alone and
    // added none.
    m_appBar.clear();

    enum Step { kFollow, kUser, kShow };
    // The rows share one panel, and each starts from what the row before left behind, so rows
    // cannot be reordered or removed singly. After row 2 the tab is on 2 with the mark on 4; row 3
    // moves the mark to 5 and leaves the tab; row 4 clicks on 5, where tab and mark meet, and
    // following resumes.
    const struct {
        Step step;
        int page;
        int selection;  // afterwards
        int marked;     // the page with tab image 9
        bool following;
    } script[] = {
        {kFollow, 4, 4, 4, true},   // the presenter's page change is followed
        {kUser, 2, 2, 4, false},    // the user leaves it: following stops
        {kFollow, 5, 2, 5, false},  // the next change only moves the mark
        {kUser, 5, 5, 5, true},     // back on the presenter's page: following again
        {kFollow, 3, 3, 3, true},  {kUser, 1, 1, 3, false},
        {kShow, 0, 0, 3, true},                             // the start page shown sets it again
        {kUser, 2, 2, 3, false},   {kShow, 3, 3, 3, true},  // and the second-video page
        {kUser, 4, 4, 3, false},   {kShow, 3, 3, 3, true},
    };
    int row = 0;
    for (const auto& s : script) {
        ++row;
        switch (s.step) {
            case kFollow:
                m_pPanel->OnPresenterTabItemChanged(s.page);
                break;
            case kUser:
                // Setting the selection of a wxNotebook sends the page-change events, unlike
                // ChangeSelection, so the panel's handler runs as it does for a real click.
                UserSelects(s.page);
                break;
            case kShow:
                m_pPanel->ShowPage(s.page);
                break;
        }
        // Selection, mark and following are separate states, and each is checked after every row:
        // a panel that dragged the user's tab along would still have the mark right.
        EXPECT_EQ(Selection(), s.selection) << "row " << row;
        EXPECT_EQ(m_pPanel->GetPresPage(), s.marked) << "row " << row;
        EXPECT_EQ(m_pPanel->IsFollowingPresenter(), s.following) << "row " << row;
        for (int page = 0; page < 6; ++page)
            EXPECT_EQ(Image(page), page == s.marked ? 9 : -1) << "row " << row << " page " << page;
        EXPECT_TRUE(MenuChecked(Selection())) << "row " << row;
    }
    // Each followed change outside the document page sent the app bar kind 1.
    EXPECT_EQ(m_appBar, (std::vector<int>{1, 1}));
    EXPECT_EQ(m_pageChanges.back(), 3);
    EXPECT_EQ(engine.Journal().Count("SetShareOwnerMode"), 0u)
        << "a non-presenter presents no page";

    // A page past the last is refused and changes nothing.
    m_pPanel->SetPres(8);
    // Eight is one past the highest page number, 7. The limit is the number of possible pages and
    // not the six tabs present here. The caught assertion text is taken out, and the checks after
    // it show that mark and image stayed on page 3.
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"PresSel<eMaxCount"});
    EXPECT_EQ(m_pPanel->GetPresPage(), 3);
    EXPECT_EQ(Image(3), 9);
}

TEST_F(DataPanelTest, APresentersPageChangeIsPresentedAndMarked) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(m_pPanel->GetPresentation().GetSelf()->IsPresenter());
    for (int page : {4, 5, 0}) {
        UserSelects(page);
        // Read straight after the click without Settle, because the engine call is made while the
        // selection changes. The last call is looked at, as earlier rounds of the loop have left
        // theirs in the journal.
        const auto calls = engine.Journal().Calls("SetShareOwnerMode");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().values.at(0), page);
        EXPECT_EQ(m_pPanel->GetPresPage(), page);
        EXPECT_EQ(Image(page), 9);
        EXPECT_TRUE(MenuChecked(page));
    }
    // Losing the role clears the marks and the pages' presenter right.
    Scripts(4);
    // The page's earlier calls were discarded just above, so the withdrawn right found below must
    // stem from this event.
    m_pPanel->OnLosePresenterEvent();
    for (int page = 0; page < 6; ++page) EXPECT_EQ(Image(page), -1);
    EXPECT_TRUE(HasScript(4, "presenter_right(\"0\")"));
}

// ---- Page commands ----------------------------------------------------------------------------

TEST_F(DataPanelTest, PageCommandsBecomeFrameCommandsWhileTheirPageIsOurs) {
    Start();
    // Both pages must have finished loading first. The panel asks at the moment of the command
    // whether the sender shows a local page, and a page still on its way would have its command
    // dropped.
    ASSERT_TRUE(WaitForLocalPage(0));
    ASSERT_TRUE(WaitForLocalPage(5));
    const struct {
        int kind;
        int value;
        const char* command;  // "" none
        int selection;        // -1 unchanged
    } table[] = {
        {2, 0, "10201 1", -1},  {2, 3, "10202 1", -1},  {3, 0, "10201 1", -1},
        {3, 1, "10202 1", -1},  {4, 0, "10210 2", -1},  {5, 0, "10210 2", -1},
        {6, 0, "10221 3", -1},  {7, 0, "10221 3", -1},  {21, 0, "10231 5", -1},
        {27, 0, "10222 3", -1}, {8, 0, "", 4},          {9, 0, "", 4},
        {1, 0, "", 0},          {20, 0, "", 5},         {22, 0, "", 5},
        {24, 0, "", -1},        {28, 0, "11000 0", -1}, {28, 1, "11002 0", -1},
        {28, 2, "", -1},        {28, 3, "11004 0", -1}, {28, 4, "11003 0", -1},
        {28, 9, "", -1},
    };
    for (const auto& row : table) {
        // Each row starts from tab 3, a page that no row leads to, so a row that should change the
        // tab cannot pass by chance. Commands recorded up to here are thrown away before the event
        // is sent.
        UserSelects(3);
        TakeCommands();
        wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, 14100);
        // The sender is set by hand because the panel goes by the browser that an event came from,
        // not by its id alone.
        event.SetEventObject(Browser(0));
        event.SetInt(row.kind);
        event.SetArgument(row.value);
        m_pPanel->GetEventHandler()->ProcessEvent(event);
        const std::vector<std::string> sent = TakeCommands();
        if (std::string(row.command).empty())
            EXPECT_TRUE(sent.empty()) << row.kind << "/" << row.value;
        else
            EXPECT_EQ(sent, std::vector<std::string>{row.command}) << row.kind << "/" << row.value;
        EXPECT_EQ(Selection(), row.selection < 0 ? 3 : row.selection) << row.kind;
    }

    // From a page that is not ours, the sharing kinds are dropped and logged.
    CWebBrowserWin* custom = new CWebBrowserWin(m_pPanel, 14500, "about:blank");
    // This browser carries the file page's id but shows a blank page, so the right id does not
    // make a page ours. The kinds tried next are all ones that produced a command from the start
    // page above.
    RunEvents(200);
    for (int kind : {2, 5, 7, 21, 27, 28}) {
        wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, 14500);
        event.SetEventObject(custom);
        event.SetInt(kind);
        m_pPanel->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_NE(popup_test::LogText().find("page command 28 dropped"), std::string::npos);
    custom->Destroy();

    // A page that is ours, asked through its title by a click (once it shows our page
    // again: the table's page changes may have it load anew).
    // The web view may still be between two loads of it (it reports
    // "about:blank" meanwhile), when the panel rightly drops the command: the
    // click is tried again once the page is ours.
    TakeCommands();
    // At most five tries, each with up to 20 seconds for the page and 3 seconds for the command.
    // The loop ends with the first command that reaches the frame, so the final check can demand
    // exactly one.
    bool sent = false;
    for (int attempt = 0; attempt < 5 && !sent; ++attempt) {
        ASSERT_TRUE(WaitForLocalPage(5)) << U8(Browser(5)->GetWebView()->GetCurrentURL());
        Browser(5)->ProcessPageTitle("NewPoll");
        sent = RunEventsUntil([&] { return !m_commands.empty(); }, 3000);
    }
    EXPECT_TRUE(sent) << U8(Browser(5)->GetWebView()->GetCurrentURL()) << "\n"
                      << popup_test::LogText();
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10231 5"});
}

TEST_F(DataPanelTest, ChangeConfModeFromANonHostIsIgnored) {
    SimulatedEngine& engine = Start();
    // Giving the host role to Ada takes it from the local user, which the assertion after Settle
    // confirms before anything is tried.
    ASSERT_TRUE(engine.GiveRole(kAda, kRoleHost));
    Settle(engine);
    ASSERT_FALSE(m_pPanel->GetPresentation().GetSelf()->IsHost());
    ASSERT_TRUE(WaitForLocalPage(0));
    // These are the four arguments that gave a command for the host in the table of the previous
    // test, so silence here is due to the role and not to the value.
    for (int mode : {0, 1, 3, 4}) {
        wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, 14100);
        event.SetEventObject(Browser(0));
        event.SetInt(28);
        event.SetArgument(mode);
        m_pPanel->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(DataPanelTest, FileProgressAndCancelsOfTheFilePageReachTheOfferWindows) {
    SimulatedEngine& engine = Start();
    std::string folder = v7test::RunTempPath("v7-md-recv-XXXXXX");
    // mkdtemp writes the folder's real name over the X letters in place, so it needs a writable
    // string; folder is the real path from here on.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetAutoRecvPath(folder);
    m_pPanel->ReceiveFile(kAda, "Ada", 3, 1000, "../minutes.odt", "http://server/f/3");
    CFileWndMgr* manager = m_pPanel->GetFileTransPage()->GetFileWndMgr();
    CFTS* dialog = manager->Find(kAda, 3);
    ASSERT_NE(dialog, nullptr);
    // The offer named the file with a step up to the parent folder. The dialog keeps just the last
    // part, so the name cannot lead out of the receive folder.
    EXPECT_EQ(U8(dialog->GetFileName()), "minutes.odt");
    EXPECT_EQ(U8(dialog->GetSavePath()), folder);
    wxWebBrowserWinEvent progress(wxEVT_WEBBROWSERWIN, 14500);
    progress.SetEventObject(Browser(4));
    progress.SetInt(15);
    // File id, user, bytes done and bytes in all. 999 of 1000 bytes is 99.9 percent, which the
    // gauge shows as 99: it is cut, not rounded, so 100 does not appear before the file is
    // complete.
    progress.SetNumbers({3, kAda, 999, 1000});
    m_pPanel->GetEventHandler()->ProcessEvent(progress);
    EXPECT_EQ(dialog->GetGaugeValue(), 99);
    // Declined: the page is told, and its cancel event reaches the engine's file cancel.
    wxCommandEvent decline(wxEVT_BUTTON, CFTS::ID_DECLINE);
    dialog->GetEventHandler()->ProcessEvent(decline);
    // Declining does two things: the page remembers the cancelled file by file id and user, and
    // the manager forgets the dialog. The dialog pointer must not be used after this.
    EXPECT_TRUE(Browser(4)->IsDownloadCancelled(3, kAda));
    EXPECT_EQ(manager->Find(kAda, 3), nullptr);
    // The cancel takes a detour through the page and comes back as an event, so its trace in the
    // log is waited for and not expected at once.
    EXPECT_TRUE(RunEventsUntil(
        [] { return popup_test::LogText().find("fileid=3]") != std::string::npos; }, 10000));
    Settle(engine);
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
}

// ---- Pipe commands ----------------------------------------------------------------------------

TEST_F(DataPanelTest, PipeCommandsActOnlyForThePresentersPageAndStopTheLocalShare) {
    SimulatedEngine& engine = Start();
    // The tool must be enabled and its state known before the commands start. The journal is
    // emptied afterwards, so none of this preparation is counted.
    m_pPanel->ShowRemoteShare();  // tool 14303 enabled
    m_pPanel->OnScreenHolderChanged(true);
    engine.Journal().Clear();
    // SetPres sets the presenter's page directly, including -1 for none. The list leaves out 2,
    // the one page on which the command is to work.
    for (int page : {-1, 0, 1, 3, 4}) {
        m_pPanel->SetPres(page);
        m_pPanel->OnPipeCommand("14303");
    }
    m_pPanel->OnPipeCommand("abc");
    m_pPanel->OnPipeCommand("99999");
    Settle(engine);
    // The whole list of operations is compared, so no engine call of any kind may have been made.
    // That covers SetPres too: moving the mark does not itself present a page to the engine.
    EXPECT_EQ(engine.Journal().Operations(), std::vector<std::string>{})
        << "nothing while the page is not 2";
    // On the presenter's screen-share page it sends the tool's toggle.
    m_pPanel->SetPres(2);
    m_pPanel->OnPipeCommand("14303");
    EXPECT_EQ(engine.Journal().ValuesOf("SetShareFollow"),
              (std::vector<std::vector<int64_t>>{{1}}));

    // 18700: the local screen share stops and its tip closes.
    m_pPanel->OnScreenShareStarted();
    ASSERT_NE(m_pPanel->GetScreenShareTip(), nullptr);
    // The stop depends on this state: with 2 the command reaches the engine and leaves 0 behind.
    // The repeat further down finds 0, and the count stays at one.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    engine.Journal().Clear();
    m_pPanel->OnPipeCommand("18700");
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
    EXPECT_EQ(ConfStateHolder::Instance()->m_nLocalScreenShareState, 0);
    EXPECT_EQ(m_pPanel->GetScreenShareTip(), nullptr);
    // Two notes and no more: the start showed the tip and the stop closed it. Closing deletes the
    // recording tip, so the panel has to drop its pointer, which the null check before this
    // confirms.
    EXPECT_EQ(m_tip, (std::vector<std::string>{"show", "close"}));
    // Without a local share: nothing.
    m_pPanel->OnPipeCommand("18700");
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
}

// ---- The file and poll pages' values ----------------------------------------------------------

TEST_F(DataPanelTest, LoadWebBrowserEventGivesThePagesTheirServerKeyAndProxy) {
    Start();
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    session.SetClientName("ab");
    session.SetClientID("1");
    session.SetClientDisplayName("");
    session.SetSessionID("2");
    session.SetHostID("7");
    session.SetServer("conf.example");
    session.SetSSL(true);
    session.SetHostStreamOnQMS(true);

    // The chosen stream server wins in one row alone: the custom session is ZEL, with trailing
    // blanks ignored, and the choice really differs from the main address. A choice that differs
    // merely in letter case counts as the main one. Where the main address is empty, the rows fall
    // back to the conference server.
    const struct {
        const char* zel;     // CustomSession
        const char* main;    // the main stream address
        const char* chosen;  // the stream-server choice
        const char* server;  // what the pages get
    } table[] = {
        {"", "main.example", "", "main.example"},
        {"", "main.example", "zel.example", "main.example"},
        {"ZEL ", "main.example", "zel.example", "zel.example"},
        {"ZEL", "main.example", "MAIN.example", "main.example"},
        {"ZEL", "main.example", "", "main.example"},
        {"ZEL", "", "", "conf.example"},
        {"", "", "zel.example", "conf.example"},
    };
    for (const auto& row : table) {
        session.SetCustomSession(row.zel);
        session.SetHostIIS(row.main);
        meetingdesk::SetCurrentASStreamAddress(row.chosen);
        // Runs once per row on the same panel, so each event must replace the values that the row
        // before had stored.
        m_pPanel->LoadWebBrowserEvent(42);
        EXPECT_EQ(U8(Browser(4)->GetStateValue("SetServer")), row.server)
            << row.zel << row.main << row.chosen;
        EXPECT_EQ(U8(Browser(5)->GetStateValue("SetServer")), row.server);
    }
    CWebBrowserWin* file = Browser(4);
    CWebBrowserWin* poll = Browser(5);
    EXPECT_EQ(U8(poll->GetStateValue("SetKey")), "294");
    // The session comes from the event's argument, 42, and not from the session id 2 set in the
    // configuration above.
    EXPECT_EQ(U8(poll->GetStateValue("SetSession")), "42");
    EXPECT_EQ(U8(poll->GetStateValue("SetClientName")), "ab");
    EXPECT_EQ(U8(file->GetStateValue("SetHostID")), "7");
    EXPECT_TRUE(file->IsSecure() && poll->IsSecure());
    EXPECT_TRUE(file->IsPresenter() && poll->IsPresenter());
    EXPECT_FALSE(poll->IsEditable());
    EXPECT_TRUE(file->IsAutoClear());
    // Stored for the pages' initialisation, not sent on their own.
    const std::vector<wxString>& calls = CWebBrowserWinTestAccess::Scripts(*poll);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetKey(\"294\")"), calls.end());
    // The file page is loaded once per process, however often the event comes
    // (a panel of an earlier case may have been the one).
    EXPECT_LE(CWebBrowserWinTestAccess::PageLoads(*file, CWebBrowserWin::kPageFile), 1);
    // The page is waited for only if this panel loaded it; without that load the wait would run
    // into its time limit.
    if (CWebBrowserWinTestAccess::PageLoads(*file, CWebBrowserWin::kPageFile) == 1) {
        EXPECT_TRUE(RunEventsUntil([&] { return file->ShowsLocalPage(); }, 20000));
    }
}

TEST_F(DataPanelTest, TheProxyGoesOverOnlyForTypesOneAndTwoAndNeverIntoScriptOrLog) {
    Start();
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    general.SetProxyServer("proxy.example");
    general.SetProxyPort(3128);
    general.SetProxyUserName("pat");
    // The configuration keeps the password scrambled, while the page's proxy is checked for the
    // plain text. The quote inside it shows that the value passes through unchanged.
    general.SetProxyPassword(wxString::FromUTF8(ScramblePassword("s3cr\"et")));
    // The two types without a proxy come first, so an empty server there means that nothing has
    // been handed over yet.
    for (int type : {0, 3, 1, 2}) {
        general.SetProxyUseType(type);
        m_pPanel->LoadWebBrowserEvent(1);
        for (int page : {4, 5}) {
            const PageTransferProxy& proxy = Browser(page)->GetTransferProxy();
            if (type == 1 || type == 2) {
                EXPECT_EQ(U8(proxy.server), "proxy.example");
                EXPECT_EQ(proxy.port, 3128);
                EXPECT_EQ(U8(proxy.user), "pat");
                EXPECT_EQ(U8(proxy.password), "s3cr\"et");
                EXPECT_EQ(proxy.type, type);
            } else {
                EXPECT_TRUE(proxy.server.empty()) << type;
            }
        }
    }
    // The search uses just the part of the password before its quote. Escaping would change the
    // quote in a script, and a search for the whole text could then miss it.
    for (int page : {4, 5})
        for (const wxString& script : CWebBrowserWinTestAccess::Scripts(*Browser(page)))
            EXPECT_EQ(script.Find("s3cr"), wxNOT_FOUND);
    EXPECT_EQ(popup_test::LogText().find("s3cr"), std::string::npos);
}

// ---- The screen-share refresh -----------------------------------------------------------------

TEST_F(DataPanelTest, AHostsFirstRefreshAloneShowsTheModePageLaterOnesNot) {
    SimulatedEngine& engine = Start(/*alone=*/true);
    // The mode page depends on the host being alone at the first refresh, so this is checked
    // before the refresh.
    ASSERT_EQ(UserCollection::Instance()->GetUserCount(), 1u);
    Scripts(0);
    m_pPanel->OnParticipantsStateChanged();
    // Taken once and searched three times, since each look at the page's calls uses them up.
    const std::vector<std::string> first = Scripts(0);
    EXPECT_NE(std::find(first.begin(), first.end(), "ShowConfModeButton(\"1\")"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "ShowConfModePage(\"1\")"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "SetConfMode(\"1\")"), first.end());
    // Still host: nothing more.
    m_pPanel->OnParticipantsStateChanged();
    // Searching backwards from position 0 tests the beginning of the text alone. The shared prefix
    // covers both the button call and the page call.
    for (const std::string& s : Scripts(0))
        EXPECT_EQ(s.rfind("ShowConfMode", 0), std::string::npos) << s;
    // Host no more, then again: the page with 0.
    ASSERT_TRUE(engine.Join(kAda, "C5||Ada"));
    ASSERT_TRUE(engine.GiveRole(kAda, kRoleHost));
    Settle(engine);
    Scripts(0);
    // The panel learns of the lost role in this refresh, and that is what lets the next gain of
    // the role count as new.
    m_pPanel->OnParticipantsStateChanged();
    EXPECT_TRUE(HasScript(0, "ShowConfModeButton(\"0\")"));
    ASSERT_TRUE(engine.GiveRole(kSelf, kRoleHost));
    Settle(engine);
    Scripts(0);
    m_pPanel->OnParticipantsStateChanged();
    const std::vector<std::string> again = Scripts(0);
    // The host role came back, but it is no longer the first refresh, so the page is told 0 where
    // the first time it was told 1.
    EXPECT_NE(std::find(again.begin(), again.end(), "ShowConfModePage(\"0\")"), again.end());
    // The told mode stops the configured one being sent.
    m_pPanel->OnConfModeChanged(4);
    Scripts(0);
    m_pPanel->OnParticipantsStateChanged();
    for (const std::string& s : Scripts(0))
        EXPECT_EQ(s.rfind("SetConfMode", 0), std::string::npos) << s;
    ASSERT_NE(m_pPanel->GetLoadUserListTimer(), nullptr);
    // The interval is given in milliseconds, so the list is looked at every two seconds.
    EXPECT_EQ(m_pPanel->GetLoadUserListTimer()->GetInterval(), 2000);
}

TEST_F(DataPanelTest, TheFilePageTakesNoMoreThanFiftySpeakers) {
    SimulatedEngine& engine = Start();
    // Ids 10 to 60 are 51 people. With all of them speaking the count is one or more above the
    // limit of fifty, the smallest crowd that shows the refusal.
    for (uint16_t id = 10; id <= 60; ++id)
        ASSERT_TRUE(engine.Join(id, "C" + std::to_string(id) + "||P"));
    ASSERT_TRUE(engine.WaitIdle());
    for (uint16_t id = 10; id <= 60; ++id) engine.SetSpeaking(id, 1);
    Settle(engine);
    UserCollection::Instance()->Reload();
    ASSERT_GT(UserCollection::Instance()->CountSpeakers(), 50);
    // The page is ready: participants go to it straight.
    Browser(4)->ProcessPageTitle("FilePageLoaded");
    Scripts(4);
    // The page has reported itself loaded, so an accepted participant would appear as a script at
    // once; the absence of one is therefore a refusal and not a delay.
    m_pPanel->AddFileTransferUser(70, "Seventy");
    for (const std::string& s : Scripts(4))
        EXPECT_EQ(s.rfind("AddParticipant", 0), std::string::npos) << s;
    // Back to fifty speakers: the next one is added, its name encoded.
    for (uint16_t id = 10; UserCollection::Instance()->CountSpeakers() > 50 && id <= 60; ++id) {
        engine.SetSpeaking(id, 0);
        Settle(engine);
        UserCollection::Instance()->Reload();
    }
    ASSERT_EQ(UserCollection::Instance()->CountSpeakers(), 50);
    // The name holds quotes and a closing script tag. The quotes must arrive with backslashes and
    // the slash of the tag escaped, so that a name can end neither the string nor the script
    // around it.
    m_pPanel->AddFileTransferUser(71, "Seventy \"One\" </script>");
    EXPECT_TRUE(HasScript(
        4, "AddParticipant(\"71\", \"guest\", \"guest\", \"Seventy \\\"One\\\" <\\/script>\");"));
}

TEST_F(DataPanelTest, OneWakeDeliversTheListAtTheNextTickAndOnceMore) {
    Start();
    std::vector<std::string> calls;
    auto* tip = new RecordingTip(&calls);
    // This timer is not started; the test calls Notify itself, which makes the number of ticks
    // exact. The tip was created here and has to be closed here.
    LoadUserListTimer timer(&m_pPanel->GetModel(), tip);
    timer.Wake();
    for (int tick = 0; tick < 4; ++tick) timer.Notify();
    // Four ticks after one Wake give two deliveries: the first tick sends the list, the second
    // repeats it, and the others do nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"users 2", "users 2"}));
    calls.clear();
    timer.Wake();
    timer.Notify();
    // A fresh Wake starts the pair again: one tick gives the first delivery, and of the two ticks
    // that follow just one adds to it, which makes two in all.
    EXPECT_EQ(calls, std::vector<std::string>{"users 2"});
    timer.Notify();
    timer.Notify();
    EXPECT_EQ(calls.size(), 2u);
    // A new tip window gets it twice too; without a tip nothing is asked.
    calls.clear();
    timer.SetTipWnd(tip);
    timer.Wake();
    for (int tick = 0; tick < 3; ++tick) timer.Notify();
    EXPECT_EQ(calls.size(), 2u);
    LoadUserListTimer empty(&m_pPanel->GetModel(), nullptr);
    empty.Wake();
    empty.Notify();
    // Without a tip the tick does not use up the request, so the list can still go to a tip that
    // opens later.
    EXPECT_TRUE(empty.IsPending());
    // Deletes the tip. The first timer still knows its address and must not be ticked after this.
    tip->CloseTip();

    // The panel's own timer is made by the first refresh and woken by each.
    m_pPanel->OnParticipantsStateChanged();
    ASSERT_NE(m_pPanel->GetLoadUserListTimer(), nullptr);
    EXPECT_TRUE(m_pPanel->GetLoadUserListTimer()->IsRunning());
    m_pPanel->OnScreenShareStarted();
    // Drops the "show" that opening the tip has noted, so the next check sees the deliveries
    // alone.
    m_tip.clear();
    m_pPanel->GetLoadUserListTimer()->Notify();
    m_pPanel->GetLoadUserListTimer()->Notify();
    m_pPanel->GetLoadUserListTimer()->Notify();
    EXPECT_EQ(m_tip, (std::vector<std::string>{"users 2", "users 2"}));
    m_pPanel->OnMarkerEnded();
    EXPECT_EQ(m_tip.back(), "clear mark");
}

// ---- The full-screen pages through the panel
// ------------------------------------------------------

TEST_F(DataPanelTest, TheSecondVideoSlotsDriveThePageAndAnEndedFileStopsIt) {
    SimulatedEngine& engine = Start();
    auto* page = static_cast<wx2ndVideoPage*>(m_pPanel->GetPage(3));
    ConfStateHolder* state = ConfStateHolder::Instance();
    // The page reads these flags from the shared state, so they are set before the video is shown.
    // The second argument of ShowSecondVideo is 1 for a file here and 0 for a camera in the camera
    // test.
    state->SetSecondVideoOn(true);
    state->SetSecondVideoFlag(true);
    m_pPanel->ShowSecondVideo(0, 1, 1);
    EXPECT_TRUE(page->IsFileMode());
    EXPECT_TRUE(page->GetToolBar()->GetToolEnabled(14413));
    m_pPanel->SetSecondVideoDuration(0, 100);
    m_pPanel->SetSecondVideoDurationText("0:01:40");
    EXPECT_EQ(U8(page->GetTimeText()->GetLabel()), "00:00:00/0:01:40");
    // Second 50 of 100 puts the slider at 50 and turns the left half of the text to 0:00:50. The
    // right half keeps the duration text given before, 0:01:40.
    m_pPanel->SetSecondVideoProgress(50);
    EXPECT_EQ(page->GetSeekSlider()->GetValue(), 50);
    EXPECT_EQ(U8(page->GetTimeText()->GetLabel()), "0:00:50/0:01:40");
    m_pPanel->SetSecondVideoMeter(42.7f);
    // The level of 42.7 is cut to the whole number below it, as the gauge takes integers.
    EXPECT_EQ(page->GetLevelGauge()->GetValue(), 42);
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("StopSecondVideo"), 0u);
    // The end of the file: stopped and back to its start.
    m_pPanel->SetSecondVideoProgress(100);
    // The progress has just reached the full duration of 100, and that alone causes the stop;
    // nobody pressed a button.
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("StopSecondVideo"), 1u);
    EXPECT_EQ(page->GetSeekSlider()->GetValue(), 0);
    EXPECT_FALSE(page->GetToolBar()->GetToolEnabled(14413));

    // The volume a stop saved comes back over the engine's.
    state->SetSecondVideoOn(true);
    // The stop keeps the slider's 30 as the saved volume. When the engine then reports 80, the
    // saved value wins once and is reset to -1, meaning none. The second report of 80 finds
    // nothing saved and moves the slider.
    page->GetVolumeSlider()->SetValue(30);
    wxCommandEvent stop(wxEVT_MENU, 14413);
    m_pPanel->OnPageTool(stop);
    EXPECT_EQ(m_pPanel->GetSavedVolume(), 30);
    m_pPanel->SetSecondVideoSpeakerVolume(80);
    EXPECT_EQ(page->GetVolumeSlider()->GetValue(), 30);
    EXPECT_EQ(m_pPanel->GetSavedVolume(), -1);
    m_pPanel->SetSecondVideoSpeakerVolume(80);
    EXPECT_EQ(page->GetVolumeSlider()->GetValue(), 80);
    // A reset to idle: only OPEN.
    m_pPanel->OnSecondVideoStopped(0);
    for (int id = 14412; id <= 14417; ++id)
        EXPECT_EQ(page->GetToolBar()->GetToolEnabled(id), id == 14414) << id;
}

// The camera buttons of a shown camera second video: the host's press and
// release of a button go to the owner as camera commands (action, second
// camera), nobody else sees them, and the buttons go with the video.
TEST_F(DataPanelTest, TheHostsCameraButtonsSteerTheOwnersSecondCamera) {
    SimulatedEngine& engine = Start();
    // Bob is a second possible owner of the camera; the later part needs someone other than Ada,
    // who then becomes host.
    ASSERT_TRUE(engine.Join(6, "C6||Bob"));
    Settle(engine);
    auto* page = static_cast<wx2ndVideoPage*>(m_pPanel->GetPage(3));
    wxCameraStrip* strip = page->GetCameraStrip();
    ASSERT_NE(strip, nullptr);
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetSecondVideoOn(true);
    state->SetSecondVideoUserId(kAda);
    m_pPanel->ShowSecondVideo(0, 0, 1);
    ASSERT_TRUE(strip->IsShown()) << "the host steers Ada's camera";
    // A user's press or release of a button.
    const auto press = [&](int id, bool down) {
        // Setting a toggle button's value sends no event in wxWidgets, so the value is set first,
        // as a real press would do, and the event is then sent by hand.
        wxToggleButton* button = strip->GetButton(id);
        button->SetValue(down);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(down ? 1 : 0);
        button->GetEventHandler()->ProcessEvent(event);
    };
    const auto sentActions = [&] {
        std::vector<std::vector<int>> out;
        for (const auto& call : engine.Journal().Calls("SendCustomMessage")) {
            // Two little-endian words, sent as their 16 hex digits.
            EXPECT_EQ(call.values, (std::vector<int64_t>{1003, kSelf, 1, 16}));
            // A message whose payload cannot be decoded or is not 8 bytes long adds no row. The
            // result then comes out shorter than expected, and the caller's comparison fails.
            std::vector<uint8_t> payload;
            if (call.records.size() != 2 ||
                !DecodeCustomPayload(reinterpret_cast<const char*>(call.records[1].data()),
                                     static_cast<int>(call.records[1].size()), payload) ||
                payload.size() != 8)
                continue;
            std::vector<int> words;
            // Each word is put together with its lowest byte first. The bytes 65 00 00 00 in
            // hexadecimal give 101, the action that button 14431 sends when pressed.
            for (size_t at = 0; at < 8; at += 4) {
                uint32_t word = 0;
                for (size_t b = 0; b < 4; ++b)
                    word |= static_cast<uint32_t>(payload[at + b]) << (8 * b);
                words.push_back(static_cast<int>(word));
            }
            out.push_back(words);
        }
        // The journal is emptied after reading, so each use returns what was sent since the last
        // one. Other operations recorded there are lost too.
        engine.Journal().Clear();
        return out;
    };
    // The action is the button id less 14330, so 14434 starts action 104. The release sends the
    // same number plus 100, here 204, and the second word stays 1.
    const struct {
        int button;
        int start;
    } kButtons[] = {{14431, 101}, {14434, 104}, {14438, 108}};
    for (const auto& c : kButtons) {
        press(c.button, true);
        press(c.button, false);
        ASSERT_TRUE(engine.WaitIdle());
        EXPECT_EQ(sentActions(), (std::vector<std::vector<int>>{{c.start, 1}, {c.start + 100, 1}}))
            << c.button;
        ASSERT_FALSE(engine.Snapshot().delivered.empty());
        EXPECT_EQ(engine.Snapshot().delivered.back().to, kAda);
    }

    // A held button goes up with the video, its move stopped, and the
    // buttons go away.
    press(14435, true);
    // The button is still down when the video stops. The panel has to send the release itself, 205
    // after 105, or the owner's camera would get no end to its move.
    m_pPanel->OnSecondVideoStopped(0);
    EXPECT_FALSE(strip->IsShown());
    EXPECT_FALSE(strip->GetButton(14435)->GetValue());
    ASSERT_TRUE(engine.WaitIdle());
    EXPECT_EQ(sentActions(), (std::vector<std::vector<int>>{{105, 1}, {205, 1}}));
    // A file, or a camera nobody here may steer, shows no buttons.
    m_pPanel->ShowSecondVideo(0, 1, 1);
    EXPECT_FALSE(strip->IsShown()) << "a file has no camera";
    ASSERT_TRUE(engine.GiveRole(kAda, kRoleHost));
    Settle(engine);
    ASSERT_FALSE(m_pPanel->GetPresentation().GetSelf()->IsHost());
    // The owner is now Bob and the local user is no longer host, so neither of the two reasons for
    // showing the buttons holds.
    state->SetSecondVideoUserId(6);
    m_pPanel->ShowSecondVideo(0, 0, 1);
    EXPECT_FALSE(strip->IsShown()) << "only the host steers another's camera";
    press(14431, true);
    // The test had put the button down itself; the handler refuses the press and puts it up again,
    // so the button does not look held while nothing moves.
    EXPECT_FALSE(strip->GetButton(14431)->GetValue());
    ASSERT_TRUE(engine.WaitIdle());
    EXPECT_TRUE(sentActions().empty());
    // Losing the host's role while a button is held stops its move and
    // takes the buttons away.
    ASSERT_TRUE(engine.GiveRole(kSelf, kRoleHost));
    Settle(engine);
    // The role alone brings the buttons back: the video was not shown again after the change.
    EXPECT_TRUE(strip->IsShown());
    press(14432, true);
    ASSERT_TRUE(engine.GiveRole(kAda, kRoleHost));
    Settle(engine);
    EXPECT_FALSE(strip->IsShown());
    // The move started by 102 is ended by 202 although the role is already gone, so the stop must
    // not be held back by the host check.
    EXPECT_EQ(sentActions(), (std::vector<std::vector<int>>{{102, 1}, {202, 1}}));
    EXPECT_EQ(engine.Snapshot().delivered.back().to, 6);
}

TEST_F(DataPanelTest, TheRequestToolAndTheFullScreenSlotsReachTheirPages) {
    Start();
    // The casts rely on the fixed page order, with the document on 1 and the screen share on 2.
    auto* screen = static_cast<wxScrSharePage*>(m_pPanel->GetPage(2));
    auto* slide = static_cast<wxSlidePage*>(m_pPanel->GetPage(1));
    EXPECT_FALSE(screen->IsRequestEnabled());
    m_pPanel->ShowRemoteShare();
    EXPECT_TRUE(screen->IsRequestEnabled());
    EXPECT_FALSE(screen->IsRequestToggled());
    m_pPanel->OnScreenHolderChanged(true);
    EXPECT_TRUE(screen->IsRequestToggled());
    // Set by the test so that leaving full screen becomes visible; the two flushes are checked
    // separately, which is why it is set again further down.
    screen->SetFullScreen(true);
    m_pPanel->OnShareFlushed();
    EXPECT_FALSE(screen->IsRequestEnabled());
    EXPECT_FALSE(screen->IsRequestToggled());
    EXPECT_FALSE(screen->IsFullScreen()) << "a disabled request leaves full screen";
    screen->SetFullScreen(true);
    m_pPanel->OnScreenShareFlushed();
    EXPECT_FALSE(screen->IsFullScreen());

    // The slide page full screen from the engine, and its share's end.
    m_pPanel->SetFullAppShareView(true);
    // The call switches the notebook to the document page itself, since a page that is not
    // selected could not fill the screen.
    EXPECT_EQ(Selection(), 1);
    EXPECT_TRUE(slide->IsFullScreen());
    EXPECT_EQ(m_pPanel->GetShownPageKind(), 1);
    m_pPanel->OnAppShareClosed(0);
    EXPECT_FALSE(slide->IsFullScreen());
    // The panel hands the pages their sender once remote input may run.
    EXPECT_EQ(slide->GetPresentation(), &m_pPanel->GetPresentation());
}

TEST_F(DataPanelTest, TheToolbarTimerStepsTheShownPageAndAPageChangeHidesTheOthers) {
    MakePanel();
    auto* slide = static_cast<wxFullScreenPage*>(m_pPanel->GetPage(1));
    auto* screen = static_cast<wxFullScreenPage*>(m_pPanel->GetPage(2));
    // The test gives the panel's ticks itself: the running timer, with the
    // pointer wherever the shared screen has it, hides a shown toolbar after
    // ten of them, and on a loaded machine a second passes between a page
    // change and the look at its toolbar.
    m_pPanel->GetToolbarTimer().Stop();
    UserSelects(2);
    RunEvents(30);
    EXPECT_TRUE(screen->IsToolbarShown()) << "the selected page shows its toolbar";
    UserSelects(1);
    RunEvents(30);
    EXPECT_FALSE(screen->IsToolbarShown());
    EXPECT_TRUE(slide->IsToolbarShown());
    // The presenter's own slide share: no toolbar on its page.
    m_pPanel->SetShareType(1);
    // The toolbar is decided when a page is selected, so the test goes away and comes back for the
    // changed share type to take effect.
    UserSelects(0);
    UserSelects(1);
    RunEvents(30);
    EXPECT_FALSE(slide->IsToolbarShown());
    m_pPanel->SetShareType(0);
    UserSelects(0);
    UserSelects(1);
    EXPECT_TRUE(slide->IsToolbarShown());
    // Ten ticks of the panel's timer with the pointer away hide it.
    SetPointerSource([] { return wxPoint(-5000, -5000); });
    for (int i = 0; i < 10; ++i) {
        // The event is built from the stopped timer and given straight to the handler. Selecting
        // the page has just begun the count anew, so these ten ticks are exactly those needed to
        // hide the toolbar.
        wxTimerEvent tick(m_pPanel->GetToolbarTimer());
        m_pPanel->OnToolbarTimer(tick);
    }
    // The pointer source is process-wide; null brings back the real pointer for whatever runs
    // later.
    SetPointerSource(nullptr);
    EXPECT_FALSE(slide->IsToolbarShown());
}

// The tip window itself over the panel's presentation.
TEST_F(DataPanelTest, TheTipsExitLinkStopsTheShareItsCloseButtonAlsoClosesIt) {
    SimulatedEngine& engine = Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Builds the event that a click on the link would send and hands it to the tip, so no mouse is
    // needed.
    auto link = [](wxScrShareTipWnd* tip, int id) {
        wxHyperlinkEvent event(tip, id, wxEmptyString);
        tip->GetEventHandler()->ProcessEvent(event);
    };
    // Not the panel's own tip: the link leaves it where it is.
    auto* tip = new wxScrShareTipWnd(&m_pPanel->GetPresentation());
    tip->Show();
    state->m_nLocalScreenShareState = 2;
    link(tip, wxScrShareTipWnd::ID_STOP_LINK);
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
    // The link stops the share, but closing the tip is the panel's part, and the panel does not
    // hold this tip.
    EXPECT_TRUE(tip->IsShown());
    EXPECT_FALSE(tip->IsClosing());
    // The close button stops and destroys it.
    state->m_nLocalScreenShareState = 2;
    wxCommandEvent close(wxEVT_BUTTON, wxScrShareTipWnd::ID_CLOSE);
    tip->GetEventHandler()->ProcessEvent(close);
    // Closing a top-level window takes effect when events run, so the pointer may still be used
    // here. After the Settle below it may only be compared, as is done with the list of open
    // windows.
    EXPECT_TRUE(tip->IsClosing());
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 2u);
    for (wxWindow* window : wxTopLevelWindows) EXPECT_NE(window, tip);

    // The panel's own tip: its close button leaves the panel without it.
    SetScreenShareTipFactory(nullptr);
    // With no factory set the panel makes the real tip window, which the cast confirms.
    m_pPanel->OnScreenShareStarted();
    auto* own = dynamic_cast<wxScrShareTipWnd*>(m_pPanel->GetScreenShareTip());
    ASSERT_NE(own, nullptr);
    // This refresh gives the list timer the open tip, so the tick at the end can show that closing
    // took it away from the timer as well.
    m_pPanel->OnParticipantsStateChanged();
    wxCommandEvent closeOwn(wxEVT_BUTTON, wxScrShareTipWnd::ID_CLOSE);
    own->GetEventHandler()->ProcessEvent(closeOwn);
    EXPECT_EQ(m_pPanel->GetScreenShareTip(), nullptr);
    m_pPanel->OnScreenShareStopped();
    // With the tip gone the tick must find none. A timer that still held the old pointer would
    // call into a destroyed window.
    m_pPanel->GetLoadUserListTimer()->Notify();
    RunEvents(50);
}

TEST_F(DataPanelTest, TheTipsMarkBoxStartsAndStopsTheMarker) {
    Start();
    // The program folder is process-wide, so it is remembered here and put back as soon as the
    // marker has ended.
    const std::string saved = v7::common::GetProgramDir();
    std::string pattern = v7test::RunTempPath("v7-tip-marker-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    {
        // The braces around this block close the file before it is run: the text is then fully
        // written, and Linux refuses to execute a file that is still open for writing.
        std::ofstream out(folder + "/marker");
        // The trap comes before the first line: once the test has read "start", a TERM is heard.
        out << "#!/bin/sh\ntrap 'echo term >> \"" << folder << "/starts\"; exit 0' TERM\n"
            << "echo start >> '" << folder << "/starts'\nwhile :; do sleep 0.05; done\n";
    }
    ::chmod((folder + "/marker").c_str(), 0700);
    // As long as the script has not written anything the file is missing, the read gives no lines,
    // and the waits below simply go on.
    auto starts = [&] {
        std::ifstream in(folder + "/starts");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    auto* tip = new wxScrShareTipWnd(&m_pPanel->GetPresentation());
    // From here on the marker is looked for in the temporary folder, so ticking the box starts the
    // script written above.
    v7::common::SetProgramDir(folder);
    tip->GetMarkCheck()->SetValue(true);
    wxCommandEvent on(wxEVT_CHECKBOX, wxScrShareTipWnd::ID_MARK);
    tip->GetEventHandler()->ProcessEvent(on);
    // The first line must be there before the box is cleared. An earlier TERM could reach the
    // shell before its trap is set, and the second line would then be missing.
    EXPECT_TRUE(RunEventsUntil([&] { return starts().size() == 1; }, 20000));
    tip->GetMarkCheck()->SetValue(false);
    wxCommandEvent off(wxEVT_CHECKBOX, wxScrShareTipWnd::ID_MARK);
    tip->GetEventHandler()->ProcessEvent(off);
    EXPECT_TRUE(RunEventsUntil([&] { return starts().size() == 2; }, 20000));
    EXPECT_EQ(starts(), (std::vector<std::string>{"start", "term"}));
    v7::common::SetProgramDir(saved);
    // The panel's "clear mark" reaches the box.
    tip->GetMarkCheck()->SetValue(true);
    tip->ClearMark();
    EXPECT_FALSE(tip->GetMarkCheck()->GetValue());
    // The tip deletes itself, so its pointer is dead from here on; the events that follow let the
    // window really go before the folder is removed.
    tip->CloseTip();
    RunEvents(30);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(DataPanelTest, ASliderRangeOfZeroIsTakenAsOne) {
    Start();
    auto* seek = new wxSlider(m_pPanel, 14400, 0, 0, 10);
    auto* volume = new wxSlider(m_pPanel, 14401, 0, 0, 10);
    // Both sliders are given the ids that the panel's handler listens to. Their range of 5 to 5
    // has length zero, and the share of the range is found by dividing by that length, so it has
    // to be taken as one. The test has no check of its own: it passes if the handler gets through.
    for (wxSlider* slider : {seek, volume}) {
        slider->SetRange(5, 5);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetEventObject(slider);
        m_pPanel->GetEventHandler()->ProcessEvent(moved);
    }
    seek->Destroy();
    volume->Destroy();
    // Discards whatever assertions were caught on the way, since an empty range may raise some in
    // wxWidgets and they are not the subject here.
    popup_test::TakeAssertions();
}

}  // namespace
