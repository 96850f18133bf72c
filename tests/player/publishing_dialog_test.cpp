// Publishing to the management server with its dialog on the test's X display: the
// general information dialog (what it shows, its checks, what it saves, the LMS course
// and folder lists and its worker), the preparation checks and prompts, and the road to
// the server end to end against the stand-in server. Pictures of the dialog go to
// build/test/artifacts/player_publishing.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "document/info_xml.h"
#include "player_test_support.h"
#include "publishing/doc_publisher.h"
#include "publishing/general_info_dialog.h"
#include "publishing/lumora_config_xml.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "publishing_road_fixture.h"
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "test_paths.h"
#include "test_proxies.h"
#include "v7_common/program_dir.h"
#include "wait_until.h"
#include "window_snapshot.h"
#include "wx_test_app.h"

namespace {

using namespace publishing_test;
using namespace publishing_road;
using player::GeneralInfoDialog;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The toolkit's base is started by the player tests' environment; the application it
// makes is a windowed one, on the display scripts/test gives.
class DialogTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
// Runs during static initialisation, before the environment's SetUp calls wxInitialize. Set any
// later, the initializer would come too late to decide which application object is made.
[[maybe_unused]] const bool g_windowedApp = [] {
    wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new DialogTestApp; });
    return true;
}();

[[maybe_unused]] auto* const g_runtime = ::testing::AddGlobalTestEnvironment(
    new publishing_test::RuntimeFolderEnvironment("v7-dialog-runtime"));

// The RMS tests count their rows in this order, so r2 is row 1.
const std::vector<RoleEntry> kRoles = {{"r1", "Teacher"}, {"r2", "Assistant"}, {"r3", "Student"}};

// The record names group 12 with an empty name and row 1 is still ticked, so a row is matched by
// its id and not by its name.
TEST_F(PublishDialogTest, APlainServerShowsTheGroupsInAlternateRows) {
    m_record.securityType = player::kSecurityGroups;
    m_record.securityGroups = {{"12", ""}};
    GeneralInfoDialog& dialog = Open("Tumblevorn");
    ASSERT_EQ(dialog.GetRowCount(), 3);
    EXPECT_FALSE(dialog.IsRowChecked(0));
    EXPECT_TRUE(dialog.IsRowChecked(1));
    EXPECT_EQ(dialog.GetRowBackground(0), wxColour(255, 255, 255));
    EXPECT_EQ(dialog.GetRowBackground(1), wxColour(220, 220, 220));
    EXPECT_EQ(dialog.GetRowBackground(2), wxColour(255, 255, 255));
    EXPECT_TRUE(Control<wxRadioButton>(GeneralInfoDialog::ID_COMPANY)->GetValue());
    EXPECT_FALSE(Control<wxRadioButton>(GeneralInfoDialog::ID_RMS)->IsShown());
    EXPECT_EQ(Control<wxTextCtrl>(GeneralInfoDialog::ID_TITLE)->GetValue(), "rec_140711_020210");
    // Opening the dialog already writes the default title into the record, without OK or
    // SaveValues.
    EXPECT_EQ(m_record.courseTitle, "rec_140711_020210");
    Snapshot("general-info-plain");

    // Without a group of the record, the company's own row is ticked.
    m_record.securityGroups.clear();
    // The record says \"acme\" in lower case, while SaveValues elsewhere reads row 2 as group 20,
    // \"Acme\": the company is matched to its row without regard to case.
    m_record.company = "acme";
    GeneralInfoDialog& again = Open("Tumblevorn");
    EXPECT_TRUE(again.IsRowChecked(2));
    EXPECT_FALSE(again.IsRowChecked(0));
}

// The list of roles is a single choice with a colour that runs down from the tick. With r2 chosen,
// row 0 stays black while rows 1 and 2 turn blue.
TEST_F(PublishDialogTest, RmsTicksTheChosenRoleAndColoursItAndThoseBelow) {
    m_record.rmsRoles = {{"r2", "Assistant"}};
    GeneralInfoDialog& dialog = Open("rms", kRoles);
    // Nothing in this test sets the type; opening the dialog for this kind of server does.
    EXPECT_EQ(m_record.securityType, player::kSecurityRmsAuth);
    EXPECT_TRUE(Control<wxRadioButton>(GeneralInfoDialog::ID_RMS)->GetValue());
    EXPECT_FALSE(Control<wxRadioButton>(GeneralInfoDialog::ID_COMPANY)->IsShown());
    ASSERT_EQ(dialog.GetRowCount(), 3);
    EXPECT_TRUE(dialog.IsRowChecked(1));
    EXPECT_EQ(dialog.GetRowTextColour(0), *wxBLACK);
    EXPECT_EQ(dialog.GetRowTextColour(1), wxColour(0, 0, 255));
    EXPECT_EQ(dialog.GetRowTextColour(2), wxColour(0, 0, 255));
    Snapshot("general-info-rms");

    // Ticking row 2 unticks the others; unticking the last ticks row 0 again.
    dialog.CheckRow(2, true);
    // CheckRow changes only the tick. OnListToggled then applies the single-choice rule and the
    // colours, so the test calls both, in this order.
    dialog.OnListToggled(2);
    EXPECT_FALSE(dialog.IsRowChecked(1));
    EXPECT_EQ(dialog.GetRowTextColour(1), *wxBLACK);
    dialog.CheckRow(2, false);
    dialog.OnListToggled(2);
    // Row 2 was the only tick left, so taking it away leaves none and the dialog falls back to row
    // 0.
    EXPECT_TRUE(dialog.IsRowChecked(0));

    // Without a role of the record, row 0.
    m_record.rmsRoles.clear();
    EXPECT_TRUE(Open("rms", kRoles).IsRowChecked(0));
}

// Follows the course and folder lists from the server's answers to the saved record. The server
// sends beta, Alpha and gamma in that order, and only beta comes with folders, which decides when
// a second request is needed.
TEST_F(PublishDialogTest, BlackboardListsTheCoursesWithoutRegardToCase) {
    ASSERT_TRUE(SetUpService(
        *s_server, "/__publishing/setup",
        R"({"lms_courses": "<Morvanex><RetCode>1</RetCode><Courses>)"
        R"(<Course display_id=\"beta\" format=\"topics\"><Folder><Item Folder_Name=\"\" Section=\"2\"/>)"
        R"(<Item Folder_Name=\"Intro\" Section=\"\"/></Folder></Course>)"
        R"(<Course display_id=\"Alpha\" format=\"weeks\" start_date=\"2025-03-03\"/>)"
        R"(<Course display_id=\"gamma\"/></Courses></Morvanex>",)"
        R"("lms_folders": "<Morvanex><RetCode>1</RetCode><Course><Folder>)"
        R"(<Item Folder_Name=\"\" Section=\"2\"/></Folder></Course></Morvanex>"})"));
    m_record.securityType = player::kSecurityCourseUsersOnly;
    GeneralInfoDialog& dialog = Open("Blackboard");
    // The courses come from a worker, so the choices may be read only after it has delivered them.
    ASSERT_TRUE(CoursesLoaded());
    auto* courses = Control<wxChoice>(GeneralInfoDialog::ID_COURSE);
    auto* folders = Control<wxChoice>(GeneralInfoDialog::ID_FOLDER);
    ASSERT_EQ(courses->GetCount(), 3u);
    EXPECT_EQ(courses->GetString(0), "Alpha");
    EXPECT_EQ(courses->GetString(1), "beta");
    EXPECT_EQ(courses->GetString(2), "gamma");
    EXPECT_TRUE(Control<wxRadioButton>(GeneralInfoDialog::ID_COURSE_USERS)->GetValue());
    EXPECT_FALSE(Control<wxChoice>(GeneralInfoDialog::ID_CATEGORY)->IsShown());
    // Alpha is not the server's first course: its folders are asked for.
    EXPECT_EQ(Targets(*s_server, "/lms/folder_list").size(), 1u);
    // The whole target is compared, so the names, order and values of the query parameters are
    // fixed here as well.
    EXPECT_EQ(
        Targets(*s_server, "/lms/folder_list"),
        std::vector<std::string>{"/lms/folder_list?courseid=Alpha&key=key&common_qms_unique=Q1"});
    ASSERT_EQ(folders->GetCount(), 1u);
    // The folder has no name, so its label comes from the course's weeks format. Week 1 starts on
    // 3 March 2025, section 2 starts seven days later on 10 March and ends six days after that on
    // 16 March.
    EXPECT_EQ(folders->GetString(0), "10 March - 16 March");
    Snapshot("general-info-blackboard");

    // The server's first course brings its folders along.
    courses->SetSelection(1);
    // Selecting an item from code sends no choice event in wxWidgets, so the test itself calls
    // what a user's pick would lead to.
    dialog.RefreshFolders();
    // Still one request, the earlier one for Alpha: beta's folders came with the course list.
    EXPECT_EQ(Targets(*s_server, "/lms/folder_list").size(), 1u);
    ASSERT_EQ(folders->GetCount(), 2u);
    // The topics format labels an unnamed section by its number, here 2, while a named folder
    // shows its own name.
    EXPECT_EQ(folders->GetString(0), "Topic 2");
    EXPECT_EQ(folders->GetString(1), "Intro");
    // CheckInput also refuses an empty author, so one is typed here to leave the missing folder as
    // the only reason for a refusal below.
    Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
    for (int pick : {0, 1}) {
        folders->SetSelection(pick);
        dialog.SaveValues();
        // What is saved is not always what is shown: the unnamed folder labelled \"Topic 2\" is
        // stored as its section number \"2\", the named one as \"Intro\".
        EXPECT_EQ(m_record.lmsFolderName, pick == 0 ? "2" : "Intro");
        EXPECT_EQ(m_record.lmsCourseId, "beta");
        EXPECT_TRUE(m_record.toBlackboard);
        EXPECT_EQ(m_record.securityType, player::kSecurityCourseUsersOnly);
    }
    // No folder chosen: Blackboard asks for one.
    folders->SetSelection(wxNOT_FOUND);
    m_messages.clear();
    EXPECT_FALSE(dialog.CheckInput());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Warning: Please select folder"});
}

// The folder list holds one item more than the server sent. The empty item at index 0 is selected
// from the start and stands for no choice, which this kind of server accepts.
TEST_F(PublishDialogTest, MoodleStartsTheFoldersWithAnEmptyItemAndNeverAsksForOne) {
    ASSERT_TRUE(SetUpService(
        *s_server, "/__publishing/setup",
        R"({"lms_courses": "<Morvanex><RetCode>1</RetCode><Courses><Course display_id=\"m1\">)"
        R"(<Folder><Item Folder_Name=\"News\" Section=\"1\"/></Folder></Course></Courses></Morvanex>"})"));
    m_record.securityType = player::kSecurityCourseUsersOnly;
    // A value from before, to show that saving with the empty item selected leaves the folder name
    // alone and does not clear it.
    m_record.lmsFolderName = "kept";
    GeneralInfoDialog& dialog = Open("moodle");
    ASSERT_TRUE(CoursesLoaded());
    auto* folders = Control<wxChoice>(GeneralInfoDialog::ID_FOLDER);
    ASSERT_EQ(folders->GetCount(), 2u);
    EXPECT_EQ(folders->GetString(0), "");
    EXPECT_EQ(folders->GetSelection(), 0);
    Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
    EXPECT_TRUE(dialog.CheckInput());
    dialog.SaveValues();
    EXPECT_EQ(m_record.lmsFolderName, "kept");
    EXPECT_TRUE(m_record.toMoodle);
    folders->SetSelection(wxNOT_FOUND);
    // Passes even with nothing selected at all, where the Blackboard dialog warns.
    EXPECT_TRUE(dialog.CheckInput());
}

// Two ways for the course list to fail, one before any list can be asked for and one when the
// server refuses the key. Each must show exactly one error, leave the course choice empty and so
// make CheckInput refuse.
TEST_F(PublishDialogTest, ListFailuresAreShownAndLeaveTheChoicesEmpty) {
    struct Case {
        const char* name;
        bool courseUrl;
        const char* setup;
        const char* message;
    } cases[] = {
        {"no course-list address", false, "{}", "Error: Tumblevorn is outdated and incompatible"},
        {"a key refused", true, R"({"lms_key": "0|no"})", "Error: Connect LMS error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", c.setup));
        const std::string base = "http://" + Host();
        // Sets the LMS addresses again for each case, before Open, because the dialog asks for its
        // courses on opening. The first case leaves the course-list address empty and the second
        // gives it, so that the second gets as far as the refused key.
        m_publisher->SetLmsUrls(
            wxString::FromUTF8(base + "/lms/get_key"), "",
            c.courseUrl ? wxString::FromUTF8(base + "/lms/course_list") : wxString(), "", "Q1");
        m_messages.clear();
        GeneralInfoDialog& dialog = Open("Blackboard");
        ASSERT_TRUE(CoursesLoaded());
        // Waits for the message separately, as the end of loading does not by itself show that the
        // error has been reported.
        ASSERT_TRUE(v7test::RunUntil([&] { return !m_messages.empty(); }, 20000));
        EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Control<wxChoice>(GeneralInfoDialog::ID_COURSE)->GetCount(), 0u);
        // With an author typed, the missing course is the only thing left for CheckInput to
        // refuse.
        Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
        m_messages.clear();
        EXPECT_FALSE(dialog.CheckInput());
        EXPECT_EQ(m_messages, std::vector<std::string>{"Warning: Please select course"});
    }
}

// The server stalls for half a minute; a stop that waited for it would take that long, one
// that works ends in a fraction of it even on a busy machine.
TEST_F(PublishDialogTest, ClosingTheDialogStopsTheCourseRequest) {
    constexpr int kStallSeconds = 30;
    // A third of the stall, 10 seconds: long enough for a slow machine, yet far below the 30 a
    // waiting stop would need.
    constexpr auto kWellBeforeTheStallEnds = std::chrono::seconds(kStallSeconds / 3);
    ASSERT_TRUE(
        s_server->Script(R"({"path": "/lms/course_list", "body": "x", "fault": {"stall": )" +
                         std::to_string(kStallSeconds) + "}}"));
    Open("Blackboard");
    // The request must have reached the server before the dialog goes. Otherwise the worker might
    // be stopped before it ever blocked, and the short time would prove nothing.
    ASSERT_TRUE(v7test::WaitUntil([] { return s_server->Count("/lms/course_list") == 1; }));
    EXPECT_TRUE(m_dialog->IsCourseWorkerRunning());
    const auto start = Clock::now();
    delete m_dialog;
    // The test deleted the dialog itself, so the fixture's pointer is cleared to keep anything
    // from using it again.
    m_dialog = nullptr;
    EXPECT_LT(Clock::now() - start, kWellBeforeTheStallEnds);
    // Nothing of the stopped request arrives afterwards.
    v7test::RunEvents(50);
    EXPECT_TRUE(m_messages.empty());

    // Cancel does the same with the dialog still there.
    Open("Blackboard");
    // The server's count goes on from the first dialog's request, so 2 means that the second
    // dialog's request has arrived.
    ASSERT_TRUE(v7test::WaitUntil([] { return s_server->Count("/lms/course_list") == 2; }));
    const auto cancelled = Clock::now();
    v7test::Click(m_dialog, wxID_CANCEL);
    // The worker has to be finished by the time the click returns; nothing is waited for in
    // between.
    EXPECT_FALSE(m_dialog->IsCourseWorkerRunning());
    EXPECT_LT(Clock::now() - cancelled, kWellBeforeTheStallEnds);
    EXPECT_EQ(m_dialog->GetReturnCode(), wxID_CANCEL);
}

// Each case starts from input that passes, spoils or changes one thing through prepare, and
// expects either no refusal or exactly one warning.
TEST_F(PublishDialogTest, CheckInputRefusesInItsOrder) {
    // The e-mail cases mark the limits of the last part of the address: two letters as in \"co\"
    // pass, one letter and seven letters are refused. An empty address passes, so the field is
    // optional.
    struct Case {
        const char* name;
        const char* kind;
        // The lambdas capture nothing and get the fixture as an argument, so the table can be
        // built before any dialog is open.
        std::function<void(PublishDialogTest&)> prepare;
        const char* message;  // nullptr: passes
    } cases[] = {
        {"empty title", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_TITLE, ""); },
         "Please enter title"},
        {"empty author", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_AUTHOR, ""); },
         "Please enter Author name"},
        {"empty access code", "Tumblevorn",
         [](PublishDialogTest& t) { t.Select(GeneralInfoDialog::ID_ACCESS_CODE_RADIO); },
         "Please enter Access code."},
        {"no ticked group", "Tumblevorn",
         [](PublishDialogTest& t) {
             // The record's group is ticked on opening, so every row has to be cleared to reach
             // the state without a group.
             for (int row = 0; row < t.m_dialog->GetRowCount(); ++row)
                 t.m_dialog->CheckRow(row, false);
         },
         "Please select authentication group from security group list box"},
        {"rms with school groups: row 0 alone is not enough", "rms", [](PublishDialogTest&) {},
         "Please select at least one RMS role or one RMS group"},
        {"rms without school groups", "rms",
         [](PublishDialogTest& t) { t.m_dialog->CheckRow(0, false); },
         "Please select authentication role from security role list box"},
        {"e-mail of many kinds", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_EMAIL, "a.b%c+d-e_f@x-y.co"); },
         nullptr},
        {"e-mail ending in one letter", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_EMAIL, "a@b.c"); },
         " Please enter a valid email address!"},
        {"e-mail ending in seven letters", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_EMAIL, "a@b.abcdefg"); },
         " Please enter a valid email address!"},
        {"e-mail empty", "Tumblevorn",
         [](PublishDialogTest& t) { t.Type(GeneralInfoDialog::ID_EMAIL, ""); }, nullptr},
        {"a format without category", "Tumblevorn",
         [](PublishDialogTest& t) {
             t.Control<wxCheckBox>(GeneralInfoDialog::ID_MP3)->SetValue(true);
             // Index 0 counts as no category chosen. The next case differs only in picking index
             // 2, and passes.
             t.Control<wxChoice>(GeneralInfoDialog::ID_CATEGORY)->SetSelection(0);
         },
         "Please select category"},
        {"a format with its category", "Tumblevorn",
         [](PublishDialogTest& t) {
             t.Control<wxCheckBox>(GeneralInfoDialog::ID_MP3)->SetValue(true);
             t.Control<wxChoice>(GeneralInfoDialog::ID_CATEGORY)->SetSelection(2);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new publisher for each case, so that school group flags set for one case do not carry
        // over to the next.
        m_publisher = std::make_unique<player::DocPublisherImp>();
        // The case's name takes part in the set-up. \"rms with school groups\" contains \"with
        // school\", while \"rms without school groups\" does not, since \"out\" follows \"with\".
        // Renaming a case can therefore change what it tests.
        if (std::string(c.kind) == "rms" &&
            std::string(c.name).find("with school") != std::string::npos)
            m_publisher->SetSchoolGroupFlags(true, false);
        m_record = player::PublishInfo();
        m_record.securityType = player::kSecurityGroups;
        // Group 7 gives the plain server's list a ticked row, without which every such case would
        // stop at the missing group.
        m_record.securityGroups = {{"7", "Sales"}};
        Open(c.kind, kRoles);
        // The author comes before prepare, so that the case about an empty author can clear it
        // again.
        Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
        c.prepare(*this);
        m_messages.clear();
        const bool passes = m_dialog->CheckInput();
        EXPECT_EQ(passes, c.message == nullptr);
        if (c.message) {
            // The e-mail message starts with a blank of its own, so its full text has two blanks
            // after the colon.
            EXPECT_EQ(m_messages, std::vector<std::string>{std::string("Warning: ") + c.message});
        }
    }
}

// SaveValues copies the state of the controls into the record without checking it. The steps below
// change the controls and save again with the same dialog, so each save has to replace the type
// stored by the one before.
TEST_F(PublishDialogTest, SaveValuesStoresWhatTheDialogShows) {
    m_record.securityType = player::kSecurityCourseUsersOnly;
    // The time of day is there to show that the date picker replaces the date alone: 2020-05-06
    // 07:08:09 with 3 February 2021 picked becomes 2021-02-03 07:08:09.
    m_record.createDate = "2020-05-06 07:08:09";
    GeneralInfoDialog& dialog = Open("Tumblevorn");
    // A plain server knows no course users.
    EXPECT_EQ(m_record.securityType, player::kSecurityGroups);
    EXPECT_EQ(m_record.courseTitle, "rec_140711_020210");
    Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
    Type(GeneralInfoDialog::ID_TITLE, "");
    Control<wxDatePickerCtrl>(GeneralInfoDialog::ID_CREATE_DATE)
        ->SetValue(wxDateTime(3, wxDateTime::Feb, 2021));
    // An invalid wxDateTime leaves the picker without a date, which is saved as the fixed far date
    // 2038-01-01 00:00:00.
    Control<wxDatePickerCtrl>(GeneralInfoDialog::ID_EXPIRE_DATE)->SetValue(wxDateTime());
    // All three rows are set explicitly, whatever the dialog ticked on opening. Rows 0 and 2 are
    // then saved as groups 7 and 20, in row order.
    dialog.CheckRow(0, true);
    dialog.CheckRow(1, false);
    dialog.CheckRow(2, true);
    dialog.SaveValues();
    EXPECT_EQ(m_record.createDate, "2021-02-03 07:08:09");
    EXPECT_EQ(m_record.expireDate, "2038-01-01 00:00:00");
    // The empty title is stored as it is. Refusing it is CheckInput's work, which SaveValues does
    // not do.
    EXPECT_EQ(m_record.courseTitle, "");
    EXPECT_EQ(m_record.securityType, player::kSecurityGroups);
    ASSERT_EQ(m_record.securityGroups.size(), 2u);
    EXPECT_EQ(m_record.securityGroups[0], (player::GroupEntry{"7", "Sales"}));
    EXPECT_EQ(m_record.securityGroups[1], (player::GroupEntry{"20", "Acme"}));

    // Access code, then none.
    Select(GeneralInfoDialog::ID_ACCESS_CODE_RADIO);
    Type(GeneralInfoDialog::ID_ACCESS_CODE, "c0de");
    dialog.SaveValues();
    // The selected radio button decides the type, although rows 0 and 2 of the group list are
    // still ticked.
    EXPECT_EQ(m_record.securityType, player::kSecurityAccessCode);
    EXPECT_EQ(m_record.accessCode, "c0de");
    Select(GeneralInfoDialog::ID_NONE);
    dialog.SaveValues();
    EXPECT_EQ(m_record.securityType, player::kSecurityNone);

    // The empty title is set at once, even when the author then cancels.
    m_record = player::PublishInfo();
    Open("Tumblevorn");
    v7test::Click(m_dialog, wxID_CANCEL);
    EXPECT_EQ(m_record.courseTitle, "rec_140711_020210");
}

// Roles and groups share one list but are saved into separate vectors. Of two groups whose ids
// differ only in case the first is kept, so g1 stays \"One\" and G1 is dropped.
TEST_F(PublishDialogTest, RmsRolesAndGroupsInRowOrderWithoutCaseTwins) {
    m_publisher->SetSchoolGroupFlags(true, false);
    GeneralInfoDialog& dialog = Open("rms", kRoles);
    // The test never ticks these groups, yet they are saved: rows added this way come ticked.
    dialog.AddRmsGroups({{"g1", "One"}, {"G1", "One again"}, {"g2", "Two"}});
    // Without OnListToggled the single-choice rule does not run, so row 0 has to be unticked by
    // hand before row 1 is ticked.
    dialog.CheckRow(0, false);
    dialog.CheckRow(1, true);
    dialog.SaveValues();
    EXPECT_EQ(m_record.securityType, player::kSecurityRmsAuth);
    EXPECT_EQ(m_record.rmsRoles, (std::vector<player::GroupEntry>{{"r2", "Assistant"}}));
    EXPECT_EQ(m_record.rmsGroups, (std::vector<player::GroupEntry>{{"g1", "One"}, {"g2", "Two"}}));
}

// OK saves the values first and then asks the server for the upload address. It closes the dialog
// only when that succeeds, so a failure lets the author press OK again in the same dialog.
TEST_F(PublishDialogTest, OkAsksForTheUploadServerAndStaysOpenWithout) {
    GeneralInfoDialog& dialog = Open("Tumblevorn");
    Type(GeneralInfoDialog::ID_AUTHOR, "Jo");
    // IsShown is checked after each click, so the dialog has to be really on the screen
    // beforehand.
    ASSERT_TRUE(v7test::ShowUntilMapped(*m_dialog));
    ASSERT_TRUE(
        SetUpService(*s_server, "/__publishing/setup",
                     R"({"lumora_as": "<VelMsg><RetCode>0</RetCode><Desc>no</Desc></VelMsg>"})"));
    // A known earlier value, to tell a failed request that leaves the field alone from one that
    // clears it.
    m_record.uploadServer = "old:1";
    v7test::Click(m_dialog, wxID_OK);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Error: Failed to get upload server list"});
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(m_record.uploadServer, "old:1");
    EXPECT_EQ(m_record.authorDisplayName, "Jo");  // saved before the request

    // An empty set-up takes back the refusing answer, so the second click differs from the first
    // only in what the server says.
    ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
    v7test::Click(m_dialog, wxID_OK);
    EXPECT_EQ(m_record.uploadServer, wxString::FromUTF8(Host()));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
}

// ---- The checks and the road ----

TEST_F(PublishRoadTest, ServerSettingsChecksAndTheirPrompts) {
    // Address, company, user and automatic login are all filled in, so a check that reads these
    // settings has nothing to ask.
    const std::string fixed = ServerIni("127.0.0.1:1", "Tumblevorn", "acme", "jo", true);
    // Each case gives the server settings, the answers to the prompts, whether the settings
    // program repairs the file, and what must follow. The case with the type \"Other\" passes
    // without company and user, so those two are asked for according to the server's type, and the
    // user only with automatic login on.
    struct Case {
        const char* name;
        std::string ini;
        std::vector<int> answers;
        bool fix;
        bool result;
        const char* asked;
        const char* runs;
    } cases[] = {
        {"no address",
         ServerIni("", "Tumblevorn", "acme", "jo", true),
         {wxID_NO},
         false,
         false,
         "Warning: Cannot get server configuration for publishing,Do you refill server information ?",
         ""},
        {"no company",
         ServerIni("h", "Tumblevorn", "", "jo", true),
         {wxID_NO},
         false,
         false,
         "Warning: Cannot get company name for publishing,Do you refill ?",
         ""},
        {"no user for auto-login",
         ServerIni("h", "Tumblevorn", "acme", "", true),
         {wxID_NO},
         false,
         false,
         "Warning: Need fill user information for automatic publishing,Do you refill?",
         ""},
        {"another type without company",
         ServerIni("h", "Other", "", "", true),
         {},
         false,
         true,
         nullptr,
         ""},
        {"auto-login off",
         ServerIni("h", "Tumblevorn", "acme", "", false),
         {},
         false,
         true,
         nullptr,
         ""},
        {"yes runs the settings and checks again",
         ServerIni("h", "Tumblevorn", "acme", "", true),
         {wxID_YES},
         true,
         true,
         "Warning: Need fill user information for automatic publishing,Do you refill?",
         "[-pserver]\n[-vp]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_configDir.Write("server.ini", c.ini);
        // Both files are left over from the case before. The old arguments would be read as a run
        // of this case, and the old repair would make its settings valid.
        fs::remove(m_programDir + "/settings.args");
        fs::remove(m_programDir + "/settings.fix");
        // With this file in place a single Yes is enough: the settings run once, the second check
        // passes and no second prompt appears. The file must exist before the check starts.
        if (c.fix) player_test::WriteFile(m_programDir + "/settings.fix", fixed);
        m_prompts.asked.clear();
        m_prompts.answers = c.answers;
        // The helper is made after the case's server.ini has been written and opens it only then,
        // so each case reads its own settings.
        player::PublishingHelper helper(m_configDir.Path());
        ASSERT_TRUE(helper.OpenServerIni());
        EXPECT_EQ(m_publishing->CheckServerSettings(helper), c.result);
        EXPECT_EQ(m_prompts.asked,
                  c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        EXPECT_EQ(SettingsRuns(), c.runs);
    }
    fs::remove(m_configDir.Path() + "/server.ini");
    player::PublishingHelper missing(m_configDir.Path());
    // With server.ini gone and never opened, the check fails.
    EXPECT_FALSE(m_publishing->CheckServerSettings(missing));
}

TEST_F(PublishRoadTest, UserConfigurationResultsAndQuota) {
    WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
    // 20u << 20 is 20 * 1,048,576 = 20,971,520 bytes, or 20 MiB. Only the size matters for the
    // quota, so the file is stretched without writing any content.
    fs::resize_file(work.Path() / "media" / "a.mp4", 20u << 20);
    // Every call replaces the publishing object, so the returned reference belongs to the newest
    // one and must not be used after the next call.
    const auto fresh = [&](const std::string& server) -> player::PublishInfo& {
        NewPublishing();
        m_publishing->SetDocument(&work.Document());
        player::PublishInfo& info = m_publishing->GetPublishInfo();
        info.authorId = "7";
        info.serverAddress = wxString::FromUTF8(server);
        info.proxyUseType = 0;
        return info;
    };
    // The company has 90 of its 100 used. With the document's 20 that makes 110, over the limit.
    const std::string quota =
        "<ClientGroups/><PublishQuota><CompanySize>100</CompanySize><CompanyPublished>90"
        "</CompanyPublished></PublishQuota>";
    // A company size of 0 means no company limit, although 90 are published. The user's own
    // numbers then leave room: 10 and 20 make 30 of 200.
    const std::string noCompanyQuota =
        "<ClientGroups/><PublishQuota><CompanySize>0</CompanySize><CompanyPublished>90"
        "</CompanyPublished><UserSize>200</UserSize><UserPublished>10</UserPublished>"
        "</PublishQuota>";
    // The result and the quota are separate answers: an account over its quota still counts as a
    // configuration fetched, with true and no message box.
    struct Case {
        const char* name;
        std::string server;
        std::string body;
        bool result;
        bool overQuota;
        const char* box;
    } cases[] = {
        {"network down", "127.0.0.1:1", ::Config(kGroups), false, false,
         "Error: Error : Cannot access network, Please check your \nnetwork connection!"},
        {"unparsable", Host(), "<html>", false, false,
         "Error: Error : Get user configuration failed!"},
        {"retcode 0", Host(),
         "<VelMsg><RetCode>0</RetCode><Desc>Account closed</Desc><Records><Record><Podcast/></Record></Records></VelMsg>",
         false, false, "Error: Error : Account closed"},
        {"over the company quota", Host(), ::Config(quota), true, true, nullptr},
        {"no company quota", Host(), ::Config(noCompanyQuota), true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.server);
        // ::Config builds the whole answer around a fragment, while the unqualified Config makes
        // the server send it. The network case never gets that far, as its address is not the test
        // server's.
        Config(c.body);
        m_box.shown.clear();
        EXPECT_EQ(m_publishing->FetchUserConfiguration(), c.result);
        EXPECT_EQ(m_publishing->IsOverQuota(), c.overQuota);
        EXPECT_EQ(m_box.shown,
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
    // The folder's other files are too small to change the number of whole MiB.
    EXPECT_EQ(player::NetworkPublishing::WorkFolderMiB(wxString::FromUTF8(work.Path().string())),
              20);

    // An HTTP failure of the server itself is no network trouble.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "status": 500, "body": "x"})"));
    // A new publishing object again, so nothing of the last successful fetch can answer for the
    // failed one.
    fresh(Host());
    m_box.shown.clear();
    EXPECT_FALSE(m_publishing->FetchUserConfiguration());
    EXPECT_EQ(m_box.shown,
              std::vector<std::string>{"Error: Error : Occur Unknown error,Please try again!"});
}

// FetchUserConfiguration reports success for such an account, so it is Publish that has to look at
// the quota and stop. It uses the same numbers as above, 90 and 20 against 100.
TEST_F(PublishRoadTest, TheOverQuotaAccountIsStoppedBeforeTheDialog) {
    WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
    fs::resize_file(work.Path() / "media" / "a.mp4", 20u << 20);
    Config(
        ::Config("<ClientGroups/><PublishQuota><CompanySize>100</CompanySize><CompanyPublished>90"
                 "</CompanyPublished></PublishQuota>"));
    int dialogs = 0;
    // The comma counts the call and then returns wxID_CANCEL. Cancelling also makes Publish return
    // 2, so only the counter proves that the dialog was never opened.
    m_prompts.dialog = [&](wxDialog&) { return ++dialogs, wxID_CANCEL; };
    EXPECT_EQ(Publish(work.Document()), 2);
    EXPECT_EQ(m_prompts.asked, std::vector<std::string>{"Warning: Your account is over quota"});
    EXPECT_EQ(dialogs, 0);
}

// The server answers with a flag and a text parted by a bar: \"1|42\" gives the id 42 and \"0|no\"
// is a refusal without a message box. An empty answer fails too, but is shown to the author.
TEST_F(PublishRoadTest, AuthorLookUpResults) {
    player::PublishInfo& info = m_publishing->GetPublishInfo();
    info.serverAddress = wxString::FromUTF8(Host());
    info.proxyUseType = 0;
    struct Case {
        const char* name;
        std::string setup;
        bool result;
        const char* box;
        const char* authorId;
    } cases[] = {
        {"an id", R"({"author_id": "1|42"})", true, nullptr, "42"},
        {"refused silently", R"({"author_id": "0|no"})", false, nullptr, ""},
        {"empty", R"({"author_id": ""})", false, "Error: Error : Invalid author name!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", c.setup));
        // The same record serves all cases, so both ids are cleared; otherwise the 42 of the first
        // case would still be there when the next ones expect nothing.
        info.authorId.clear();
        info.lmsAuthorId.clear();
        m_box.shown.clear();
        EXPECT_EQ(m_publishing->FetchAuthorId(), c.result);
        EXPECT_EQ(m_box.shown,
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(info.authorId, c.authorId);
        EXPECT_EQ(info.lmsAuthorId, c.authorId);
    }
    // A proxy that wants other credentials: the proxy page of the settings on Yes.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/lms/get_author_id.asp", "status": 407, "body": "x"})"));
    m_prompts.answers = {wxID_YES};
    fs::remove(m_programDir + "/settings.args");
    // The look-up fails even when the author answers Yes: the settings program runs, but the
    // request is not made again in this call.
    EXPECT_FALSE(m_publishing->FetchAuthorId());
    EXPECT_EQ(
        m_prompts.asked,
        std::vector<std::string>{
            "Warning: Proxy-server settings are not configured properlyt.\nDo you reset proxy "
            "settings?"});
    EXPECT_EQ(SettingsRuns(), "[-pproxy]\n[-vp]\n");
}

// Result 1 means go on and 2 means stop. For content that exists already, Yes goes on under the
// same id and No goes on under a new one. The unzipping prompt always takes a new id when it goes
// on, and cancelling keeps the id in both.
TEST_F(PublishRoadTest, ContentPrompts) {
    WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
    m_publishing->SetDocument(&work.Document());
    const struct {
        bool unzipping;
        int answer;
        int result;
        bool newId;
    } cases[] = {{false, wxID_YES, 1, false},
                 {false, wxID_NO, 1, true},
                 {false, wxID_CANCEL, 2, false},
                 {true, wxID_OK, 1, true},
                 {true, wxID_CANCEL, 2, false}};
    for (const auto& c : cases) {
        m_prompts.answers = {c.answer};
        // Read again for each case, because the document is shared and an earlier case may already
        // have given it a new id.
        const std::string before = ElementText(work.Document(), "Info/Course/ID");
        EXPECT_EQ(
            c.unzipping ? m_publishing->AskContentUnzipping() : m_publishing->AskContentExists(),
            c.result);
        EXPECT_EQ(ElementText(work.Document(), "Info/Course/ID") != before, c.newId);
    }
}

std::string WithBB(const std::string& xml) {
    std::string text = xml;
    // The 6 is the length of \"<Info>\", so the tag is replaced by itself with the <BB> element
    // behind it. The text must contain that tag, or replace throws std::out_of_range.
    text.replace(text.find("<Info>"), 6, "<Info><BB><CourseID>old</CourseID></BB>");
    return text;
}

// Publishes once for each security type and compares three results: the info XML the server
// received, the document in memory and the choices kept in general.ini. Everything a case could
// inherit from the one before is reset first.
TEST_F(PublishRoadTest, PublishesWhatTheAuthorConfirmedAndKeepsTheChoices) {
    Config(::Config(kGroups));
    struct Case {
        const char* name;
        std::function<void(GeneralInfoDialog&)> fill;
        int type;
        // nullptr and an empty string differ here: the first expects no AuthValue line at all, the
        // second a line with nothing after the equals sign.
        const char* authValue;  // nullptr: not written
    } cases[] = {
        {"groups 7 and 12", nullptr, 2, "7|12"},
        {"groups without any", nullptr, 2, ""},
        {"course users", nullptr, 3, nullptr},
        {"rms", nullptr, 4, nullptr},
        {"none",
         [](GeneralInfoDialog& d) {
             auto* none = dynamic_cast<wxRadioButton*>(d.FindWindow(GeneralInfoDialog::ID_NONE));
             none->SetValue(true);
         },
         0, nullptr},
        {"access code",
         [](GeneralInfoDialog& d) {
             dynamic_cast<wxRadioButton*>(d.FindWindow(GeneralInfoDialog::ID_ACCESS_CODE_RADIO))
                 ->SetValue(true);
             // ChangeValue fills the field without sending a text event, unlike SetValue.
             for (wxWindow* child : d.GetChildren())
                 if (auto* text = dynamic_cast<wxTextCtrl*>(child);
                     text && child->GetId() == GeneralInfoDialog::ID_ACCESS_CODE)
                     text->ChangeValue("s3cret");
         },
         1, "code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->Reset());
        Config(::Config(kGroups));
        // Without this an upload of the case before could be read as this one's.
        fs::remove_all(fs::path(Root().Path()) / "upload_store");
        // Written anew for each case, as the choices are kept in this file. An AuthValue left by
        // the groups case would fail the next one that expects none.
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\n");
        WorkFolder work(WithBB(InfoXml("C-1", {{{"1", "n"}}})));
        m_prompts.dialog = Confirm(c.fill);
        // A nullptr fill makes an empty std::function, so the first part picks course users and
        // RMS. The groups case without any group has to be named, because it has the same type as
        // the case that goes through the real dialog.
        if ((!c.fill && c.type != 2) || std::string(c.name) == "groups without any") {
            // What this dialog of a plain server cannot give (it wants a ticked group and
            // offers neither course users nor RMS): the record as a dialog leaves it.
            m_prompts.dialog = [this, type = c.type](wxDialog&) {
                player::PublishInfo& info = m_publishing->GetPublishInfo();
                info.securityType = type;
                info.securityGroups.clear();
                info.courseTitle = "Talk";
                info.authorDisplayName = "Jo Doe";
                // The real dialog gets this address from the server on OK. Here no OK handler
                // runs, so it is set by hand.
                info.uploadServer = wxString::FromUTF8(Host());
                return wxID_OK;
            };
        }
        ASSERT_EQ(Publish(work.Document()), 1) << (m_box.shown.empty() ? "" : m_box.shown.back());
        // The upload may still be going on when Publish returns, so what the server received is
        // read only after this.
        ASSERT_TRUE(WaitUploaded());
        const std::string received = ReceivedInfoXml();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.find("<BB>"), std::string::npos);
        EXPECT_NE(received.find("<Title>Talk</Title>"), std::string::npos);
        EXPECT_NE(received.find("Jo Doe"), std::string::npos);
        EXPECT_NE(received.find("<ServerSetting>"), std::string::npos);
        EXPECT_NE(received.find("<Podcast>"), std::string::npos);
        EXPECT_NE(received.find(std::string("<Type>") + Utf8(player::SecurityTypeName(c.type)) +
                                "</Type>"),
                  std::string::npos)
            << received;
        // The <BB> element is gone from the open document too and not only from the XML that was
        // sent.
        EXPECT_EQ(work.Document().FindNode("Info/BB"), nullptr);
        const std::string ini = GeneralIni();
        EXPECT_NE(ini.find("AuthType=" + std::to_string(c.type)), std::string::npos) << ini;
        const size_t at = ini.find("AuthValue=");
        if (!c.authValue) {
            EXPECT_EQ(at, std::string::npos) << ini;
        } else if (std::string(c.authValue) == "code") {
            ASSERT_NE(at, std::string::npos);
            // \"AuthValue=\" is 10 characters long and the value ends at the carriage return. With
            // the key at 100 and the return at 120, the value is the 10 characters from 110 on.
            const std::string stored = ini.substr(at + 10, ini.find('\r', at) - at - 10);
            // The access code must not stand in the file as typed, and DecryptText has to give it
            // back unchanged.
            EXPECT_NE(stored, "s3cret");
            EXPECT_EQ(player::DecryptText(wxString::FromUTF8(stored)), "s3cret");
        } else {
            // The line end belongs to the searched text. For the case without groups it makes sure
            // the value is really empty, where \"AuthValue=\" alone would match any value.
            EXPECT_NE(ini.find(std::string("AuthValue=") + c.authValue + "\r\n"), std::string::npos)
                << ini;
        }
    }
}

// Publishing removes the <BB> element and checks the content on the server. Neither may have
// happened when the author cancels, so both the text and the element are compared, and no content
// check may have reached the server.
TEST_F(PublishRoadTest, CancelLeavesTheDocumentAsItWas) {
    Config(::Config(kGroups));
    WorkFolder work(WithBB(InfoXml("C-1", {{{"1", "n"}}})));
    const std::string before = work.InfoText();
    m_prompts.dialog = [](wxDialog& shown) {
        // The dialog is shown without ShowModal, which would otherwise have initialised it, so the
        // test calls InitDialog itself before showing it.
        shown.InitDialog();
        shown.Show();
        v7test::Click(&shown, wxID_CANCEL);
        return shown.GetReturnCode();
    };
    EXPECT_EQ(Publish(work.Document()), 2);
    EXPECT_EQ(work.InfoText(), before);
    EXPECT_NE(work.Document().FindNode("Info/BB"), nullptr);
    EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
}

// The proxy is given only in general.ini and never set on the publisher, so its requests prove
// that the settings are read before the first connection.
TEST_F(PublishRoadTest, TheFirstPublishGoesThroughTheSettingsProxy) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start());
    const std::string address = proxy.Address();
    const std::string port = address.substr(address.rfind(':') + 1);
    m_configDir.Write("general.ini",
                      "[Proxy]\r\nProxyUseType=2\r\nProxyServer=127.0.0.1\r\nProxyPort=" + port +
                          "\r\n[Player]\r\n");
    Config(::Config(kGroups));
    WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
    m_prompts.dialog = Confirm();
    ASSERT_EQ(Publish(work.Document()), 1) << (m_box.shown.empty() ? "" : m_box.shown.back());
    ASSERT_TRUE(WaitUploaded());
    // The configuration, get_lumora_as and its probe, the content check and the report at least.
    EXPECT_GE(proxy.RequestCount(), 5);
    wxString server, user, password;
    int proxyPort = 0, useType = 0;
    // The publisher must hold the same server and port at the end, so the settings reached it and
    // not only the first requests.
    m_publishing->GetPublisher()->GetProxySettings(server, user, password, proxyPort, useType);
    EXPECT_EQ(server, "127.0.0.1");
    EXPECT_EQ(proxyPort, std::stoi(port));
}

}  // namespace
