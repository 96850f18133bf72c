// The school-group dialog under a real X display, with the stand-in server's
// get_school_group.php: paging, the step back, the keyword, choosing and the
// error boxes (answered by the test, so nothing waits for a person).

#include "account/ui/school_group_dialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "account_server.h"
#include "dialog_test_support.h"
#include "server_test_suite.h"

namespace {

using login_test::Click;
using login_test::EnabledByRules;
using login_test::Targets;

// The call has to run before RUN_ALL_TESTS, so it sits in the initialiser of a namespace-scope
// variable. GoogleTest owns the environment from then on, so nothing here may delete it through
// this pointer.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new login_test::WxGuiEnvironment);

// The comma goes in front of each entry but the first, so a count of 0 gives "[]" and 2 gives
// entries g1 and g2 named "Group 1" and "Group 2". The prefix is put in unescaped and must not
// hold quotes or backslashes.
std::string Groups(int count, const std::string& prefix = "Group") {
    std::string json = "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) json += ",";
        json += "{\"ID\": \"g" + std::to_string(i) + "\", \"Name\": \"" + prefix + " " +
                std::to_string(i) + "\"}";
    }
    return json + "]";
}

// The tests share one server, s_server, while the dialog and the prompts belong to the single
// test. What a test leaves on the server is cleared by the next SetUp, not by TearDown.
class SchoolGroupDialogTest : public v7test::ServerTestSuite<SchoolGroupDialogTest> {
protected:
    // The reset comes first because the tests count requests exactly. The 45 groups are the
    // default that gives three pages of 20, 20 and 5; a test that needs others calls SetGroups
    // again.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        SetGroups(45);
    }
    // wxWidgets puts off the deletion of a top-level window until events are handled, hence the
    // short run of events after Destroy. It happens while m_prompts, to which the dialog holds a
    // pointer, is still alive. The pointer is null when a test has destroyed its dialog itself.
    void TearDown() override {
        if (m_pDialog) m_pDialog->Destroy();
        login_test::RunEvents(10);
    }
    // The extra text lands inside the JSON object right after the groups array, so it must bring
    // its own leading comma, as in ", \"total\": 21". A failed ASSERT leaves only this helper; the
    // calling test runs on.
    void SetGroups(int count, const std::string& extra = "") {
        ASSERT_TRUE(
            login_test::SetUpAccounts(*s_server, "{\"groups\": " + Groups(count) + extra + "}"));
    }
    // A dialog as the publishing code makes it, shown without a modal loop;
    // the first query is left to the test.
    AddSchoolGroup* MakeDialog(bool showAll = false, const std::string& path = "/lms/svc/") {
        m_pDialog = new AddSchoolGroup(nullptr, 10083, "Add RMS group(s)");
        // Left running, this timer would send the first page's query by itself once events are
        // handled, and the tests that count queries would find one too many.
        m_pDialog->GetPagingTimer().Stop();
        m_pDialog->SetPrompts(&m_prompts);
        ProxySettings proxy;
        proxy.nUseType = 0;
        m_pDialog->SetProxy(proxy);
        // An empty path means no server address at all, so it must not go through Url().
        m_pDialog->SetServerUrl(path.empty() ? wxString() : wxString(s_server->Url(path)));
        m_pDialog->SetFlag(showAll);
        m_pDialog->Show();  // which also initialises it
        return m_pDialog;
    }
    // This and the three getters below look the control up by its ID and cast without a check, so
    // a dialog must exist and the type must match the control the dialog made.
    wxListBox* GroupsList() {
        return static_cast<wxListBox*>(m_pDialog->FindWindow(AddSchoolGroup::ID_GROUPS_LIST));
    }
    wxListBox* ChosenList() {
        return static_cast<wxListBox*>(m_pDialog->FindWindow(AddSchoolGroup::ID_CHOSEN_LIST));
    }
    wxTextCtrl* PageBox() {
        return static_cast<wxTextCtrl*>(m_pDialog->FindWindow(AddSchoolGroup::ID_PAGE_BOX));
    }
    wxSearchCtrl* SearchBox() {
        return static_cast<wxSearchCtrl*>(m_pDialog->FindWindow(AddSchoolGroup::ID_SEARCH_BOX));
    }
    // Path and query string of each request since the reset, oldest first; the tests rely on that
    // order when they index the result or take back().
    std::vector<std::string> Queries() {
        return Targets(*s_server, "/lms/svc/get_school_group.php");
    }
    // ChangeValue, unlike SetValue, sends no text event, so the dialog learns of the new text only
    // through the button click.
    void GoToPage(const char* text) {
        PageBox()->ChangeValue(text);
        Click(m_pDialog, AddSchoolGroup::ID_GO_TO_PAGE);
    }

    AddSchoolGroup* m_pDialog = nullptr;
    login_test::FakePrompts m_prompts;
};

// Here the dialog's own timer is left alone and QueryGroups is not called, so the single request
// seen must come from the timer.
TEST_F(SchoolGroupDialogTest, FirstPageIsQueriedAQuarterSecondAfterStart) {
    m_pDialog = new AddSchoolGroup(nullptr, 10083, "Add RMS group(s)");
    m_pDialog->SetPrompts(&m_prompts);
    m_pDialog->SetServerUrl(s_server->Url("/lms/svc"));  // without the trailing slash
    m_pDialog->Show();
    EXPECT_TRUE(Queries().empty());
    // The timer can fire only while events are handled, so the test pumps them until the 20 rows
    // of the first page are there.
    ASSERT_TRUE(login_test::RunUntil([&] { return GroupsList()->GetCount() == 20; }));
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0], "/lms/svc/get_school_group.php?startpos=0&recordcount=20");
    // The missing slash has been added to the stored address; without it the script name would run
    // into "svc".
    EXPECT_EQ(m_pDialog->GetServerUrl(), s_server->Url("/lms/svc/"));
    EXPECT_EQ(m_prompts.busyTexts, std::vector<wxString>{"Getting groups..."});
}

// 45 groups at 20 a page make 3 pages, starting at positions 0, 20 and 40. Positions count from
// zero, so page 2 opens with "Group 21" and page 3 holds the remaining 5.
TEST_F(SchoolGroupDialogTest, PagesThroughFortyFiveGroups) {
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    EXPECT_EQ(m_pDialog->GetTotalLabel()->GetLabel(), "Total: 45 group(s)");
    EXPECT_EQ(m_pDialog->GetPageCountLabel()->GetLabel(), "3");
    EXPECT_EQ(m_pDialog->GetPageCount(), 3);
    EXPECT_EQ(GroupsList()->GetCount(), 20u);
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_FIRST_PAGE));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_PREVIOUS_PAGE));
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_NEXT_PAGE));
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_LAST_PAGE));
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_GO_TO_PAGE));

    Click(m_pDialog, AddSchoolGroup::ID_NEXT_PAGE);
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 2);
    EXPECT_EQ(GroupsList()->GetString(0), "Group 21");
    Click(m_pDialog, AddSchoolGroup::ID_LAST_PAGE);
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 3);
    EXPECT_EQ(PageBox()->GetValue(), "3");
    EXPECT_EQ(GroupsList()->GetCount(), 5u);
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_FIRST_PAGE));
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_PREVIOUS_PAGE));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_NEXT_PAGE));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_LAST_PAGE));
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_GO_TO_PAGE));
    Click(m_pDialog, AddSchoolGroup::ID_PREVIOUS_PAGE);
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 2);
    Click(m_pDialog, AddSchoolGroup::ID_FIRST_PAGE);
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 1);

    const std::vector<std::string> queries = Queries();
    // One direct query and four clicks: pages 1, 2, 3, 2 and 1. Going back asks the server again
    // instead of using rows seen before.
    ASSERT_EQ(queries.size(), 5u);
    EXPECT_EQ(queries[1], "/lms/svc/get_school_group.php?startpos=20&recordcount=20");
    EXPECT_EQ(queries[2], "/lms/svc/get_school_group.php?startpos=40&recordcount=20");
    EXPECT_TRUE(m_prompts.errors.empty());
    login_test::SaveScreenshot(m_pDialog, "school_group_dialog");
}

TEST_F(SchoolGroupDialogTest, GoToPageTakesOnlyPagesThatExist) {
    SetGroups(95);  // 5 pages
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    GoToPage("4th");  // leading digits count
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 4);
    // Page 7 of 5 is refused: page 4 stays and the box is set back to it. Text without leading
    // digits, below, is treated alike, and the repeated query starts at (4 - 1) * 20 = 60.
    GoToPage("7");
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 4);
    EXPECT_EQ(PageBox()->GetValue(), "4");
    GoToPage("x");
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 4);
    EXPECT_EQ(Queries().size(), 4u);  // every go-to queries the current page again
    EXPECT_EQ(Queries().back(), "/lms/svc/get_school_group.php?startpos=60&recordcount=20");
}

// Rounding 0 / 20 up would give no page at all, yet the count is held at 1 so that the current
// page 1 stays valid.
TEST_F(SchoolGroupDialogTest, NoGroupsGiveOnePageAndDisablePaging) {
    SetGroups(0);
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    EXPECT_EQ(m_pDialog->GetTotalLabel()->GetLabel(), "Total: 0 group(s)");
    EXPECT_EQ(m_pDialog->GetPageCountLabel()->GetLabel(), "1");
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 1);
    EXPECT_EQ(GroupsList()->GetCount(), 0u);
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_GO_TO_PAGE));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_PAGE_BOX));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_ADD_ALL));
    EXPECT_FALSE(EnabledByRules(m_pDialog, wxID_OK));
}

// With 30 groups there are 2 pages, and page 3 would start at position 40, past the end. The
// dialog then moves to page 2 and queries again from position 20, which gives the last 10 groups.
TEST_F(SchoolGroupDialogTest, StepsBackWhenTheTotalShrinks) {
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    Click(m_pDialog, AddSchoolGroup::ID_LAST_PAGE);
    ASSERT_EQ(m_pDialog->GetCurrentPage(), 3);
    SetGroups(30);  // page 3 would start at group 41
    GoToPage("3");
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 2);
    // The page number is checked right after the click, but the box and the list are given time,
    // so the second query may also arrive through the event loop.
    ASSERT_TRUE(login_test::RunUntil(
        [&] { return PageBox()->GetValue() == "2" && GroupsList()->GetCount() == 10; }));
    EXPECT_EQ(Queries().back(), "/lms/svc/get_school_group.php?startpos=20&recordcount=20");
    EXPECT_EQ(m_pDialog->GetPageCount(), 2);
}

// The count is the total divided by 20, rounded up: 2147483640 is exactly 107374182 pages, and one
// group more needs page 107374183.
TEST_F(SchoolGroupDialogTest, PageCountHoldsForEveryTotal) {
    struct Case {
        long long total;
        int pages;
    } cases[] = {
        {1, 1},
        {20, 1},
        {21, 2},
        {45, 3},
        {2147483620, 107374181},
        {2147483640, 107374182},
        {2147483641, 107374183},  // the sum with the page size passes 2^31 from here
        {2147483647, 107374183},
    };
    MakeDialog();
    for (const Case& c : cases) {
        // The server holds just 3 groups and reports a total of its own, so the page count must
        // come from the reported total and not from the rows received.
        SetGroups(3, ", \"total\": " + std::to_string(c.total));
        ASSERT_TRUE(m_pDialog->QueryGroups(1, 20)) << c.total;
        EXPECT_EQ(m_pDialog->GetPageCount(), c.pages) << c.total;
        EXPECT_EQ(m_pDialog->GetPageCountLabel()->GetLabel(), std::to_string(c.pages)) << c.total;
    }
    // The last page of the largest total starts at its 2147483641st group.
    GoToPage("107374183");
    // The start is (107374183 - 1) * 20 = 2147483640, only 7 below the largest signed 32-bit
    // value.
    ASSERT_EQ(m_pDialog->GetCurrentPage(), 107374183);
    EXPECT_EQ(Queries().back(), "/lms/svc/get_school_group.php?startpos=2147483640&recordcount=20");
}

// A raw "&" would end the keyword and begin another parameter, so it is sent as %26, while a space
// becomes "+". An empty keyword drops the whole parameter and does not send "keyword=".
TEST_F(SchoolGroupDialogTest, KeywordIsEncodedAndEmptyKeywordIsLeftOut) {
    MakeDialog();
    SearchBox()->ChangeValue("a b&c");
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    // The two escapes are the UTF-8 bytes of one letter, and each byte is percent-encoded by
    // itself. A hex escape takes in all hex digits that follow; the "r" ends the second one.
    SearchBox()->ChangeValue(wxString::FromUTF8("J\xC3\xBCrg"));
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    SearchBox()->ChangeValue("");
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    const std::vector<std::string> queries = Queries();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0],
              "/lms/svc/get_school_group.php?startpos=0&recordcount=20&keyword=a+b%26c");
    EXPECT_EQ(queries[1],
              "/lms/svc/get_school_group.php?startpos=0&recordcount=20&keyword=J%C3%BCrg");
    EXPECT_EQ(queries[2], "/lms/svc/get_school_group.php?startpos=0&recordcount=20");
}

TEST_F(SchoolGroupDialogTest, SearchFiltersAndStartsAtPageOne) {
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    // Leaving page 1 first makes the return to it by the search visible.
    Click(m_pDialog, AddSchoolGroup::ID_NEXT_PAGE);
    SearchBox()->ChangeValue("group 4");
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    EXPECT_EQ(m_pDialog->GetCurrentPage(), 1);
    EXPECT_EQ(PageBox()->GetValue(), "1");
    // The keyword matches as a substring without regard to case; "Group 14" does not contain
    // "group 4", which leaves 1 + 6 = 7.
    EXPECT_EQ(m_pDialog->GetTotalLabel()->GetLabel(), "Total: 7 group(s)");  // 4, 40..45
}

// Without an address the query returns false before any busy text, error box or request, both when
// called directly and through the search button.
TEST_F(SchoolGroupDialogTest, EmptyServerUrlDoesNothingSilently) {
    MakeDialog(false, "");
    EXPECT_FALSE(m_pDialog->QueryGroups(1, 20));
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    EXPECT_TRUE(m_prompts.errors.empty());
    EXPECT_TRUE(m_prompts.busyTexts.empty());
    EXPECT_EQ(s_server->Count("/lms/svc/get_school_group.php"), 0);
}

TEST_F(SchoolGroupDialogTest, ChoosingMovesGroupsAndChosenOnesStayOutOfLaterPages) {
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    EXPECT_FALSE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_CHOOSE));
    EXPECT_FALSE(EnabledByRules(m_pDialog, wxID_OK));
    // The list allows several selections, so the second call adds to the first. Rows 0 and 2 are
    // Groups 1 and 3, which makes "Group 4" row 1 once both have moved.
    GroupsList()->SetSelection(0);
    GroupsList()->SetSelection(2);
    EXPECT_TRUE(EnabledByRules(m_pDialog, AddSchoolGroup::ID_CHOOSE));
    Click(m_pDialog, AddSchoolGroup::ID_CHOOSE);
    EXPECT_EQ(ChosenList()->GetCount(), 2u);
    EXPECT_EQ(ChosenList()->GetString(1), "Group 3");
    // The gap is not filled from the server: 20 - 2 = 18 rows remain.
    EXPECT_EQ(GroupsList()->GetCount(), 18u);
    EXPECT_EQ(GroupsList()->GetString(1), "Group 4");
    EXPECT_EQ(m_pDialog->GetAvailableGroups().size(), 18u);
    EXPECT_TRUE(EnabledByRules(m_pDialog, wxID_OK));

    // A chosen group is not offered again, whatever the letter case of its ID.
    ASSERT_TRUE(login_test::SetUpAccounts(*s_server, R"({"groups": [{"ID": "G1", "Name": "Group 1"},
        {"ID": "g2", "Name": "Group 2"}, {"ID": "", "Name": "No id"}, {"ID": "g9", "Name": ""}]})"));
    Click(m_pDialog, AddSchoolGroup::ID_SEARCH);
    // Of the four entries sent, G1 is already chosen, one has no ID and one has no name, so only
    // g2 is listed.
    ASSERT_EQ(GroupsList()->GetCount(), 1u);
    EXPECT_EQ(GroupsList()->GetString(0), "Group 2");

    // Unchosen groups go to the end of the current page's list.
    ChosenList()->SetSelection(1);
    Click(m_pDialog, AddSchoolGroup::ID_UNCHOOSE);
    ASSERT_EQ(GroupsList()->GetCount(), 2u);
    EXPECT_EQ(GroupsList()->GetString(1), "Group 3");
    // Group 1 joins behind Group 2 and Group 3, although the server's latest reply no longer
    // offered Group 3. Add all then takes the rows in list order, so g2 comes first among the
    // selected groups.
    Click(m_pDialog, AddSchoolGroup::ID_REMOVE_ALL);
    EXPECT_EQ(GroupsList()->GetCount(), 3u);
    EXPECT_EQ(ChosenList()->GetCount(), 0u);
    Click(m_pDialog, AddSchoolGroup::ID_ADD_ALL);
    EXPECT_EQ(ChosenList()->GetCount(), 3u);
    ASSERT_EQ(m_pDialog->GetSelectedGroups().size(), 3u);
    EXPECT_EQ(m_pDialog->GetSelectedGroups()[0].ID, "g2");
}

TEST_F(SchoolGroupDialogTest, AddAllRmsGroupsDropsEarlierChoicesAndChoosesEverything) {
    MakeDialog(true);
    EXPECT_TRUE(m_pDialog->FindWindow(AddSchoolGroup::ID_ADD_ALL_RMS)->IsShown());
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    // Row 5 is Group 6. Were this choice kept, the group would clash with its copy in the full
    // reply; the expected count is exactly 45.
    GroupsList()->SetSelection(5);
    Click(m_pDialog, AddSchoolGroup::ID_CHOOSE);
    SearchBox()->ChangeValue("anything");
    Click(m_pDialog, AddSchoolGroup::ID_ADD_ALL_RMS);
    // A record count of 0 asks for all groups in one reply. The keyword is cleared and left out
    // too, or it would narrow the result.
    EXPECT_EQ(Queries().back(), "/lms/svc/get_school_group.php?startpos=0&recordcount=0");
    EXPECT_EQ(SearchBox()->GetValue(), "");
    EXPECT_EQ(ChosenList()->GetCount(), 45u);
    EXPECT_EQ(GroupsList()->GetCount(), 0u);
    EXPECT_EQ(m_pDialog->GetPageCount(), 1);

    // An empty reply still drops the 45 earlier choices, which leaves nothing to confirm and OK
    // disabled.
    SetGroups(0);
    Click(m_pDialog, AddSchoolGroup::ID_ADD_ALL_RMS);
    EXPECT_EQ(ChosenList()->GetCount(), 0u);
    EXPECT_EQ(GroupsList()->GetCount(), 0u);
    EXPECT_FALSE(EnabledByRules(m_pDialog, wxID_OK));
}

TEST_F(SchoolGroupDialogTest, AddAllRmsGroupsIsHiddenUnlessOffered) {
    MakeDialog(false);
    // The button is hidden, not left out: FindWindow must still find it.
    EXPECT_FALSE(m_pDialog->FindWindow(AddSchoolGroup::ID_ADD_ALL_RMS)->IsShown());
}

TEST_F(SchoolGroupDialogTest, BadRepliesShowAnErrorBoxAndKeepThePage) {
    MakeDialog();
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    const struct Case {
        const char* kind;
        // Whether the 20 rows shown before must survive the bad reply. For bad_total the rows may
        // change, but the list box and GetAvailableGroups must still agree in number.
        bool listKept;
    } cases[] = {{"html", true},     {"wrong_root", true},    {"lower_root", true},
                 {"retcode0", true}, {"empty_retcode", true}, {"no_retcode", true},
                 {"bad_utf8", true}, {"entity_bomb", true},   {"huge", true},
                 {"deep", true},     {"bad_total", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(login_test::SetUpAccounts(
            *s_server, "{\"groups\": " + Groups(45) + ", \"malformed\": {\"school_group\": \"" +
                           c.kind + "\"}}"));
        m_prompts.errors.clear();
        EXPECT_FALSE(m_pDialog->QueryGroups(1, 20)) << c.kind;
        ASSERT_EQ(m_prompts.errors.size(), 1u) << c.kind;
        EXPECT_EQ(m_prompts.errors[0], "Communicate with server failed.") << c.kind;
        EXPECT_EQ(m_pDialog->GetTotalLabel()->GetLabel(), "Total: 45 group(s)") << c.kind;
        if (c.listKept) {
            EXPECT_EQ(GroupsList()->GetCount(), 20u) << c.kind;
        } else {
            EXPECT_EQ(GroupsList()->GetCount(), m_pDialog->GetAvailableGroups().size()) << c.kind;
        }
        // A good reply between the cases restores the full page, so each case starts from the same
        // 20 rows and the total of 45.
        SetGroups(45);
        ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    }

    m_prompts.errors.clear();
    m_pDialog->SetServerUrl("http://127.0.0.1:1/lms/");  // nothing listens there
    EXPECT_FALSE(m_pDialog->QueryGroups(1, 20));
    ASSERT_EQ(m_prompts.errors.size(), 1u);
    EXPECT_EQ(m_prompts.errors[0], "Can't connect to server.");
    EXPECT_EQ(GroupsList()->GetCount(), 20u);
}

TEST_F(SchoolGroupDialogTest, WindowsAreDisabledWhileTheRequestRuns) {
    MakeDialog();
    auto* other = new wxFrame(nullptr, wxID_ANY, "Another window of the program");
    // A second top-level window shows that the request blocks the program's other windows as well,
    // not just the dialog.
    other->Show();
    login_test::RunEvents(50);
    m_prompts.useRealBusy = true;
    bool checked = false;
    // The replacement looks at the windows in the middle of the query, then hands on to the real
    // request so that the query still succeeds. It captures locals by reference, so no query may
    // run after the test has returned.
    m_pDialog->SetRequestFunction([&](const std::string& url, const ProxySettings& proxy,
                                      std::string& response, std::string& error) {
        EXPECT_FALSE(m_pDialog->IsEnabled());
        EXPECT_FALSE(other->IsEnabled());
        checked = true;
        return SendSchoolGroupRequest(url, proxy, response, error);
    });
    ASSERT_TRUE(m_pDialog->QueryGroups(1, 20));
    // Without this the test would also pass if the replacement were never called.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_pDialog->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    // TearDown knows only the dialog, so this window has to be destroyed here.
    other->Destroy();
}

TEST_F(SchoolGroupDialogTest, OkReturnsTheChosenGroupsAndCancelReturnsNone) {
    for (int button : {wxID_OK, wxID_CANCEL}) {
        m_pDialog = new AddSchoolGroup(nullptr, 10083, "Add RMS group(s)");
        m_pDialog->SetPrompts(&m_prompts);
        m_pDialog->SetServerUrl(s_server->Url("/lms/svc/"));
        ProxySettings proxy;
        proxy.nUseType = 0;
        m_pDialog->SetProxy(proxy);
        bool clicked = false;
        wxTimer driver;
        // ShowModal does not return until the dialog closes, so the clicks come from a timer that
        // runs inside its event loop. It waits for the dialog's own first query to fill the list.
        // The flag is set before the clicks because further ticks may come before the loop ends.
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (clicked || GroupsList()->GetCount() == 0) return;
            clicked = true;
            Click(m_pDialog, AddSchoolGroup::ID_ADD_ALL);
            Click(m_pDialog, button);
        });
        driver.Start(20);
        EXPECT_EQ(m_pDialog->ShowModal(), button);
        driver.Stop();
        // Add all chose the 20 groups of the first page in both rounds; after Cancel they are not
        // handed out.
        EXPECT_EQ(m_pDialog->GetSelectedGroups().size(), button == wxID_OK ? 20u : 0u);
        m_pDialog->Destroy();
        // Cleared so that TearDown does not destroy the dialog a second time.
        m_pDialog = nullptr;
    }
}

}  // namespace
