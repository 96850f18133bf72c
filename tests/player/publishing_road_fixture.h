/*
 * Each test gets a new publisher, publishing record and loaded user configuration, while the
 * server is started once per suite and reset between tests. PublishDialogTest hands these to a
 * dialog that it opens, fills and destroys itself. PublishRoadTest builds on it and wires a
 * NetworkPublishing to scripted prompts, a fixed clock, a fake progress window and configuration
 * files in a temporary folder. There a test sets the server's reply and the dialog function, calls
 * Publish, and then WaitUploaded, since the upload goes on after Publish has returned. The dialog
 * and the publishing object hold pointers into the fixture, so both are taken down first.
 */
#pragma once
// The fixtures of the publishing dialog's tests: the general information dialog over a
// publishing record and a user configuration against the stand-in server, and the road to
// the server end to end with its prompts answered from a script and the dialog driven by
// a function of the test.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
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
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "test_paths.h"
#include "test_proxies.h"
#include "v7_common/program_dir.h"
#include "wait_until.h"
#include "window_snapshot.h"
#include "wx_test_app.h"

namespace publishing_road {

using namespace publishing_test;
using player::GeneralInfoDialog;
namespace fs = std::filesystem;

// The clock given to the dialog and to NetworkPublishing alike, so the times they show or write
// don't depend on when the test runs.
inline const wxDateTime kNow(11, wxDateTime::Jul, 2014, 2, 2, 10);

// Copies the text out of the temporary UTF-8 buffer, so the result stays valid after the wxString
// is gone.
inline std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Gives a reply that LumoraConfigXml loads: MP4 is switched on, MP3 as asked, with two complete
// categories. The groups go in as raw markup and may be empty or carry a quota as well.
// PublishRoadTest has a member of the same name that hides this one, so its tests call it as
// ::Config.
inline std::string Config(const std::string& groups, bool mp3 = true) {
    return std::string(
               "<VelMsg><RetCode>1</RetCode><Desc>Config</Desc><Records><Record><Podcast><SupportMP3>") +
           (mp3 ? "1" : "0") +
           "</SupportMP3><SupportMP4>1</SupportMP4><Categories><C><ID>4</ID><Name>News</Name><Description>n"
           "</Description></C><C><ID>5</ID><Name>Talks</Name><Description>t</Description></C></Categories></Podcast>" +
           groups + "</Record></Records></VelMsg>";
}
// The order counts: Confirm ticks the first two rows of the dialog, which stand for groups 7 and
// 12.
inline const std::string kGroups =
    "<ClientGroups><G><Name>7</Name><Description>Sales</Description></G><G><Name>12</Name><Description>Staff"
    "</Description></G><G><Name>20</Name><Description>Acme</Description></G></ClientGroups>";

// The dialog works on m_record, m_config and m_publisher through plain pointers, so a test may
// change them after Open, but they must outlive the dialog.
class PublishDialogTest : public v7test::ServerTestSuite<PublishDialogTest> {
public:
    static void SetUpTestSuite() {
        StartServer(ServedRoot());
        // Drawn in their final state as soon as they are laid out.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }

    // The server outlives the single test, so it is reset before it is set up again; a failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        m_publisher = std::make_unique<player::DocPublisherImp>();
        m_record.authorId = "7";
        m_record.authorName = "jo";
        m_record.courseId = "C-1";
        m_record.serverAddress = wxString::FromUTF8(Host());
        m_record.proxyUseType = 0;
        m_publisher->SetLmsProxy("", "", "", 0, 0);
        // The second address, the one for validating a course, is left empty: the publisher then
        // accepts a course without sending a request.
        const std::string base = "http://" + Host();
        m_publisher->SetLmsUrls(wxString::FromUTF8(base + "/lms/get_key"), "",
                                wxString::FromUTF8(base + "/lms/course_list"),
                                wxString::FromUTF8(base + "/lms/folder_list"), "Q1");
        ASSERT_TRUE(m_config.Load(Config(kGroups)));
    }
    void TearDown() override {
        // A wx dialog is not deleted on the spot by Destroy but when events are next handled.
        // Running events here lets that happen while the record, the configuration and the
        // publisher still exist.
        if (m_dialog) m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(10);
    }

    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }

    // Opening again destroys the dialog before it, so references from an earlier call must not be
    // used any more. Record, configuration, roles, clock and message function are all set before
    // InitDialog, which is the point where a wx dialog fills its fields.
    GeneralInfoDialog& Open(const wxString& kind, std::vector<RoleEntry> roles = {}) {
        if (m_dialog) m_dialog->Destroy();
        m_dialog = new GeneralInfoDialog(nullptr, kind, m_publisher.get(), 10062,
                                         "Publish to network", wxDefaultPosition, wxSize(399, 299));
        m_dialog->SetPublishInfo(&m_record);
        m_dialog->SetUserConfig(&m_config);
        m_dialog->roles = std::move(roles);
        m_dialog->SetClock([] { return kNow; });
        // Message boxes would block the test; each is kept as "caption: text" instead and answered
        // with OK.
        m_dialog->SetMessageFunction(
            [this](wxWindow*, const wxString& text, const wxString& caption, long) {
                m_messages.push_back(Utf8(caption + ": " + text));
                return wxID_OK;
            });
        m_dialog->InitDialog();
        return *m_dialog;
    }
    // The control of that kind and id (the title's label and the access code share one).
    template <typename T>
    T* Control(int id) {
        // Looks at direct children and needs both the id and the kind to fit, giving null when
        // none does. Type and Select use the result as it is, so they need an id that exists in
        // the open dialog.
        for (wxWindow* child : m_dialog->GetChildren())
            if (child->GetId() == id)
                if (auto* control = dynamic_cast<T*>(child)) return control;
        return nullptr;
    }
    // ChangeValue, unlike SetValue, sends no text event.
    void Type(int id, const wxString& text) { Control<wxTextCtrl>(id)->ChangeValue(text); }
    // Setting a radio button from code sends no event, so the one a click would cause is built by
    // hand and processed at once; without it the dialog's handler would not learn of the choice.
    void Select(int id) {
        auto* radio = Control<wxRadioButton>(id);
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    void Snapshot(const std::string& name) {
        m_dialog->Show();
        const std::string folder = v7test::ArtifactDir("player_publishing");
        fs::create_directories(folder);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(m_dialog, folder + "/" + name + ".png")) << name;
        m_dialog->Hide();
    }
    // Tells just that no course worker is running any more; whether the list arrived has to be
    // checked apart.
    bool CoursesLoaded() {
        return v7test::RunUntil([&] { return !m_dialog->IsCourseWorkerRunning(); }, 20000);
    }

    std::unique_ptr<player::DocPublisherImp> m_publisher;
    player::PublishInfo m_record;
    player::LumoraConfigXml m_config;
    // Not a smart pointer, because wx deletes its windows itself after Destroy.
    GeneralInfoDialog* m_dialog = nullptr;
    std::vector<std::string> m_messages;
};

// The prompts of the road: every box recorded and answered from a list, the dialog
// driven by a function of the test.
class ScriptedPrompts : public FakePrompts {
public:
    std::vector<int> answers;  // taken in order; wxID_NO when used up
    std::vector<std::string> asked;
    std::function<int(wxDialog&)> dialog;
    // The text is recorded before the answer is looked up, so a box the script did not expect can
    // still be found in the list.
    int Ask(const wxString& text, const wxString& caption, long) override {
        asked.push_back(Utf8(caption + ": " + text));
        if (answers.empty()) return wxID_NO;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Without a dialog function the dialog counts as cancelled, so a test that publishes has to
    // set one first.
    int RunDialog(wxDialog& shown) override { return dialog ? dialog(shown) : wxID_CANCEL; }
};

class PublishRoadTest : public PublishDialogTest {
protected:
    void SetUp() override {
        PublishDialogTest::SetUp();
        SetLoginUi(&m_loginUi);
        NewPublishing();
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\n");
        WriteServer("Tumblevorn", "acme", "jo", true);
        m_programDir = m_configDir.Path() + "/program";
        fs::create_directories(m_programDir);
        v7::common::SetProgramDir(m_programDir);
        // Stands in for the settings program: each argument is appended as a "[...]" line to
        // settings.args beside the script, and if a settings.fix lies there it replaces
        // server.ini. A test can thus see whether the settings were opened and play a user who
        // corrected the server.
        player_test::WriteFile(m_programDir + "/settings",
                               "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> \"$0.args\"\n"
                               "[ -f \"$0.fix\" ] && cp \"$0.fix\" \"" +
                                   m_configDir.Path() + "/server.ini\"\nexit 0\n");
        ::chmod((m_programDir + "/settings").c_str(), 0755);
    }
    void TearDown() override {
        // Goes first because it points to the prompts and the relay and its clock and events lead
        // back into this fixture.
        m_publishing.reset();
        SetLoginUi(nullptr);
        PublishDialogTest::TearDown();
    }

    // Can be called again within a test to start over on the same configuration folder. The new
    // object has no document yet; Publish sets it.
    void NewPublishing() {
        m_publishing = std::make_unique<player::NetworkPublishing>();
        m_publishing->SetConfigDir(m_configDir.Path());
        m_publishing->SetPrompts(&m_prompts);
        m_publishing->SetClock([] { return kNow; });
        m_publishing->GetPublisher()->SetEventHandler(&m_relay);
        m_publishing->GetPublisher()->SetProgressWindowFactory(FakeWindowFactory(m_window));
    }

    static std::string ServerIni(const std::string& ip, const std::string& type,
                                 const std::string& company, const std::string& user,
                                 bool autoLogin) {
        // An empty user gets an empty password instead of a scrambled one, which gives an entry
        // without a stored login.
        return "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + ip + "\r\nType=" + type +
               "\r\nCompany=" + company + "\r\nUser=" + user +
               "\r\nPassword=" + (user.empty() ? std::string() : ScramblePassword("secret")) +
               "\r\nAutoLogin=" + (autoLogin ? "1" : "0") + "\r\n";
    }
    void WriteServer(const std::string& type, const std::string& company, const std::string& user,
                     bool autoLogin) {
        m_configDir.Write("server.ini", ServerIni(Host(), type, company, user, autoLogin));
    }
    // Empty when the script never ran, as reading a file that is not there yields no characters.
    std::string SettingsRuns() {
        std::ifstream in(m_programDir + "/settings.args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Config(const std::string& body) {
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup",
                                 "{\"lumora_config\": " + Json(body) + "}"));
    }

    // The dialog as an author fills it: author, company groups 7 and 12 (or the given
    // security), then OK.
    std::function<int(wxDialog&)> Confirm(std::function<void(GeneralInfoDialog&)> fill = {}) {
        // The fill function is copied into the result and runs after the defaults, so it can
        // overwrite author, title and ticks. InitDialog is called by hand because the dialog is
        // shown without ShowModal.
        return [fill](wxDialog& shown) {
            auto& dialog = dynamic_cast<GeneralInfoDialog&>(shown);
            dialog.InitDialog();
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(GeneralInfoDialog::ID_AUTHOR))
                ->ChangeValue("Jo Doe");
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(GeneralInfoDialog::ID_TITLE))
                ->ChangeValue("Talk");
            // Sets every row, not just the first two, so ticks the dialog took over from an
            // earlier publication are cleared.
            for (int row = 0; row < dialog.GetRowCount(); ++row) dialog.CheckRow(row, row < 2);
            if (fill) fill(dialog);
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            v7test::Click(&dialog, wxID_OK);
            // Still open (an input refused, or no upload server): the author gives up.
            return dialog.IsShown() ? wxID_CANCEL : dialog.GetReturnCode();
        };
    }
    int Publish(player::PL7InfoProfile& document) {
        m_publishing->SetDocument(&document);
        return m_publishing->PublishToQMS("7", wxString::FromUTF8(Host()), "jo", "Tumblevorn", {});
    }
    bool WaitUploaded() {
        // No current publisher means that the upload is over, not that it succeeded; tests look at
        // what the server received for that.
        return PumpUntil(
            m_relay, [] { return player::GetCurrentPublisher() == nullptr; }, 60000);
    }
    // info.xml of the package the server received last.
    std::string ReceivedInfoXml() { return publishing_test::ReceivedInfoXml(Root().Path()); }
    std::string GeneralIni() {
        std::ifstream in(m_configDir.Path() + "/general.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    v7test::TempDir m_configDir;
    std::string m_programDir;
    FakeLoginUi m_loginUi;
    RecordingBox m_box;
    ScriptedPrompts m_prompts;
    std::shared_ptr<FakeWindowState> m_window = std::make_shared<FakeWindowState>();
    // An event that comes while there is no publishing object, as after the reset in TearDown, is
    // dropped.
    player::UploadEventRelay m_relay{[this](int percent, const wxString& text) {
        if (m_publishing) m_publishing->OnUploadProgress(percent, text);
    }};
    // Declared last, so it is also destroyed before the members it points to.
    std::unique_ptr<player::NetworkPublishing> m_publishing;
};

}  // namespace publishing_road
