// The login session against the stand-in server: the protocol question, the
// login request and its reply, bad replies, silent login and the dialog
// fallback, and the session's side of server.ini.

#include "account/session/login_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "account_server.h"
#include "caught_stderr.h"
#include "child_process.h"
#include "config/ini_image.h"
#include "server_test_suite.h"
#include "tls_server_test_suite.h"
#include "wx_test_environment.h"

namespace {

using login_test::kEnvelopePath;
using login_test::SetUpAccounts;
using login_test::Targets;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new login_test::WxBaseEnvironment);

// Answers the session's questions the way a test wants, and remembers them.
class FakeLoginUi : public ILoginUi {
public:
    struct Busy : ILoginBusyScope {};
    std::function<int(CLoginSession&)> onDialog = [](CLoginSession&) {
        return CLoginSession::kDialogCancel;
    };
    int dialogs = 0;
    std::vector<std::string> busyTexts;

    int ShowLoginDialog(wxWindow*, CLoginSession& session) override {
        ++dialogs;
        return onDialog(session);
    }
    std::unique_ptr<ILoginBusyScope> BeginBusy(wxWindow*, const std::string& text) override {
        busyTexts.push_back(text);
        return std::make_unique<Busy>();
    }
};

class LoginSessionTest : public v7test::ServerTestSuite<LoginSessionTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpAccounts(*s_server, "{}"));
        SetLoginUi(&m_ui);
        m_strHost = "127.0.0.1:" + std::to_string(s_server->Port());
        // No proxy: the tests talk to the loopback server directly.
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
    }
    void TearDown() override { SetLoginUi(nullptr); }

    // A server.ini with one server, the default, for this test's server.
    void WriteOneServer(bool autoLogin, const std::string& user = "jo",
                        const std::string& type = "Tumblevorn") {
        m_configDir.Write("server.ini",
                          "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + m_strHost +
                              "\r\nType=" + type + "\r\nCompany=acme\r\nUser=" + user +
                              "\r\nPassword=" + ScramblePassword("secret") +
                              "\r\nAutoLogin=" + (autoLogin ? "1" : "0") + "\r\n");
    }
    void SetUpUser(const std::string& records, const std::string& extra = "") {
        ASSERT_TRUE(SetUpAccounts(
            *s_server, R"({"users": [{"username": "jo", "password": ")" +
                           ScramblePassword("secret") +
                           R"(", "groupid": "acme", "logintype": "tumblevorn", "records": )" +
                           records + "}]" + extra + "}"));
    }
    std::unique_ptr<CLoginSession> NewSession() {
        auto session = std::make_unique<CLoginSession>(nullptr);
        session->SetConfigDir(m_configDir.Path());
        return session;
    }
    void UseEntry(CLoginSession& session, const std::string& user, const std::string& password,
                  const std::string& company = "acme", const std::string& type = "Tumblevorn") {
        ServerEntry& entry = session.GetCurrentEntry();
        entry.strIP = m_strHost;
        entry.strUser = user;
        entry.strPassword = password;
        entry.strCompany = company;
        entry.strType = type;
    }

    v7test::TempDir m_configDir;
    FakeLoginUi m_ui;
    std::string m_strHost;
};

TEST_F(LoginSessionTest, ProtocolTypeFollowsRetCodeAndIsAskedOnce) {
    struct Case {
        const char* setup;
        int type;
    };
    const Case cases[] = {
        {R"({"protocol_type": 3})", 3},
        {R"({"protocol_type": 1})", 1},
        {R"({"protocol_type": 2})", 2},
        {R"({"protocol_type": "three"})", 0},
        {R"({"protocol_type": ""})", 0},
        {R"({"malformed": {"get_protocol_type": "html"}})", 0},
        {R"({"malformed": {"get_protocol_type": "lower_root"}})", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetUpAccounts(*s_server, c.setup));
        auto session = NewSession();
        EXPECT_EQ(session->GetProtocolType(m_strHost), c.type) << c.setup;
        EXPECT_EQ(session->IsLoginType3(), c.type == 3) << c.setup;
        // Asked once per session, whatever server comes later.
        ASSERT_TRUE(SetUpAccounts(*s_server, R"({"protocol_type": 7})"));
        EXPECT_EQ(session->GetProtocolType("other.invalid"), c.type) << c.setup;
    }
    EXPECT_EQ(Targets(*s_server, kEnvelopePath).size(), std::size(cases));
    EXPECT_EQ(Targets(*s_server, kEnvelopePath).front(),
              "/morvanex-idm/v7/ci/default.asp?functionid=get_protocol_type");
}

// The answer picks the scheme of the login: with 1 and 3 it goes to https,
// which this plain-http server cannot answer, so only the question arrives.
TEST_F(LoginSessionTest, LoginSchemeFollowsTheProtocolType) {
    struct Case {
        const char* type;
        bool overHttp;
    };
    const Case cases[] = {{"0", true}, {"2", true}, {"\"word\"", true}, {"1", false}, {"3", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(
            SetUpAccounts(*s_server, std::string(R"({"protocol_type": )") + c.type +
                                         R"(, "users": [{"username": "jo", "password": ")" +
                                         ScramblePassword("secret") +
                                         R"(", "groupid": "acme", "logintype": "tumblevorn"}]})"));
        auto session = NewSession();
        UseEntry(*session, "jo", "secret");
        EXPECT_EQ(session->DoLogin(), c.overHttp) << c.type;
        EXPECT_EQ(session->GetResultText(),
                  c.overHttp ? "Login Succeed." : "Can't connect to server.")
            << c.type;
        EXPECT_EQ(Targets(*s_server, kEnvelopePath).size(), c.overHttp ? 2u : 1u) << c.type;
    }
}

TEST_F(LoginSessionTest, ProtocolTypeIsZeroWithoutAnAnswer) {
    auto session = NewSession();
    EXPECT_EQ(session->GetProtocolType("127.0.0.1:1"), 0);  // nothing listens there
    auto refused = NewSession();
    EXPECT_EQ(refused->GetProtocolType("127.0.0.1/evil?x="), 0);  // never sent
    EXPECT_EQ(s_server->Count(kEnvelopePath), 0);
}

TEST_F(LoginSessionTest, LoginSendsTheRequestByteForByteAndReadsTheReply) {
    ASSERT_TRUE(SetUpAccounts(
        *s_server, std::string(R"({"users": [{"username": "Jo Ann", "password": ")") +
                       ScramblePassword("p w&d") +
                       R"(", "groupid": "R&D Dept", "logintype": "quillmere", "records": [{
            "UserID": "u-77", "SSLType": "1", "NTAuth": "1", "IsScheduler": "1", "IsGroupAdmin": "0",
            "LMS": {"GetKeyURL": "http://lms/key", "VerifyCourseInfoURL": "http://lms/verify",
                    "ValidateCourseInfoURL": "http://lms/validate", "QMSUniqueCode": "Q-1",
                    "GetUserCourseListURL": "http://lms/courses", "GetCourseFolderListURL": "http://lms/folders",
                    "ServiceURL": "http://lms/svc/"},
            "Live": {"ModuleName": "live", "CopyLink": "http://live/x", "GatewayPort": "1935"},
            "Course": [{"DisplayID": "C1", "Title": "Algebra", "SectionFormat": "week", "StartDate": "2026-09-01",
                        "Folders": [{"Name": "Week 1", "Section": "1"}, {"Name": "Week 2", "Section": "2"}]},
                       {"DisplayID": "C2", "Title": "Poetry"}],
            "Role": [{"ID": "r1", "Name": "Teacher"}, {"ID": "r2", "Name": "Author"}],
            "HaveSchoolGroup": "1", "PublishAll": "1", "PublishContent": "0"}]}]})"));
    auto session = NewSession();
    UseEntry(*session, "Jo Ann", "p w&d", "R&D Dept", "Quillmere");
    ASSERT_TRUE(session->DoLogin()) << session->GetLastDiagnostic();
    EXPECT_EQ(session->GetResultText(), "Login Succeed.");

    const std::vector<std::string> targets = Targets(*s_server, kEnvelopePath);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/morvanex-idm/v7/ci/default.asp?functionid=get_protocol_type");
    EXPECT_EQ(targets[1],
              "/morvanex-idm/v7/ci/default.asp?functionid=login&usertype=author&username=Jo+Ann"
              "&password=" +
                  ScramblePassword("p w&d") + "&groupid=R%26D+Dept&logintype=quillmere&nocourse=1");

    EXPECT_EQ(session->GetUserID(), "u-77");
    EXPECT_EQ(session->GetSSLType(), "1");
    EXPECT_TRUE(session->GetNTAuth());
    EXPECT_TRUE(session->GetIsScheduler());
    EXPECT_FALSE(session->GetIsGroupAdmin());
    EXPECT_EQ(session->GetGetKeyURL(), "http://lms/key");
    EXPECT_EQ(session->GetVerifyCourseInfoURL(), "http://lms/verify");
    EXPECT_EQ(session->GetValidateCourseInfoURL(), "http://lms/validate");
    EXPECT_EQ(session->GetQMSUniqueCode(), "Q-1");
    EXPECT_EQ(session->GetGetUserCourseListURL(), "http://lms/courses");
    EXPECT_EQ(session->GetGetCourseFolderListURL(), "http://lms/folders");
    EXPECT_EQ(session->GetServiceURL(), "http://lms/svc/");
    EXPECT_EQ(session->GetModuleName(), "live");
    EXPECT_EQ(session->GetCopyLink(), "http://live/x");
    EXPECT_EQ(session->GetGatewayPort(), 1935);
    EXPECT_TRUE(session->GetHaveSchoolGroup());
    EXPECT_TRUE(session->GetPublishAll());
    EXPECT_FALSE(session->GetPublishContent());
    // The stand-in sends Lumora 1 unless a record says otherwise.
    EXPECT_TRUE(session->HasLumora());

    const std::vector<CourseEntry> courses = session->GetCourseList();
    ASSERT_EQ(courses.size(), 2u);
    EXPECT_EQ(courses[0].DisplayID, "C1");
    EXPECT_EQ(courses[0].Title, "Algebra");
    EXPECT_EQ(courses[0].SectionFormat, "week");
    EXPECT_EQ(courses[0].StartDate, "2026-09-01");
    ASSERT_EQ(courses[0].folders.size(), 2u);
    EXPECT_EQ(courses[0].folders[1].Name, "Week 2");
    EXPECT_EQ(courses[0].folders[1].Section, "2");
    EXPECT_EQ(courses[1].Title, "Poetry");
    EXPECT_TRUE(courses[1].folders.empty());
    const std::vector<RoleEntry> roles = session->GetRoleList();
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[1].ID, "r2");
    EXPECT_EQ(roles[1].Name, "Author");

    // The request ran behind the busy indication, which showed the first result text.
    ASSERT_EQ(m_ui.busyTexts.size(), 1u);
    EXPECT_EQ(m_ui.busyTexts[0], "Connecting to server");
}

TEST_F(LoginSessionTest, RetCodeOneWithoutRecordsLogsInWithEmptyMembers) {
    SetUpUser("[]");
    auto session = NewSession();
    UseEntry(*session, "jo", "secret");
    EXPECT_TRUE(session->DoLogin());
    EXPECT_EQ(session->GetUserID(), "");
    EXPECT_EQ(session->GetSSLType(), "0");
    EXPECT_TRUE(session->GetCourseList().empty());
    EXPECT_TRUE(session->GetRoleList().empty());
}

TEST_F(LoginSessionTest, RecordsWithRetCodeZeroFillTheMembersAndStillFail) {
    SetUpUser(R"([{"UserID": "u-1", "Role": [{"ID": "r", "Name": "Teacher"}]}])",
              R"(, "retcode": "0")");
    auto session = NewSession();
    UseEntry(*session, "jo", "secret");
    EXPECT_FALSE(session->DoLogin());
    EXPECT_EQ(session->GetResultText(), "Login failed. Please retry.");
    EXPECT_EQ(session->GetUserID(), "u-1");
    EXPECT_EQ(session->GetRoleList().size(), 1u);
}

TEST_F(LoginSessionTest, WrongPasswordAndUnknownServerFailWithTheirTexts) {
    SetUpUser("[]");
    auto session = NewSession();
    UseEntry(*session, "jo", "wrong");
    EXPECT_FALSE(session->DoLogin());
    EXPECT_EQ(session->GetResultText(), "Login failed. Please retry.");

    auto nobody = NewSession();
    UseEntry(*nobody, "jo", "secret");
    nobody->GetCurrentEntry().strIP = "127.0.0.1:1";
    EXPECT_FALSE(nobody->DoLogin());
    EXPECT_EQ(nobody->GetResultText(), "Can't connect to server.");
}

TEST_F(LoginSessionTest, ServerAddressThatIsMoreThanAHostIsNeverSent) {
    for (const char* ip : {"127.0.0.1:1/x?functionid=evil&", "host name", "a@b", ""}) {
        auto session = NewSession();
        UseEntry(*session, "jo", "secret");
        session->GetCurrentEntry().strIP = ip;
        EXPECT_FALSE(session->DoLogin()) << ip;
        EXPECT_EQ(session->GetResultText(), "Invalid server address.") << ip;
    }
    EXPECT_EQ(s_server->Count(kEnvelopePath), 0);
}

TEST_F(LoginSessionTest, LoginKindIsEncodedLikeEveryOtherValue) {
    auto session = NewSession();
    UseEntry(*session, "jo", "secret", "acme", "Odd&Kind=1");
    EXPECT_FALSE(session->DoLogin());
    const std::vector<std::string> targets = Targets(*s_server, kEnvelopePath);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[1].find("&logintype=odd%26kind%3D1&nocourse=1"), std::string::npos)
        << targets[1];
}

// Each bad reply fails the login with the reply's diagnostic and the failure
// text, quickly and without a crash.
TEST_F(LoginSessionTest, BadLoginRepliesFailWithDiagnostics) {
    struct Case {
        const char* kind;
        const char* diagnostic;  // its beginning
    };
    const Case cases[] = {
        {"html",
         "Failed to load xml, response xml is:\r<!DOCTYPE html>\n<html><head><meta charset=utf-8>"},
        {"bad_utf8", "Failed to load xml, response xml is:\r<VelMsg>"},
        {"wrong_root", "XML root node name error: [Reply]"},
        {"lower_root", "XML root node name error: [velmsg]"},
        {"huge", "Failed to load xml, response xml is:\r<VelMsg><RetCode>1</RetCode><Desc>xxxx"},
        {"entity_bomb", "Failed to load xml, response xml is:\r<?xml version=\"1.0\"?>\n<!DOCTYPE"},
        {"external_entity", "Failed to load xml, response xml is:\r<?xml"},
        {"deep", "Failed to load xml, response xml is:\r<VelMsg><RetCode>1</RetCode><a><a>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetUpAccounts(*s_server,
                                  std::string(R"({"malformed": {"login": ")") + c.kind + "\"}}"));
        auto session = NewSession();
        UseEntry(*session, "jo", "secret");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(session->DoLogin()) << c.kind;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.kind;
        EXPECT_EQ(session->GetResultText(), "Login failed. Please retry.") << c.kind;
        EXPECT_EQ(session->GetLastDiagnostic().rfind(c.diagnostic, 0), 0u)
            << c.kind << ": " << session->GetLastDiagnostic().substr(0, 120);
    }
    // An empty RetCode is a readable reply, and a failed login.
    ASSERT_TRUE(SetUpAccounts(*s_server, R"({"malformed": {"login": "empty_retcode"}})"));
    auto session = NewSession();
    UseEntry(*session, "jo", "secret");
    EXPECT_FALSE(session->DoLogin());
    EXPECT_EQ(session->GetResultText(), "Login failed. Please retry.");
}

// A reply that repeats the request (an error page with the address, query and
// all): the session's diagnostic and the trace hold the password in no form.
TEST_F(LoginSessionTest, NoPasswordReachesTheDiagnosticOrTheTrace) {
    const std::string password = "Zq7-login-secret";
    ASSERT_TRUE(SetUpAccounts(*s_server, R"({"malformed": {"login": "echo"}})"));
    auto session = NewSession();
    UseEntry(*session, "jo", password);
    v7test::CaughtStandardError trace(m_configDir.Path() + "/stderr.txt");
    EXPECT_FALSE(session->DoLogin());
    const std::string logged = trace.Text() + "\n" + session->GetLastDiagnostic();
    const std::vector<std::string> targets = Targets(*s_server, kEnvelopePath);
    ASSERT_FALSE(targets.empty());
    EXPECT_NE(targets.back().find("&password=" + ScramblePassword(password) + "&"),
              std::string::npos)
        << "the server got it: " << targets.back();
    EXPECT_NE(logged.find("functionid=login&amp;"), std::string::npos)
        << "the page reached the diagnostic: " << logged;
    for (const std::string& form : {password, ScramblePassword(password)}) {
        EXPECT_EQ(logged.find(form), std::string::npos) << form << " in\n" << logged;
    }
}

TEST_F(LoginSessionTest, SilentLoginWithAutoLoginOpensNoDialog) {
    SetUpUser(R"([{"UserID": "u-5"}])");
    WriteOneServer(true);
    auto session = NewSession();
    EXPECT_TRUE(session->Login());
    EXPECT_EQ(m_ui.dialogs, 0);
    EXPECT_EQ(session->GetUserID(), "u-5");
    EXPECT_TRUE(session->Login());  // once logged in, no second request
    EXPECT_EQ(Targets(*s_server, kEnvelopePath).size(), 2u);
}

TEST_F(LoginSessionTest, FailedSilentLoginFallsBackToTheDialog) {
    SetUpUser("[]");
    WriteOneServer(true, "someone-else");
    m_ui.onDialog = [&](CLoginSession& session) {
        // What the dialog does on OK: fix the entry, log in, make it the default.
        EXPECT_EQ(session.GetResultText(), "Login failed. Please retry.");
        session.GetCurrentEntry().strUser = "jo";
        session.SetLoggedIn(session.DoLogin());
        return session.IsLoggedIn() ? CLoginSession::kDialogOk : CLoginSession::kDialogCancel;
    };
    auto session = NewSession();
    EXPECT_TRUE(session->Login());
    EXPECT_EQ(m_ui.dialogs, 1);
    EXPECT_FALSE(session->IsCancelled());
    // Saved after the dialog: the found entry was replaced.
    std::unique_ptr<CIniImage> saved = CIniImage::FromFile(m_configDir.Path() + "/server.ini");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ReadValue("/Server1", "User").value_or(""), "jo");
    EXPECT_EQ(saved->ReadNumber("/Servers", "Count").value_or(-1), 1);
}

TEST_F(LoginSessionTest, WithoutAutoLoginOrServerListTheDialogOpensAndCancelIsRemembered) {
    WriteOneServer(false);
    auto session = NewSession();
    EXPECT_FALSE(session->Login());
    EXPECT_EQ(m_ui.dialogs, 1);
    EXPECT_TRUE(session->IsCancelled());
    EXPECT_EQ(s_server->Count(kEnvelopePath), 0);
    EXPECT_TRUE(session->GetCurrentEntry().strPassword.empty());  // not kept without AutoLogin

    v7test::TempDir empty;
    CLoginSession fresh(nullptr);
    fresh.SetConfigDir(empty.Path());
    EXPECT_FALSE(fresh.LoadSettings());
    EXPECT_FALSE(fresh.Login());
    EXPECT_EQ(m_ui.dialogs, 2);
}

TEST_F(LoginSessionTest, LoadSettingsPicksTheDefaultServer) {
    struct Case {
        const char* servers;
        int defaultIndex;
        const char* currentIP;
        size_t count;
    };
    const std::string two = "[Server1]\r\nIP=one\r\nAutoLogin=1\r\n[Server2]\r\nIP=two\r\n";
    const Case cases[] = {
        {"Count=2\r\nDefault=2\r\n", 1, "two", 2},
        {"Count=2\r\nDefault=0\r\n", -1, "", 2},
        {"Count=2\r\nDefault=5\r\n", 0, "one", 2},
        {"Count=3\r\nDefault=3\r\n", 0, "", 2},  // the third group is missing
    };
    for (const Case& c : cases) {
        m_configDir.Write("server.ini", std::string("[Servers]\r\n") + c.servers + two);
        auto session = NewSession();
        ASSERT_TRUE(session->LoadSettings());
        EXPECT_EQ(session->GetDefaultIndex(), c.defaultIndex) << c.servers;
        EXPECT_EQ(session->GetIP(), c.currentIP) << c.servers;
        EXPECT_EQ(session->GetServerList().size(), c.count) << c.servers;
    }
}

TEST_F(LoginSessionTest, LoadSettingsReadsTheProxyAndPasswords) {
    m_configDir.Write("general.ini",
                      "[Proxy]\r\nProxyServer=proxy.lan\r\nProxyPort=3128\r\nProxyUserName=pu\r\n"
                      "ProxyPassword=" +
                          ScramblePassword("pp") + "\r\nProxyUseType=2\r\n");
    WriteOneServer(true);
    auto session = NewSession();
    ASSERT_TRUE(session->LoadSettings());
    const ProxySettings proxy = session->GetProxySettings();
    EXPECT_EQ(proxy.strServer, "proxy.lan");
    EXPECT_EQ(proxy.nPort, 3128);
    EXPECT_EQ(proxy.strUserName, "pu");
    EXPECT_EQ(proxy.strPassword, "pp");
    EXPECT_EQ(proxy.nUseType, 2);
    EXPECT_EQ(proxy.nKind, 0);
    EXPECT_EQ(session->GetCurrentEntry().strPassword, "secret");
}

TEST_F(LoginSessionTest, SaveServersAppendsANewServerAndWritesTheRules) {
    WriteOneServer(true);
    auto session = NewSession();
    ASSERT_TRUE(session->LoadSettings());
    ServerEntry& entry = session->GetCurrentEntry();
    entry = ServerEntry();
    entry.strIP = "lms.example.org";
    entry.strType = "Blackboard";
    entry.strUser = "bb";
    entry.strPassword = "forgotten";
    entry.bAutoLogin = false;
    entry.bSSL = true;
    ASSERT_TRUE(session->SaveServers());
    EXPECT_EQ(session->GetDefaultIndex(), 1);

    std::unique_ptr<CIniImage> saved = CIniImage::FromFile(m_configDir.Path() + "/server.ini");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ReadNumber("/Servers", "Count").value_or(-1), 2);
    EXPECT_EQ(saved->ReadNumber("/Servers", "Default").value_or(-1), 2);
    EXPECT_EQ(saved->ReadValue("/Server2", "IP").value_or(""), "lms.example.org");
    EXPECT_EQ(saved->ReadValue("/Server2", "Company").value_or(""), "blackboard");
    EXPECT_EQ(saved->ReadValue("/Server2", "Password").value_or("?"), "");
    EXPECT_EQ(saved->ReadValue("/Server2", "SSL").value_or(""), "1");
    // The first server keeps its scrambled password, since it logs in silently.
    EXPECT_EQ(UnscramblePassword(saved->ReadValue("/Server1", "Password").value_or("")), "secret");
}

TEST_F(LoginSessionTest, SaveServersReplacesTheFoundEntryNotTheDefaultOne) {
    m_configDir.Write("server.ini",
                      "[Servers]\r\nCount=2\r\nDefault=1\r\n[Server1]\r\nIP=one\r\nUser=u1\r\n"
                      "[Server2]\r\nIP=two\r\nUser=u2\r\n");
    auto session = NewSession();
    ASSERT_TRUE(session->LoadSettings());
    ServerEntry& entry = session->GetCurrentEntry();
    entry.strIP = "two";
    entry.strUser = "changed";
    ASSERT_TRUE(session->SaveServers());
    std::unique_ptr<CIniImage> saved = CIniImage::FromFile(m_configDir.Path() + "/server.ini");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ReadValue("/Server1", "User").value_or(""), "u1");
    EXPECT_EQ(saved->ReadValue("/Server2", "User").value_or(""), "changed");
    EXPECT_EQ(saved->ReadNumber("/Servers", "Default").value_or(-1), 2);
}

TEST_F(LoginSessionTest, SaveServersReportsAFailedWrite) {
    auto session = NewSession();
    session->SetConfigDir(m_configDir.Path() + "/missing/deeper");  // only one level is created
    session->GetCurrentEntry().strIP = "one";
    EXPECT_FALSE(session->SaveServers());

    auto fresh = NewSession();
    fresh->SetConfigDir(m_configDir.Path() + "/config");
    fresh->GetCurrentEntry().strIP = "one";
    EXPECT_TRUE(fresh->SaveServers());  // the config folder itself is made
}

// A Count from the file is only an upper bound: the session visits the groups
// the file has (a loop to two billion would never end on the login's thread).
// A key written twice in a group leaves no earlier line after the save.
TEST_F(LoginSessionTest, HugeCountsAndRepeatedKeysInTheServerList) {
    m_configDir.Write("server.ini",
                      "[Servers]\r\nCount=2000000000\r\nDefault=2\r\n[Server1]\r\nIP=old\r\n"
                      "User=u1\r\nIP=one\r\n[Server2]\r\nIP=two\r\n[Server1999999]\r\nIP=far\r\n");
    auto session = NewSession();
    ASSERT_TRUE(session->LoadSettings());
    ASSERT_EQ(session->GetServerList().size(), 3u);
    EXPECT_EQ(session->GetServerList()[0].strIP, "one");
    EXPECT_EQ(session->GetServerList()[2].strIP, "far");
    EXPECT_EQ(session->GetIP(), "two");

    session->GetCurrentEntry().strIP = "one";
    ASSERT_TRUE(session->SaveServers());
    const std::string bytes = v7test::ReadFileText(m_configDir.Path() + "/server.ini");
    EXPECT_EQ(bytes.find("IP=old"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Server1999999"), std::string::npos) << bytes;
    auto reloaded = NewSession();
    ASSERT_TRUE(reloaded->LoadSettings());
    ASSERT_EQ(reloaded->GetServerList().size(), 3u);
    EXPECT_EQ(reloaded->GetServerList()[0].strIP, "one");
    EXPECT_EQ(reloaded->GetServerList()[1].strIP, "two");
    EXPECT_EQ(reloaded->GetServerList()[2].strIP, "far");
    EXPECT_EQ(reloaded->GetDefaultIndex(), 0);
}

// The session against the server in its TLS mode (one port speaks http and
// https, and its log tells which a request came over).
class LoginSessionOverTlsTest : public v7test::TlsServerTestSuite<LoginSessionOverTlsTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        SetLoginUi(nullptr);
        m_strHost = "127.0.0.1:" + std::to_string(s_server->Port());
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
    }
    void TearDown() override { SetLoginUi(nullptr); }
    void Answer(const std::string& protocolOver) {
        ASSERT_TRUE(
            SetUpAccounts(*s_server, R"({"protocol_over": )" + protocolOver +
                                         R"(, "users": [{"username": "jo", "password": ")" +
                                         ScramblePassword("secret") +
                                         R"(", "groupid": "acme", "logintype": "tumblevorn"}]})"));
    }
    // A new run's session on the same profile, logging in as jo.
    std::unique_ptr<CLoginSession> Session(bool ssl = false) {
        auto session = std::make_unique<CLoginSession>(nullptr);
        session->SetConfigDir(m_configDir.Path());
        ServerEntry& entry = session->GetCurrentEntry();
        entry.strIP = m_strHost;
        entry.strUser = "jo";
        entry.strPassword = "secret";
        entry.strCompany = "acme";
        entry.strType = "Tumblevorn";
        entry.bSSL = ssl;
        return session;
    }
    std::vector<std::string> Tls() {
        std::vector<std::string> values;
        const std::string log = s_server->Log(kEnvelopePath);
        const std::string key = "\"tls\": ";
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
            values.push_back(
                log.substr(at + key.size(), log.find_first_of(",}", at) - at - key.size()));
        }
        return values;
    }

    v7test::TempDir m_configDir;
    std::string m_strHost;
};

// Answered 1 over https on one run; on the next an attacker answers 0 over
// http and keeps https from answering: no login is sent, and the session says why.
TEST_F(LoginSessionOverTlsTest, AnAnswerThatWouldLowerTheSchemeIsRefused) {
    Answer(R"({"https": 1, "http": 1})");
    ASSERT_TRUE(Session()->DoLogin());
    ASSERT_EQ(Targets(*s_server, kEnvelopePath).size(), 3u)
        << "asked over http, over https, logged in";
    EXPECT_EQ(Tls(), (std::vector<std::string>{"false", "true", "true"}));

    for (const char* overHttps : {"\"drop\"", "0", "2"}) {
        SCOPED_TRACE(overHttps);
        ASSERT_TRUE(s_server->Reset());
        Answer(std::string(R"({"https": )") + overHttps + R"(, "http": 0})");
        auto next = Session();
        EXPECT_FALSE(next->DoLogin());
        EXPECT_EQ(next->GetResultText(), "Can't connect to server.");
        EXPECT_NE(next->GetLastDiagnostic().find("fell from https to http"), std::string::npos)
            << next->GetLastDiagnostic();
        for (const std::string& target : Targets(*s_server, kEnvelopePath)) {
            EXPECT_EQ(target.find("functionid=login"), std::string::npos) << target;
        }
        for (const std::string& tls : Tls()) EXPECT_EQ(tls, "true");
    }
    // The file that remembers it is the user's alone.
    struct stat info {};
    ASSERT_EQ(::stat((m_configDir.Path() + "/protocol_types.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The entry's SSL choice: https for the question and the login, whatever the answer.
TEST_F(LoginSessionOverTlsTest, TheSslChoiceSendsNothingOverPlainHttp) {
    Answer(R"({"https": 0, "http": 0})");
    ASSERT_TRUE(Session(true)->DoLogin());
    EXPECT_EQ(Targets(*s_server, kEnvelopePath).size(), 2u);
    EXPECT_EQ(Tls(), (std::vector<std::string>{"true", "true"}));
}

// A self-signed certificate that no configured authority vouches for is refused.
TEST_F(LoginSessionOverTlsTest, AnUnknownCertificateIsRefused) {
    Answer(R"({"https": 1, "http": 1})");
    HttpCurl::SetCaFile(std::string());  // the system's authorities only
    auto session = Session(true);
    EXPECT_FALSE(session->DoLogin());
    HttpCurl::SetCaFile(s_server->CaFile());
    EXPECT_EQ(s_server->Count(kEnvelopePath), 0);
}

}  // namespace
