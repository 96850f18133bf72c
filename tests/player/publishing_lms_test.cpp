// Publishing into a learning-management course, automatically and to a local folder, on
// the test's X display against the stand-in server: the LMS publication dialog (what it
// shows, where its values come from, its checks with the LMS's verification, what it
// saves), the LMS road after its own login and from a session file, the automatic road,
// and the local road with its backup of info.xml. Pictures of the dialog go to
// build/test/artifacts/player_publishing.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "config/server_config.h"
#include "document/info_xml.h"
#include "player_test_support.h"
#include "publishing/bb_publication_dialog.h"
#include "publishing/doc_publisher.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "test_paths.h"
#include "util/lms_session.h"
#include "wait_until.h"
#include "window_snapshot.h"
#include "wx_test_app.h"

namespace {

using namespace publishing_test;
using player::BBPublicationDlg;
namespace fs = std::filesystem;

// OnInit creates no window and just reports success, so wxWidgets starts up fully and the tests
// open the dialogs they need themselves.
class DialogTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
// The lambda runs while this file's globals are initialised, so the factory is registered before
// main starts wxWidgets. The bool exists to give that call a place to run and is not read. The app
// is built later, when wxWidgets calls the factory.
[[maybe_unused]] const bool g_windowedApp = [] {
    wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new DialogTestApp; });
    return true;
}();

// GoogleTest takes ownership of the environment and sets it up before the first test, so the
// pointer must not be deleted here. Registering it from a global initialiser works because that
// happens before the tests are run.
[[maybe_unused]] auto* const g_runtime = ::testing::AddGlobalTestEnvironment(
    new publishing_test::RuntimeFolderEnvironment("v7-lms-runtime"));

// The fixed time given to the publishing object and to the dialogs, 11 July 2014 at 02:02:10.
// SaveValues is expected to turn it into the creation date "2014-07-11 02:02:10", so changing it
// here changes that check as well.
const wxDateTime kNow(11, wxDateTime::Jul, 2014, 2, 2, 10);

// Converts explicitly to UTF-8, so string comparisons do not depend on the locale of the machine.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Builds a session file whose areas are id|name pairs joined by "~~". DefaultArea is "b", so the
// second pair, "Week B", is the one expected to be preselected. The server and the extra elements
// are pasted in without escaping, so callers must pass text that is already valid XML.
std::string SessionFile(const std::string& server, const std::string& extra = std::string()) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Morvanex><Zepryl><Courseid "
           "value=\"CRS-9\"/>"
           "<CourseName value=\"Physics\"/><Authorid value=\"u-7\"/><AuthorName value=\"jo\"/>"
           "<AuthorDisplayName value=\"Jo Doe\"/><DefaultArea value=\"b\"/><CourseArea "
           "value=\"a|Week A~~b|Week B\"/>"
           "<UserEmail value=\"jo@x.org\"/><BB_QMS value=\"" +
           server + "\"/>" + extra + "</Zepryl></Morvanex>\n";
}

// info.xml of one chapter and scene with notes, the extra elements first inside Info.
std::string Info(const std::string& extra, const std::string& courseExtra = std::string()) {
    // The first "<Info>", six characters long, is replaced by itself plus the extra elements.
    // InfoXml has to produce that exact tag without attributes: otherwise find returns npos and
    // replace throws out_of_range.
    std::string text = InfoXml("C-1", {{{"1", "my notes"}}}, courseExtra);
    text.replace(text.find("<Info>"), 6, "<Info>" + extra);
    return text;
}

// Fixture for the dialog and for the three publishing roads. One server serves the whole suite,
// while the configuration folder, the fakes and the publishing object are made anew for each test.
// A test writes its settings first, then opens a dialog directly with Open or runs a road with
// Publish, whose dialog is answered through m_prompts.
class LmsTest : public v7test::ServerTestSuite<LmsTest> {
public:
    static void SetUpTestSuite() {
        // Started once for the suite. Tests share its counters and its upload folder, which is why
        // SetUp resets the one and empties the other.
        StartServer(ServedRoot());
        // With animations on, a snapshot could catch a control half-way through a transition.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }

    // The prompts of a road: boxes recorded and answered from a list, the dialogs and the
    // file chooser driven by the test.
    class Prompts : public FakePrompts {
    public:
        std::vector<int> answers;  // taken in order; wxID_NO when used up
        std::vector<std::string> asked;
        std::function<int(wxDialog&)> dialog;
        int dialogs = 0;
        bool chooseFile = true;
        // The question is recorded before an answer is looked up, so one that nobody scripted
        // still shows in asked. It is answered No, which keeps a road from going on by accident.
        int Ask(const wxString& text, const wxString& caption, long) override {
            asked.push_back(Utf8(caption + ": " + text));
            if (answers.empty()) return wxID_NO;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
        // The counter rises even when no script is set, so a test can prove that a road reached or
        // did not reach its dialog. Without a script the dialog counts as cancelled.
        int RunDialog(wxDialog& shown) override {
            ++dialogs;
            return dialog ? dialog(shown) : wxID_CANCEL;
        }
        // Both outputs are filled even when the choice is refused, so the return value alone tells
        // the caller whether to use them.
        bool ChooseSaveFile(wxString& folder, wxString& fileName) override {
            folder = "/tmp/site";
            fileName = "page.htm";
            return chooseFile;
        }
    };

    // The local options dialog and publisher, scripted.
    class Local : public player::ILocalPublishing {
    public:
        // The value RunOptions returns. The local road's test uses 5103 for runs that go on and
        // 5101 for the run where the options are cancelled.
        int options = 5103;
        // What PublishLocal returns: 1 lets the road succeed, 0 makes it fail after info.xml has
        // already been rewritten.
        int result = 1;
        // Runs inside RunOptions on the road's own record, so what it changes counts as the user's
        // choices. It may also damage the work folder or the document to provoke a later failure.
        std::function<void(player::PublishInfo&)> edit;
        // Runs inside PublishLocal, the moment when the temporary info.xml lies in the work
        // folder. By the time Publish returns that text may have been replaced, so a test has to
        // read it here.
        std::function<void()> during;
        std::vector<std::string> calls;
        int RunOptions(wxWindow*, player::PublishInfo& record,
                       std::vector<player::LocalPlaybackEntry>& items) override {
            if (edit) edit(record);
            // Overwrites whatever list the road passed in. The two entries come back to
            // PublishLocal, which shows as the "2" in its recorded call.
            items = {{"", "media/a.mp4"}, {"mp3/b.mp3", "media/b.mp4"}};
            calls.push_back("options");
            return options;
        }
        int PublishLocal(const std::vector<player::LocalPlaybackEntry>& items,
                         const wxString& folder, const wxString& name) override {
            calls.push_back("publish " + std::to_string(items.size()) + " " + Utf8(folder) + " " +
                            Utf8(name));
            if (during) during();
            return result;
        }
    };

    // Puts back what outlives a single test: the server's state, its stored uploads, the login
    // hook and the session flag and path. The publishing object comes last because it is pointed
    // at the folder whose general.ini has just been written. No server.ini is written here, so a
    // test that needs one calls WriteServer.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        ASSERT_TRUE(SetUpService(*s_server, "/__account/setup", "{}"));
        // The upload folder is on disk and is emptied apart from the server's reset, so
        // ReceivedInfoXml cannot pick up a package from an earlier test.
        ForgetUploads();
        SetLoginUi(&m_loginUi);
        SetLmsSession(false);
        SetLmsSessionPath(wxString());
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\n");
        NewPublishing();
    }
    // The publishing object goes before the login hook is cleared, so it does not outlive the fake
    // it may call. Destroying a top-level wxWidgets window is deferred, hence the short run of
    // events at the end. Releasing CServerConfig keeps one test's server list from reaching the
    // next, which has another configuration folder.
    void TearDown() override {
        if (m_dialog) m_dialog->Destroy();
        m_dialog = nullptr;
        m_publishing.reset();
        SetLoginUi(nullptr);
        SetLmsSession(false);
        SetLmsSessionPath(wxString());
        CServerConfig::ReleaseInstance();
        v7test::RunEvents(10);
    }

    // A function and not a constant, because the port is known only once the server has been
    // started.
    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }

    // Replaces the publishing object, also in the middle of a test when a new round must start
    // without leftovers. The prompts, the local publisher and the relay are handed over as plain
    // pointers to members of the fixture, so they have to outlive it. m_modified is not set back
    // to zero here.
    void NewPublishing() {
        m_publishing = std::make_unique<player::NetworkPublishing>();
        m_publishing->SetConfigDir(m_configDir.Path());
        m_publishing->SetPrompts(&m_prompts);
        m_publishing->SetLocalPublishing(&m_local);
        m_publishing->SetClock([] { return kNow; });
        m_publishing->SetModifiedHandler([this] { ++m_modified; });
        // Upload events travel from the publisher to m_relay, and from there back into
        // OnUploadProgress of the same publishing object.
        m_publishing->GetPublisher()->SetEventHandler(&m_relay);
        m_publishing->GetPublisher()->SetProgressWindowFactory(FakeWindowFactory(m_window));
    }

    // Writes a server.ini with one default server that logs in by itself. The extra text is
    // appended to the last section, so a line such as "SSL=1" becomes a setting of [Server1]. User
    // and password match the account made by SetUpUser, which has to be given the same company.
    void WriteServer(const std::string& ip, const std::string& company,
                     const std::string& extra = std::string()) {
        m_configDir.Write("server.ini",
                          "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + ip +
                              "\r\nType=Tumblevorn\r\nCompany=" + company +
                              "\r\nUser=jo\r\nPassword=" + ScramblePassword("secret") +
                              "\r\nAutoLogin=1\r\n" + extra);
    }
    // Creates the account on the server, with the company as its group and the password scrambled
    // as in server.ini. The record is pasted into the list as it stands, so it must be a complete
    // JSON object. A failed assertion leaves this helper but does not stop the calling test.
    void SetUpUser(const std::string& company, const std::string& record) {
        ASSERT_TRUE(SetUpService(*s_server, "/__account/setup",
                                 R"({"users": [{"username": "jo", "password": ")" +
                                     ScramblePassword("secret") + R"(", "groupid": ")" + company +
                                     R"(", "logintype": "tumblevorn", "records": [)" + record +
                                     "]}]}"));
    }
    // A scheduler's login record that sends the LMS addresses back to the test server, so the
    // verification done by the dialog can be counted there.
    std::string LmsRecord() const {
        const std::string base = "http://" + Host();
        return R"({"UserID": "7", "IsScheduler": "1", "LMS": {"GetKeyURL": ")" + base +
               R"(/lms/get_key", "ValidateCourseInfoURL": ")" + base +
               R"(/lms/validate_course", "QMSUniqueCode": "Q1"}})";
    }
    // Sets both halves of session mode, the flag and the path. The file name is the same each
    // time, so a second call in one test puts a new session in the place of the first.
    void UseSession(const std::string& text) {
        SetLmsSession(true);
        SetLmsSessionPath(wxString::FromUTF8(m_files.Write("session.xml", text)));
    }

    // Connects a dialog to the fixture. Its own message boxes land in m_messages as "caption:
    // text" and are answered with OK, while busy notices go to m_prompts. Error boxes raised
    // elsewhere are found in m_box, so a check can tell the two ways apart. The document is passed
    // by address and is not copied here.
    BBPublicationDlg::Environment Environment(player::PL7InfoProfile& document) {
        BBPublicationDlg::Environment environment;
        environment.document = &document;
        environment.configDir = m_configDir.Path();
        environment.clock = [] { return kNow; };
        environment.message = [this](wxWindow*, const wxString& text, const wxString& caption,
                                     long) {
            m_messages.push_back(Utf8(caption + ": " + text));
            return wxID_OK;
        };
        environment.busy = [this](const wxString& text) { return m_prompts.BeginBusy(text); };
        return environment;
    }
    // Keeps one dialog at a time: opening another destroys the previous one, so references to the
    // old dialog or its record must not be used afterwards.
    BBPublicationDlg& Open(player::PL7InfoProfile& document, bool lmsCourse, bool autoMode,
                           int kind) {
        if (m_dialog) m_dialog->Destroy();
        m_dialog = new BBPublicationDlg(
            nullptr, lmsCourse, autoMode, kind, BBPublicationDlg::ID_DIALOG,
            "Publish to Blackboard", wxDefaultPosition, wxSize(400, 300),
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
            Environment(document));
        // Called by hand so that the boxes already hold their values while the dialog is still
        // hidden.
        m_dialog->InitDialog();
        return *m_dialog;
    }
    // Looks at direct children only and needs both the id and the control class to match. A child
    // with the right id but another class is passed over. The result is null when nothing fits, so
    // callers that use it unchecked rely on the control being there.
    template <typename T>
    static T* Control(wxWindow* dialog, int id) {
        for (wxWindow* child : dialog->GetChildren())
            if (child->GetId() == id)
                if (auto* control = dynamic_cast<T*>(child)) return control;
        return nullptr;
    }
    template <typename T>
    T* Control(int id) {
        return Control<T>(m_dialog, id);
    }
    // ChangeValue sends no text event, unlike SetValue, so filling a box does not set off the
    // dialog's handlers.
    static void Type(wxWindow* dialog, int id, const wxString& text) {
        Control<wxTextCtrl>(dialog, id)->ChangeValue(text);
    }
    void Type(int id, const wxString& text) { Type(m_dialog, id, text); }
    // Shows the dialog just for the picture and leaves it hidden. A failed snapshot is reported
    // without ending the test.
    void Snapshot(const std::string& name) {
        m_dialog->Show();
        const std::string folder = v7test::ArtifactDir("player_publishing");
        fs::create_directories(folder);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(m_dialog, folder + "/" + name + ".png")) << name;
        m_dialog->Hide();
    }
    // The red marks of the dialog.
    int RedStars() {
        // Counts direct children whose label is exactly "*" in pure red. It does not ask whether
        // they are visible, so a mark that is merely hidden would still count.
        int stars = 0;
        for (wxWindow* child : m_dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child);
                text && text->GetLabel() == "*" &&
                text->GetForegroundColour() == wxColour(255, 0, 0))
                ++stars;
        return stars;
    }

    // The dialog of a road: its fields as an author fills them (those still empty and
    // editable), then OK; still open afterwards: the author gives up.
    std::function<int(wxDialog&)> Confirm(std::function<void(BBPublicationDlg&)> fill = {},
                                          std::function<void(BBPublicationDlg&)> after = {}) {
        // The two callbacks are captured by copy, because the returned function runs much later,
        // when the road opens its dialog. InitDialog comes first, so values from the document or
        // the session are in place before the empty boxes are looked for.
        return [fill, after](wxDialog& shown) -> int {
            auto& dialog = dynamic_cast<BBPublicationDlg&>(shown);
            dialog.InitDialog();
            const auto set = [&dialog](int id, const char* text) {
                auto* box = Control<wxTextCtrl>(&dialog, id);
                // Skips a box that is absent, disabled or already filled. In session mode the
                // course ID is disabled, so it keeps the session's value and does not become
                // CRS-1.
                if (box && box->IsEnabled() && box->GetValue().empty()) box->ChangeValue(text);
            };
            set(BBPublicationDlg::ID_AUTHOR_NAME, "jo");
            set(BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME, "Jo Doe");
            set(BBPublicationDlg::ID_COURSE_ID, "CRS-1");
            set(BBPublicationDlg::ID_FOLDER_TEXT, "Week 1");
            // The title is set in any case, even over one taken from info.xml.
            Type(&dialog, BBPublicationDlg::ID_TITLE, "Talk");
            if (fill) fill(dialog);
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            // The dialog is shown without a modal loop, so the click is handled right here and its
            // outcome can be read from IsShown.
            v7test::Click(&dialog, wxID_OK);
            // Still visible means that the dialog refused the input. It is hidden and reported as
            // cancelled, so the road ends and does not wait for another try.
            if (dialog.IsShown()) {
                dialog.Hide();
                return wxID_CANCEL;
            }
            // Runs once OK has been accepted, so changes made to the record here are not
            // overwritten by the values of the boxes.
            if (after) after(dialog);
            return dialog.GetReturnCode();
        };
    }
    // Keeps events running until no publisher is current, with 60000 as the limit of the wait.
    // True means that the publisher is finished, not that the upload succeeded, which is why the
    // tests go on to read what the server received.
    bool WaitUploaded() {
        return PumpUntil(
            m_relay, [] { return player::GetCurrentPublisher() == nullptr; }, 60000);
    }
    // info.xml of the package the server received last.
    std::string ReceivedInfoXml() { return publishing_test::ReceivedInfoXml(Root().Path()); }
    // remove_all accepts a folder that does not exist, so this may be called before anything has
    // been uploaded.
    void ForgetUploads() { fs::remove_all(fs::path(Root().Path()) / "upload_store"); }
    std::string GeneralIni() { return player_test::ReadFile(m_configDir.Path() + "/general.ini"); }
    // Counts since the last reset of the server, so a loop over cases has to reset it before each
    // one.
    int Uploads() { return s_server->Count("/opr/conf/upload.asp"); }

    v7test::TempDir m_configDir;
    v7test::TempDir m_files;
    FakeLoginUi m_loginUi;
    // Collects the error and message boxes that do not pass through the dialog's own message
    // callback.
    RecordingBox m_box;
    Prompts m_prompts;
    Local m_local;
    int m_modified = 0;
    // Shared with the progress window factory, so the recorded state stays valid even when the
    // publisher still holds the factory.
    std::shared_ptr<FakeWindowState> m_window = std::make_shared<FakeWindowState>();
    // TearDown releases m_publishing and then runs events once more, so an event may arrive when
    // there is no receiver left. The relay is declared before m_publishing and is therefore
    // destroyed after it.
    player::UploadEventRelay m_relay{[this](int percent, const wxString& text) {
        if (m_publishing) m_publishing->OnUploadProgress(percent, text);
    }};
    std::unique_ptr<player::NetworkPublishing> m_publishing;
    // Not a smart pointer, because a wxWidgets window is ended with Destroy and not with delete.
    BBPublicationDlg* m_dialog = nullptr;
    std::vector<std::string> m_messages;
};

// ---- The dialog ----

TEST_F(LmsTest, TheDialogInItsFourModesAlwaysShowsTheServer) {
    // server.ini names the test server while info.xml names another one, so the value in the
    // server box shows which source won.
    WriteServer(Host(), "Blackboard");
    WorkFolder work(Info(
        "<BB><CourseID>CRS-1</CourseID><Folder>Week "
        "1</Folder><DefaultAvailable>2</DefaultAvailable>"
        "</BB><ServerSetting><QMS>lms.test:8080</QMS><Company>Blackboard</Company></ServerSetting>",
        "<Title>Talk</Title>"));
    const auto serverShown = [this](const char* expected) {
        auto* server = Control<wxTextCtrl>(BBPublicationDlg::ID_SERVER);
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(server->IsShown());
        EXPECT_FALSE(server->IsEditable());
        EXPECT_EQ(server->GetValue(), expected);
    };

    BBPublicationDlg& blackboard = Open(work.Document(), true, false, player::kLmsBlackboard);
    EXPECT_EQ(blackboard.GetTitle(), "Publish to Blackboard");
    serverShown("lms.test:8080");
    EXPECT_EQ(RedStars(), 5);  // author, display name, course ID, folder, title
    EXPECT_EQ(Control<wxTextCtrl>(BBPublicationDlg::ID_FOLDER_TEXT)->GetValue(), "Week 1");
    // The list runs against the stored value: DefaultAvailable 2 is item 0. A stored 0 is item 2,
    // as the next test shows.
    EXPECT_EQ(Control<wxComboBox>(BBPublicationDlg::ID_CONTENT_AVAILABLE)->GetSelection(), 0);
    Snapshot("lms-blackboard");

    BBPublicationDlg& moodle = Open(work.Document(), true, false, player::kLmsMoodle);
    EXPECT_EQ(moodle.GetTitle(), "Publish to Moodle");
    EXPECT_EQ(RedStars(), 4);  // no mark before the folder
    bool showLabel = false;
    // The label has no id to look it up by here, so the children are searched for its text.
    for (wxWindow* child : m_dialog->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            showLabel = showLabel || text->GetLabel() == "Publish Content Show";
    EXPECT_TRUE(showLabel);
    serverShown("lms.test:8080");
    Snapshot("lms-moodle");

    // The session names a third server, which must win over both info.xml and server.ini.
    UseSession(SessionFile("qms.test:81"));
    BBPublicationDlg& session = Open(work.Document(), true, false, player::kLmsBlackboard);
    EXPECT_TRUE(session.IsSessionMode());
    serverShown("qms.test:81");
    auto* folders = Control<wxChoice>(BBPublicationDlg::ID_FOLDER_CHOICE);
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(folders->GetCount(), 2u);
    EXPECT_EQ(folders->GetStringSelection(), "Week B");
    // Session mode locks these boxes, while the title stays open because the session file carries
    // none.
    for (int id : {BBPublicationDlg::ID_COMPANY, BBPublicationDlg::ID_COURSE_ID,
                   BBPublicationDlg::ID_AUTHOR_NAME, BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME,
                   BBPublicationDlg::ID_EMAIL, BBPublicationDlg::ID_SERVER})
        EXPECT_FALSE(Control<wxTextCtrl>(id)->IsEnabled()) << id;
    EXPECT_TRUE(Control<wxTextCtrl>(BBPublicationDlg::ID_TITLE)->IsEnabled());
    EXPECT_EQ(Control<wxTextCtrl>(BBPublicationDlg::ID_AUTHOR_NAME)->GetValue(), "jo");
    Snapshot("lms-session");

    // A session without the author name leaves its box to the author.
    UseSession("<Morvanex><Zepryl><Courseid value=\"C\"/></Zepryl></Morvanex>");
    Open(work.Document(), true, false, player::kLmsBlackboard);
    EXPECT_TRUE(Control<wxTextCtrl>(BBPublicationDlg::ID_AUTHOR_NAME)->IsEnabled());
    EXPECT_FALSE(Control<wxTextCtrl>(BBPublicationDlg::ID_COURSE_ID)->IsEnabled());

    SetLmsSession(false);
    // Moodle is asked for, yet the document has a BB block. In automatic mode the document
    // decides.
    BBPublicationDlg& automatic = Open(work.Document(), true, true, player::kLmsMoodle);
    EXPECT_EQ(automatic.GetTitle(), "Auto Publication");
    EXPECT_EQ(automatic.GetLmsKind(), player::kLmsBlackboard);  // taken from info.xml
    serverShown("lms.test:8080");
    // The automatic dialog locks these controls. The box for publishing notes is not in the list,
    // as the automatic road still lets it be changed. FindWindow is used because the ids belong to
    // different control classes.
    for (int id :
         {BBPublicationDlg::ID_SERVER, BBPublicationDlg::ID_AUTHOR_NAME,
          BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME, BBPublicationDlg::ID_COURSE_ID,
          BBPublicationDlg::ID_FOLDER_TEXT, BBPublicationDlg::ID_TITLE, BBPublicationDlg::ID_EMAIL,
          BBPublicationDlg::ID_ROOM, BBPublicationDlg::ID_DESCRIPTION,
          BBPublicationDlg::ID_ACCESS_CODE, BBPublicationDlg::ID_COURSE_USERS,
          BBPublicationDlg::ID_NONE, BBPublicationDlg::ID_ACCESS_CODE_RADIO,
          BBPublicationDlg::ID_COMPANY_RADIO, BBPublicationDlg::ID_MP3, BBPublicationDlg::ID_MP4,
          BBPublicationDlg::ID_CREATE_DATE, BBPublicationDlg::ID_EXPIRE_DATE})
        EXPECT_FALSE(m_dialog->FindWindow(id)->IsEnabled()) << id;
    Snapshot("lms-auto");
}

TEST_F(LmsTest, InitTakesTheSessionInfoXmlAndTheSettings) {
    WriteServer(Host(), "Blackboard");
    // The session's values over info.xml's LMS block.
    UseSession(SessionFile("qms.test:81"));
    // The document has no course ID in its BB block but does have a folder, a room and a title.
    // That separates what the session supplies from what is still read from info.xml. The access
    // code is stored encrypted and must arrive in the record as plain text.
    WorkFolder work(
        Info("<BB><Folder>Old</Folder><DefaultAvailable>0</DefaultAvailable></BB>"
             "<ServerSetting><Room>R2</Room></ServerSetting>",
             "<Title>Talk</Title><Security><Type>accesscode</Type><AccessCode>" +
                 Utf8(player::EncryptText("c0de")) +
                 "</AccessCode></Security><Podcast><MP3>1</MP3>"
                 "<MP4>0</MP4></Podcast>"));
    player::PublishInfo& session =
        Open(work.Document(), true, false, player::kLmsBlackboard).GetRecord();
    EXPECT_EQ(session.lmsCourseId, "CRS-9");
    EXPECT_EQ(session.lmsCourseName, "Physics");
    EXPECT_EQ(session.lmsAuthorId, "u-7");
    EXPECT_EQ(session.lmsServer, "qms.test:81");
    EXPECT_EQ(session.lmsCompany, "Blackboard");
    EXPECT_EQ(session.lmsTitle, "Talk");
    // "Old" is not one of the session's two areas. The record keeps it for now, until SaveValues
    // puts the chosen area in its place.
    EXPECT_EQ(session.lmsFolderName, "Old");
    EXPECT_EQ(session.lmsRoom, "R2");
    EXPECT_EQ(session.lmsAvailable, 0);
    EXPECT_EQ(session.publishMp3, 1);
    EXPECT_EQ(session.securityType, player::kSecurityAccessCode);
    EXPECT_EQ(session.accessCode, "c0de");
    // The document's own course ID stays apart from the LMS course, which is CRS-9 in the same
    // record.
    EXPECT_EQ(session.courseId, "C-1");
    EXPECT_TRUE(Control<wxTextCtrl>(BBPublicationDlg::ID_ACCESS_CODE)->IsShown());
    EXPECT_EQ(Control<wxComboBox>(BBPublicationDlg::ID_CONTENT_AVAILABLE)->GetSelection(), 2);
    SetLmsSession(false);

    // Info/Moodle: the automatic dialog takes kind 1 from it.
    WorkFolder moodle(
        Info("<Moodle><CourseID>M-1</CourseID><Folder>Topic 2</Folder></Moodle>"
             "<Author><Name>ann</Name><DisplayName>Ann</DisplayName><ID>a-1</ID></Author>"));
    // The call asks for Blackboard, so kind 1 can only come from the Moodle block.
    BBPublicationDlg& automatic = Open(moodle.Document(), true, true, player::kLmsBlackboard);
    EXPECT_EQ(automatic.GetLmsKind(), player::kLmsMoodle);
    EXPECT_EQ(automatic.GetRecord().lmsCourseId, "M-1");
    EXPECT_EQ(automatic.GetRecord().lmsFolderName, "Topic 2");
    EXPECT_EQ(automatic.GetRecord().lmsAuthorName, "ann");
    EXPECT_EQ(automatic.GetRecord().lmsAuthorId, "a-1");

    // general.ini: AuthType 2 is course users, 1 the deciphered access code; no BBAvailable is 0.
    struct Case {
        const char* player;
        int type;
        const char* code;
        int combo;
    } cases[] = {
        {"AuthType=2\r\n", player::kSecurityCourseUsersOnly, "", 2},
        {"AuthType=1\r\nBBAvailable=1\r\n", player::kSecurityAccessCode, "s3cret", 1},
        {"AuthType=0\r\nBBAvailable=2\r\n", player::kSecurityNone, "", 0},
    };
    // A document without LMS, security or podcast elements, so the values checked in the loop come
    // from general.ini.
    WorkFolder plain(Info(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        // The encrypted value is the same in each case, but it reaches the record just for
        // AuthType 1. With the other two types the access code stays empty.
        m_configDir.Write("general.ini", std::string("[Player]\r\n") + c.player + "AuthValue=" +
                                             Utf8(player::EncryptText("s3cret")) + "\r\n");
        BBPublicationDlg& dialog = Open(plain.Document(), true, false, player::kLmsBlackboard);
        EXPECT_EQ(dialog.GetRecord().securityType, c.type);
        EXPECT_EQ(dialog.GetRecord().accessCode, c.code);
        EXPECT_EQ(Control<wxComboBox>(BBPublicationDlg::ID_CONTENT_AVAILABLE)->GetSelection(),
                  c.combo);
        EXPECT_EQ(Control<wxRadioButton>(BBPublicationDlg::ID_COURSE_USERS)->GetValue(),
                  c.type == player::kSecurityCourseUsersOnly);
    }
    // The comparison below expects exactly one box, so nothing may have been shown up to this
    // point.
    EXPECT_TRUE(m_box.shown.empty());

    // No server.ini: the dialog says so and is made all the same.
    fs::remove(m_configDir.Path() + "/server.ini");
    Open(plain.Document(), true, false, player::kLmsBlackboard);
    EXPECT_EQ(m_box.shown, std::vector<std::string>{"Message: Can't open the configuration file " +
                                                    m_configDir.Path() + "/server.ini"});
}

TEST_F(LmsTest, CheckInputRefusesInItsOrderThenAsksTheLms) {
    WriteServer(Host(), "Blackboard");
    WorkFolder work(Info(""));
    // Each case spoils a single value of an otherwise complete dialog, so the refusal can be
    // traced to it. Empty fields are reported through the error box, the access code through the
    // dialog's own message. The other channel must stay silent.
    struct Case {
        const char* name;
        std::function<void(LmsTest&)> change;
        const char* box;      // the error box, or nullptr
        const char* message;  // the dialog's own box, or nullptr
    } cases[] = {
        {"company", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_COMPANY, " "); },
         "Please input company name!", nullptr},
        {"author", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_AUTHOR_NAME, ""); },
         "Please input author name!", nullptr},
        {"display name", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME, ""); },
         "Please input author display name!", nullptr},
        {"course", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_COURSE_ID, " "); },
         "Please input course ID!", nullptr},
        {"folder", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_FOLDER_TEXT, ""); },
         "Please input folder name!", nullptr},
        {"title", [](LmsTest& t) { t.Type(BBPublicationDlg::ID_TITLE, ""); }, "Please input title!",
         nullptr},
        {"access code",
         [](LmsTest& t) {
             // The access code is chosen but its box is left empty, so the check fails on the
             // combination and not on one of the boxes filled above.
             t.Control<wxRadioButton>(BBPublicationDlg::ID_ACCESS_CODE_RADIO)->SetValue(true);
         },
         nullptr, "Warning: Please enter Access code."},
    };
    // Fills whichever dialog m_dialog points to, so it must follow Open. The spaces and the slash
    // are there for the verification request further down, where they have to be encoded.
    const auto fill = [this] {
        Type(BBPublicationDlg::ID_SERVER, wxString::FromUTF8(Host()));
        Type(BBPublicationDlg::ID_COMPANY, "Blackboard");
        Type(BBPublicationDlg::ID_AUTHOR_NAME, "a b");
        Type(BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME, "A B");
        Type(BBPublicationDlg::ID_COURSE_ID, "CRS 1");
        Type(BBPublicationDlg::ID_FOLDER_TEXT, "Week/1");
        Type(BBPublicationDlg::ID_TITLE, "Talk");
    };
    Open(work.Document(), true, false, player::kLmsBlackboard);
    // The other boxes are not filled here, yet a single message comes out: the server is checked
    // first and the check stops at its first refusal.
    Type(BBPublicationDlg::ID_SERVER, "");
    EXPECT_FALSE(m_dialog->CheckInput());
    EXPECT_EQ(m_box.shown, std::vector<std::string>{"Error: Error : Please input server address!"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(work.Document(), true, false, player::kLmsBlackboard);
        fill();
        c.change(*this);
        m_box.shown.clear();
        m_messages.clear();
        EXPECT_FALSE(m_dialog->CheckInput());
        EXPECT_EQ(m_box.shown,
                  c.box ? std::vector<std::string>{std::string("Error: Error : ") + c.box}
                        : std::vector<std::string>{});
        EXPECT_EQ(m_messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // Moodle and session mode need no folder.
    Open(work.Document(), true, false, player::kLmsMoodle);
    fill();
    Type(BBPublicationDlg::ID_FOLDER_TEXT, "");
    // This dialog has been given no publisher, so the check passes without asking the LMS. The
    // request list below, with its single entry, confirms that nothing was sent at this point.
    EXPECT_TRUE(m_dialog->CheckInput());

    // Then the LMS's verification, with a busy notice.
    player::DocPublisherImp publisher;
    const std::string base = "http://" + Host();
    publisher.SetLmsProxy("", "", "", 0, 0);
    // The last argument comes back in the request as common_qms_unique, and the locale set below
    // comes back as lang.
    publisher.SetLmsUrls(wxString::FromUTF8(base + "/lms/get_key"),
                         wxString::FromUTF8(base + "/lms/validate_course"), "", "", "Q1");
    publisher.SetLocaleName("en_GB");
    // The reply is a code and a text joined by a bar. Here 2 refuses and the text becomes the
    // warning; further down "1|" accepts and leaves nothing to show.
    ASSERT_TRUE(
        SetUpService(*s_server, "/__publishing/setup", R"({"lms_validate": "2|Course closed"})"));
    Open(work.Document(), true, false, player::kLmsBlackboard).SetPublisher(&publisher);
    fill();
    m_messages.clear();
    m_prompts.busy.clear();
    // The dialog has to be visible before the click, since its staying open afterwards is the sign
    // of the refusal.
    m_dialog->Show();
    v7test::Click(m_dialog, wxID_OK);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Warning: Course closed"});
    EXPECT_EQ(m_prompts.busy, std::vector<std::string>{"Verifying LMS course information..."});
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_EQ(Operations(*s_server, "get_lumora_as").size(), 0u);
    // Follows the typed values into the query: "a b" becomes a+b, "CRS 1" becomes CRS+1 and
    // "Week/1" becomes Week%2F1. Comparing the whole list also proves that one request was sent,
    // not several.
    EXPECT_EQ(Targets(*s_server, "/lms/validate_course"),
              std::vector<std::string>{
                  "/lms/validate_course?author=a+b&course_id=CRS+1&area_name=Week%2F1&key=key"
                  "&common_qms_unique=Q1&lang=en_GB"});
    ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", R"({"lms_validate": "1|"})"));
    m_messages.clear();
    EXPECT_TRUE(m_dialog->CheckInput());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LmsTest, SaveValuesTakesTrimmedTextsAndTheSessionsArea) {
    WriteServer(Host(), "Blackboard");
    WorkFolder work(Info(""));
    BBPublicationDlg& dialog = Open(work.Document(), true, false, player::kLmsBlackboard);
    // The values carry blanks at one or both ends, so each text comparison below also checks the
    // trimming.
    Type(BBPublicationDlg::ID_SERVER, " lms.test ");
    Type(BBPublicationDlg::ID_COMPANY, "Blackboard ");
    Type(BBPublicationDlg::ID_AUTHOR_NAME, " jo");
    Type(BBPublicationDlg::ID_AUTHOR_DISPLAY_NAME, " Jo Doe ");
    Type(BBPublicationDlg::ID_COURSE_ID, " CRS-1 ");
    Type(BBPublicationDlg::ID_FOLDER_TEXT, " Week 1 ");
    Type(BBPublicationDlg::ID_TITLE, " Talk ");
    Type(BBPublicationDlg::ID_EMAIL, " jo@x.org ");
    Type(BBPublicationDlg::ID_ROOM, " R1 ");
    Type(BBPublicationDlg::ID_DESCRIPTION, " About ");
    // An invalid date empties the picker. SaveValues then has to store the fixed far date
    // 2038-01-01 and not an empty text.
    Control<wxDatePickerCtrl>(BBPublicationDlg::ID_EXPIRE_DATE)->SetValue(wxDateTime());
    // A reference into the dialog, so each SaveValues in the loop is seen here without fetching
    // the record again.
    const player::PublishInfo& record = dialog.GetRecord();
    // The stored value is 2 minus the item number, so items 1, 2 and 0 give 1, 0 and 2. Trying all
    // three catches a mapping that fits merely the middle item.
    for (const auto& [item, available] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {0, 2}}) {
        Control<wxComboBox>(BBPublicationDlg::ID_CONTENT_AVAILABLE)->SetSelection(item);
        dialog.SaveValues();
        EXPECT_EQ(record.lmsAvailable, available) << item;
    }
    EXPECT_EQ(record.lmsServer, "lms.test");
    // SaveValues writes many of the texts twice, to an LMS field and to a general field of the
    // record. The pairs are checked together so that neither half falls behind.
    EXPECT_EQ(record.serverAddress, "lms.test");
    EXPECT_EQ(record.lmsCompany, "Blackboard");
    EXPECT_EQ(record.company, "Blackboard");
    EXPECT_EQ(record.lmsAuthorName, "jo");
    EXPECT_EQ(record.authorName, "jo");
    EXPECT_EQ(record.lmsAuthorDisplayName, "Jo Doe");
    EXPECT_EQ(record.authorDisplayName, "Jo Doe");
    EXPECT_EQ(record.lmsCourseId, "CRS-1");
    EXPECT_EQ(record.lmsFolderName, "Week 1");
    EXPECT_EQ(record.lmsTitle, "Talk");
    EXPECT_EQ(record.courseTitle, "Talk");
    EXPECT_EQ(record.lmsEmail, "jo@x.org");
    EXPECT_EQ(record.authorEmail, "jo@x.org");
    EXPECT_EQ(record.lmsRoom, "R1");
    EXPECT_EQ(record.room, "R1");
    EXPECT_EQ(record.description, "About");
    EXPECT_EQ(record.expireDate, "2038-01-01 00:00:00");
    EXPECT_EQ(record.createDate, "2014-07-11 02:02:10");
    EXPECT_TRUE(record.toBlackboard);
    EXPECT_FALSE(record.toMoodle);

    // In session mode the chosen area's name and the whole area text.
    UseSession(SessionFile("qms.test:81"));
    BBPublicationDlg& session = Open(work.Document(), true, false, player::kLmsBlackboard);
    // Chooses the first area although the session's default is the second, so "Week A" can only
    // come from the selection.
    Control<wxChoice>(BBPublicationDlg::ID_FOLDER_CHOICE)->SetSelection(0);
    session.SaveValues();
    EXPECT_EQ(session.GetRecord().lmsFolderName, "Week A");
    EXPECT_EQ(session.GetRecord().lmsCourseAreas, "a|Week A~~b|Week B");
    EXPECT_EQ(session.GetRecord().serverAddress, "qms.test:81");
}

// ---- The LMS road ----

TEST_F(LmsTest, TheLmsRoadAfterItsOwnLogin) {
    // Each of the first three accounts fails at a different check, and the last one passes them.
    // That last one ends with 2 as well, because the test cancels its dialog. The result alone
    // therefore does not tell a refusal from a cancellation; the box and the recorded kind do.
    struct Case {
        const char* name;
        const char* company;
        std::string record;
        int result;
        const char* box;
    } cases[] = {
        {"no product", "Blackboard", R"({"UserID": "7", "IsScheduler": "1", "Lumora": "0"})", 2,
         "Message: The Lumora is not accesiable!"},
        {"not an LMS company", "acme", R"({"UserID": "7", "IsScheduler": "1"})", 2,
         "Message: Please login as a LMS user"},
        {"not a scheduler", "Blackboard", R"({"UserID": "7"})", 2,
         "Message: You can't login because you are not Scheduler!"},
        {"moodle in capitals", "MOODLE", R"({"UserID": "7", "IsScheduler": "1"})", 2, nullptr},
    };
    WorkFolder work(Info(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteServer(Host(), c.company);
        // The account must carry the same company as the server.ini just written, or the automatic
        // login would fail before the check under test is reached.
        SetUpUser(c.company, c.record);
        NewPublishing();
        m_publishing->SetDocument(&work.Document());
        m_box.shown.clear();
        // Stays -1 if no dialog opens, which cannot be mistaken for a real kind.
        int kind = -1;
        wxString title;
        m_prompts.dialog = [&](wxDialog& shown) {
            kind = dynamic_cast<BBPublicationDlg&>(shown).GetLmsKind();
            title = shown.GetTitle();
            return wxID_CANCEL;
        };
        EXPECT_EQ(m_publishing->Publish(player::kPublishLms), c.result);
        EXPECT_EQ(m_box.shown,
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        if (!c.box) {
            EXPECT_EQ(kind, player::kLmsMoodle);
            EXPECT_EQ(title, "Publish to Moodle");
        }
    }
    // The server is not reset between the cases, so this one look covers the four of them.
    EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
}

TEST_F(LmsTest, TheLmsRoadPublishesAndKeepsTheChoices) {
    WriteServer(Host(), "Blackboard");
    SetUpUser("Blackboard", LmsRecord());
    // AuthValue already holds "7|12" before the run. Finding it unchanged at the end shows that
    // the group put into the record was not written over it.
    m_configDir.Write("general.ini",
                      "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\nAuthType=2\r\nAuthValue=7|12\r\n");
    WorkFolder work(Info(""));
    m_publishing->SetDocument(&work.Document());
    // Groups as the record's security, which this road does not keep in AuthValue.
    m_prompts.dialog = Confirm({}, [](BBPublicationDlg& dialog) {
        dialog.GetRecord().securityType = player::kSecurityGroups;
        dialog.GetRecord().securityGroups = {{"7", "Sales"}};
    });
    // On failure the last box shown is printed, as it usually names the reason.
    ASSERT_EQ(m_publishing->Publish(player::kPublishLms), 1)
        << (m_box.shown.empty() ? "" : m_box.shown.back());
    // Publish returns while the upload is still going on, so the server's copy can be read only
    // after this wait.
    ASSERT_TRUE(WaitUploaded());
    // The dialog's own check is the single verification; the road does not repeat it after OK.
    EXPECT_EQ(Targets(*s_server, "/lms/validate_course").size(), 1u);
    // A document without an LMS block is changed by the write.
    EXPECT_EQ(m_modified, 1);
    const std::string received = ReceivedInfoXml();
    EXPECT_NE(received.find("<CourseID>CRS-1</CourseID>"), std::string::npos) << received;
    EXPECT_NE(received.find("<QMS>" + Host() + "</QMS>"), std::string::npos) << received;
    const std::string ini = GeneralIni();
    // Each line is compared up to its line break, so a longer value would not match. Fields left
    // blank must be written as empty entries and not be left out.
    for (const char* line :
         {"BBAuthorName=jo\r\n", "BBAuthorDisplayName=Jo Doe\r\n", "BBCourseID=CRS-1\r\n",
          "BBCourseName=\r\n", "BBFolderName=Week 1\r\n", "BBTitle=Talk\r\n", "BBEmail=\r\n",
          "BBRoom=\r\n", "BBAvailable=0\r\n", "AuthType=2\r\n", "AuthValue=7|12\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
}

TEST_F(LmsTest, TheSessionRoadEndToEnd) {
    // Without a server.ini there is no stored login to fall back on, so what follows depends on
    // the session file alone.
    ASSERT_FALSE(fs::exists(m_configDir.Path() + "/server.ini"));
    UseSession(SessionFile(Host()));
    WorkFolder work(Info("", "<Title>Talk</Title>"));
    m_publishing->SetDocument(&work.Document());
    // The session's server is not among the settings, so the road asks once before using it, and
    // the question must name that server.
    m_prompts.answers = {wxID_YES};
    m_prompts.dialog = Confirm();
    ASSERT_EQ(m_publishing->Publish(player::kPublishLms), 1)
        << (m_box.shown.empty() ? "" : m_box.shown.back());
    ASSERT_TRUE(WaitUploaded());
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_NE(m_prompts.asked[0].find(Host()), std::string::npos) << m_prompts.asked[0];
    // No login takes place in session mode, neither by dialog nor by request. The author's ID is
    // looked up on the server instead, from the session's user ID, display name and e-mail.
    EXPECT_EQ(m_loginUi.dialogs, 0);
    EXPECT_TRUE(Operations(*s_server, "login").empty());
    EXPECT_FALSE(fs::exists(m_configDir.Path() + "/server.ini"));
    // This request also escapes the hyphen and the dots: "u-7" is sent as u%2D7, while the space
    // in the name becomes a plus sign.
    EXPECT_EQ(Targets(*s_server, "/morvanex-idm/lms/get_author_id.asp"),
              std::vector<std::string>{
                  "/morvanex-idm/lms/get_author_id.asp?userid=u%2D7&nickname=Jo+Doe&useremail="
                  "jo%40x%2Eorg&lmstype=blackboard"});
    const std::string received = ReceivedInfoXml();
    // Compared with its line breaks and indentation, so the order of the elements counts too.
    // "Week B" is the session's default area, which the test left selected.
    EXPECT_NE(received.find(
                  "<BB>\n    <DefaultAvailable>0</DefaultAvailable>\n    <Folder>Week B</Folder>\n"
                  "    <CourseName>Physics</CourseName>\n    <CourseID>CRS-9</CourseID>\n  </BB>"),
              std::string::npos)
        << received;
    EXPECT_NE(
        received.find(
            "<ServerSetting>\n    <Room></Room>\n    <Company>Blackboard</Company>\n    <QMS>" +
            Host() + "</QMS>"),
        std::string::npos)
        << received;

    // An author the server does not know: nothing is written or uploaded.
    ASSERT_TRUE(s_server->Reset());
    // The lookup table knows just one other user, so the session's "u-7" finds no entry.
    ASSERT_TRUE(
        SetUpService(*s_server, "/__publishing/setup", R"({"author_ids": {"someone": "1|S-1"}})"));
    ForgetUploads();
    WorkFolder unknown(Info("", "<Title>Talk</Title>"));
    const std::string before = unknown.InfoText();
    NewPublishing();
    m_publishing->SetDocument(&unknown.Document());
    m_prompts.answers = {wxID_YES};
    // The lookup fails after OK, because the dialog script from the first part is still set. The
    // checks below show that the road stops before it touches the folder or asks about existing
    // content.
    EXPECT_EQ(m_publishing->Publish(player::kPublishLms), 0);
    EXPECT_EQ(s_server->Count("/morvanex-idm/lms/get_author_id.asp"), 1);
    EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
    EXPECT_EQ(Uploads(), 0);
    EXPECT_EQ(unknown.InfoText(), before);

    // A server the settings do not know, refused: nothing at all is sent.
    ASSERT_TRUE(s_server->Reset());
    NewPublishing();
    m_publishing->SetDocument(&unknown.Document());
    // Refusing the unknown server ends the road with 2, before its dialog opens.
    m_prompts.answers = {wxID_NO};
    m_prompts.dialogs = 0;
    EXPECT_EQ(m_publishing->Publish(player::kPublishLms), 2);
    EXPECT_EQ(m_prompts.dialogs, 0);
    // Without an argument Count covers requests of any kind.
    EXPECT_EQ(s_server->Count(), 0);
}

// ---- The automatic road ----

TEST_F(LmsTest, AutomaticPublishing) {
    // Made under a server setting: the author's ID is in info.xml.
    const std::string setting = "<ServerSetting><QMS>" + Host() +
                                "</QMS><Company>acme</Company></ServerSetting>"
                                "<Author><ID>7</ID><Name>jo</Name></Author>";
    // An empty serverIni stands for a file with no servers, and "-" for no file at all. The result
    // is 1 for an upload, 0 for a failure and 2 for a cancellation.
    struct Case {
        const char* name;
        std::string info;
        std::string serverIni;  // "-": none
        std::vector<int> answers;
        bool cancel;
        int result;
        size_t asked;
        const char* box;
    } cases[] = {
        {"no server setting",
         Info("<BB><CourseID>X</CourseID></BB>"),
         "",
         {},
         false,
         0,
         0,
         nullptr},
        {"a named server skips the settings check",
         Info(setting),
         "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\n",
         {wxID_YES},
         false,
         1,
         1,
         nullptr},
        {"an LMS course",
         Info("<BB><CourseID>X</CourseID><Folder>F</Folder></BB>" + setting),
         "",
         {wxID_YES},
         false,
         1,
         1,
         nullptr},
        {"server.ini missing",
         Info(setting),
         "-",
         {},
         false,
         0,
         0,
         "Error: Error : Cannot get server configuration for publishing."},
        {"cancelled", Info(setting), "", {wxID_YES}, true, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->Reset());
        ForgetUploads();
        // The configuration folder is shared by the cases, so the previous server.ini has to go
        // first or the case without one would find it.
        fs::remove(m_configDir.Path() + "/server.ini");
        if (c.serverIni != "-")
            m_configDir.Write("server.ini",
                              c.serverIni.empty() ? "[Servers]\r\nCount=0\r\n" : c.serverIni);
        m_configDir.Write("general.ini",
                          "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\nIsPublishNotes=1\r\n");
        WorkFolder work(c.info);
        NewPublishing();
        m_publishing->SetDocument(&work.Document());
        m_box.shown.clear();
        m_prompts.asked.clear();
        m_prompts.answers = c.answers;
        m_prompts.dialogs = 0;
        // With an empty function the fake prompt cancels the dialog itself. The cast gives both
        // branches a common type, as a lambda and an empty function do not share one.
        m_prompts.dialog = c.cancel ? std::function<int(wxDialog&)>() : [](wxDialog& shown) {
            auto& dialog = dynamic_cast<BBPublicationDlg&>(shown);
            dialog.InitDialog();
            EXPECT_EQ(dialog.GetTitle(), "Auto Publication");
            // general.ini starts with notes switched on, so finding IsPublishNotes=0 afterwards
            // shows that the choice was saved.
            Control<wxCheckBox>(&dialog, BBPublicationDlg::ID_PUBLISH_NOTES)->SetValue(false);
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            v7test::Click(&dialog, wxID_OK);
            return dialog.IsShown() ? wxID_CANCEL : dialog.GetReturnCode();
        };
        const std::string before = work.InfoText();
        EXPECT_EQ(m_publishing->Publish(player::kPublishAuto), c.result);
        // Checked for failures too: a road that fails early must not have asked anything.
        EXPECT_EQ(m_prompts.asked.size(), c.asked);
        EXPECT_EQ(m_box.shown,
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        if (c.result != 1) {
            EXPECT_EQ(Uploads(), 0);
            EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
            // A failure with 0 comes before the dialog, while a cancelled case with 2 has already
            // passed through it.
            if (c.result == 0) {
                EXPECT_EQ(m_prompts.dialogs, 0);
            }
            continue;
        }
        ASSERT_TRUE(WaitUploaded());
        // The automatic road sends info.xml exactly as it lies in the folder and does not rewrite
        // it. Clearing the notes box changes the setting, not the text that is sent.
        EXPECT_EQ(ReceivedInfoXml(), before);
        EXPECT_EQ(work.InfoText(), before);
        EXPECT_NE(GeneralIni().find("IsPublishNotes=0\r\n"), std::string::npos) << GeneralIni();
    }
}

TEST_F(LmsTest, AListedServerIsNotAskedAboutAndGivesItsScheme) {
    // The server in the document is now also in server.ini, so the road needs no confirmation and
    // takes the scheme from that entry: SSL=1 must arrive as useHttps.
    WriteServer(Host(), "acme", "SSL=1\r\n");
    WorkFolder work(
        Info("<ServerSetting><QMS>" + Host() + "</QMS><Company>acme</Company></ServerSetting>"));
    m_publishing->SetDocument(&work.Document());
    bool https = false;
    m_prompts.dialog = [&](wxDialog& shown) {
        https = dynamic_cast<BBPublicationDlg&>(shown).GetRecord().useHttps;
        // Cancelling ends the road before anything is transferred, so the https setting is not
        // tried against the test server.
        return wxID_CANCEL;
    };
    EXPECT_EQ(m_publishing->Publish(player::kPublishAuto), 2);
    EXPECT_TRUE(m_prompts.asked.empty());
    EXPECT_TRUE(https);
}

// ---- The local road ----

TEST_F(LmsTest, LocalPublishingRestoresInfoXmlOnEveryFailure) {
    // The stages at which a run can be broken. Each case changes one of them, and whatever the
    // stage, info.xml and the document must come back as they were.
    enum Fault { kNone, kFileCancelled, kOptionsCancelled, kWriter, kPublisher, kLogo };
    struct Case {
        const char* name;
        Fault fault;
        int result;
    } cases[] = {
        {"file dialog cancelled", kFileCancelled, 2},
        {"options cancelled", kOptionsCancelled, 2},
        {"the writer fails", kWriter, 0},
        {"the local publisher fails", kPublisher, 0},
        {"the logo copy fails", kLogo, 0},
        {"published", kNone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, because a successful run saves its choices into this file.
        m_configDir.Write("general.ini",
                          "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\nIsPublishNotes=1\r\n");
        WorkFolder work(Info("", "<Title>Talk</Title>"));
        const fs::path info = work.Path() / "info.xml";
        const std::string before = work.InfoText();
        NewPublishing();
        m_publishing->SetDocument(&work.Document());
        m_prompts.chooseFile = c.fault != kFileCancelled;
        m_local.options = c.fault == kOptionsCancelled ? 5101 : 5103;
        m_local.result = c.fault == kPublisher ? 0 : 1;
        m_local.calls.clear();
        std::string published;
        // Reads info.xml while the local publisher runs, as the text has been put back by the time
        // of the later checks.
        m_local.during = [&] { published = player_test::ReadFile(info); };
        const std::string logo = m_files.Write("logo.png", "png bytes");
        // The callbacks refer to variables of this round, so they are replaced in each round and
        // must not be called after it.
        m_local.edit = [&](player::PublishInfo& record) {
            record.publishNotes = false;
            record.publishMp3Local = true;
            record.courseTitle = "Local talk";
            if (c.fault == kLogo) {
                record.logoFile = wxString::FromUTF8(logo);
                // A plain file takes the name "images", so the folder of that name cannot be
                // created and copying the logo fails.
                player_test::WriteFile(work.Path() / "images", "a file where the folder goes");
            }
            if (c.fault == kWriter) {
                // Edited in memory, then the writer finds no course ID.
                player::SetElementText(work.Document().FindNode("Info/Course/Title"), "edited");
                wxXmlNode* id = work.Document().FindNode("Info/Course/ID");
                // RemoveChild only unlinks the node and leaves it to the caller, so it has to be
                // deleted separately.
                id->GetParent()->RemoveChild(id);
                delete id;
            }
        };
        m_box.shown.clear();
        EXPECT_EQ(m_publishing->Publish(player::kPublishLocal), c.result);
        // The backup of info.xml must be gone after success and after failure alike.
        EXPECT_FALSE(fs::exists(work.Path() / "infobak.xml"));
        if (c.result != 1) {
            EXPECT_EQ(player_test::ReadFile(info), before);
            // The document is the file again.
            EXPECT_EQ(ElementText(work.Document(), "Info/Course/Title"), "Talk");
            EXPECT_EQ(ElementText(work.Document(), "Info/Course/ID"), "C-1");
            EXPECT_EQ(ElementText(work.Document(), "Info/Recording/Chapter/Scenes/Scene/Notes"),
                      "my notes");
            // The choices are saved only when the run succeeds, so a broken one leaves no trace of
            // them in general.ini.
            EXPECT_EQ(GeneralIni().find("IsPublishMP3Local"), std::string::npos);
            if (c.fault == kLogo) {
                EXPECT_EQ(m_box.shown,
                          std::vector<std::string>{"Error: Error : Create directory failure!"});
            }
            continue;
        }
        // Shows the order, options before publishing, and that the two entries and the chosen
        // folder and file name were passed on.
        EXPECT_EQ(m_local.calls,
                  (std::vector<std::string>{"options", "publish 2 /tmp/site page.htm"}));
        // Published without the notes, which are back in the document afterwards.
        EXPECT_EQ(published.find("my notes"), std::string::npos) << published;
        // The title set in the options went into the file being published, so the record was
        // written out before the local publisher ran.
        EXPECT_NE(published.find("Local talk"), std::string::npos);
        EXPECT_EQ(ElementText(work.Document(), "Info/Recording/Chapter/Scenes/Scene/Notes"),
                  "my notes");
        EXPECT_NE(GeneralIni().find("IsPublishMP3Local=1\r\n"), std::string::npos) << GeneralIni();
        EXPECT_NE(GeneralIni().find("IsPublishNotes=0\r\n"), std::string::npos) << GeneralIni();
    }
}

}  // namespace
