// The attendance report: its rows read from report fixtures, their texts,
// sorting and the once-a-second count; the panel over the stand-in server
// with its failures; and the .xls export as Python's xlrd (and LibreOffice,
// where installed) reads it.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/sign_in_table.h"
#include "net/http/http_curl.h"
#include "popup_test_env.h"
#include "test_server.h"
#include "logic/user_collection.h"
#include "v7_common/profile_dir.h"
#include "window_snapshot.h"

namespace {

// The buffer from utf8_str() is a temporary, so the bytes are copied into a std::string before it
// goes away.
std::string U8(const wxString& text) { return std::string(text.utf8_str()); }

// Joins the names in row order with a space after each, the last included, so an expected text
// such as "now last past max " has to end in a space too.
std::string Names(const SignInRows& rows) {
    std::string names;
    for (const auto& row : rows.Rows()) names += U8(row->Name) + " ";
    return names;
}

// Local time is Beijing time while a case runs.
class BeijingTime {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the environment changes. tzset then makes the C library take up the new zone.
    BeijingTime() {
        const char* tz = std::getenv("TZ");
        m_bHad = tz != nullptr;
        if (tz) m_strOld = tz;
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::tzset();
    }
    // A TZ that was not set before is removed again rather than left as an empty text, which the C
    // library would treat as a zone setting of its own.
    ~BeijingTime() {
        if (m_bHad)
            ::setenv("TZ", m_strOld.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was unset from one that was set but empty; m_strOld is empty in both.
    bool m_bHad = false;
    std::string m_strOld;
};

// Covers the reading rules in one text: bob comes twice, one element has another tag name, dave
// has no time, and one item stands outside detail. The seconds 18446744073709551615 are 2^64 - 1,
// which is -1 when read as a signed 64-bit number.
const char* const kReport =
    "<report><detail>"
    "<item name=\"bob\" num=\"1\" time=\"1420000000000\" seconds=\"10\"/>"
    "<x name=\"\xE5\xBC\xA0\xE4\xB8\x89\" num=\"2\" time=\"1421198130999\" seconds=\"3700\"/>"
    "<item name=\"carol\" num=\"0\" time=\"1421198130000\" seconds=\"-5\"/>"
    "<item name=\"bob\" num=\"3\" time=\"1421000000000\" seconds=\"20\"/>"
    "<item name=\"dave\" num=\"4\" seconds=\"18446744073709551615\"/>"
    "</detail><other><item name=\"ignored\"/></other></report>";

TEST(SignInRowsTest, AReportGivesOneRowPerNameWithTheLaterValues) {
    BeijingTime beijing;
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(rows.Parse(kReport, error));
    // Rows stand in the order in which a name first appears: bob stays first although his second
    // item follows carol. The tag name does not matter, so the x element counts, while the item
    // under other gives no row.
    EXPECT_EQ(Names(rows), "bob \xE5\xBC\xA0\xE4\xB8\x89 carol dave ");
    const SignInRow& bob = *rows.Find(wxT("bob"));
    // The later item replaces the values and does not add to them: 3 and 20, not 1 + 3 = 4 and 10
    // + 20 = 30.
    EXPECT_EQ(bob.Count, 3);
    EXPECT_EQ(bob.TimeInMeeting, 20);
    // num 0: not joined, whatever the time; milliseconds dropped, local time.
    EXPECT_EQ(U8(SignInRows::Format(*rows.Find(wxT("carol")))[2]),
              "\xE6\x9C\xAA\xE5\x85\xA5\xE4\xBC\x9A");
    const std::vector<wxString> zhang =
        SignInRows::Format(*rows.Find(wxString::FromUTF8("\xE5\xBC\xA0\xE4\xB8\x89")));
    EXPECT_EQ(zhang[1], wxT("2"));
    // 1421198130999 ms is cut to 1421198130 s, which is 01:15:30 UTC on 14 January 2015 and eight
    // hours later in Beijing. Rounding up would show 31 seconds.
    EXPECT_EQ(zhang[2], wxT("2015_01_14 09:15:30"));
    // 3700 seconds are 3600 + 60 + 40, so one hour, one minute and 40 seconds.
    EXPECT_EQ(zhang[3], wxT("01:01:40"));
    // Negative seconds (as text, or as a signed 64-bit number) count 0.
    EXPECT_EQ(rows.Find(wxT("carol"))->TimeInMeeting, 0);
    EXPECT_EQ(rows.Find(wxT("dave"))->TimeInMeeting, 0);
    // Hours run on past 24 and may take three digits; there is no day part.
    EXPECT_EQ(SignInRows::FormatSpan(100 * 3600 + 61), wxT("100:01:01"));
    // A later report without a name keeps its row; one that is no XML keeps every row.
    ASSERT_TRUE(rows.Parse("<r><detail><i name=\"erin\" num=\"1\"/></detail></r>", error));
    // The four names of the first report plus erin: parsing merges into the rows already there
    // instead of starting from an empty table.
    EXPECT_EQ(rows.Rows().size(), 5u);
    EXPECT_FALSE(rows.Parse("<html><body>Server error", error));
    EXPECT_FALSE(rows.Parse("", error));
    EXPECT_EQ(rows.Rows().size(), 5u);
}

// Join times too large for the toolkit's millisecond clock show as the last
// second of the year 9999 (UTC), and still sort after every other.
TEST(SignInRowsTest, AnAbsurdJoinTimeShowsAsTheLatestTime) {
    BeijingTime beijing;
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(
        rows.Parse("<r><detail>"
                   "<i name=\"max\" num=\"1\" time=\"18446744073709551615\"/>"
                   "<i name=\"past\" num=\"1\" time=\"9223372036854775807\"/>"
                   "<i name=\"last\" num=\"1\" time=\"253402300799000\"/>"
                   "<i name=\"now\" num=\"1\" time=\"1421198130999\"/>"
                   "</detail></r>",
                   error));
    // All three are held at 23:59:59 UTC on the last day of 9999. Beijing is eight hours ahead, so
    // the text is already in the year 10000, with a five-digit year.
    for (const char* name : {"max", "past", "last"})
        EXPECT_EQ(SignInRows::Format(*rows.Find(wxString::FromUTF8(name)))[2],
                  wxT("10000_01_01 07:59:59"))
            << name;
    EXPECT_EQ(SignInRows::Format(*rows.Find(wxT("now")))[2], wxT("2015_01_14 09:15:30"));
    // The sort has to compare the raw times, not the texts: last, past and max show the same text,
    // and a sort by text could not tell them apart. The comparison is unsigned as well, since max
    // would be -1 as a signed number and come first.
    rows.ClickColumn(2);
    EXPECT_EQ(Names(rows), "now last past max ");
}

TEST(SignInRowsTest, ColumnClicksSortAscendingDescendingAscending) {
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(rows.Parse(
        "<r><detail><i name=\"b\" num=\"2\" seconds=\"5\"/><i name=\"a\" num=\"3\" seconds=\"1\"/>"
        "<i name=\"c\" num=\"1\" seconds=\"9\"/></detail></r>",
        error));
    // One click and the state expected after it; order is 1 for ascending and 2 for descending.
    struct Step {
        int column;
        int order;
        const char* names;
    };
    // A click on another column starts ascending, and a second click on the same column turns it
    // round. No item has a time, so the click on column 2 finds only equal keys and must keep the
    // order "c b a " left by the step before. The last step returns to column 0 and gets ascending
    // again, so a column's earlier order is not remembered.
    const Step steps[] = {{1, 1, "c b a "}, {1, 2, "a b c "}, {1, 1, "c b a "}, {2, 1, "c b a "},
                          {0, 1, "a b c "}, {3, 1, "a b c "}, {3, 2, "c b a "}, {0, 1, "a b c "}};
    for (const Step& step : steps) {
        rows.ClickColumn(step.column);
        EXPECT_EQ(rows.GetSortColumn(), step.column);
        EXPECT_EQ(rows.GetSortOrder(), step.order);
        EXPECT_EQ(Names(rows), step.names) << step.column;
    }
}

// The name starts with the date, the month padded to two digits; the time of day, 09:05 here,
// leaves no trace in it.
TEST(SignInRowsTest, TheProposedExportName) {
    EXPECT_EQ(U8(SignInExportName(wxDateTime(14, wxDateTime::Jan, 2015, 9, 5, 0))),
              "2015_01_14_\xE4\xBC\x9A\xE8\xAE\xAE\xE7\xAD\xBE\xE5\x88\xB0\xE8\xA1\xA8.xls");
}

// ---- The panel over the stand-in server ---------------------------------------------------------

class NamedTable : public HxSignInTable {
public:
    // Read through CurrentNames() whenever the panel asks, so a case can change who is present
    // between two fills of the list.
    std::vector<wxString> names;

protected:
    // Replaces the panel's own source of participants, so these cases need no conference room.
    std::vector<wxString> CurrentNames() override { return names; }
};

// One server process serves the whole suite, while the settings, the frame and the panel are made
// anew for each case. SetUp resets the server first, so scripts and request counts of one case do
// not reach the next.
class SignInPanelTest : public popup_test::PopupTest {
protected:
    static void SetUpTestSuite() {
        s_server = new v7test::TestServer();
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    // The settings file, the session id and the server's report are all in place before the panel
    // is created. MakeTable is virtual, so a derived fixture can change how the panel is made
    // without repeating these steps.
    void SetUp() override {
        PopupTest::SetUp();
        ASSERT_TRUE(s_server->Reset());
        const std::string ini = m_folder.Write(
            "version.ini",
            "[report]\nServer=127.0.0.1:" + std::to_string(s_server->Port()) + "\nTestServer=\n");
        meetingdesk::ConfigHolder::Instance()->GetVersion().SetFilePath(
            wxString::FromUTF8(ini.c_str()));
        // The id holds a hyphen and a space on purpose: they travel as %2D and +, so a URL built
        // without encoding would not match. The server's reports are keyed by the plain id.
        meetingdesk::ConfigHolder::Instance()->GetSession().SetSessionID(wxT("s-1 2"));
        Setup(
            R"({"reports": {"s-1 2": [{"name": "bob", "num": 1, "time": 1420000000000, "seconds": 10},
                                      {"name": "carol", "num": 2, "time": 1420000000000, "seconds": 50}]}})");
        m_pFrame = MakeParent();
        m_pTable = MakeTable();
        // Catches a MakeTable whose cast failed, before the pointer is used.
        ASSERT_NE(m_pTable, nullptr);
        ASSERT_TRUE(m_pTable->Create(m_pFrame, wxID_ANY, wxDefaultPosition, wxSize(500, 300)));
        m_pFrame->SetClientSize(500, 300);
        m_pTable->SetSize(0, 0, 500, 300);
    }
    // The panel goes before the settings are released, so it does not outlive them. The pointer is
    // still null when SetUp stopped early.
    void TearDown() override {
        if (m_pTable != nullptr) m_pTable->Destroy();
        meetingdesk::ConfigHolder::Release();
        PopupTest::TearDown();
    }
    // Not to be confused with SetUp: it posts new report data to the server. A failed assertion in
    // here ends only this function, and the calling case runs on with the failure recorded.
    static void Setup(const std::string& json) {
        HttpCurl curl;
        curl.SetProxyUseType(0);
        std::string response, error;
        int status = 0;
        ASSERT_TRUE(curl.Post(s_server->Url("/__signin/setup"), json, response, status, error) &&
                    status == 200);
    }
    // Sends the button's event straight to the panel. ProcessEvent runs the handler before it
    // returns, so the started fetch already shows in the buttons on the next line of a case.
    void Update() {
        wxCommandEvent click(wxEVT_BUTTON, HxSignInTable::ID_UPDATE);
        click.SetEventObject(m_pTable);
        m_pTable->GetEventHandler()->ProcessEvent(click);
    }
    // The fetch an update started has ended: its button, disabled while it runs, is back.
    bool WaitFetchEnded(int limitMs = 30000) {
        // Call it only after Update(): the button is enabled while nothing runs, so the condition
        // would hold at once. Events have to be handled while waiting, otherwise the GUI could not
        // take in the fetch's result.
        return popup_test::RunEventsUntil([&] { return m_pTable->GetUpdateButton()->IsEnabled(); },
                                          limitMs);
    }
    // Counts requests since the server's last Reset(), so a case that resets it midway starts
    // again from 0.
    static int ReportRequests() { return s_server->Count("/tree_meetingSignatureReport.action"); }
    wxString Cell(int row, int column) { return m_pTable->GetList()->GetItemText(row, column); }
    // The panel of a case, not created yet; bob is the one in the conference.
    virtual HxSignInTable* MakeTable() {
        m_pNamed = new NamedTable();
        m_pNamed->names = {wxT("bob")};
        return m_pNamed;
    }

    static inline v7test::TestServer* s_server = nullptr;
    v7test::TempDir m_folder;
    wxFrame* m_pFrame = nullptr;
    HxSignInTable* m_pTable = nullptr;
    NamedTable* m_pNamed = nullptr;  // the same panel, when MakeTable made a NamedTable
};

// The report case runs on the panel made both ways: as a class of the suite's own, and by
// its class name through the GUI library's class information (default construction, then
// Create), as something that knows only the name makes it. Made by name, it takes the
// participants present from the room.
enum class PanelMaking { kAsClass, kByClassName };

// Each case runs once per PanelMaking value; SetUp comes from the base and reaches the overridden
// MakeTable below.
class SignInPanelMakingTest : public SignInPanelTest,
                              public ::testing::WithParamInterface<PanelMaking> {
protected:
    // The base destroys the panel first, then the user collection is released. Both happen while
    // m_room, to which the collection holds a pointer, is still alive as a member of the fixture.
    void TearDown() override {
        SignInPanelTest::TearDown();
        UserCollectionHolder::Release();
    }
    // By class name there is no NamedTable, so m_pNamed stays null and bob has to be present in
    // the room itself. The check on Join is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    HxSignInTable* MakeTable() override {
        if (GetParam() == PanelMaking::kAsClass) return SignInPanelTest::MakeTable();
        EXPECT_TRUE(m_room.Join(5, "bob"));
        UserCollection::Instance()->SetController(&m_room);
        return dynamic_cast<HxSignInTable*>(wxCreateDynamicObject(wxT("HxSignInTable")));
    }
    // Keeps the screenshots of the two runs under different file names.
    static std::string Way() {
        return GetParam() == PanelMaking::kAsClass ? "AsClass" : "ByClassName";
    }

    conference_engine::SimulatedEngine m_room;
};

TEST_P(SignInPanelMakingTest, PresentRowsAreGreenAndCountOnAbsentOnesRedAndStill) {
    Update();
    // Checked before any event is handled: the handler itself disables both buttons, so neither a
    // second update nor an export can be clicked during the fetch.
    EXPECT_FALSE(m_pTable->GetUpdateButton()->IsEnabled());
    EXPECT_FALSE(m_pTable->GetExportButton()->IsEnabled());
    ASSERT_TRUE(WaitFetchEnded());
    EXPECT_EQ(m_pTable->GetUpdateButton()->GetLabel(), wxString::FromUTF8("更新"));
    EXPECT_TRUE(m_pTable->GetUpdateButton()->IsEnabled());
    // The session id travels encoded.
    EXPECT_EQ(m_pTable->GetRequestedUrl(),
              s_server->Url("/tree_meetingSignatureReport.action?sessionId=s%2D1+2"));
    ASSERT_EQ(m_pTable->GetList()->GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), wxT("bob"));
    // Green for bob, who is present; carol is in the report but not among the current names, so
    // her row is red.
    EXPECT_EQ(m_pTable->GetList()->GetItemTextColour(0), wxColour(0, 128, 0));
    EXPECT_EQ(m_pTable->GetList()->GetItemTextColour(1), wxColour(255, 0, 0));
    EXPECT_TRUE(m_pTable->GetTimer().IsRunning());
    // The real timer is stopped so that exactly three ticks count. bob goes from 10 to 13 seconds,
    // while the absent carol stays at 50.
    m_pTable->GetTimer().Stop();
    for (int tick = 0; tick < 3; ++tick) m_pTable->OnTimerTick();
    EXPECT_EQ(Cell(0, 3), wxT("00:00:13"));
    EXPECT_EQ(Cell(1, 3), wxT("00:00:50"));
    // Lays out the frame and handles events for a moment, so the window is painted before the
    // picture is taken.
    m_pFrame->Layout();
    popup_test::RunEvents(100);
    ASSERT_TRUE(
        v7test::SaveWindowSnapshot(m_pFrame, popup_test::ScreenshotPath("sign_in_table_" + Way())));
}

INSTANTIATE_TEST_SUITE_P(BothWays, SignInPanelMakingTest,
                         ::testing::Values(PanelMaking::kAsClass, PanelMaking::kByClassName),
                         [](const ::testing::TestParamInfo<PanelMaking>& info) {
                             // gtest adds this text to the test's name, so it must be unique and
                             // free of spaces and punctuation.
                             return info.param == PanelMaking::kAsClass ? "AsClass" : "ByClassName";
                         });

TEST_F(SignInPanelTest, FiveUnknownNamesTriggerExactlyOneRefresh) {
    Update();
    ASSERT_TRUE(WaitFetchEnded());
    // The report knows only bob and carol, so x1 to x5 have no row.
    m_pNamed->names = {wxT("bob"), wxT("x1"), wxT("x2"), wxT("x3"), wxT("x4"), wxT("x5")};
    // Filling the list is what starts the refresh here; the case does not press the button again.
    m_pTable->FillList();
    // Both conditions are needed: the server counts a request before its answer is handled, and
    // the button is also enabled before a refresh starts. Requests are counted from the start of
    // the case, so 2 means the first update and one refresh for all five names.
    auto fetched = [&](int requests) {
        return popup_test::RunEventsUntil(
            [&] {
                return ReportRequests() == requests && m_pTable->GetUpdateButton()->IsEnabled();
            },
            30000);
    };
    ASSERT_TRUE(fetched(2));
    // The refresh's own list drew the unknown names again without asking once more.
    popup_test::RunEvents(300);
    EXPECT_EQ(ReportRequests(), 2);
    // Nothing is left pending: the next unknown name asks again, once.
    m_pNamed->names.push_back(wxT("x6"));
    m_pTable->FillList();
    ASSERT_TRUE(fetched(3));
    popup_test::RunEvents(300);
    EXPECT_EQ(ReportRequests(), 3);
}

TEST_F(SignInPanelTest, TheFailureTable) {
    // A good fetch first, so there are two rows that the failures below could lose.
    Update();
    ASSERT_TRUE(WaitFetchEnded());
    // Either rule scripts the server's answer or setup replaces its report data; a null leaves
    // that part out. label is the button text expected afterwards, and logged says whether the
    // parse error must be in the log.
    struct Case {
        const char* rule;
        const char* setup;
        const char* label;
        bool logged;
    };
    // A status 500, a dropped connection and a stall end with the failure label. The unreadable
    // body differs: the transfer itself succeeded, so the button gets its normal label and only
    // the log tells of the error.
    const Case cases[] = {
        {R"({"path": "/tree_meetingSignatureReport.action", "status": 500, "body": "no"})", nullptr,
         "更新失败", false},
        {R"({"path": "/tree_meetingSignatureReport.action", "fault": {"drop": true}})", nullptr,
         "更新失败", false},
        {nullptr, R"({"body": "<html><p>not a report"})", "更新", true},
        {R"({"path": "/tree_meetingSignatureReport.action", "body": "x", "fault": {"stall": 20}})",
         nullptr, "更新失败", false},
    };
    // Far below the stall of 20 in the last case, so that one ends by the panel's timeout and not
    // by the server's answer.
    m_pTable->SetRequestTimeout(2);
    for (const Case& c : cases) {
        // Removes the rule of the case before, which would otherwise answer this one too.
        ASSERT_TRUE(s_server->Reset());
        if (c.rule) {
            ASSERT_TRUE(s_server->Script(c.rule));
        }
        if (c.setup) Setup(c.setup);
        Update();
        ASSERT_TRUE(WaitFetchEnded()) << c.label;
        EXPECT_EQ(U8(m_pTable->GetUpdateButton()->GetLabel()), c.label);
        EXPECT_TRUE(m_pTable->GetUpdateButton()->IsEnabled());
        // A failed update does not stop the count: the old rows keep running.
        EXPECT_TRUE(m_pTable->GetTimer().IsRunning());
        // The rows stay.
        EXPECT_EQ(m_pTable->GetList()->GetItemCount(), 2);
        if (c.logged) {
            EXPECT_NE(popup_test::LogText().find("Load xml error:<html><p>not a report"),
                      std::string::npos);
        }
    }
}

TEST_F(SignInPanelTest, TheTestServerIsASettingAndItsReportGoesToTheLogFolder) {
    const std::string ini =
        m_folder.Write("version.ini", "[report]\nServer=127.0.0.1:1\nTestServer=127.0.0.1:" +
                                          std::to_string(s_server->Port()) + "\nUseTestServer=1\n");
    meetingdesk::ConfigHolder::Instance()->GetVersion().SetFilePath(
        wxString::FromUTF8(ini.c_str()));
    Update();
    ASSERT_TRUE(WaitFetchEnded());
    EXPECT_TRUE(HxSignInTable::IsTestDriverPresent());
    EXPECT_EQ(m_pTable->GetUpdateButton()->GetLabel(), wxString::FromUTF8("更新"));
    const std::string dump = v7test::ReadFileText(GetPellinord7ProfileDir() +
                                                  "/Log/\xE7\xAD\xBE\xE5\x88\xB0\xE8\xA1\xA8.xml");
    EXPECT_NE(dump.find("name=\"carol\""), std::string::npos) << dump;
    // Without the switch the report server is asked and nothing is kept.
    m_folder.Write("version.ini",
                   "[report]\nServer=127.0.0.1:" + std::to_string(s_server->Port()) + "\n");
    // The file was rewritten without another SetFilePath, so this relies on the switch and the
    // address being read again for the new fetch.
    Update();
    ASSERT_TRUE(WaitFetchEnded());
    EXPECT_FALSE(HxSignInTable::IsTestDriverPresent());
    EXPECT_EQ(ReportRequests(), 2);
}

TEST_F(SignInPanelTest, ThePanelIsMadeByItsClassName) {
    wxObject* made = wxCreateDynamicObject(wxT("HxSignInTable"));
    auto* table = dynamic_cast<HxSignInTable*>(made);
    ASSERT_NE(table, nullptr);
    // Only the parent is given, so the defaults of Create must be enough. Until a fetch there are
    // the four columns but no rows, and no timer runs.
    ASSERT_TRUE(table->Create(m_pFrame));
    EXPECT_EQ(table->GetList()->GetColumnCount(), 4);
    EXPECT_EQ(table->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(table->GetTimer().IsRunning());
    // TearDown knows only m_pTable, so this second panel is destroyed here.
    table->Destroy();
}

TEST_F(SignInPanelTest, GoingAwayDuringAFetchStopsTheWorker) {
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/tree_meetingSignatureReport.action", "body": "x", "fault": {"stall": 60}})"));
    Update();
    // Waits until the request has reached the server, so the worker is in the middle of its
    // transfer when the panel goes, not just about to start.
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return s_server->Count("/tree_meetingSignatureReport.action") == 1; }, 10000));
    // The destructor stops and joins the worker; a stalled server does not hold it.
    m_pTable->Destroy();
    // Destroy() deletes a child window at once, so m_pTable would dangle. A new panel on the same
    // frame gives TearDown a live one to destroy.
    m_pTable = m_pNamed = new NamedTable();
    ASSERT_TRUE(m_pTable->Create(m_pFrame));
}

// ---- The export --------------------------------------------------------------------------------

std::string RunText(const std::string& command) {
    // Runs the command through the shell and collects its standard output; callers add 2>&1 to see
    // error messages too. The exit status is dropped and a pipe that cannot be opened gives an
    // empty text, so a failure shows only in the text returned.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// These cases work on SignInRows alone and need neither the panel nor the server.
class SignInExportTest : public ::testing::Test {
protected:
    // Returns the path even when the export failed; the failure is recorded here, and the reading
    // that follows then finds no usable file.
    std::string Export(SignInRows& rows) {
        const std::string path = m_folder.Path() + "/report.xls";
        std::string error;
        EXPECT_TRUE(rows.ExportXls(path, error)) << error;
        return path;
    }
    v7test::TempDir m_folder;
};

TEST_F(SignInExportTest, XlrdReadsThreeSheetsWithTheTitlesAndTheRowsInTheirOrder) {
    BeijingTime beijing;
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(rows.Parse(kReport, error));
    rows.ClickColumn(0);  // by name, ascending
    const std::string path = Export(rows);
    const std::string bytes = v7test::ReadFileText(path);
    ASSERT_GE(bytes.size(), 8u);
    // The signature that opens a compound file, the container of the binary .xls format.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4));
    // join accepts only strings, and xlrd returns number cells as floats, so the script fails
    // unless counts and times are stored as text too.
    const std::string script =
        "import sys, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1])\n"
        "print(book.nsheets)\n"
        "sheet = book.sheet_by_index(0)\n"
        "for r in range(sheet.nrows):\n"
        "    print('|'.join(sheet.cell_value(r, c) for c in range(sheet.ncols)))\n";
    const std::string scriptPath = m_folder.Write("read.py", script);
    const std::string out = RunText("/usr/bin/python3 " + scriptPath + " " + path + " 2>&1");
    // First the number of sheets, then the title row and the rows in sorted order, with the
    // non-ASCII name after the Latin ones. bob's 1421000000 s is 18:13:20 UTC on 11 January, hence
    // 02:13:20 on the 12th. dave has no time, which counts as 0 and shows as the epoch in Beijing
    // time; carol's count of 0 gives the text for not joined.
    const std::string expected =
        "3\n"
        "\xE7\x94\xA8\xE6\x88\xB7\xE5\x90\x8D|\xE8\xBF\x9B\xE4\xBC\x9A\xE6\xAC\xA1\xE6\x95\xB0|"
        "\xE8\xBF\x9B\xE4\xBC\x9A\xE6\x97\xB6\xE9\x97\xB4|\xE5\x9C\xA8\xE4\xBC\x9A\xE6\x97\xB6\xE9\x97\xB4\n"
        "bob|3|2015_01_12 02:13:20|00:00:20\n"
        "carol|0|\xE6\x9C\xAA\xE5\x85\xA5\xE4\xBC\x9A|00:00:00\n"
        "dave|4|1970_01_01 08:00:00|00:00:00\n"
        "\xE5\xBC\xA0\xE4\xB8\x89|2|2015_01_14 09:15:30|01:01:40\n";
    EXPECT_EQ(out, expected);

    // LibreOffice Calc, where it is installed (its spreadsheet library beside
    // soffice), reads the same cells.
    if (RunText("test -e /usr/lib/libreoffice/program/libsclo.so && echo calc").empty()) return;
    const std::string outDir = m_folder.Path() + "/csv";
    // HOME points into the temporary folder, so soffice keeps its profile there and leaves the
    // user's own alone. 44 and 34 are the character codes of the comma and the double quote, the
    // separator and the text mark of the csv.
    const std::string converted = RunText(
        "HOME=" + m_folder.Path() +
        " soffice --headless --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 --outdir " +
        outDir + " " + path + " 2>&1");
    // soffice names its output after the input, so report.xls becomes report.csv.
    const std::string csv = v7test::ReadFileText(outDir + "/report.csv");
    EXPECT_NE(csv.find("bob,3,2015_01_12 02:13:20,00:00:20"), std::string::npos)
        << csv << converted;
    EXPECT_NE(csv.find("\xE5\xBC\xA0\xE4\xB8\x89,2,2015_01_14 09:15:30,01:01:40"),
              std::string::npos)
        << csv;
}

TEST_F(SignInExportTest, ALargeWorkbookReadsBackWhole) {
    // Large enough for the compound file's big sectors and several allocation blocks.
    std::string report = "<r><detail>";
    for (int i = 0; i < 20000; ++i)
        report += "<i name=\"\xE5\xBC\xA0" + std::to_string(i) + "\" num=\"1\" seconds=\"" +
                  std::to_string(i) + "\"/>";
    report += "</detail></r>";
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(rows.Parse(report, error));
    const std::string path = Export(rows);
    // Row 0 holds the titles, so item i stands in row i + 1 and row 20000 is the last item, 19999.
    const std::string scriptPath = m_folder.Write(
        "count.py",
        "import sys, xlrd\nsheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(sheet.nrows, sheet.cell_value(20000, 0), sheet.cell_value(20000, 3))\n");
    // 20001 rows are the 20000 items and the titles, and 19999 s is 5 h 33 min 19 s. The literal
    // is split because a hex escape takes in every hex digit after it, and would swallow the
    // 19999.
    EXPECT_EQ(RunText("/usr/bin/python3 " + scriptPath + " " + path + " 2>&1"),
              "20001 \xE5\xBC\xA0"
              "19999 05:33:19\n");
}

TEST_F(SignInExportTest, AnExportLeavesTheProcessLocaleAlone) {
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Copied, because a later setlocale call may overwrite the returned text. Setting LC_ALL in
    // the environment changes nothing by itself; only code that calls setlocale with an empty name
    // would take it up, and this comparison would show that.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    SignInRows rows;
    std::string error;
    ASSERT_TRUE(rows.Parse(kReport, error));
    Export(rows);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    const std::string ini = m_folder.Path() + "/general.ini";
    meetingdesk::CGeneralConfig general;
    general.SetFilePath(wxString::FromUTF8(ini.c_str()));
    // No general.ini exists yet, so reading must succeed on a missing file and Save() writes the
    // values held by default.
    ASSERT_TRUE(general.ReadConfig());
    ASSERT_TRUE(general.Save());
    // Under a German locale the number would be written as 1,00, so the point shows that the saved
    // settings are not affected by it.
    EXPECT_NE(v7test::ReadFileText(ini).find("AGCFactor=1.00"), std::string::npos);
    ::unsetenv("LC_ALL");
}

TEST_F(SignInExportTest, AFailedSaveIsAnErrorAndLeavesNothing) {
    SignInRows rows;
    std::string error;
    // The temporary folder has no folder called missing, so the output cannot be created. The
    // export must return false with a text in error.
    EXPECT_FALSE(rows.ExportXls(m_folder.Path() + "/missing/report.xls", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(v7test::ReadFileText(m_folder.Path() + "/missing/report.xls.part").empty());
}

}  // namespace
