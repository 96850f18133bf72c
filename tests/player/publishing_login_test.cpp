// The author's login request and its reply record, and the results the protocol client's
// login, configuration and author requests give for each kind of answer, against the
// stand-in server in its TLS mode (one port speaks http and https).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "net/http/http_curl.h"
#include "publishing/doc_publisher.h"
#include "publishing/login_result_xml.h"
#include "publishing_test_support.h"
#include "tls_server_test_suite.h"

namespace {

using namespace publishing_test;
using Clock = std::chrono::steady_clock;

constexpr char kAuthorPath[] = "/morvanex-idm/lms/get_author_id.asp";

// The request lines the server logged for a path, in order.
std::vector<std::string> RequestLines(v7test::TestServer& server, const std::string& path) {
    // The log is searched as plain text, so the key must match the server's spacing exactly, one
    // blank after the colon. A path with no requests gives an empty vector.
    std::vector<std::string> lines;
    const std::string log = server.Log(path);
    const std::string key = "\"request_line\": \"";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t begin = at + key.size();
        // The value runs from just past the key to the next double quote.
        lines.push_back(log.substr(begin, log.find('"', begin) - begin));
    }
    return lines;
}

// The server is shared through s_server, while the publisher and m_info are built anew for each
// test. Tests that need other login data change a copy of m_info, so that later steps still start
// from the values set here.
class LoginRequestTest : public v7test::TlsServerTestSuite<LoginRequestTest> {
protected:
    // The reset comes first because requests and rules from an earlier test would otherwise still
    // be on the shared server. A failed ASSERT here keeps the test body from running, though
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        ASSERT_TRUE(SetUpService(*s_server, "/__account/setup", "{}"));
        // The Western European code page for what the author typed.
        ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
        m_info.serverAddress = wxString::FromUTF8(Host());
        m_info.proxyUseType = 0;
        // The two UTF-8 bytes C3 A9 are one e-acute. The request must carry it as the single byte
        // E9, which is why the locale is set before any login.
        m_info.userName = wxString::FromUTF8("\xC3\xA9mile");
        m_info.company = wxString::FromUTF8("Caf\xC3\xA9");
        // Mixed case on purpose: the request line is expected to carry it in lower case.
        m_info.loginType = "BlackBoard";
        m_info.password = "secret";
        m_info.authorId = "7";
        m_info.lmsAuthorId = "a1";
    }
    // The variable belongs to the whole process, so it must not stay set for tests outside this
    // fixture.
    void TearDown() override { ::unsetenv("LC_ALL"); }

    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    // Gives the newest request on the envelope path, whatever its function. With nothing logged it
    // returns an empty string, so a comparison fails normally instead of calling back() on an
    // empty vector.
    std::string LastLoginLine() {
        const std::vector<std::string> lines = RequestLines(*s_server, kEnvelopePath);
        return lines.empty() ? std::string() : lines.back();
    }

    player::DocPublisherImp m_publisher;
    player::PublishInfo m_info;
};

TEST_F(LoginRequestTest, TheLoginRequestAsTheServerLoggedIt) {
    std::string reply;
    ASSERT_EQ(m_publisher.Login(m_info, reply), 0) << reply;
    // The whole line is compared, which fixes the order of the parameters as well as their values.
    // The password is computed with ScramblePassword, so this checks that login scrambles it, not
    // what the scrambled text looks like.
    EXPECT_EQ(
        LastLoginLine(),
        "GET /morvanex-idm/v7/ci/default.asp?functionid=login&usertype=author&username=%E9mile"
        "&password=" +
            ScramblePassword("secret") + "&groupid=Caf%E9&logintype=blackboard HTTP/1.1");
    EXPECT_NE(reply.find("<VelMsg>"), std::string::npos);

    struct Case {
        const char* name;
        std::function<void(player::PublishInfo&)> change;
        // Each piece runs on into the next parameter or the HTTP version, so the value is matched
        // to its end. For example, "&password=&groupid=" is found only if the password is really
        // empty.
        std::string expected;  // a piece of the request line
    } cases[] = {
        {"a slash in the login type", [](player::PublishInfo& i) { i.loginType = "a/b"; },
         "&logintype=a%2fb HTTP"},
        {"a stored scrambled value goes as it is",
         [](player::PublishInfo& i) {
             i.password = "abcdEF";
             // With this flag the password is taken as already scrambled; a second pass would
             // change abcdEF into something else.
             i.passwordScrambled = true;
         },
         "&password=abcdEF&groupid="},
        {"an empty password", [](player::PublishInfo& i) { i.password.clear(); },
         "&password=&groupid="},
        {"a stored value with an ampersand is one value",
         [](player::PublishInfo& i) {
             // Skipping the scrambling does not skip the URL escaping. A bare ampersand would end
             // the password at "a" and start a new parameter "b".
             i.password = "a&b";
             i.passwordScrambled = true;
         },
         "&password=a%26b&groupid="},
        {"a stored value with a hash",
         [](player::PublishInfo& i) {
             // A bare hash would start the URL's fragment, which is not sent, so the rest of the
             // password, the group and the login type would be lost.
             i.password = "a#b";
             i.passwordScrambled = true;
         },
         "&password=a%23b&groupid="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the scrambled flag of one does not carry over to the
        // next.
        player::PublishInfo info = m_info;
        c.change(info);
        EXPECT_EQ(m_publisher.Login(info, reply), 0);
        EXPECT_NE(LastLoginLine().find(c.expected), std::string::npos) << LastLoginLine();
    }

    // The SSL flag: the same request over TLS, the server's test CA trusted.
    player::PublishInfo secure = m_info;
    secure.useHttps = true;
    ASSERT_EQ(m_publisher.Login(secure, reply), 0) << reply;
    // The earlier logins were plain http, so one entry marked as TLS anywhere in the log must come
    // from this request.
    EXPECT_NE(s_server->Log(kEnvelopePath).rfind("\"tls\": true"), std::string::npos);
}

TEST_F(LoginRequestTest, ResultsOfTheLoginConfigurationAndAuthorRequests) {
    using Call =
        std::function<int(player::DocPublisher&, const player::PublishInfo&, std::string&)>;
    // Login and configuration share a path, so the query text is what ties a scripted answer to
    // one of them. The lambdas give all three requests one signature.
    const struct {
        const char* name;
        const char* path;
        const char* query;
        Call call;
    } requests[] = {
        {"login", kEnvelopePath, "functionid=login",
         [](player::DocPublisher& p, const player::PublishInfo& i, std::string& out) {
             return p.Login(i, out);
         }},
        {"configuration", kEnvelopePath, "functionid=get_user_lumora_config",
         [](player::DocPublisher& p, const player::PublishInfo& i, std::string& out) {
             return p.GetUserLumoraConfig(i, out);
         }},
        {"author", kAuthorPath, "userid=",
         [](player::DocPublisher& p, const player::PublishInfo& i, std::string& out) {
             // The author request works on a wxString, so the text is converted on the way in and
             // back out. That lets the "untouched" check below work for it too.
             wxString text = wxString::FromUTF8(out);
             const int result = p.GetAuthorId(i, text);
             out = std::string(text.utf8_str());
             return result;
         }},
    };
    const int stall = HttpCurl::DefaultStallTimeout;
    // This is a static setting shared by all requests, so the old value is saved above and put
    // back after the loop. The checks in the loop are EXPECTs, so a failure does not skip that.
    HttpCurl::DefaultStallTimeout = 2;
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        const bool configuration = std::string(request.name) == "configuration";
        // Resets the server, then scripts one answer for the current request. An ASSERT inside a
        // lambda leaves only the lambda, so the checks after a failed script still run.
        const auto script = [&](const std::string& rule) {
            ASSERT_TRUE(s_server->Reset());
            ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + request.path +
                                         R"(", "query": ")" + request.query + "\", " + rule + "}"));
        };
        // A marker that shows whether the call wrote to its output.
        std::string out = "untouched";
        script(R"("body": "the reply")");
        // The body is not XML, yet the result is 0: these requests hand the reply over as it came
        // and leave the parsing to others.
        EXPECT_EQ(request.call(m_publisher, m_info, out), 0);
        EXPECT_EQ(out, "the reply");

        out = "untouched";
        script(R"("status": 407, "body": "x")");
        // A 407 has its own result, 2, and leaves the output alone, unlike the other failures
        // here, which fill it.
        EXPECT_EQ(request.call(m_publisher, m_info, out), 2);
        EXPECT_EQ(out, "untouched");

        // Emptied first, so that any text found afterwards was written by the call.
        out.clear();
        script(R"("status": 500, "body": "x")");
        EXPECT_EQ(request.call(m_publisher, m_info, out), 1);
        EXPECT_FALSE(out.empty());

        // Nobody listens on port 1.
        player::PublishInfo refused = m_info;
        refused.serverAddress = "127.0.0.1:1";
        out.clear();
        const int result = request.call(m_publisher, refused, out);
        EXPECT_EQ(result, configuration ? player::DocPublisher::kConfigNoNetwork : 1);
        EXPECT_FALSE(out.empty());

        // A server that never answers: the stall limit ends the request long before it would.
        script(R"("body": "x", "fault": {"stall": 30})");
        out.clear();
        const auto start = Clock::now();
        // The configuration request calls every answerless failure the network's (3).
        EXPECT_EQ(request.call(m_publisher, m_info, out),
                  configuration ? player::DocPublisher::kConfigNoNetwork : 1);
        // The bound lies between the stall limit of 2 and the server's stall of 30, so it leaves
        // room for a slow machine but still fails if the limit is ignored.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    }
    HttpCurl::DefaultStallTimeout = stall;

    // An author reply is kept to 1023 characters.
    ASSERT_TRUE(s_server->Reset());
    // "1|" and 1998 letters make 2000 characters, well over the limit. The result is still 0, so
    // cutting the reply does not count as a failure.
    ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup",
                             "{\"author_id\": \"1|" + std::string(1998, 'x') + "\"}"));
    wxString text;
    EXPECT_EQ(m_publisher.GetAuthorId(m_info, text), 0);
    EXPECT_EQ(text.length(), 1023u);
}

TEST_F(LoginRequestTest, ARecordServerThatIsNoHostAndPortGetsNoRequest) {
    // Each of these characters would end or shift the host part of a URL: a slash starts the path,
    // an at sign ends the user part, a question mark starts the query and a hash the fragment. The
    // last case is an empty address.
    for (const char* server : {"a/b", "x@y", "h?q", "h#f", ""}) {
        SCOPED_TRACE(server);
        ASSERT_TRUE(s_server->Reset());
        player::PublishInfo info = m_info;
        info.serverAddress = server;
        info.courseId = "C1";
        // The upload server is a working address, so a request sent there by any of the calls
        // would show up in the count.
        info.uploadServer = wxString::FromUTF8(Host());
        wxString text;
        std::string bytes;
        EXPECT_EQ(m_publisher.CheckContentExist(info, text),
                  player::DocPublisher::kContentNoConnection);
        EXPECT_FALSE(m_publisher.ReportUploadServer(info));
        EXPECT_FALSE(m_publisher.ReportUploadServerCancel(info));
        EXPECT_EQ(m_publisher.Login(info, bytes), 1);
        // Here the configuration request gives 1, not kConfigNoNetwork: a refused address is not
        // reported as a network failure.
        EXPECT_EQ(m_publisher.GetUserLumoraConfig(info, bytes), 1);
        EXPECT_EQ(m_publisher.GetAuthorId(info, text), 1);
        // One count covers all six calls above, which is why the server is reset for each address.
        EXPECT_EQ(s_server->Count(), 0);
    }
}

std::string Reply(const std::string& inside) { return "<VelMsg>" + inside + "</VelMsg>"; }
std::string Record(int index, const std::string& fields) {
    return "<Record Index=\"" + std::to_string(index) + "\">" + fields + "</Record>";
}
// Belongs in the record with index 0, which holds the SSL type; kUser belongs in the one with
// index 1.
const std::string kSsl3 = "<SSLType>3</SSLType><NTAuth>1</NTAuth>";
const std::string kUser = "<UserID>u-7</UserID>";

TEST(LoginResultXmlTest, ReadsTheTwoRecordsAndRefusesWhatIsNotAReply) {
    std::string deep;
    for (int i = 0; i < 65; ++i) deep += "<a>";
    const struct {
        const char* name;
        std::string body;
        // Loading and success are separate answers. A refusal with return code 0 loads without any
        // records, while a reply with code 1 needs a description and both records, in either
        // order.
        bool loads;
        bool success;
        // Values read before a reply is turned down are kept: with record 0 alone, Load fails but
        // the SSL type is still 3. Without a description the records are not reached, so it stays
        // false.
        bool ssl3;
        const char* userId;
    } cases[] = {
        {"refused with a description", Reply("<RetCode>0</RetCode><Desc>Bad password</Desc>"), true,
         false, false, ""},
        {"one record only",
         Reply("<RetCode>1</RetCode><Desc>ok</Desc><Records>" + Record(0, kSsl3) + "</Records>"),
         false, true, true, ""},
        {"index 1 then 0",
         Reply("<RetCode>1</RetCode><Desc>ok</Desc><Records>" + Record(1, kUser) +
               Record(0, kSsl3) + "</Records>"),
         true, true, true, "u-7"},
        {"index 0 then 1, another SSL type",
         Reply("<RetCode>1</RetCode><Desc>ok</Desc><Records>" +
               Record(0, "<SSLType>1</SSLType><NTAuth>0</NTAuth>") + Record(1, kUser) +
               "</Records>"),
         true, true, false, "u-7"},
        {"no description",
         Reply("<RetCode>1</RetCode><Records>" + Record(0, kSsl3) + Record(1, kUser) +
               "</Records>"),
         false, true, false, ""},
        {"a record of another index",
         Reply("<RetCode>1</RetCode><Desc>ok</Desc><Records>" + Record(0, kSsl3) +
               Record(2, kUser) + "</Records>"),
         false, true, true, ""},
        {"html", "<html><body>Error</body></html>", false, false, false, ""},
        {"empty", "", false, false, false, ""},
        {"an entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE VelMsg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<VelMsg><RetCode>1</RetCode><Desc>&b;</Desc></VelMsg>",
         false, false, false, ""},
        {"65 levels", Reply("<RetCode>1</RetCode><Desc>ok</Desc>" + deep), false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since values read by an earlier Load could otherwise show
        // through.
        player::LoginResultXml result;
        EXPECT_EQ(result.Load(c.body), c.loads);
        EXPECT_EQ(result.IsSuccess(), c.success);
        EXPECT_EQ(result.IsSSLType3(), c.ssl3);
        EXPECT_EQ(result.GetUserID(), c.userId);
    }
    // The company and server name are set by the caller and can be read back without any Load.
    player::LoginResultXml kept;
    kept.SetCompany("Acme");
    kept.SetServerName("Main");
    EXPECT_EQ(kept.GetCompany(), "Acme");
    EXPECT_EQ(kept.GetServerName(), "Main");
}

}  // namespace
