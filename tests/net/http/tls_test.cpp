// https requests against a server whose certificate comes from a test CA, and
// the process-wide scheme memory that the 403 and failure fallbacks keep.

#include <gtest/gtest.h>

#include "http_test_util.h"
#include "net/http/http_curl.h"
#include "server_test_suite.h"
#include "test_server.h"
#include "test_paths.h"

namespace {

using httptest::Outcome;

// The server speaks TLS and plain HTTP on one port, so an http URL and its
// https form reach the same rules (told apart by "tls").
class TlsTest : public v7test::ServerTestSuite<TlsTest> {
protected:
    static void SetUpTestSuite() { StartServer({std::string(), true, {}}); }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        HttpCurl::SchemeMode = 0;
        HttpCurl::SetCaFile(s_server->CaFile());
        m_http.SetProxyUseType(0);
    }
    void TearDown() override { HttpCurl::SetCaFile(std::string()); }

    std::string HttpUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(s_server->Port()) + path;
    }
    std::string HttpsUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(s_server->Port()) + path;
    }
    Outcome Get(const std::string& url) { return httptest::Get(m_http, url); }
    void Script(const std::string& json) { ASSERT_TRUE(s_server->Script(json)) << json; }
    int TlsCount(const std::string& path) {
        return httptest::Occurrences(s_server->Log(path), "\"tls\": true");
    }

    HttpCurl m_http;
};

TEST_F(TlsTest, TrustedTestCaVerifiesThePeer) {
    Script(R"({"path": "/s", "body": "secure", "content_type": "text/plain"})");
    Outcome o = Get(HttpsUrl("/s"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "secure");
    o = Get("https://localhost:" + std::to_string(s_server->Port()) + "/s");
    EXPECT_TRUE(o.ok) << o.error;
}

TEST_F(TlsTest, UnknownCaFailsTheRequest) {
    Script(R"({"path": "/s", "body": "secure", "content_type": "text/plain"})");
    HttpCurl::SetCaFile(v7test::TestDataDir() + "/other_ca.pem");
    const Outcome o = Get(HttpsUrl("/s"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.status, -77);
    EXPECT_EQ(o.error.rfind("Request failed:", 0), 0u) << o.error;
    EXPECT_NE(o.error.find("certificate"), std::string::npos) << o.error;
    EXPECT_EQ(s_server->Count("/s"), 0);
}

TEST_F(TlsTest, HttpsAnswerAfterForbiddenHttpSwitchesTheProcessToHttps) {
    Script(R"([{"path": "/p", "tls": false, "status": 403, "body": "use https"},
               {"path": "/p", "tls": true, "body": "over tls", "content_type": "text/plain"},
               {"path": "/later", "tls": true, "body": "later over tls", "content_type": "text/plain"}])");
    Outcome o = Get(HttpUrl("/p"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.response, "over tls");
    EXPECT_EQ(HttpCurl::SchemeMode, 2);

    // Any object of the process now sends http URLs as https.
    HttpCurl other;
    other.SetProxyUseType(0);
    o = Outcome();
    o.ok = other.Request(HttpUrl("/later"), o.response, o.status, o.error);
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "later over tls");
    EXPECT_EQ(TlsCount("/later"), 1);
}

TEST_F(TlsTest, HttpRetryAfterHttpsFailureDecidesTheSchemeMode) {
    const struct {
        const char* httpReply;  // rule for the plain retry
        bool ok;
        int status;
        int modeAfter;
    } cases[] = {
        // https refused, http answers: back to URLs as given.
        {R"({"path": "/r", "tls": false, "body": "plain", "content_type": "text/plain"})", true,
         200, 0},
        // both refused: the https preference stays instead of the retry state.
        {R"({"path": "/r", "tls": false, "status": 404})", true, 403, 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(s_server->Reset());
        Script(R"({"path": "/r", "tls": true, "status": 403, "body": "no tls here"})");
        Script(c.httpReply);
        HttpCurl::SchemeMode = 2;
        const Outcome o = Get(HttpUrl("/r"));
        EXPECT_EQ(o.ok, c.ok) << c.httpReply;
        EXPECT_EQ(o.status, c.status) << c.httpReply;
        EXPECT_EQ(HttpCurl::SchemeMode, c.modeAfter) << c.httpReply;
        EXPECT_EQ(s_server->Count("/r"), 2) << c.httpReply;
    }
}

TEST_F(TlsTest, SchemeChangingRedirectResetsTheMode) {
    Script(R"([{"path": "/a", "tls": true, "redirect": "http://127.0.0.1:PORT/b"},
               {"path": "/b", "tls": false, "body": "plain b", "content_type": "text/plain"}])");
    ASSERT_TRUE(s_server->Reset());
    std::string rules = R"([{"path": "/a", "tls": true, "redirect": "http://127.0.0.1:PORT/b"},
                            {"path": "/b", "tls": false, "body": "plain b", "content_type": "text/plain"}])";
    rules.replace(rules.find("PORT"), 4, std::to_string(s_server->Port()));
    Script(rules);
    HttpCurl::SchemeMode = 2;
    const Outcome o = Get(HttpUrl("/a"));  // sent as https
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "plain b");
    EXPECT_EQ(HttpCurl::SchemeMode, 0);
}

}  // namespace
