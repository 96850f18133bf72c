// The login dialog under a real X display: the login-type rules, the hints,
// the server box, and OK only after a successful login against the stand-in
// server; also the session's way through the real dialog.

#include "account/ui/login_dialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>

#include "account/session/login_session.h"
#include "account/secret/text_scrambler.h"
#include "account/ui/login_dialog_ui.h"
#include "account_server.h"
#include "config/ini_image.h"
#include "dialog_test_support.h"
#include "server_test_suite.h"
#include "tls_server_test_suite.h"

namespace {

using login_test::Click;
using login_test::kEnvelopePath;
using login_test::PickChoice;
using login_test::PickComboItem;
using login_test::Targets;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new login_test::WxGuiEnvironment);

const wxColour kRed(255, 0, 0);
const wxColour kGreen(0, 192, 0);

// The server in its TLS mode: the SSL box puts the login on https.
class LoginDialogTest : public v7test::TlsServerTestSuite<LoginDialogTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        m_strHost = "127.0.0.1:" + std::to_string(s_server->Port());
        ASSERT_TRUE(login_test::SetUpAccounts(
            *s_server,
            R"({"users": [{"username": "jo", "password": ")" + ScramblePassword("secret") +
                R"(", "groupid": "acme", "logintype": "tumblevorn", "records": [{"UserID": "u-1"}]},
                {"username": "bb", "password": ")" +
                ScramblePassword("pw") +
                R"(", "groupid": "blackboard", "logintype": "blackboard"}]})"));
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
        m_ui = std::make_unique<CLoginDialogUi>(&m_prompts);
        SetLoginUi(m_ui.get());
        m_session.SetConfigDir(m_configDir.Path());
        // Loaded as Login loads them, so that the login does not load them again.
        m_configDir.Write("server.ini", "[Servers]\r\nCount=0\r\n");
        ASSERT_TRUE(m_session.LoadSettings());
    }
    void TearDown() override {
        if (m_pDialog) m_pDialog->Destroy();
        SetLoginUi(nullptr);
        login_test::RunEvents(10);
    }

    void AddServer(const std::string& ip, const std::string& type, bool autoLogin,
                   const std::string& user = "jo", const std::string& password = "secret",
                   const std::string& company = "acme") {
        ServerEntry entry;
        entry.strIP = ip;
        entry.strType = type;
        entry.strUser = user;
        entry.strPassword = autoLogin ? password : std::string();
        entry.strCompany = company;
        entry.bAutoLogin = autoLogin;
        m_session.GetServerList().push_back(entry);
        if (m_session.GetDefaultIndex() < 0) m_session.SetDefaultIndex(0);
    }
    // The dialog as the session makes it, shown without a modal loop.
    logindlg* MakeDialog() {
        m_pDialog = new logindlg(nullptr, "Login", wxSize(400, 300));
        m_pDialog->m_pSession = &m_session;
        m_pDialog->Show();  // which also initialises it
        return m_pDialog;
    }
    wxString Hint() const { return m_pDialog->GetHintText()->GetLabel(); }
    bool HintShown() const {
        return m_pDialog->GetHintText()->IsShown() && m_pDialog->GetHintsLabel()->IsShown();
    }
    wxColour HintColour() const { return m_pDialog->GetHintText()->GetForegroundColour(); }

    std::string m_strHost;
    v7test::TempDir m_configDir;
    login_test::FakePrompts m_prompts;
    std::unique_ptr<CLoginDialogUi> m_ui;
    CLoginSession m_session{nullptr};
    logindlg* m_pDialog = nullptr;
};

TEST_F(LoginDialogTest, EmptyServerListAsksForAServer) {
    MakeDialog();
    EXPECT_EQ(m_pDialog->GetServerBox()->GetCount(), 0u);
    EXPECT_EQ(m_pDialog->GetServerBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Tumblevorn");
    EXPECT_EQ(m_pDialog->GetLoginWithChoice()->GetCount(), 4u);
    EXPECT_TRUE(m_pDialog->GetCompanyBox()->GetValue().empty());
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(m_pDialog->GetSslBox()->IsShown());
    Click(m_pDialog, wxID_OK);
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(Hint(), "Please provide server name or IP.");
    EXPECT_EQ(HintColour(), kRed);
    EXPECT_EQ(s_server->Count(kEnvelopePath), 0);
}

// How each login type shows the rows (labels, visibility, enabled state and
// the focus after the choice).
TEST_F(LoginDialogTest, LoginTypesRenameHideAndRequireRows) {
    struct Case {
        int item;
        const char* companyLabel;
        bool companyShown;
        const char* userLabel;
        bool passwordShown;
        int focusId;
    };
    const Case cases[] = {
        {1, "School", true, "Userid", false, logindlg::ID_COMPANY_BOX},  // Quillmere
        {2, "Company", false, "Username", true, logindlg::ID_USER_BOX},  // Blackboard
        {3, "Company", false, "Username", true, logindlg::ID_USER_BOX},  // Moodle
        {0, "Company", true, "Userid", true, logindlg::ID_COMPANY_BOX},  // Tumblevorn
    };
    MakeDialog();
    for (const Case& c : cases) {
        m_pDialog->GetCompanyBox()->ChangeValue("c");
        m_pDialog->GetUserBox()->ChangeValue("u");
        m_pDialog->GetPasswordBox()->ChangeValue("p");
        PickChoice(m_pDialog->GetLoginWithChoice(), c.item);
        EXPECT_EQ(m_pDialog->GetCompanyLabel()->GetLabel(), c.companyLabel) << c.item;
        EXPECT_EQ(m_pDialog->GetCompanyLabel()->IsShown(), c.companyShown) << c.item;
        EXPECT_EQ(m_pDialog->GetCompanyBox()->IsShown(), c.companyShown) << c.item;
        EXPECT_EQ(m_pDialog->GetUserLabel()->GetLabel(), c.userLabel) << c.item;
        EXPECT_TRUE(m_pDialog->GetUserBox()->IsShown()) << c.item;
        EXPECT_EQ(m_pDialog->GetPasswordLabel()->GetLabel(), "Password") << c.item;
        EXPECT_EQ(m_pDialog->GetPasswordLabel()->IsShown(), c.passwordShown) << c.item;
        EXPECT_EQ(m_pDialog->GetPasswordBox()->IsShown(), c.passwordShown) << c.item;
        EXPECT_TRUE(m_pDialog->GetCompanyBox()->GetValue().empty()) << c.item;
        EXPECT_TRUE(m_pDialog->GetUserBox()->GetValue().empty()) << c.item;
        EXPECT_TRUE(m_pDialog->GetPasswordBox()->GetValue().empty()) << c.item;
        ASSERT_NE(m_pDialog->GetFocusTarget(), nullptr);
        EXPECT_EQ(m_pDialog->GetFocusTarget()->GetId(), c.focusId) << c.item;
        if (c.item == 1) login_test::SaveScreenshot(m_pDialog, "login_dialog_quillmere");
    }
}

TEST_F(LoginDialogTest, OkChecksTheRequiredFieldsInOrder) {
    struct Case {
        int item;
        const char* company;
        const char* user;
        const char* password;
        const char* hint;
    };
    const Case cases[] = {
        {0, "", "jo", "pw", "Please provide Company."},
        {0, "acme", "", "pw", "Please provide User."},
        {0, "acme", "jo", "", "Please provide Password."},
        {1, "", "jo", "", "Please provide Company."},  // Quillmere: company and user
        {1, "school", "", "", "Please provide User."},
        {2, "", "", "pw", "Please provide User."},  // Blackboard: user and password
        {2, "", "bb", "", "Please provide Password."},
    };
    MakeDialog();
    m_pDialog->GetServerBox()->ChangeValue("127.0.0.1:1");
    for (const Case& c : cases) {
        PickChoice(m_pDialog->GetLoginWithChoice(), c.item);
        m_pDialog->GetCompanyBox()->ChangeValue(c.company);
        m_pDialog->GetUserBox()->ChangeValue(c.user);
        m_pDialog->GetPasswordBox()->ChangeValue(c.password);
        Click(m_pDialog, wxID_OK);
        EXPECT_EQ(Hint(), c.hint) << c.item << c.company << c.user;
        EXPECT_EQ(HintColour(), kRed);
    }
    // Blackboard's hidden company becomes its key.
    EXPECT_EQ(m_pDialog->GetCompanyBox()->GetValue(), "blackboard");
    EXPECT_EQ(m_session.GetCurrentEntry().strCompany, "blackboard");
    EXPECT_EQ(m_session.GetCurrentEntry().strType, "blackboard");
}

TEST_F(LoginDialogTest, StoredTypeSelectsItsLoginTypeWithoutRegardToCase) {
    AddServer("one", "BlackBoard", false);
    AddServer("two", "nonsense", true);
    m_session.SetDefaultIndex(0);
    MakeDialog();
    EXPECT_EQ(m_pDialog->GetServerBox()->GetSelection(), 0);
    EXPECT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Blackboard");
    EXPECT_TRUE(m_pDialog->GetPasswordBox()->GetValue().empty());  // AutoLogin off
    EXPECT_EQ(m_pDialog->GetFocusTarget(), m_pDialog->GetPasswordBox());
    PickComboItem(m_pDialog->GetServerBox(), 1);
    EXPECT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Tumblevorn");
    EXPECT_EQ(m_pDialog->GetPasswordBox()->GetValue(), "secret");  // AutoLogin on
    EXPECT_TRUE(m_pDialog->GetAutoLoginBox()->GetValue());
    EXPECT_EQ(m_session.GetCurrentEntry().strIP, "two");
}

TEST_F(LoginDialogTest, TypingAServerEmptiesTheFieldsAndFallsBackToTumblevorn) {
    AddServer("one", "blackboard", true, "bb", "pw", "blackboard");
    MakeDialog();
    ASSERT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Blackboard");
    ASSERT_EQ(m_pDialog->GetUserBox()->GetValue(), "bb");
    m_pDialog->GetServerBox()->SetValue("onex");  // as typed: a text-changed event
    login_test::RunEvents(20);
    EXPECT_EQ(m_pDialog->GetServerBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_pDialog->GetServerBox()->GetValue(), "onex");
    EXPECT_TRUE(m_pDialog->GetUserBox()->GetValue().empty());
    EXPECT_TRUE(m_pDialog->GetPasswordBox()->GetValue().empty());
    EXPECT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Tumblevorn");
    EXPECT_EQ(m_pDialog->GetUserLabel()->GetLabel(), "Userid");
    EXPECT_TRUE(m_pDialog->GetCompanyBox()->IsShown());
}

TEST_F(LoginDialogTest, FailedLoginKeepsTheDialogOpenWithTheSessionText) {
    MakeDialog();
    m_pDialog->GetServerBox()->ChangeValue(m_strHost);
    m_pDialog->GetCompanyBox()->ChangeValue("acme");
    m_pDialog->GetUserBox()->ChangeValue("jo");
    m_pDialog->GetPasswordBox()->ChangeValue("wrong");
    Click(m_pDialog, wxID_OK);
    EXPECT_EQ(Hint(), "Login failed. Please retry.");
    EXPECT_EQ(HintColour(), kRed);
    EXPECT_TRUE(m_pDialog->IsShown());
    EXPECT_FALSE(m_session.IsLoggedIn());
    EXPECT_TRUE(m_session.GetServerList().empty());
    EXPECT_EQ(m_pDialog->GetPasswordBox()->GetValue(), "wrong");
    login_test::SaveScreenshot(m_pDialog, "login_dialog_failed");
}

// A server that takes the request and then says nothing: the login ends at the
// session's time limit with its text, and the dialog's events keep running
// meanwhile (a timer of the window ticks while the login waits).
TEST_F(LoginDialogTest, StalledServerFailsTheLoginAndTheDialogStaysResponsive) {
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "body": "late", "fault": {"stall": 20}})"));
    m_session.SetRequestTimeout(1);
    MakeDialog();
    m_pDialog->GetServerBox()->ChangeValue(m_strHost);
    m_pDialog->GetCompanyBox()->ChangeValue("acme");
    m_pDialog->GetUserBox()->ChangeValue("jo");
    m_pDialog->GetPasswordBox()->ChangeValue("secret");

    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(20);
    Click(m_pDialog, wxID_OK);
    timer.Stop();

    EXPECT_GE(ticks, 5) << "the window's events stood still during the login";
    EXPECT_EQ(Hint(), "Can't connect to server.");
    EXPECT_EQ(HintColour(), kRed);
    EXPECT_TRUE(m_pDialog->IsShown());
    EXPECT_FALSE(m_session.IsLoggedIn());
    EXPECT_NE(m_session.GetLastDiagnostic().find("login failed"), std::string::npos)
        << m_session.GetLastDiagnostic();
    EXPECT_EQ(CLoginSession::kDefaultRequestTimeout, 30);
}

TEST_F(LoginDialogTest, SuccessfulLoginAddsTheServerAndEndsWithOk) {
    AddServer("LOCALHOST", "", false);
    MakeDialog();
    m_pDialog->GetServerBox()->SetValue(m_strHost);
    m_pDialog->GetCompanyBox()->ChangeValue("acme");
    m_pDialog->GetUserBox()->ChangeValue("jo");
    m_pDialog->GetPasswordBox()->ChangeValue("secret");
    m_pDialog->GetSslBox()->SetValue(true);
    m_prompts.useRealBusy = true;
    bool disabled = false;
    m_prompts.whileBusy = [&] { disabled = !m_pDialog->IsEnabled(); };
    Click(m_pDialog, wxID_OK);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(m_prompts.busyTexts, std::vector<wxString>{"Connecting to server"});
    EXPECT_EQ(Hint(), "Login Succeed.");
    EXPECT_EQ(HintColour(), kGreen);
    EXPECT_EQ(m_pDialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(m_session.IsLoggedIn());
    ASSERT_EQ(m_session.GetServerList().size(), 2u);
    EXPECT_EQ(m_session.GetServerList()[1].strIP, m_strHost);
    EXPECT_EQ(m_session.GetServerList()[1].strType, "Tumblevorn");
    EXPECT_TRUE(m_session.GetServerList()[1].bSSL);  // travels though never shown
    // The SSL choice put the question and the login on https.
    EXPECT_EQ(s_server->Log(kEnvelopePath).find("\"tls\": false"), std::string::npos);
    EXPECT_EQ(m_session.GetDefaultIndex(), 1);
    EXPECT_EQ(m_pDialog->GetServerBox()->GetSelection(), 1);
}

TEST_F(LoginDialogTest, SuccessfulLoginReplacesTheListedServerWithTheChoiceText) {
    AddServer("other", "", false);
    AddServer(m_strHost, "blackboard", false, "bb", "", "blackboard");
    m_session.SetDefaultIndex(0);
    MakeDialog();
    PickComboItem(m_pDialog->GetServerBox(), 1);
    ASSERT_EQ(m_pDialog->GetLoginWithChoice()->GetStringSelection(), "Blackboard");
    m_pDialog->GetPasswordBox()->ChangeValue("pw");
    Click(m_pDialog, wxID_OK);
    EXPECT_EQ(Hint(), "Login Succeed.");
    ASSERT_EQ(m_session.GetServerList().size(), 2u);
    EXPECT_EQ(m_session.GetServerList()[1].strType, "Blackboard");
    EXPECT_EQ(m_session.GetDefaultIndex(), 1);
    const std::vector<std::string> targets = Targets(*s_server, kEnvelopePath);
    ASSERT_FALSE(targets.empty());
    EXPECT_NE(targets.back().find("&groupid=blackboard&logintype=blackboard&"), std::string::npos);
}

// The session's whole way: no silent login, the real dialog, OK after a
// successful login, and the server list written.
TEST_F(LoginDialogTest, SessionLogsInThroughTheModalDialogAndSavesTheList) {
    m_configDir.Write("server.ini",
                      "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + m_strHost +
                          "\r\nCompany=acme\r\nUser=jo\r\nType=Tumblevorn\r\nAutoLogin=0\r\n");
    int step = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = dynamic_cast<logindlg*>(wxGetActiveWindow() ? wxGetActiveWindow() : nullptr);
        if (!dialog) {
            for (wxWindow* window : wxTopLevelWindows) {
                if ((dialog = dynamic_cast<logindlg*>(window)) != nullptr) break;
            }
        }
        if (!dialog || !dialog->IsModal()) return;
        if (step == 0) {
            ++step;
            EXPECT_EQ(dialog->GetUserBox()->GetValue(), "jo");
            dialog->GetPasswordBox()->ChangeValue("wrong");
            Click(dialog, wxID_OK);  // fails: the dialog stays
            EXPECT_TRUE(dialog->IsModal());
            login_test::SaveScreenshot(dialog, "login_dialog");
        } else if (step == 1) {
            ++step;
            dialog->GetPasswordBox()->ChangeValue("secret");
            dialog->GetAutoLoginBox()->SetValue(true);
            Click(dialog, wxID_OK);
        }
    });
    driver.Start(50);
    EXPECT_TRUE(m_session.Login());
    driver.Stop();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(m_session.GetUserID(), "u-1");
    std::unique_ptr<CIniImage> saved = CIniImage::FromFile(m_configDir.Path() + "/server.ini");
    ASSERT_TRUE(saved);
    EXPECT_EQ(UnscramblePassword(saved->ReadValue("/Server1", "Password").value_or("")), "secret");
    EXPECT_EQ(saved->ReadValue("/Server1", "AutoLogin").value_or(""), "1");
}

TEST_F(LoginDialogTest, CancelEndsTheSessionsDialogWithoutLogin) {
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<logindlg*>(window); dialog && dialog->IsModal()) {
                Click(dialog, wxID_CANCEL);
            }
        }
    });
    driver.Start(50);
    EXPECT_FALSE(m_session.Login());
    driver.Stop();
    EXPECT_TRUE(m_session.IsCancelled());
}

}  // namespace
