// The stream-server requests against the stand-in server: their URLs byte for
// byte, the protocol-type question and what it stores, the SSL choice, the
// protocol memory's refusals and the masking of secrets in the log.

#include "opr/opr_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "logic/core/conf_config.h"
#include "opr_test_env.h"
#include "test_proxies.h"
#include "v7_common/profile_dir.h"

using namespace meetingdesk;
using opr_test::Requests;

namespace {

constexpr char kIdm[] = "/morvanex-idm/v7/ci/default.asp";
constexpr char kMe[] = "/morvanex-me/v7/ci/default.asp";

CSessionConfig& Session() { return ConfigHolder::Instance()->GetSession(); }

std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (const opr_test::LoggedRequest& request : Requests()) out.push_back(request.strTarget);
    return out;
}

std::string Idm(const std::string& query) { return std::string(kIdm) + "?" + query; }

class OprRequestTest : public opr_test::OprTest {};

TEST_F(OprRequestTest, OprConfUrlsCarryIspAndCidOnlyWhenGiven) {
    ASSERT_TRUE(opr_test::Server().Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "params": {"functionid": "opr_conf"}, "body": "x"})"));
    COPRRequest request;
    int status = 0;
    wxString reply;
    ASSERT_TRUE(request.OprConf(status, reply));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply, "x");
    Session().SetISP("isp one");
    Session().SetClientID("c-7");
    ASSERT_TRUE(request.OprConf(status, reply));
    Session().SetISP(wxString());
    ASSERT_TRUE(request.OprConf(status, reply));
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{
                  Idm("functionid=get%5Fprotocol%5Ftype"),
                  Idm("functionid=opr%5Fconf&userid=H1&modulename=M1"),
                  Idm("functionid=opr%5Fconf&userid=H1&modulename=M1&isp=isp+one&cid=c%2D7"),
                  Idm("functionid=opr%5Fconf&userid=H1&modulename=M1&cid=c%2D7"),
              }));
}

TEST_F(OprRequestTest, ValuesAreEncodedAndKeysAreNot) {
    SetOprProtocolType(0);
    COPRRequest request;
    int status = 0;
    wxString reply;
    (void)request.SendRequest(wxString::FromUTF8(opr_test::ServerAddress()), "my func",
                              {"key_1", "K&ey", "empty"},
                              {wxString::FromUTF8("a b\xC3\xA4"), "x=y&z"}, status, reply);
    (void)request.ChooseMainAS("gw 1", "M/1", status, reply);
    Session().SetHostStream("h s");
    Session().SetHostIIS("10.0.0.1:80");
    (void)request.CheckGateway(wxString::FromUTF8(opr_test::ServerAddress()), status, reply);
    EXPECT_EQ(
        Targets(),
        (std::vector<std::string>{
            Idm("functionid=my+func&key_1=a+b%C3%A4&K&ey=x%3Dy%26z&empty="),
            Idm("functionid=choose%5Fmain%5Fas&modulename=M%2F1&mainas=gw+1"),
            Idm("functionid=check%5Fgateway&modulename=M1&gatewayip=h+s&iisip=10%2E0%2E0%2E1%3A80"),
        }));
}

TEST_F(OprRequestTest, OnlyTheFirstManagementRequestAsksTheProtocolType) {
    const wxString server = wxString::FromUTF8(opr_test::ServerAddress());
    COPRRequest request;
    int status = 0;
    wxString reply;
    // The question itself, in any letter case, never asks first.
    (void)request.SendRequest(server, "Get_Protocol_TYPE", {}, {}, status, reply);
    // Nor does the media family.
    (void)request.SendMERequest(server, "opr_conf_image", {"waittime"}, {"5"}, status, reply);
    (void)request.OprConfImage(server, "As", 6, status, reply);
    EXPECT_EQ(GetOprProtocolType(), -1);
    (void)request.OprConfImage(server, "QMS", 7, status, reply);
    (void)request.SendRequest(server, "opr_conf", {}, {}, status, reply);
    // An access type of neither family sends nothing.
    EXPECT_FALSE(request.OprConfImage(server, "xyz", 8, status, reply));
    EXPECT_EQ(GetOprProtocolType(), 0);
    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             Idm("functionid=Get%5FProtocol%5FTYPE"),
                             std::string(kMe) + "?functionid=opr%5Fconf%5Fimage&waittime=5",
                             std::string(kMe) + "?functionid=opr%5Fconf%5Fimage&waittime=6",
                             Idm("functionid=get%5Fprotocol%5Ftype"),
                             Idm("functionid=opr%5Fconf%5Fimage&waittime=7"),
                             Idm("functionid=opr%5Fconf"),
                         }));
}

struct ProtocolCase {
    const char* name;
    std::string setup;  // the account service's setup
    bool https;         // the requests after the question
    bool stored;        // the next request does not ask again
    int answer;         // GetProtocolType's result
};

std::vector<ProtocolCase> ProtocolCases() {
    return {
        {"RetCode 3", R"({"protocol_type": 3})", true, true, 3},
        {"RetCode 3abc", R"({"protocol_type": "3abc"})", true, true, 3},
        {"RetCode 1", R"({"protocol_type": 1})", false, true, 1},
        {"no RetCode", R"({"malformed": {"get_protocol_type": "no_retcode"}})", false, false, 200},
        {"not XML", R"({"malformed": {"get_protocol_type": "html"}})", false, false, 0},
        {"a wrong root", R"({"malformed": {"get_protocol_type": "wrong_root"}})", false, false, 0},
        {"no reply", "", false, false, 0},
    };
}

TEST_F(OprRequestTest, TheProtocolAnswerPicksTheSchemeAndOnlyARetCodeIsKept) {
    for (bool ssl : {false, true}) {
        for (const ProtocolCase& c : ProtocolCases()) {
            SCOPED_TRACE(std::string(c.name) + (ssl ? " with SSL" : ""));
            SetUp();
            Session().SetSSL(ssl);
            std::string setup = c.setup;
            if (setup.empty()) {
                setup = R"({"protocol_types": {")" + opr_test::ServerAddress() + R"(": "drop"}})";
            }
            ASSERT_TRUE(opr_test::SetAccount(setup));
            const wxString server = wxString::FromUTF8(opr_test::ServerAddress());
            COPRRequest request;
            EXPECT_EQ(request.GetProtocolType(server), c.answer);
            EXPECT_EQ(GetOprProtocolType(), -1);  // the question alone stores nothing
            ASSERT_TRUE(opr_test::Server().Reset());
            int status = 0;
            wxString reply;
            (void)request.SendRequest(server, "opr_conf", {}, {}, status, reply);
            (void)request.SendRequest(server, "opr_conf", {}, {}, status, reply);
            // A question that got no reply over http is tried once more over
            // https by the transfer library itself: one question, two entries.
            std::vector<opr_test::LoggedRequest> seen;
            for (const opr_test::LoggedRequest& entry : Requests()) {
                const bool fallback = !seen.empty() && seen.back().strTarget == entry.strTarget &&
                                      !seen.back().bTls && entry.bTls;
                if (!fallback) seen.push_back(entry);
            }
            const size_t expected = c.stored ? 3 : 4;
            std::string all;
            for (const auto& e : seen) all += e.strTarget + (e.bTls ? " tls\n" : "\n");
            ASSERT_EQ(seen.size(), expected) << all;
            EXPECT_EQ(seen[0].strTarget, Idm("functionid=get%5Fprotocol%5Ftype"));
            EXPECT_EQ(seen[0].bTls, ssl);
            EXPECT_EQ(seen[1].strTarget, Idm("functionid=opr%5Fconf"));
            EXPECT_EQ(seen[1].bTls, ssl || c.https);
            EXPECT_EQ(seen.back().strTarget, Idm("functionid=opr%5Fconf"));
            EXPECT_EQ(seen.back().bTls, ssl || c.https);
            if (!c.stored) {
                EXPECT_EQ(seen[2].strTarget, Idm("functionid=get%5Fprotocol%5Ftype"));
            }
            EXPECT_EQ(GetOprProtocolType(), c.stored ? c.answer : -1);
        }
    }
}

TEST_F(OprRequestTest, AServerThatAnsweredOverHttpsCannotBeTakenBackToHttp) {
    const wxString server = wxString::FromUTF8(opr_test::ServerAddress());
    // With SSL the answer over https is remembered for the server.
    Session().SetSSL(true);
    ASSERT_TRUE(opr_test::SetAccount(R"({"protocol_type": 3})"));
    COPRRequest withSsl;
    int status = 0;
    wxString reply;
    (void)withSsl.SendRequest(server, "opr_conf", {}, {}, status, reply);
    EXPECT_TRUE(std::filesystem::exists(GetPellinord7ProfileDir() + "/config/protocol_types.txt"));

    struct Case {
        const char* name;
        std::string over;  // protocol_over
        bool sent;         // the opr_conf request goes out
    };
    const std::vector<Case> cases = {
        {"https still says 3", R"({"https": 3, "http": 0})", true},
        {"https says 0", R"({"https": 0, "http": 0})", false},
        {"https says 1", R"({"https": 1, "http": 3})", false},
        {"https gives no answer", R"({"https": "drop", "http": 0})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        SetOprProtocolType(-1);
        Session().SetSSL(false);
        ASSERT_TRUE(opr_test::SetAccount(R"({"protocol_over": )" + c.over + "}"));
        opr_test::LogTail log;
        COPRRequest request;
        EXPECT_EQ(request.SendRequest(server, "opr_conf", {}, {}, status, reply), c.sent);
        const std::vector<opr_test::LoggedRequest> seen = Requests();
        ASSERT_EQ(seen.size(), c.sent ? 2u : 1u);
        EXPECT_TRUE(seen[0].bTls);  // asked over https only
        if (c.sent) {
            EXPECT_TRUE(seen[1].bTls);
            EXPECT_EQ(GetOprProtocolType(), 3);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(GetOprProtocolType(), -1);
            EXPECT_NE(log.Text().find("fell from https to http"), std::string::npos);
        }
    }
}

TEST_F(OprRequestTest, ASecretInARequestNeverReachesTheLogInClear) {
    EXPECT_EQ(
        MaskRequestSecrets("http://h/p?functionid=x&PassWord=abc%20d&confpwd=7&mypassword=no&a=1"),
        "http://h/p?functionid=x&PassWord=***&confpwd=***&mypassword=no&a=1");
    EXPECT_EQ(MaskRequestSecrets("password=s&x=1"), "password=***&x=1");
    ASSERT_TRUE(opr_test::Server().Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "fault": {"drop": true}})"));
    SetOprProtocolType(0);
    opr_test::LogTail log;
    COPRRequest request;
    int status = 0;
    wxString reply = "kept";
    EXPECT_FALSE(request.SendRequest(wxString::FromUTF8(opr_test::ServerAddress()),
                                     "change_conf_password", {"password", "confpwd"},
                                     {"s3cretA", "s3cretB"}, status, reply));
    EXPECT_EQ(reply, "kept");  // a failed request leaves the reply as it was
    const std::string text = log.Text();
    EXPECT_NE(text.find("Request failed"), std::string::npos);
    EXPECT_NE(text.find("functionid=change%5Fconf%5Fpassword&password=***&confpwd=***"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

TEST_F(OprRequestTest, AServerTextThatIsNoHostSendsNothing) {
    COPRRequest request;
    int status = 5;
    wxString reply;
    for (const char* server : {"evil.example/x?", "a@b", "", "h:99999"}) {
        EXPECT_FALSE(request.SendMERequest(server, "opr_conf_image", {}, {}, status, reply))
            << server;
        EXPECT_FALSE(request.OprConfImage(server, "qms", 1, status, reply)) << server;
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(OprRequestTest, CheckGatewayIsTrueOnlyForAUsableGateway) {
    const wxString server = wxString::FromUTF8(opr_test::ServerAddress());
    struct Case {
        const char* name;
        std::string body;
        bool usable;
    };
    const std::vector<Case> cases = {
        {"Status 1", opr_test::Reply("1", "<Status>1</Status>"), true},
        {"Status 0", opr_test::Reply("1", "<Status>0</Status>"), false},
        {"RetCode 0", opr_test::Reply("0", "<Status>1</Status>"), false},
        {"unreadable", "<html/>", false},
    };
    SetOprProtocolType(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        ASSERT_TRUE(
            opr_test::Server().Script(R"({"path": "/morvanex-idm/v7/ci/default.asp", "body": )" +
                                      v7test::TestServer::Quote(c.body) + "}"));
        COPRRequest request;
        int status = 0;
        wxString reply;
        EXPECT_EQ(request.CheckGateway(server, status, reply), c.usable);
        EXPECT_EQ(reply.utf8_string(), c.body);
    }
}

}  // namespace

namespace {

TEST_F(OprRequestTest, TheUsersProxyCarriesTheRequestsWithTheClearPassword) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "pw-1")) << proxy.Error();
    SetOprProtocolType(0);
    CGeneralConfig& general = ConfigHolder::Instance()->GetGeneral();
    struct Case {
        const char* name;
        int useType;
        std::string password;  // in clear; stored scrambled
        int status;
        bool proxied;  // the server got it through the proxy
    };
    const std::vector<Case> cases = {
        {"manual proxy, right password", 2, "pw-1", 200, true},
        // The proxy refuses it; the transfer library then goes direct by itself.
        {"manual proxy, wrong password", 2, "other", 200, false},
        {"use type 0 leaves the object's default", 0, "pw-1", 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        general.SetProxyUseType(c.useType);
        general.SetProxyServer("127.0.0.1");
        general.SetProxyPort(proxy.Port());
        general.SetProxyUserName("proxyuser");
        general.SetProxyPassword(wxString::FromUTF8(ScramblePassword(c.password)));
        COPRRequest request;
        int status = 0;
        wxString reply;
        (void)request.SendRequest(wxString::FromUTF8(opr_test::ServerAddress()), "opr_conf", {}, {},
                                  status, reply);
        EXPECT_EQ(status, c.status);
        const std::vector<opr_test::LoggedRequest> seen = Requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].bViaProxy, c.proxied);
    }
    general.SetProxyUseType(0);
}

}  // namespace
