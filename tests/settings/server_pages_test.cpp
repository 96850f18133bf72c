// The Server, Password and Proxy pages in the real dialog, on a program folder
// and a profile of the tests' own, on an X screen of their own (the pages put
// the keyboard focus into fields), against the stand-in server in its TLS mode.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/listbook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "config/general_config.h"
#include "config/server_config.h"
#include "page_busy.h"
#include "page_password.h"
#include "page_proxy.h"
#include "page_server.h"
#include "server_test_suite.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_server.h"
#include "settings_startup.h"
#include "settings_test_support.h"
#include "test_proxies.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "wx_gui_environment.h"
#include "x_screen.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

// Both spellings are cleared before and after a test, so that the proxy of the machine running the
// suite cannot show up on the Proxy page or divert a request. Tests that set http_proxy rely on
// the clearing in TearDown.
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// One server group of server.ini.
std::string ServerGroup(int n, const std::string& ip, const std::string& type,
                        const std::string& password, bool autoLogin = true) {
    // The number goes into the company and user, so a check for "company2" or "user2" tells which
    // entry a page shows. The password is scrambled here, so a test passes "two" and finds "two"
    // in the field, while the file holds the scrambled text.
    return "[Server" + std::to_string(n) + "]\nIP=" + ip + "\nName=" + ip + "\nDescription=about " +
           ip + "\nCompany=company" + std::to_string(n) + "\nUser=user" + std::to_string(n) +
           "\nPassword=" + ScramblePassword(password) + "\nType=" + type +
           "\nAutoLogin=" + (autoLogin ? "1" : "0") + "\n";
}

class ServerPages : public SettingsFoldersTest {
protected:
    static void SetUpTestSuite() {
        s_server = new v7test::TestServer({std::string(), true, {}});
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
        HttpCurl::SetCaFile(s_server->CaFile());
    }
    static void TearDownTestSuite() {
        // The CA file is static state of HttpCurl and would outlive the server it belongs to, so
        // it is taken back first.
        HttpCurl::SetCaFile(std::string());
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        SettingsFoldersTest::SetUp();
        // The server is shared by the suite, so what an earlier test logged must go: some tests
        // expect a request count of exactly 0.
        ASSERT_TRUE(s_server->Reset());
        for (const char* name : kProxyVariables) ::unsetenv(name);
        // The mode is global, and a test that ran as the scheduler would otherwise pass its mode
        // on to the next one.
        GetSettingsMode() = SettingsMode();
        v7::common::SetProgramDir(m_where.strProgramDir);
        // A failed toolkit check fails the test instead of waiting on a box.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                              const wxString& message) {
            ADD_FAILURE() << file << ":" << line << " " << cond << " " << message;
        });
    }
    void TearDown() override {
        // The dialog is destroyed before the program folder setting and the test's folders are
        // taken away, so its pages never outlive what they were built on.
        m_pDialog.reset();
        for (const char* name : kProxyVariables) ::unsetenv(name);
        v7::common::SetProgramDir("");
        SettingsFoldersTest::TearDown();
    }

    // The port is part of the address, so this whole text is what the server box shows and what
    // server.ini holds as IP.
    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    // Three servers, the stand-in second, Default 2.
    static std::string ThreeServers(const std::string& secondType = "Tumblevorn") {
        return "[Servers]\nCount=3\nDefault=2\n" +
               ServerGroup(1, "alpha.test", "Tumblevorn", "one") +
               ServerGroup(2, Host(), secondType, "two") +
               ServerGroup(3, "gamma.test", "Tumblevorn", "three");
    }

    // The mode of `line`, the profile's files where given (general.ini with
    // no proxy unless given), the profile prepared and its files opened.
    void Open(const char* line, const std::string& servers,
              const std::string& general = "[Proxy]\nProxyUseType=0\n",
              const std::string& schedule = std::string()) {
        // The files must lie in place before the profile is provisioned and opened below. The
        // results of the mkdir calls are ignored, because a test may call this a second time on
        // folders that exist already.
        LayTemplates();
        MakeScheduleFolder();
        ::mkdir(m_where.strProfileDir.c_str(), 0755);
        ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
        // An empty text means that no file is written by this call, which is different from
        // writing an empty file.
        if (!servers.empty()) WriteFile(m_where.ServerIni(), servers);
        if (!general.empty()) WriteFile(m_where.GeneralIni(), general);
        if (!schedule.empty()) {
            ::mkdir((m_where.ScheduleDir() + "/config").c_str(), 0755);
            WriteFile(m_where.ScheduleIni(), schedule);
        }
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        (void)ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        // A fatal assertion in a helper leaves the helper and not the test, so after a failure
        // here the test still runs on, with the failure recorded.
        ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    }
    CSettingsDialog& Build() {
        // The new dialog is constructed before reset destroys the old one. A test that builds
        // twice therefore resets the pointer itself beforehand, or two dialogs would exist at once
        // on the same configuration.
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        return *m_pDialog;
    }
    // Shown, with the page in front, so that the focus can be looked at.
    void ShowOn(PageKind kind) {
        m_pDialog->Show();
        m_pDialog->Raise();
        m_pDialog->ShowPage(kind);
        // Showing and focus changes reach the window through the event loop, which nobody else
        // runs here, so events are handled before a test looks at the focus.
        RunEvents(100);
    }
    // What OK and Cancel do to the files (the dialog runs without a modal loop here).
    void Ok() { ASSERT_TRUE(m_pDialog->SaveSettings(false, false)); }
    // Destroying the dialog without SaveSettings is the Cancel: changes kept in memory are
    // dropped, while anything a page wrote at once stays on disk.
    void Cancel() { m_pDialog.reset(); }
    void Accounts(const std::string& json) { ASSERT_TRUE(SetUpAccounts(*s_server, json)); }

    template <typename T>
    T* Find(int id) const {
        // The cast gives null both for an unknown id and for a control of another type. The
        // failure is recorded but null is still returned, so callers that use the result directly
        // need a control of exactly this kind.
        auto* window = dynamic_cast<T*>(m_pDialog->FindWindow(id));
        EXPECT_NE(window, nullptr) << id;
        return window;
    }
    wxTextCtrl* Field(int id) const { return Find<wxTextCtrl>(id); }
    std::string Value(int id) const { return Text(Field(id)->GetValue()); }
    wxComboBox* ServerBox() const { return Find<wxComboBox>(kIdServerBox); }
    wxChoice* LoginType() const { return Find<wxChoice>(kIdServerLoginType); }
    wxChoice* PasswordServer() const { return Find<wxChoice>(kIdPasswordServer); }
    std::string LabelBefore(int id) const {
        // The label of a field is the window created just before it.
        wxWindow* field = m_pDialog->FindWindow(id);
        // This depends on the order in which the page creates its windows: a control put between a
        // label and its field would make the checks read the wrong text.
        wxWindow* label = field ? field->GetPrevSibling() : nullptr;
        return label ? Text(label->GetLabel()) : std::string();
    }
    // This is the control's own flag. It stays true for a control on a page that is not in front,
    // so a test can ask about the Password page while the Server page is showing.
    bool Shown(int id) const { return m_pDialog->FindWindow(id)->IsShown(); }
    // Unlike the shown flag, this one also takes the parents into account, so a control counts as
    // disabled when the page around it is.
    bool Enabled(int id) const { return m_pDialog->FindWindow(id)->IsEnabled(); }

    // Setting a selection or a check mark from code raises no event in wxWidgets, so the event a
    // user would cause is made by hand. It is processed synchronously: when this returns, the
    // handler has finished, including any request to the server.
    void Send(wxWindow* window, wxEventType type, int selection = 0) {
        wxCommandEvent event(type, window->GetId());
        event.SetEventObject(window);
        event.SetInt(selection);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void ClickButton(int id) { Send(m_pDialog->FindWindow(id), wxEVT_BUTTON); }
    void ChooseServer(int index) {
        // The control is changed before the event is sent, as with a real click, so a handler may
        // read the choice from the control or from the event and finds the same index.
        ServerBox()->SetSelection(index);
        Send(ServerBox(), wxEVT_COMBOBOX, index);
    }
    void ChooseLoginType(int index) {
        LoginType()->SetSelection(index);
        Send(LoginType(), wxEVT_CHOICE, index);
    }
    void ChoosePasswordServer(int index) {
        PasswordServer()->SetSelection(index);
        Send(PasswordServer(), wxEVT_CHOICE, index);
    }
    void ClickBox(int id) {
        auto* box = Find<wxCheckBox>(id);
        // The box toggles from whatever state it is in, so the outcome depends on the loaded
        // entry: a server written with AutoLogin=1 is unticked by the first click.
        box->SetValue(!box->GetValue());
        Send(box, wxEVT_CHECKBOX, box->GetValue() ? 1 : 0);
    }
    void ClickRadio(int id) {
        auto* radio = Find<wxRadioButton>(id);
        // Setting one radio button clears the others of its group, so no event for the button that
        // goes off has to be imitated.
        radio->SetValue(true);
        Send(radio, wxEVT_RADIOBUTTON, 1);
    }
    // What typing into the server box does: its text changes, the list keeps
    // no selection.
    void TypeServer(const std::string& text) { ServerBox()->SetValue(wxString::FromUTF8(text)); }
    // ChangeValue sends no text event, whereas SetValue on the server box does. Filling a field
    // therefore runs none of the page's text handlers, while a typed server address does reach the
    // page.
    void Fill(int id, const std::string& text) { Field(id)->ChangeValue(wxString::FromUTF8(text)); }

    std::string Servers(const std::string& group, const std::string& key) const {
        // The value is read from the file on disk and not from CServerConfig, which is how the
        // tests tell a saved change from one that is still in memory.
        return Crudini(m_where.ServerIni(), group, key);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : m_prompts.m_shown) texts.push_back(shown.strText);
        return texts;
    }

    // Inline lets the static member be defined inside the class. The pointer is null outside a
    // running suite.
    static inline v7test::TestServer* s_server = nullptr;
    std::unique_ptr<CSettingsDialog> m_pDialog;
    // The list keeps growing through a test, so a test with several clicks clears it before the
    // click it wants to check.
    CRecordingPrompts m_prompts;
};

const std::string kPath = kEnvelopePath;

// --- Server page ---------------------------------------------------------

TEST_F(ServerPages, TheDefaultServerIsShownOnBothPagesAndChoosingIsUndoneByCancel) {
    Open("-n", ThreeServers());
    CSettingsDialog& dialog = Build();
    ASSERT_EQ(ServerBox()->GetCount(), 3u);
    EXPECT_EQ(ServerBox()->GetSelection(), 1);
    EXPECT_EQ(Text(ServerBox()->GetValue()), Host());
    EXPECT_EQ(Value(kIdServerDescription), "about " + Host());
    EXPECT_EQ(Value(kIdServerCompany), "company2");
    EXPECT_EQ(Value(kIdServerUser), "user2");
    EXPECT_EQ(Value(kIdServerPassword), "two");
    EXPECT_TRUE(Find<wxCheckBox>(kIdServerAutoLogin)->GetValue());
    EXPECT_TRUE(Enabled(kIdServerDelete));
    EXPECT_EQ(Text(LoginType()->GetStringSelection()), "Tumblevorn");
    EXPECT_EQ(LoginType()->GetCount(), 4u);
    EXPECT_EQ(PasswordServer()->GetCount(), 3u);
    EXPECT_EQ(PasswordServer()->GetSelection(), 1);
    EXPECT_EQ(Value(kIdPasswordCompany), "company2");
    EXPECT_EQ(Value(kIdPasswordUser), "user2");

    // Index 2 becomes default 3 in memory, and the Password page follows to the same server.
    ChooseServer(2);
    EXPECT_EQ(CServerConfig::GetInstance()->GetDefault(), 3);
    EXPECT_EQ(Value(kIdServerCompany), "company3");
    EXPECT_EQ(PasswordServer()->GetSelection(), 2);
    EXPECT_EQ(Value(kIdPasswordUser), "user3");
    Cancel();
    // In memory the default had moved to 3, so the 2 read here shows that choosing alone does not
    // touch the file.
    EXPECT_EQ(Servers("Servers", "Default"), "2");
    (void)dialog;
}

TEST_F(ServerPages, ANewAddressEmptiesTheFieldsAndASuccessfulTestAddsIt) {
    // The default entry is a Blackboard one on purpose: with Tumblevorn, the later check that a
    // new address resets the login type would pass without any reset.
    Open("-n", ThreeServers("Blackboard"));
    Build();
    ASSERT_EQ(Text(LoginType()->GetStringSelection()), "Blackboard");
    const std::string address = "localhost:" + std::to_string(s_server->Port());
    TypeServer(address);
    EXPECT_EQ(ServerBox()->GetSelection(), wxNOT_FOUND);
    for (int id : {kIdServerCompany, kIdServerUser, kIdServerPassword, kIdServerDescription}) {
        EXPECT_EQ(Value(id), "") << id;
    }
    EXPECT_FALSE(Find<wxCheckBox>(kIdServerAutoLogin)->GetValue());
    EXPECT_EQ(Text(LoginType()->GetStringSelection()), "Tumblevorn");
    EXPECT_TRUE(Shown(kIdServerCompany));
    EXPECT_EQ(LabelBefore(kIdServerCompany), "Company");
    EXPECT_EQ(Text(ServerBox()->GetValue()), address);

    Accounts(R"({"protocol_type": 1, "retcodes": {"login": "1"}})");
    // The ampersand and the space show the encoding: the request must carry A%26B+Ltd, or the
    // group would end at the ampersand, while the stored entry keeps the plain text.
    Fill(kIdServerCompany, "A&B Ltd");
    Fill(kIdServerUser, "ann");
    Fill(kIdServerPassword, "pw");
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Login succeed."});
    EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Login");
    ASSERT_EQ(ServerBox()->GetCount(), 4u);
    // The new entry is appended as the fourth, so its index is 3 in both boxes and the default in
    // memory is 4.
    EXPECT_EQ(ServerBox()->GetSelection(), 3);
    EXPECT_EQ(PasswordServer()->GetCount(), 4u);
    EXPECT_EQ(PasswordServer()->GetSelection(), 3);
    EXPECT_EQ(CServerConfig::GetInstance()->GetDefault(), 4);
    EXPECT_EQ(CServerConfig::GetInstance()->GetServerList()[3].strCompany, "A&B Ltd");
    // A new server answers 1 over http and is asked again over https, where
    // the answer counts; the login follows over https.
    const std::string question = "GET " + kPath + "?functionid=get%5Fprotocol%5Ftype HTTP/1.1";
    EXPECT_EQ(RequestLines(*s_server),
              (std::vector<std::string>{
                  question, question,
                  "GET " + kPath + "?functionid=login&usertype=author&username=ann&password=" +
                      HttpCurl::UrlEncode(ScramblePassword("pw")) +
                      "&groupid=A%26B+Ltd&logintype=tumblevorn&nocourse=1 HTTP/1.1"}));
    // One value per request, in the same order as the lines above: the first question in plain
    // http, then the repeated question and the login over TLS.
    EXPECT_EQ(LoggedValues(*s_server, "tls"), (std::vector<std::string>{"false", "true", "true"}));
    // Nothing is written before the dialog saves.
    EXPECT_EQ(Servers("Servers", "Count"), "3");

    // Again with the listed address and another user id: the stored entry
    // keeps its values until the save.
    Fill(kIdServerUser, "bob");
    ClickButton(kIdServerTest);
    EXPECT_EQ(ServerBox()->GetCount(), 4u);
    EXPECT_EQ(CServerConfig::GetInstance()->GetServerList()[3].strUser, "ann");
    Ok();
    EXPECT_EQ(Servers("Servers", "Count"), "4");
    EXPECT_EQ(Servers("Servers", "Default"), "4");
    EXPECT_EQ(Servers("Server4", "User"), "bob");
}

// Host names ignore letter case, so both texts reach the same server, yet the list compares the
// text as typed. The successful test must append a third entry and leave the first as it was.
TEST_F(ServerPages, AnAddressInOtherLetterCaseIsAServerOfItsOwn) {
    const std::string listed = "localhost:" + std::to_string(s_server->Port());
    Open("-n", "[Servers]\nCount=2\nDefault=1\n" + ServerGroup(1, listed, "Tumblevorn", "one") +
                   ServerGroup(2, "gamma.test", "Tumblevorn", "three"));
    Build();
    Accounts(R"({"protocol_type": 1, "retcodes": {"login": "1"}})");
    const std::string typed = "LocalHost:" + std::to_string(s_server->Port());
    TypeServer(typed);
    Fill(kIdServerCompany, "acme");
    Fill(kIdServerUser, "ann");
    Fill(kIdServerPassword, "pw");
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Login succeed."});
    const std::vector<ServerEntry>& servers = CServerConfig::GetInstance()->GetServerList();
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].strIP, listed);
    EXPECT_EQ(servers[2].strIP, typed);
    EXPECT_EQ(ServerBox()->GetCount(), 3u);
    EXPECT_EQ(CServerConfig::GetInstance()->GetDefault(), 3);
    Ok();
    EXPECT_EQ(Servers("Servers", "Count"), "3");
    EXPECT_EQ(Servers("Server3", "IP"), typed);
    EXPECT_EQ(Servers("Server1", "IP"), listed);
}

TEST_F(ServerPages, TheTestsMessagesForRefusalsBadServersAndBadReplies) {
    Open("-n", ThreeServers());
    Build();
    // The code 0 for the login is a refusal. No field is filled here, since the default server's
    // stored values are already in place.
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "0"}})");
    ClickButton(kIdServerTest);
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, "Login failed, please check user id and password.");
    EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Login");
    EXPECT_EQ(m_prompts.m_shown[0].icon, MessageIcon::kError);
    EXPECT_EQ(ServerBox()->GetCount(), 3u);

    // A text that is no host goes nowhere and fails as a transfer does.
    m_prompts.m_shown.clear();
    const int before = s_server->Count(kPath);
    // The first text is blank but not empty, so it passes the check for a missing server and its
    // three spaces appear in the message. The second would become a request with its own path and
    // query if it were pasted into a URL, which the unchanged request count rules out.
    for (const std::string& text : {std::string("   "), Host() + "/x?functionid=drop&"}) {
        TypeServer(text);
        // Typing a new address empties the other fields, so they are filled after it. Otherwise
        // the click would end with a request for the company instead of a failed connection.
        Fill(kIdServerCompany, "c");
        Fill(kIdServerUser, "u");
        Fill(kIdServerPassword, "p");
        ClickButton(kIdServerTest);
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Can't connect to server:    .",
                           "Can't connect to server: " + Host() + "/x?functionid=drop&."}));
    EXPECT_EQ(s_server->Count(kPath), before);

    // A reply that is not XML is only logged.
    m_prompts.m_shown.clear();
    // The body contains printf conversions, which must arrive in the log as plain characters. The
    // expected record ends in the same "%s%n oops", so the reply is used as text and not as a
    // format.
    ASSERT_TRUE(s_server->Script(R"({"path": ")" + kPath +
                                 R"(", "query": "functionid=login", "body": "%s%n oops"})"));
    // The loop left an unlisted address in the box, so the listed server is chosen again to bring
    // back an address and a login that can be sent.
    ChooseServer(1);
    CRecordingLog log;
    ClickButton(kIdServerTest);
    EXPECT_TRUE(m_prompts.m_shown.empty());
    ASSERT_EQ(log.m_records.size(), 1u);
    EXPECT_EQ(log.m_records[0].strText, "Failed to load xml, response xml is:\r%s%n oops");
    EXPECT_EQ(log.m_records[0].strComponent, "settings_dialog");
}

TEST_F(ServerPages, TheTestAsksForTheRequiredFieldsInOrder) {
    // Without any server, all the fields start empty, so the first click can complain about the
    // first of them.
    Open("-n", "[Servers]\nCount=0\nDefault=0\n");
    Build();
    ShowOn(kPageServer);
    struct Step {
        int fill;  // the field filled before the click; 0 for none
        const char* word;
        int focus;
    };
    // The steps build on each other: each fills the field that was missing before, and the next
    // missing one must be named. After the company is filled, for example, the click asks for the
    // Username and puts the focus there.
    const Step steps[] = {{0, "Server", kIdServerBox},
                          {kIdServerBox, "Company", kIdServerCompany},
                          {kIdServerCompany, "Username", kIdServerUser},
                          {kIdServerUser, "Password", kIdServerPassword}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.word);
        // The server box is a combo box, which Fill would not find as a text field. It also has to
        // come first, because typing an address empties the fields below it.
        if (step.fill == kIdServerBox) TypeServer("somewhere.test");
        if (step.fill != 0 && step.fill != kIdServerBox) Fill(step.fill, "x");
        m_prompts.m_shown.clear();
        ClickButton(kIdServerTest);
        ASSERT_EQ(m_prompts.m_shown.size(), 1u);
        EXPECT_EQ(m_prompts.m_shown[0].strText, std::string("Please enter ") + step.word + ".");
        EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Login");
        // The combo box's focus sits in its entry, a child of it.
        EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(step.focus)));
    }
    EXPECT_EQ(s_server->Count(kPath), 0);
}

TEST_F(ServerPages, LearningManagementLoginsRelabelHideAndSwitchThePasswordPageOff) {
    Open("-n", ThreeServers());
    Build();
    ShowOn(kPageServer);
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "1"}})");

    ChooseLoginType(2);  // Blackboard
    EXPECT_FALSE(Shown(kIdServerCompany));
    // The label is hidden together with its field, or a lone "Company" would remain on the page.
    EXPECT_FALSE(m_pDialog->FindWindow(kIdServerCompany)->GetPrevSibling()->IsShown());
    EXPECT_EQ(LabelBefore(kIdServerUser), "Username");
    EXPECT_EQ(Value(kIdServerUser), "");
    EXPECT_TRUE(FocusComesTo(Field(kIdServerUser)));
    // These login types do not offer the password change, so the whole page goes off, its server
    // choice and its button included.
    for (int id : {kIdPasswordCommit, kIdPasswordServer, kIdPasswordCompany, kIdPasswordUser,
                   kIdPasswordOld, kIdPasswordNew, kIdPasswordRepeat}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    Fill(kIdServerUser, "ann");
    Fill(kIdServerPassword, "pw");
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Login succeed."});
    std::vector<std::string> lines = RequestLines(*s_server);
    ASSERT_FALSE(lines.empty());
    // With the company field hidden there is no group to type, so the name of the login type is
    // sent in its place. The ampersands on both sides make sure the whole value is matched.
    EXPECT_NE(lines.back().find("&groupid=blackboard&logintype=blackboard&"), std::string::npos)
        << lines.back();

    ChooseLoginType(1);  // Quillmere
    EXPECT_EQ(LabelBefore(kIdServerCompany), "School");
    EXPECT_TRUE(Shown(kIdServerCompany));
    // With the password field hidden the test may not ask for a password either: the click below
    // succeeds with only school and user id filled.
    EXPECT_FALSE(Shown(kIdServerPassword));
    EXPECT_EQ(LabelBefore(kIdServerUser), "Userid");
    Fill(kIdServerCompany, "Hill School");
    Fill(kIdServerUser, "ann");
    m_prompts.m_shown.clear();
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Login succeed."});
    lines = RequestLines(*s_server);
    EXPECT_NE(lines.back().find("&groupid=Hill+School&logintype=quillmere&"), std::string::npos)
        << lines.back();

    // Going back to the first type must undo both changes, the hidden and renamed fields here and
    // the disabled Password page.
    ChooseLoginType(0);
    EXPECT_TRUE(Shown(kIdServerPassword));
    EXPECT_EQ(LabelBefore(kIdServerCompany), "Company");
    for (int id : {kIdPasswordCommit, kIdPasswordServer, kIdPasswordNew})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ServerPages, DeleteSelectsTheNextServerAndWritesServerIniAtOnce) {
    struct Case {
        const char* name;
        int count;
        int chosen;  // 0-based, becomes the default before the Delete
        int selected;
        std::string left;
    };
    // Deleting index 1 of three moves the third server up, so index 1 stays selected and shows
    // gamma.test. Deleting the last one falls back to index 1, and deleting the only one leaves no
    // selection, which is -1.
    for (const Case& c : {Case{"middle", 3, 1, 1, "gamma.test"}, Case{"last", 3, 2, 1, Host()},
                          Case{"only", 1, 0, -1, ""}}) {
        SCOPED_TRACE(c.name);
        // The file starts with Default=1 and another server is chosen before the deletion where
        // there are three. The Default of 2 found afterwards can therefore not be a leftover of
        // the file.
        std::string file =
            "[Servers]\nCount=" + std::to_string(c.count) + "\nDefault=1\n" +
            ServerGroup(1, c.count == 1 ? "solo.test" : "alpha.test", "Tumblevorn", "one");
        if (c.count == 3) {
            file += ServerGroup(2, Host(), "Tumblevorn", "two") +
                    ServerGroup(3, "gamma.test", "Tumblevorn", "three");
        }
        // The old dialog goes before the configurations are released, and both before the next
        // files are opened, so the new case starts from its own server.ini.
        m_pDialog.reset();
        ReleaseConfigs();
        Open("-n", file);
        Build();
        ChooseServer(c.chosen);
        ClickButton(kIdServerDelete);
        EXPECT_EQ(ServerBox()->GetCount(), static_cast<unsigned>(c.count - 1));
        EXPECT_EQ(ServerBox()->GetSelection(), c.selected);
        EXPECT_EQ(PasswordServer()->GetCount(), static_cast<unsigned>(c.count - 1));
        EXPECT_EQ(Text(ServerBox()->GetValue()), c.left);
        EXPECT_EQ(Servers("Servers", "Count"), std::to_string(c.count - 1));
        // The button stays usable while a server is left and goes off with the last one.
        EXPECT_EQ(Enabled(kIdServerDelete), c.count > 1);
        if (c.selected >= 0) {
            EXPECT_EQ(Servers("Servers", "Default"), std::to_string(c.selected + 1));
            EXPECT_EQ(PasswordServer()->GetSelection(), c.selected);
        } else {
            EXPECT_EQ(Value(kIdServerCompany), "");
        }
        Cancel();
        // A deletion is written at once, so unlike a changed field or default it is not taken back
        // by Cancel.
        EXPECT_EQ(Servers("Servers", "Count"), std::to_string(c.count - 1));
    }
}

// The fields limit what is typed, not what server.ini holds.
TEST_F(ServerPages, ALongUserNameFromServerIniGoesWhole) {
    // 300 characters are far more than the 50 at which typing stops in the company field, so a
    // limit applied to loaded text would cut the name.
    const std::string name(300, 'n');
    Open("-n", "[Servers]\nCount=1\nDefault=1\n[Server1]\nIP=" + Host() +
                   "\nCompany=c\nUser=" + name + "\nPassword=" + ScramblePassword("pw") + "\n");
    Build();
    EXPECT_EQ(Value(kIdServerUser), name);
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "1"}})");
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Login succeed."});
    const std::vector<std::string> lines = RequestLines(*s_server);
    ASSERT_FALSE(lines.empty());
    // The ampersand after the name matters: a shortened name would not be followed by it at this
    // place, and the search would fail.
    EXPECT_NE(lines.back().find("&username=" + name + "&"), std::string::npos) << lines.back();
}

// Typing stops at 50 characters; a replaced selection makes room again.
TEST_F(ServerPages, TypingStopsAtTheFieldsLimit) {
    Open("-n", ThreeServers());
    Build();
    wxTextCtrl* field = Field(kIdServerCompany);
    // The key event goes to the field's handlers and never inserts a character, so the text stays
    // exactly as set below. The result tells whether the handler let the key pass.
    const auto typed = [field](wxChar key) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_uniChar = key;
        event.m_keyCode = key;
        event.SetEventObject(field);
        event.Skip(false);
        field->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();  // passed on to the control, which inserts it
    };
    // With 49 characters one more fits, and with 50 the same key is stopped. Backspace must still
    // pass at the limit, or a full field could not be shortened.
    field->ChangeValue(wxString('c', 49));
    field->SetInsertionPointEnd();
    EXPECT_TRUE(typed('x'));
    field->ChangeValue(wxString('c', 50));
    field->SetInsertionPointEnd();
    EXPECT_FALSE(typed('x'));
    EXPECT_TRUE(typed(WXK_BACK));
    // One of the 50 characters is selected and would be replaced, so the length stays at 50 and
    // the key is let through.
    field->SetSelection(0, 1);
    EXPECT_TRUE(typed('x'));
}

TEST_F(ServerPages, AutoLoginEmptiesAndRestoresThePassword) {
    Open("-n", ThreeServers());
    Build();
    // The entry is written with AutoLogin=1, so this click takes the tick away and the next one
    // sets it again.
    ClickBox(kIdServerAutoLogin);
    EXPECT_EQ(Value(kIdServerPassword), "");
    ClickBox(kIdServerAutoLogin);
    EXPECT_EQ(Value(kIdServerPassword), "two");
}

TEST_F(ServerPages, TheSaveTrimsTextsButNotPasswords) {
    Open("-n", ThreeServers());
    Build();
    // The edits belong to the default server, so after the save they are looked up in Server2.
    Fill(kIdServerCompany, "  new company ");
    Fill(kIdServerPassword, " pass word ");
    Fill(kIdServerDescription, " about ");
    Ok();
    EXPECT_EQ(Servers("Server2", "Company"), "new company");
    EXPECT_EQ(Servers("Server2", "Description"), "about");
    // Spaces may be part of a password, so it must come back with its leading and trailing space,
    // unlike the company and the description.
    EXPECT_EQ(UnscramblePassword(Servers("Server2", "Password")), " pass word ");
    EXPECT_EQ(Servers("Servers", "Default"), "2");
}

TEST_F(ServerPages, WithTheSchedulerThePageEditsScheduleIni) {
    const std::string schedule =
        "[Auto]\nRoomID=\n[Paths]\nAutoSavePath=\nPublishPath=\n[Server]\nIP=sched.test\nName=sched.test\n"
        "Description=the room\nCompany=acme\nSSL=0\n";
    // No server.ini and no general.ini are written here, so the address shown can come only from
    // the [Server] group of schedule.ini.
    Open("-s", std::string(), "", schedule);
    Build();
    EXPECT_EQ(Text(ServerBox()->GetValue()), "sched.test");
    // The scheduler's server is the last entry of the box, which is checked against the box's own
    // count and not a fixed number.
    EXPECT_EQ(ServerBox()->GetSelection(), static_cast<int>(ServerBox()->GetCount()) - 1);
    EXPECT_EQ(Value(kIdServerDescription), "the room");
    EXPECT_EQ(Value(kIdServerCompany), "acme");
    EXPECT_FALSE(Find<wxCheckBox>(kIdServerAutoLogin)->GetValue());
    EXPECT_FALSE(Enabled(kIdServerAutoLogin));
    for (int id :
         {kIdServerDelete, kIdServerLoginType, kIdServerUser, kIdServerPassword, kIdServerTest}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    for (int id :
         {kIdServerLumoraId, kIdServerLumoraTest, kIdServerCompany, kIdServerDescription}) {
        EXPECT_TRUE(Shown(id)) << id;
    }
    // A position of -1 means that the dialog has no Password page at all, not that it is disabled.
    EXPECT_EQ(m_pDialog->GetPagePosition(kPagePassword), -1);
    // Nothing was edited, so this save must write back the values it has read.
    Ok();
    const std::string file = m_where.ScheduleIni();
    EXPECT_EQ(Crudini(file, "Server", "IP"), "sched.test");
    EXPECT_EQ(Crudini(file, "Server", "Description"), "the room");
    EXPECT_EQ(Crudini(file, "Server", "Company"), "acme");
}

TEST_F(ServerPages, WithTheSchedulerAndOneTouchTheListEndsWithTheSchedulersServer) {
    const std::string schedule =
        "[Auto]\nRoomID=\n[Server]\nIP=sched.test\nName=sched.test\nDescription=the room\nCompany=acme\n";
    Open("-a",
         "[Servers]\nCount=2\nDefault=1\n" + ServerGroup(1, "alpha.test", "Tumblevorn", "one") +
             ServerGroup(2, "beta.test", "Tumblevorn", "two"),
         "", schedule);
    Build();
    // Two servers from server.ini and the scheduler's own make three, with the last one selected
    // although server.ini names the first as its default.
    ASSERT_EQ(ServerBox()->GetCount(), 3u);
    EXPECT_EQ(Text(ServerBox()->GetString(0)), "alpha.test");
    EXPECT_EQ(ServerBox()->GetSelection(), 2);
    EXPECT_EQ(Value(kIdServerCompany), "acme");
    Ok();
    EXPECT_EQ(Crudini(m_where.ScheduleIni(), "Server", "IP"), "sched.test");
    EXPECT_EQ(Crudini(m_where.ScheduleIni(), "Server", "Company"), "acme");
    // The scheduler's server is shown in the same list but belongs to schedule.ini, so the save
    // must not add it as a third entry here.
    EXPECT_EQ(Servers("Servers", "Count"), "2");
}

// While a request runs, the program's windows are disabled and the notice
// stands over the dialog; afterwards both are back as they were.
TEST_F(ServerPages, ARequestRunsUnderTheBusyNotice) {
    Open("-n", ThreeServers());
    CSettingsDialog& dialog = Build();
    dialog.Show();
    RunEvents(50);
    // The count is taken after the dialog is shown, so that a larger number during the request can
    // only come from the notice.
    const size_t windows = wxTopLevelWindows.size();
    bool ran = false;
    // The checks sit inside the request because the disabled state and the notice exist only while
    // it runs. The flag proves that the request, and so these checks, ran at all.
    EXPECT_TRUE(RunBusyRequest(&dialog, "Please wait...", [&] {
        ran = true;
        EXPECT_FALSE(dialog.IsEnabled());
        EXPECT_GT(wxTopLevelWindows.size(), windows);
        return true;
    }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialog.IsEnabled());
    // The result of the request is handed through: true above, false here.
    EXPECT_FALSE(RunBusyRequest(&dialog, "Please wait...", [] { return false; }));
}

// --- Password page -------------------------------------------------------

TEST_F(ServerPages, PasswordChecksRunInOrderAndNothingIsSentOnAMismatch) {
    Open("-n", ThreeServers());
    Build();
    ShowOn(kPagePassword);
    // The page opens with the default server's company and user filled in, so both are emptied to
    // let the first two steps find them missing.
    for (int id : {kIdPasswordCompany, kIdPasswordUser}) Fill(id, "");
    struct Step {
        int fill;
        const char* word;
        int focus;
    };
    const Step steps[] = {{0, "Company", kIdPasswordCompany},
                          {kIdPasswordCompany, "Username", kIdPasswordUser},
                          {kIdPasswordUser, "Old Password", kIdPasswordOld},
                          {kIdPasswordOld, "New Password", kIdPasswordNew},
                          {kIdPasswordNew, "Repeat Password", kIdPasswordRepeat}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.word);
        // Step 0 fills nothing. The others leave "Secret" in the fields, so that after the loop
        // the new password is in place and only its repetition is missing.
        if (step.fill) Fill(step.fill, "Secret");
        m_prompts.m_shown.clear();
        ClickButton(kIdPasswordCommit);
        ASSERT_EQ(m_prompts.m_shown.size(), 1u);
        EXPECT_EQ(m_prompts.m_shown[0].strText, std::string("Please enter ") + step.word + ".");
        EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Change Password");
        EXPECT_TRUE(FocusComesTo(Field(step.focus)));
    }
    // The repetition differs from "Secret" in one letter's case, which must be enough to count as
    // a mismatch.
    Fill(kIdPasswordRepeat, "secret");
    m_prompts.m_shown.clear();
    ClickButton(kIdPasswordCommit);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Passwords are not identical."});
    EXPECT_TRUE(FocusComesTo(Field(kIdPasswordNew)));
    // The count covers the five incomplete clicks as well as the mismatch: all are settled before
    // anything is sent.
    EXPECT_EQ(s_server->Count(kPath), 0);
}

class PasswordChange : public ServerPages {
protected:
    void Commit() {
        Fill(kIdPasswordOld, "two");
        Fill(kIdPasswordNew, "Fresh one");
        Fill(kIdPasswordRepeat, "Fresh one");
        ClickButton(kIdPasswordCommit);
    }
};

TEST_F(PasswordChange, ASuccessStoresTheNewPasswordAtOnceAndKeepsItAfterCancel) {
    Open("-n", ThreeServers());
    Build();
    // The code 1 for this function makes the server accept the change; the tests for a refusal
    // answer 0 instead.
    Accounts(R"({"protocol_type": 0, "retcodes": {"change_user_password": "1"}})");
    Commit();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Change Password succeed."});
    EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Login");
    for (int id : {kIdPasswordOld, kIdPasswordNew, kIdPasswordRepeat})
        EXPECT_EQ(Value(id), "") << id;
    // The last logged line is taken, since the change can be preceded by the question for the
    // protocol. User and group are those of the second server, and both passwords are sent
    // scrambled and then URL-encoded.
    EXPECT_EQ(RequestLines(*s_server).back(),
              "GET " + kPath +
                  "?functionid=change%5Fuser%5Fpassword&username=user2&groupid=company2&oldpwd=" +
                  HttpCurl::UrlEncode(ScramblePassword("two")) +
                  "&newpwd=" + HttpCurl::UrlEncode(ScramblePassword("Fresh one")) + " HTTP/1.1");
    // No Ok was given yet: the server has the new password already, so the file must follow at
    // once or the next login would use the old one. The first server's entry shows that nothing
    // else was changed.
    EXPECT_EQ(Servers("Server2", "Password"), ScramblePassword("Fresh one"));
    EXPECT_EQ(Servers("Server1", "Password"), ScramblePassword("one"));
    Cancel();
    EXPECT_EQ(Servers("Server2", "Password"), ScramblePassword("Fresh one"));
}

TEST_F(PasswordChange, OkAfterASuccessDoesNotWriteTheOldPasswordBack) {
    Open("-n", ThreeServers());
    Build();
    Accounts(R"({"protocol_type": 0, "retcodes": {"change_user_password": "1"}})");
    Commit();
    // The Server page has a password field of its own, filled when the dialog opened. It must take
    // over the new password, because Ok saves that field and would otherwise write "two" again.
    EXPECT_EQ(Value(kIdServerPassword), "Fresh one");
    Ok();
    EXPECT_EQ(Servers("Server2", "Password"), ScramblePassword("Fresh one"));
}

TEST_F(PasswordChange, ARefusalChangesNothing) {
    Open("-n", ThreeServers());
    Build();
    Accounts(R"({"protocol_type": 0, "retcodes": {"change_user_password": "0"}})");
    ChoosePasswordServer(0);
    EXPECT_EQ(Value(kIdPasswordCompany), "company1");
    // Choosing on this page does not move the default.
    EXPECT_EQ(CServerConfig::GetInstance()->GetDefault(), 2);
    // The second server is chosen again before the change, because Commit gives its old password.
    ChoosePasswordServer(1);
    Commit();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Login failed, please check user id and password."});
    EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Login");
    // After a refusal the typed passwords stay in the fields, so the user can correct one and try
    // again.
    EXPECT_EQ(Value(kIdPasswordNew), "Fresh one");
    EXPECT_EQ(Servers("Server2", "Password"), ScramblePassword("two"));
}

// server.ini cannot grow: the change is told as done (the server has it), then
// the failed write. The same for a Delete. Runs as root too, unlike a mode.
TEST_F(PasswordChange, AServerIniThatCannotBeWrittenIsReported) {
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "change");
        m_pDialog.reset();
        ReleaseConfigs();
        m_prompts.m_shown.clear();
        Open("-n", ThreeServers());
        Build();
        Accounts(R"({"protocol_type": 0, "retcodes": {"change_user_password": "1"}})");
        const std::string before = ReadFile(m_where.ServerIni());
        struct sigaction ignore = {};
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error that the program can report.
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous = {};
        ::sigaction(SIGXFSZ, &ignore, &previous);
        rlimit old = {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights. 64 bytes are less than this server.ini needs, so the write
        // cannot succeed.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        if (deleting) {
            ClickButton(kIdServerDelete);
        } else {
            Commit();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::sigaction(SIGXFSZ, &previous, nullptr);

        // By now the limit and the signal are back as they were, so the checks below can write
        // freely. A change gives two messages, the success and then the failed write; a deletion
        // gives just the second.
        std::vector<std::string> expected;
        if (!deleting) expected.push_back("Change Password succeed.");
        expected.push_back("Can't save the configuration file " + m_where.ServerIni());
        EXPECT_EQ(Texts(), expected);
        EXPECT_EQ(m_prompts.m_shown.back().icon, MessageIcon::kError);
        // The file must be the same to the byte: a failed write may not leave a shortened
        // server.ini behind.
        EXPECT_EQ(ReadFile(m_where.ServerIni()), before);
    }
}

// --- Proxy page ----------------------------------------------------------

TEST_F(ServerPages, WithoutStoredProxyTheSystemsProxyOrNoneIsShown) {
    ::setenv("http_proxy", "http://proxy.example.test:3128", 1);
    // This general.ini has no [Proxy] group, which is what makes the page look at the environment,
    // where the address is split into proxy.example.test and 3128.
    Open("-n", ThreeServers(), "[Conference]\nUseUDP=1\n");
    Build();
    EXPECT_TRUE(Find<wxRadioButton>(kIdProxySystem)->GetValue());
    EXPECT_EQ(Value(kIdProxyServer), "proxy.example.test");
    EXPECT_EQ(Value(kIdProxyPort), "3128");
    // Server and port come from the system and cannot be edited, while a name and password can
    // still be given for that proxy.
    EXPECT_FALSE(Enabled(kIdProxyServer));
    EXPECT_FALSE(Enabled(kIdProxyPort));
    for (int id : {kIdProxyUsername, kIdProxyPassword}) {
        EXPECT_EQ(Value(id), "") << id;
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // Saving the system kind stores no server and no port.
    Ok();
    EXPECT_EQ(Crudini(m_where.GeneralIni(), "Proxy", "ProxyUseType"), "1");
    EXPECT_EQ(Crudini(m_where.GeneralIni(), "Proxy", "ProxyServer"), "");
    EXPECT_EQ(Crudini(m_where.GeneralIni(), "Proxy", "ProxyPort"), "0");

    m_pDialog.reset();
    ReleaseConfigs();
    // The variable http_proxy is still set at this point, and yet the scheduler's page shows no
    // proxy.
    Open("-s", std::string(), "");
    Build();
    EXPECT_TRUE(Find<wxRadioButton>(kIdProxyNone)->GetValue());
    for (int id : {kIdProxyServer, kIdProxyPort, kIdProxyUsername, kIdProxyPassword}) {
        EXPECT_EQ(Value(id), "") << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
}

TEST_F(ServerPages, TheSchedulerNeverStoresTheSystemsProxy) {
    Open(
        "-s", std::string(), "",
        "[Auto]\nRoomID=\n[Proxy]\nProxyUseType=1\nProxyServer=old.test\nProxyPort=8\nProxyUsername=u\n");
    Build();
    // The file holds type 1, the system's proxy, and the page still shows none, since that kind is
    // switched off for the scheduler.
    EXPECT_TRUE(Find<wxRadioButton>(kIdProxyNone)->GetValue());
    EXPECT_FALSE(Enabled(kIdProxySystem));
    // The fields refill from schedule.ini's values, as the page saves there.
    ClickRadio(kIdProxyCustom);
    EXPECT_EQ(Value(kIdProxyServer), "old.test");
    EXPECT_EQ(Value(kIdProxyPort), "8");
    ClickRadio(kIdProxyNone);
    // The choice of none replaces the stored 1 by 0, so the kind the page does not offer is gone
    // from the file.
    Ok();
    EXPECT_EQ(Crudini(m_where.ScheduleIni(), "Proxy", "ProxyUseType"), "0");
}

TEST_F(ServerPages, TheSystemKindSavesNoServerAndTheCustomKindSavesWhatIsTyped) {
    struct Case {
        int kind;
        const char* port;
        const char* savedServer;
        const char* savedPort;
    };
    // The leading number of the port text counts: "8080a" is saved as 8080, " 81" as 81, and "abc"
    // as 0 because it has no digits at the start.
    for (const Case& c :
         {Case{kIdProxySystem, "", "", "0"}, Case{kIdProxyCustom, "8080a", "my.proxy", "8080"},
          Case{kIdProxyCustom, "abc", "my.proxy", "0"},
          Case{kIdProxyCustom, " 81", "my.proxy", "81"}}) {
        SCOPED_TRACE(c.port);
        m_pDialog.reset();
        ReleaseConfigs();
        ::setenv("http_proxy", "http://sys.example.test:3128", 1);
        Open(
            "-n", ThreeServers(),
            "[Proxy]\nProxyUseType=2\nProxyServer=old.test\nProxyPort=99\nProxyUsername=olduser\nProxyPassword=" +
                ScramblePassword("oldpw") + "\n");
        Build();
        EXPECT_EQ(Value(kIdProxyServer), "old.test");
        // The click comes before the typing, because it refills the fields and would overwrite
        // what was entered.
        ClickRadio(c.kind);
        if (c.kind == kIdProxyCustom) {
            Fill(kIdProxyServer, " my.proxy ");
            Fill(kIdProxyPort, c.port);
        } else {
            // The field shows the system's server, while the expected saved value is empty: the
            // address is looked up again and not frozen in the file.
            EXPECT_EQ(Value(kIdProxyServer), "sys.example.test");
        }
        // The name is saved without its outer spaces and the password with them, for the system
        // kind as well as the custom one.
        Fill(kIdProxyUsername, " name ");
        Fill(kIdProxyPassword, " p w ");
        Ok();
        const std::string file = m_where.GeneralIni();
        EXPECT_EQ(Crudini(file, "Proxy", "ProxyServer"), c.savedServer);
        EXPECT_EQ(Crudini(file, "Proxy", "ProxyPort"), c.savedPort);
        EXPECT_EQ(Crudini(file, "Proxy", "ProxyUsername"), "name");
        EXPECT_EQ(UnscramblePassword(Crudini(file, "Proxy", "ProxyPassword")), " p w ");
    }
}

TEST_F(ServerPages, ARadioClickRefillsTheFieldsFromTheStoredValues) {
    Open("-n", ThreeServers(),
         "[Proxy]\nProxyUseType=2\nProxyServer=old.test\nProxyPort=0\nProxyUsername=u\n");
    Build();
    // A stored port of 0 is shown as "0" when the page opens, but a later click on the custom kind
    // leaves the field empty.
    EXPECT_EQ(Value(kIdProxyPort), "0");
    Fill(kIdProxyServer, "typed.test");
    ClickRadio(kIdProxyNone);
    for (int id : {kIdProxyServer, kIdProxyPort, kIdProxyUsername}) EXPECT_FALSE(Enabled(id)) << id;
    ClickRadio(kIdProxyCustom);
    // The typed "typed.test" was never saved, so the refill brings back the stored server and the
    // typed text is lost.
    EXPECT_EQ(Value(kIdProxyServer), "old.test");
    EXPECT_EQ(Value(kIdProxyPort), "");
    EXPECT_EQ(Value(kIdProxyUsername), "u");
    EXPECT_TRUE(Enabled(kIdProxyPort));
}

TEST_F(ServerPages, AfterApplyTheLoginTestGoesThroughTheCustomProxy) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start()) << proxy.Error();
    Open("-n", ThreeServers());
    Build();
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "1"}})");
    ClickRadio(kIdProxyCustom);
    Fill(kIdProxyServer, "127.0.0.1");
    Fill(kIdProxyPort, std::to_string(proxy.Port()));
    // The login test uses the proxy after it has been applied, so the typed values are saved first
    // and the dialog stays open for the next click.
    ClickButton(kIdApplyButton);
    ASSERT_EQ(Texts(), std::vector<std::string>{"Saved successfully"});
    // The type 2 stands for the custom kind, the same number that general.ini stores as
    // ProxyUseType.
    EXPECT_EQ(m_pDialog->GetSettingsRequest().m_nProxyUseType, 2);
    ClickButton(kIdServerTest);
    EXPECT_EQ(Texts().back(), "Login succeed.");
    // The count is what proves the route: the login would also succeed directly, but then the
    // proxy would have seen no request.
    EXPECT_EQ(proxy.RequestCount(), 2);  // the protocol question and the login
}

TEST_F(ServerPages, Screenshots) {
    ::setenv("http_proxy", "http://proxy.example.test:3128", 1);
    // Without a [Proxy] group the page takes the address set above, so the picture of the Proxy
    // page has fields with content.
    Open("-n", ThreeServers(), "[Conference]\nUseUDP=1\n");
    CSettingsDialog& dialog = Build();
    dialog.Show();
    const std::string dir = v7test::ScreenshotDir();
    // The full flag also creates missing parent folders.
    wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
    for (const auto& [kind, name] :
         {std::pair{kPageServer, "server"}, {kPagePassword, "password"}, {kPageProxy, "proxy"}}) {
        dialog.ShowPage(kind);
        // The pictures are not compared with anything; the test fails only if one cannot be saved.
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, dir + "/settings-page-" + name + ".png"))
            << name;
    }
}

}  // namespace
