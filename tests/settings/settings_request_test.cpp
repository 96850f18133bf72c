// The settings dialog's requests against the stand-in server in its TLS mode
// (one port speaks http and https): the protocol question and the schemes it
// decides, the addresses byte for byte, the server texts that send nothing,
// the proxy, and the reading of replies.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "caught_stderr.h"
#include "child_process.h"
#include "server_test_suite.h"
#include "tls_server_test_suite.h"
#include "account/secret/text_scrambler.h"
#include "account/session/log_redaction.h"
#include "account/session/server_request.h"
#include "settings_request.h"
#include "settings_server.h"
#include "test_proxies.h"

using namespace settings_test;

namespace {

const std::string kPath = std::string(kEnvelopePath);
const std::string kAskProtocol = "GET " + kPath + "?functionid=get%5Fprotocol%5Ftype HTTP/1.1";

std::string LoginLine(const std::string& query) {
    return "GET " + kPath + "?functionid=login&usertype=author&" + query + "&nocourse=1 HTTP/1.1";
}

class SettingsRequestTest : public v7test::TlsServerTestSuite<SettingsRequestTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        m_request.m_nProxyUseType = 0;
        m_request.SetConfigDir(m_config.Path());
    }

    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    void Accounts(const std::string& json) { ASSERT_TRUE(SetUpAccounts(*s_server, json)); }
    bool Login(const wxString& server, const wxString& user = "u", const wxString& company = "c") {
        wxString reply;
        return m_request.Login(server, company, user, "p", reply, "Tumblevorn");
    }
    std::vector<std::string> Tls() { return LoggedValues(*s_server, "tls"); }

    // The profile's config folder, where the protocol memory lies: one for
    // the test, another for each fresh dialog object made with Fresh().
    v7test::TempDir m_config;
    CSettingsRequest m_request;
    std::vector<std::unique_ptr<v7test::TempDir>> m_freshFolders;
    void Fresh(CSettingsRequest& request) {
        m_freshFolders.push_back(std::make_unique<v7test::TempDir>());
        request.m_nProxyUseType = 0;
        request.SetConfigDir(m_freshFolders.back()->Path());
    }
};

// A new server is asked over http; its answer 1 is asked again over https,
// where it counts and is kept.
TEST_F(SettingsRequestTest, AnswerOneAsksOnceOverHttpThenLogsInOverHttps) {
    Accounts(R"({"protocol_types": {")" + Host() + R"(": 1}, "retcodes": {"login": "1"}})");
    ASSERT_TRUE(Login(Host()));
    ASSERT_TRUE(Login(Host()));
    wxString reply;
    ASSERT_TRUE(m_request.CheckScheduleLumoraId(Host(), "c", "room 7", reply));

    const std::string login = LoginLine("username=u&password=p&groupid=c&logintype=tumblevorn");
    EXPECT_EQ(RequestLines(*s_server),
              (std::vector<std::string>{
                  kAskProtocol, kAskProtocol, login, login,
                  "GET " + kPath +
                      "?functionid=check%5Fschedule%5Flumora%5Fid&lumoraid=room+7&groupid=c "
                      "HTTP/1.1"}));
    // The Lumora-ID check never goes over https on answer 1.
    EXPECT_EQ(Tls(), (std::vector<std::string>{"false", "true", "true", "true", "false"}));
}

// Each answer with a fresh dialog's object: 3 makes every request https; the
// others keep http and are never asked again.
TEST_F(SettingsRequestTest, OtherAnswersDecideTheSchemeOnce) {
    struct Case {
        const char* answer;
        const char* tls;
    };
    for (const Case& c : {Case{"3", "true"}, Case{"2", "false"}, Case{"null", "false"},
                          Case{"\"drop\"", "false"}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(s_server->Reset());
        Accounts(std::string(R"({"protocol_type": )") + c.answer +
                 R"(, "retcodes": {"login": "1"}})");
        CSettingsRequest request;
        Fresh(request);
        wxString reply;
        EXPECT_TRUE(request.Login(Host(), "c", "u", "p", reply, "x"));
        EXPECT_TRUE(request.CheckScheduleLumoraId(Host(), "c", "7", reply));
        EXPECT_TRUE(request.Login(Host(), "c", "u", "p", reply, "x"));
        // Answer 3 is asked again over https, where it counts. A dropped
        // connection may be tried again inside the one question (the transfer
        // library's own fallback, over https too).
        std::vector<std::string> lines = RequestLines(*s_server);
        std::vector<std::string> tls = Tls();
        while (lines.size() > 4 && lines[1] == kAskProtocol) {
            lines.erase(lines.begin());
            tls.erase(tls.begin());
        }
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], kAskProtocol);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kAskProtocol), 1);
        EXPECT_EQ(std::vector<std::string>(tls.begin() + 1, tls.end()),
                  (std::vector<std::string>{c.tls, c.tls, c.tls}));
        EXPECT_EQ(request.GetProtocolTypes().at(Host()),
                  c.answer[0] == '3' ? 3 : (c.answer[0] == '2' ? 2 : 0));
    }
}

TEST_F(SettingsRequestTest, ServerTextsAreKeptApartAsGivenAndTrimmedForTheAddress) {
    Accounts(R"({"protocol_type": 1, "retcodes": {"login": "1"}})");
    ASSERT_TRUE(Login(Host()));
    ASSERT_TRUE(Login(Host() + " "));
    ASSERT_TRUE(Login(" " + Host() + " "));
    // The first text's answer, confirmed over https, is the host's: the other
    // texts of that host are asked over https alone.
    const std::vector<std::string> lines = RequestLines(*s_server);
    ASSERT_EQ(lines.size(), 7u);
    for (size_t i : {0u, 1u, 3u, 5u}) EXPECT_EQ(lines[i], kAskProtocol);
    EXPECT_EQ(Tls(),
              (std::vector<std::string>{"false", "true", "true", "true", "true", "true", "true"}));
    EXPECT_EQ(m_request.GetProtocolTypes().size(), 3u);
}

TEST_F(SettingsRequestTest, AServerTextThatIsNoHostSendsNothing) {
    Accounts(R"({"protocol_type": 1, "retcodes": {"login": "1"}})");
    const std::string port = std::to_string(s_server->Port());
    for (const std::string& text :
         {std::string(), std::string("   "), "127.0.0.1:" + port + "/x?functionid=a#",
          "user@127.0.0.1:" + port, "127.0.0.1:" + port + " 1", std::string("127.0.0.1:99999"),
          "127.0.0.1:" + port + "\r\nX: y"}) {
        SCOPED_TRACE(text);
        wxString reply = "kept";
        EXPECT_FALSE(m_request.Login(text, "c", "u", "p", reply, "x"));
        EXPECT_EQ(reply, "kept");
    }
    EXPECT_EQ(s_server->Count(kPath), 0);
    EXPECT_TRUE(m_request.GetProtocolTypes().empty());
}

TEST_F(SettingsRequestTest, ValuesAreEncodedWholeInTheKeysOrder) {
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "1", "change_user_password": "1"}})");
    const std::string longName(300, 'n');
    wxString reply;
    ASSERT_TRUE(m_request.Login(Host(), "A&B Ltd", "a b-c", "pw", reply, "Blackboard"));
    ASSERT_TRUE(m_request.Login(Host(), "", wxString::FromUTF8("\xC3\xA9"), "pw", reply, "x"));
    ASSERT_TRUE(m_request.Login(Host(), "c", longName, "pw", reply, "x"));
    ASSERT_TRUE(m_request.ChangeUserPassword(Host(), "c", "u", "OLD", "NEW", reply));
    EXPECT_EQ(
        RequestLines(*s_server),
        (std::vector<std::string>{
            kAskProtocol,
            LoginLine("username=a+b%2Dc&password=pw&groupid=A%26B+Ltd&logintype=blackboard"),
            LoginLine("username=%C3%A9&password=pw&groupid=&logintype=x"),
            LoginLine("username=" + longName + "&password=pw&groupid=c&logintype=x"),
            "GET " + kPath +
                "?functionid=change%5Fuser%5Fpassword&username=u&groupid=c&oldpwd=OLD&newpwd=NEW "
                "HTTP/1.1"}));
}

TEST_F(SettingsRequestTest, AFailedTransferLeavesTheReply) {
    Accounts(R"({"protocol_type": 0})");
    ASSERT_TRUE(s_server->Script(R"({"path": ")" + kPath +
                                 R"(", "query": "functionid=login", "fault": {"drop": true}})"));
    wxString reply = "kept";
    EXPECT_FALSE(m_request.Login(Host(), "c", "u", "p", reply, "x"));
    EXPECT_EQ(reply, "kept");
}

TEST_F(SettingsRequestTest, TheFirstRetCodeIsTheProtocolTypeAndBadAnswersAreLogged) {
    struct Case {
        const char* body;
        const char* logged;  // start of the one log line, or null
    };
    const Case cases[] = {
        {"<VelMsg><RetCode>0</RetCode><RetCode>1</RetCode></VelMsg>", nullptr},
        {"<VelMsg><RetCode>three</RetCode></VelMsg>", nullptr},
        {"not xml %s%n", "Failed to load xml, response xml is:\rnot xml %s%n"},
        {"<Reply><RetCode>1</RetCode></Reply>", "XML root node name error: [Reply]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(R"({"path": ")" + kPath +
                                     R"(", "query": "get%5Fprotocol", "body": )" +
                                     v7test::TestServer::Quote(c.body) + "}"));
        CRecordingLog log;
        CSettingsRequest request;
        Fresh(request);
        EXPECT_EQ(request.GetProtocolType(Host()), 0);
        if (c.logged) {
            ASSERT_EQ(log.m_records.size(), 1u);
            EXPECT_EQ(log.m_records[0].strText, c.logged);
            EXPECT_EQ(log.m_records[0].strComponent, "settings_request");
            EXPECT_EQ(log.m_records[0].strFunction, "GetProtocolType");
        } else {
            EXPECT_TRUE(log.m_records.empty());
        }
    }
}

TEST_F(SettingsRequestTest, TheManualProxyCarriesTheRequests) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start()) << proxy.Error();
    Accounts(R"({"protocol_type": 0, "retcodes": {"login": "1"}})");
    m_request.m_strProxyServer = "127.0.0.1";
    m_request.m_nProxyPort = proxy.Port();
    m_request.m_nProxyUseType = 2;
    ASSERT_TRUE(Login(Host()));
    EXPECT_EQ(proxy.RequestCount(), 2);  // the question and the login
    EXPECT_EQ(RequestLines(*s_server).size(), 2u);
}

// Reading a reply as the pages do.
TEST(SettingsReplyTest, RepliesAreReadOrLoggedNeverTrusted) {
    wxString bomb = "<?xml version=\"1.0\"?><!DOCTYPE VelMsg [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 12; ++i) {
        bomb += wxString::Format("<!ENTITY e%d \"", i);
        for (int j = 0; j < 10; ++j) bomb += wxString::Format("&e%d;", i - 1);
        bomb += "\">";
    }
    bomb += "]><VelMsg><RetCode>1</RetCode><Desc>&e11;</Desc></VelMsg>";
    const wxString huge = "<VelMsg><RetCode>1</RetCode>" + wxString('x', 10 * 1024 * 1024);

    struct Case {
        const char* name;
        wxString reply;
        SettingsReplyResult result;
        wxString logged;  // the whole log line; empty for none
    };
    const wxString failed = "Failed to load xml, response xml is:\r";
    const Case cases[] = {
        {"one", "<VelMsg><RetCode>1</RetCode></VelMsg>", SettingsReplyResult::kSucceeded, ""},
        {"zero", "<VelMsg><RetCode>0</RetCode><Desc>no</Desc></VelMsg>",
         SettingsReplyResult::kRefused, ""},
        {"none", "<VelMsg><Desc>1</Desc></VelMsg>", SettingsReplyResult::kRefused, ""},
        {"padded", "<VelMsg><RetCode> 1</RetCode></VelMsg>", SettingsReplyResult::kRefused, ""},
        {"zero then one", "<VelMsg><RetCode>0</RetCode><RetCode>1</RetCode></VelMsg>",
         SettingsReplyResult::kSucceeded, ""},
        {"nested", "<VelMsg><X><RetCode>1</RetCode></X></VelMsg>", SettingsReplyResult::kRefused,
         ""},
        {"not xml", "<html>oops", SettingsReplyResult::kUnreadable, failed + "<html>oops"},
        {"other root", "<velmsg><RetCode>1</RetCode></velmsg>", SettingsReplyResult::kUnreadable,
         "XML root node name error: [velmsg]"},
        {"entity bomb", bomb, SettingsReplyResult::kUnreadable,
         failed + bomb.Left(kLoggedReplyLength)},
        {"formats", "%s%n%x", SettingsReplyResult::kUnreadable, failed + "%s%n%x"},
        {"10 MB", huge, SettingsReplyResult::kUnreadable, failed + huge.Left(kLoggedReplyLength)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingLog log;
        EXPECT_EQ(ReadSettingsReply(c.reply, "OnButtonServerTestClick"), c.result);
        if (c.logged.empty()) {
            EXPECT_TRUE(log.m_records.empty());
        } else {
            ASSERT_EQ(log.m_records.size(), 1u);
            EXPECT_EQ(log.m_records[0].strText, c.logged);
            EXPECT_EQ(log.m_records[0].strComponent, "settings_dialog");
            EXPECT_EQ(log.m_records[0].strFunction, "OnButtonServerTestClick");
        }
    }
}

TEST(SettingsReplyTest, AddressesPutKeysAsTheyAreAndEncodeTheRest) {
    EXPECT_EQ(BuildSettingsRequestAddress("http://", "h:1", "get_protocol_type", {}, {}),
              "http://h:1/morvanex-idm/v7/ci/default.asp?functionid=get%5Fprotocol%5Ftype");
    // Fewer values than keys: nothing after the "=".
    EXPECT_EQ(BuildSettingsRequestAddress("https://", "h", "f", {"a", "b"}, {"x y"}),
              "https://h/morvanex-idm/v7/ci/default.asp?functionid=f&a=x+y&b=");
}

// A server that once answered 1 over https and now only over http with 0 (an
// attacker between us and it): the question goes over https alone, its
// failure is refused and logged, and nothing else is sent.
TEST_F(SettingsRequestTest, AServerThatAnsweredOverHttpsIsNeverLoweredToHttp) {
    Accounts(R"({"protocol_over": {"https": 1, "http": 1}, "retcodes": {"login": "1"}})");
    ASSERT_TRUE(Login(Host()));
    ASSERT_EQ(Tls().back(), "true");

    struct Case {
        const char* label;
        const char* overHttps;
    };
    for (const Case& c : {Case{"no answer over https", "\"drop\""}, Case{"0 over https", "0"},
                          Case{"2 over https", "2"}}) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(s_server->Reset());
        Accounts(std::string(R"({"protocol_over": {"https": )") + c.overHttps +
                 R"(, "http": 0}, "retcodes": {"login": "1", "change_user_password": "1"}})");
        CRecordingLog log;
        // The next run: a new dialog object on the same profile.
        CSettingsRequest next;
        next.m_nProxyUseType = 0;
        next.SetConfigDir(m_config.Path());
        wxString reply = "kept";
        EXPECT_FALSE(next.Login(Host(), "c", "u", "p", reply, "x"));
        EXPECT_FALSE(next.ChangeUserPassword(Host(), "c", "u", "OLD", "NEW", reply));
        EXPECT_EQ(reply, "kept");
        for (const std::string& line : RequestLines(*s_server)) EXPECT_EQ(line, kAskProtocol);
        for (const std::string& tls : Tls()) EXPECT_EQ(tls, "true") << "nothing over plain http";
        ASSERT_FALSE(log.m_records.empty());
        EXPECT_NE(log.m_records[0].strText.find("fell from https to http"), wxString::npos)
            << log.m_records[0].strText;
    }
}

// "Use SSL": every request to the server is https, the question included,
// whatever it answers; no plain-http request reaches it.
TEST_F(SettingsRequestTest, TheSslChoiceSendsNothingOverPlainHttp) {
    for (const char* answer : {"0", "2", "\"drop\""}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(s_server->Reset());
        Accounts(
            std::string(R"({"protocol_type": )") + answer +
            R"(, "retcodes": {"login": "1", "change_user_password": "1", "check_schedule_lumora_id": "1"}})");
        CSettingsRequest request;
        Fresh(request);
        wxString reply;
        EXPECT_TRUE(request.Login(Host(), "c", "u", "p", reply, "x", true));
        EXPECT_TRUE(request.ChangeUserPassword(Host(), "c", "u", "OLD", "NEW", reply, true));
        EXPECT_TRUE(request.CheckScheduleLumoraId(Host(), "c", "7", reply, true));
        const std::vector<std::string> tls = Tls();
        EXPECT_GE(tls.size(), 4u);
        for (const std::string& value : tls) EXPECT_EQ(value, "true");
    }
}

// A login and a password change whose replies are error pages repeating the
// address, query and all: the server gets the passwords, no log line and no
// diagnostic holds them in any form.
TEST_F(SettingsRequestTest, NoPasswordReachesALogLineInAnyForm) {
    const std::string password = "Zq7-login-secret";
    const std::string newPassword = "Xw9-new-secret";
    const std::vector<std::string> forms = {password,
                                            newPassword,
                                            ScramblePassword(password),
                                            ScramblePassword(newPassword),
                                            HttpCurl::UrlEncode(ScramblePassword(password)),
                                            HttpCurl::UrlEncode(ScramblePassword(newPassword))};
    Accounts(
        R"({"protocol_type": 1, "malformed": {"login": "echo", "change_user_password": "echo"}})");
    CRecordingLog log;
    v7test::CaughtStandardError trace(m_config.Path() + "/stderr.txt");
    wxString reply;
    const wxString scrambled = wxString::FromUTF8(ScramblePassword(password));
    ASSERT_TRUE(m_request.Login(Host(), "c", "u", scrambled, reply, "x"));
    EXPECT_EQ(ReadSettingsReply(reply, "OnButtonServerTestClick"),
              SettingsReplyResult::kUnreadable);
    ASSERT_TRUE(m_request.ChangeUserPassword(
        Host(), "c", "u", scrambled, wxString::FromUTF8(ScramblePassword(newPassword)), reply));
    EXPECT_EQ(ReadSettingsReply(reply, "OnButtonChangePasswordCommitClick"),
              SettingsReplyResult::kUnreadable);
    // The same replies through the login session's diagnostics.
    std::string diagnostic;
    EXPECT_EQ(LoadReplyDocument(reply.utf8_string(), diagnostic), nullptr);

    std::string logged = trace.Text() + "\n" + diagnostic;
    for (const auto& record : log.m_records) logged += "\n" + record.strText.utf8_string();
    // The server did get them, and the pages did reach the log.
    const std::string sent = s_server->Log(kPath);
    EXPECT_NE(sent.find(HttpCurl::UrlEncode(ScramblePassword(password))), std::string::npos);
    EXPECT_NE(sent.find(HttpCurl::UrlEncode(ScramblePassword(newPassword))), std::string::npos);
    ASSERT_EQ(log.m_records.size(), 2u) << logged;
    EXPECT_NE(logged.find("Cannot serve https://" + Host() + kPath + "?..."), std::string::npos)
        << logged;
    for (const std::string& form : forms)
        EXPECT_EQ(logged.find(form), std::string::npos) << form << " in\n" << logged;
}

TEST(LogRedactionTest, QueriesAndPasswordValuesGo) {
    EXPECT_EQ(WithoutSecrets("GET http://h:1/a.asp?functionid=login&password=x1 failed"),
              "GET http://h:1/a.asp?... failed");
    EXPECT_EQ(WithoutSecrets("<p>(/a.asp?functionid=login&amp;password=x1&amp;groupid=c)</p>"),
              "<p>(/a.asp?functionid=login&amp;password=***&amp;groupid=c)</p>");
    EXPECT_EQ(WithoutSecrets("oldpwd=a%2Db&NewPwd=c ProxyPassword=d"),
              "oldpwd=***&NewPwd=*** ProxyPassword=***");
    EXPECT_EQ(WithoutSecrets("no secret: a=b, https://h/p#f"), "no secret: a=b, https://h/p#f");
    EXPECT_EQ(WithoutSecrets("password="), "password=");
    EXPECT_EQ(WithoutSecrets(""), "");
}

}  // namespace
