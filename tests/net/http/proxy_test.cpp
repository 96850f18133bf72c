// The proxy choice of the request object through real proxies: tinyproxy as
// the HTTP proxy (one instance with Basic authentication), danted for SOCKS,
// the system settings from the environment and scripts served by the stand-in
// server. Transfers are counted where the server and the proxies see them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "http_test_util.h"
#include "net/http/http_curl.h"
#include "net/pac/pac_evaluate.h"
#include "server_test_suite.h"
#include "test_proxies.h"
#include "test_server.h"
#include "test_paths.h"

namespace {

using httptest::Occurrences;
using httptest::Outcome;

// Sends requests through running proxies and judges the route by what arrives: the reply body, the
// proxies' own counters and the server's log. The proxies and the server start once for the suite,
// so their counters run on from test to test and are compared as differences. Before each test the
// server is reset, the proxy variables are removed from the environment, and two replies for
// /where are set that depend on the Via header tinyproxy adds. Reset drops both replies and log,
// so a test that resets again has to call Script afterwards. Tests whose cases must not share
// settings create their own object and leave m_http alone.
class ProxyTest : public v7test::ServerTestSuite<ProxyTest> {
protected:
    static void SetUpTestSuite() {
        // All three are created before anything can fail, so TearDownTestSuite finds valid
        // pointers even when the start is broken off.
        s_open = new v7test::TinyProxy();
        s_auth = new v7test::TinyProxy();
        s_socks = new v7test::DanteProxy();
        StartServer(ServedRoot());
        // A fatal failure inside StartServer ends that function only; without this check the
        // proxies would be started for a server that is not there.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(s_open->Start()) << s_open->Error();
        ASSERT_TRUE(s_auth->Start("alice", "s3cret")) << s_auth->Error();
        ASSERT_TRUE(s_socks->Start()) << s_socks->Error();
        // Picked once the server and the proxies hold their ports, so it cannot be one of theirs.
        // Tests use it as an address that refuses connections.
        s_closedPort = v7test::PickFreePort();
    }
    // Hides the base class's function of the same name, so the server is stopped only because the
    // last line calls it.
    static void TearDownTestSuite() {
        delete s_socks;
        delete s_auth;
        delete s_open;
        ServerTestSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        // Static, and so shared by every request object in the process; a value left by an earlier
        // test would change which scheme is tried.
        HttpCurl::SchemeMode = 0;
        // Both spellings are removed, so that the settings of the machine running the tests cannot
        // choose the route.
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        // With use type 2 the proxy set on the object counts; 1 takes it from the environment and
        // 0 clears it.
        m_http.SetProxyUseType(2);
        // Replies that tell a proxied transfer from a direct one.
        Script(R"([{"path": "/where", "request_header": ["via", "tinyproxy"], "body": "proxied",
                    "content_type": "text/plain"},
                   {"path": "/where", "body": "direct", "content_type": "text/plain"}])");
    }
    void TearDown() override {
        // The tests set the lower-case names alone, so these two are enough.
        unsetenv("http_proxy");
        unsetenv("no_proxy");
    }

    Outcome Get(const std::string& url) { return httptest::Get(m_http, url); }
    // When several replies share a path, the first that matches is served. A reply that asks for a
    // request header must therefore stand before the one without conditions, as in SetUp.
    void Script(const std::string& json) { ASSERT_TRUE(s_server->Script(json)) << json; }
    // Serves a script whose FindProxyForURL answers `answer`; returns its URL.
    std::string ServeScript(const std::string& name, const std::string& answer) {
        // The answer is inserted as a quoted literal, so its semicolons stay part of the returned
        // string.
        s_root->Write(name, "function FindProxyForURL(url, host) { return " +
                                v7test::TestServer::Quote(answer) + "; }\n");
        return s_server->Url("/" + name);
    }
    static std::string Local(int port) { return "127.0.0.1:" + std::to_string(port); }

    static v7test::TinyProxy* s_open;
    static v7test::TinyProxy* s_auth;
    static v7test::DanteProxy* s_socks;
    static int s_closedPort;
    HttpCurl m_http;
};
v7test::TinyProxy* ProxyTest::s_open = nullptr;
v7test::TinyProxy* ProxyTest::s_auth = nullptr;
v7test::DanteProxy* ProxyTest::s_socks = nullptr;
int ProxyTest::s_closedPort = 0;

TEST_F(ProxyTest, ManualHttpProxyCarriesTheRequest) {
    // Earlier tests have used this proxy too, so only the difference counts. A rise of exactly one
    // also rules out a repeated transfer.
    const int before = s_open->RequestCount();
    m_http.SetProxyServer("127.0.0.1");
    m_http.SetProxyPort(s_open->Port());
    const Outcome o = Get(s_server->Url("/where"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "proxied");
    EXPECT_EQ(s_open->RequestCount(), before + 1);
}

TEST_F(ProxyTest, AuthenticatingProxyWantsTheConfiguredCredentials) {
    {
        HttpCurl http;
        // Address already holds the port, hence the 0 in the port field.
        http.SetProxy({s_auth->Address(), "alice", "s3cret", 0, 0, 2});
        Outcome o;
        o.ok = http.Request(s_server->Url("/where"), o.response, o.status, o.error);
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(o.response, "proxied");
    }
    {
        // Without them the proxy answers 407; the direct fallback meets a
        // server that only serves proxied requests.
        ASSERT_TRUE(s_server->Reset());
        Script(
            R"([{"path": "/only-proxied", "request_header": ["via", "tinyproxy"], "body": "proxied",
                    "content_type": "text/plain"},
                   {"path": "/only-proxied", "status": 404}])");
        HttpCurl http;
        http.SetProxy({s_auth->Address(), "", "", 0, 0, 2});
        Outcome o;
        o.ok = http.Request(s_server->Url("/only-proxied"), o.response, o.status, o.error);
        EXPECT_FALSE(o.ok);
        // The proxy's 407 is what the caller gets, although the direct attempt that follows ends
        // with 404.
        EXPECT_EQ(o.status, 407);
        EXPECT_EQ(s_server->Count("/only-proxied"), 1);  // the direct attempt
        EXPECT_EQ(Occurrences(s_server->Log("/only-proxied"), "\"via\""), 0);
    }
}

TEST_F(ProxyTest, SocksKindsReachTheServerThroughDante) {
    // The kinds are the library's own numbers, not libcurl's: kind 5 leaves the name to the proxy,
    // while the value 5 in libcurl is CURLPROXY_SOCKS5, which kind 3 selects.
    const struct {
        int kind;
        const char* host;
    } cases[] = {
        {2, "127.0.0.1"},  // SOCKS4
        {3, "127.0.0.1"},  // SOCKS5
        {5, "localhost"},  // SOCKS5, name resolved by the proxy
    };
    for (const auto& c : cases) {
        const int before = s_socks->ConnectCount();
        HttpCurl http;
        http.SetProxy({"127.0.0.1", "", "", s_socks->Port(), c.kind, 2});
        Outcome o;
        const std::string url =
            std::string("http://") + c.host + ":" + std::to_string(s_server->Port()) + "/where";
        o.ok = http.Request(url, o.response, o.status, o.error);
        EXPECT_TRUE(o.ok) << c.kind << ": " << o.error;
        // A SOCKS proxy passes the bytes on and adds no Via header, so the body reads "direct"
        // here too. The connection count is what shows that the proxy was used.
        EXPECT_EQ(o.response, "direct") << c.kind;
        EXPECT_EQ(s_socks->ConnectCount(), before + 1) << c.kind << "\n" << s_socks->LogText();
    }
    // One transfer for each kind, so none was repeated without the proxy.
    EXPECT_EQ(s_server->Count("/where"), 3);
}

TEST_F(ProxyTest, Socks4aHandsTheNameToTheProxy) {
    // The name resolves only at the proxy: SOCKS4A reaches the server, SOCKS4
    // (which resolves on the client) cannot.
    v7test::Socks4Proxy proxy;
    // The mapping is known to this proxy alone, and names under .test are reserved and do not
    // resolve in public DNS.
    ASSERT_TRUE(proxy.Start({"only-the-proxy.test=127.0.0.1"})) << proxy.Error();
    const std::string url =
        "http://only-the-proxy.test:" + std::to_string(s_server->Port()) + "/where";
    for (const int kind : {4, 2}) {
        HttpCurl http;
        http.SetProxy({proxy.Address(), "", "", 0, kind, 2});
        Outcome o;
        o.ok = http.Request(url, o.response, o.status, o.error);
        // With kind 2 the direct fallback fails as well, because it needs the same name resolved
        // on the client.
        EXPECT_EQ(o.ok, kind == 4) << kind << ": " << o.error;
        EXPECT_EQ(o.response, kind == 4 ? "direct" : "") << kind;
    }
    // Both kinds used the same proxy, yet there is one line: the SOCKS4 attempt ended before it
    // could ask for a connection.
    EXPECT_EQ(proxy.LogText(),
              "CONNECT only-the-proxy.test:" + std::to_string(s_server->Port()) + "\n");
}

TEST_F(ProxyTest, SystemModeTakesTheProxyAndBypassListFromTheEnvironment) {
    setenv("http_proxy", ("http://" + s_open->Address()).c_str(), 1);
    m_http.SetProxyUseType(1);
    const int before = s_open->RequestCount();
    Outcome o = Get(s_server->Url("/where"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "proxied");
    EXPECT_EQ(s_open->RequestCount(), before + 1);
    // The address from the environment is split and stored in the object, where the getters then
    // show it.
    EXPECT_EQ(m_http.GetProxyServer(), "127.0.0.1");
    EXPECT_EQ(m_http.GetProxyPort(), s_open->Port());

    // Set between two requests of the same object, so the second request has to read the
    // environment again to notice the bypass list.
    setenv("no_proxy", "localhost,127.0.0.1", 1);
    o = Get(s_server->Url("/where"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "direct");
    EXPECT_EQ(s_open->RequestCount(), before + 1);
}

TEST_F(ProxyTest, ExplicitProxyThatFailsFallsBackToADirectTransfer) {
    m_http.SetProxyUseType(0);
    Outcome o;
    // The proxy comes with the call and nothing listens at its port. The object itself has no
    // proxy configured, so the reply can only have come by the direct way.
    o.ok = m_http.RequestEx(s_server->Url("/where"), o.response, o.status, o.error, 5,
                            Local(s_closedPort), "");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "direct");
}

TEST_F(ProxyTest, ConfiguredCredentialsGoOnlyToTheConfiguredProxy) {
    // The stand-in server acts as the proxy here, so that it can show what a
    // proxy is sent.
    Script(R"({"path": "/cred", "body": "seen", "content_type": "text/plain"})");
    // The target is the same server under another name. As proxy it receives the full request, and
    // the log then holds the headers meant for a proxy.
    const std::string target = "http://localhost:" + std::to_string(s_server->Port()) + "/cred";
    {
        HttpCurl http;
        http.SetProxy({Local(s_server->Port()), "alice", "s3cret", 0, 0, 2});
        Outcome o;
        o.ok = http.Request(target, o.response, o.status, o.error);
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_NE(
            s_server->Log("/cred").find("\"proxy-authorization\": \"Basic YWxpY2U6czNjcmV0\""),
            std::string::npos);
    }
    ASSERT_TRUE(s_server->Reset());
    Script(R"({"path": "/cred", "body": "seen", "content_type": "text/plain"})");
    REQUIRE_SCRIPT_ENGINE();
    const std::string pac = ServeScript("cred.pac", "PROXY " + Local(s_server->Port()));
    for (const bool configuredFails : {true, false}) {
        // The log is searched below for a header that must be absent, so entries from the previous
        // round have to go first.
        ASSERT_TRUE(s_server->Reset());
        Script(R"({"path": "/cred", "body": "seen", "content_type": "text/plain"})");
        HttpCurl http;
        // Either a configured proxy that is down (the script's proxy is its
        // fallback), or only the credentials configured.
        http.SetProxy({configuredFails ? Local(s_closedPort) : "", "alice", "s3cret", 0, 0, 2});
        http.SetPacUrl(pac);
        Outcome o;
        o.ok = http.Request(target, o.response, o.status, o.error);
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(o.response, "seen");
        // A single arrival: the dead proxy let nothing through, and after the script's proxy
        // succeeded nothing more was tried.
        EXPECT_EQ(s_server->Count("/cred"), 1);
        // The script's proxy is not the configured one, by port in the first round and for want of
        // a configured server in the second, so it is used without credentials.
        EXPECT_EQ(s_server->Log("/cred").find("proxy-authorization"), std::string::npos)
            << configuredFails;
    }
}

TEST_F(ProxyTest, ScriptNamesTheProxyAndItsAnswerIsKeptPerHost) {
    REQUIRE_SCRIPT_ENGINE();
    const int before = s_open->RequestCount();
    // Use type 0 clears the configured proxy but keeps the script.
    m_http.SetProxyUseType(0);
    m_http.SetPacUrl(ServeScript("open.pac", "PROXY " + s_open->Address()));
    Outcome o = Get(s_server->Url("/where"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "proxied");
    // The host is the same as before, so the kept answer is used. That is why the script's count
    // stays at 1 while the proxy carries two pages.
    o = Get(s_server->Url("/where"));
    EXPECT_EQ(o.response, "proxied");
    EXPECT_EQ(s_server->Count("/open.pac"), 1);  // fetched once, directly
    EXPECT_EQ(Occurrences(s_server->Log("/open.pac"), "\"via\""), 0);
    EXPECT_EQ(s_open->RequestCount(), before + 2);

    // Another host asks the script again.
    o = Get("http://localhost:" + std::to_string(s_server->Port()) + "/where");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(s_server->Count("/open.pac"), 2);
}

TEST_F(ProxyTest, ScriptProxiesByKind) {
    REQUIRE_SCRIPT_ENGINE();
    // The first entry that works ends the search. With DIRECT in front the HTTP proxy is not
    // touched, and with PROXY in front the DIRECT entry is not reached. The SOCKS case reads
    // "direct" for want of a Via header, so its counter has to show the route.
    const struct {
        std::string answer;
        const char* response;
        int httpProxyTransfers;
        int socksTransfers;
    } cases[] = {
        {"DIRECT; PROXY " + s_open->Address(), "direct", 0, 0},
        {"SOCKS " + s_socks->Address(), "direct", 0, 1},
        {"PROXY " + s_open->Address() + "; DIRECT", "proxied", 1, 0},
    };
    // Numbers the scripts, so that each case has a script URL of its own and cannot meet an answer
    // kept for another.
    int n = 0;
    for (const auto& c : cases) {
        const int httpBefore = s_open->RequestCount();
        const int socksBefore = s_socks->ConnectCount();
        HttpCurl http;
        http.SetProxyUseType(2);
        http.SetPacUrl(ServeScript("kind" + std::to_string(n++) + ".pac", c.answer));
        Outcome o;
        o.ok = http.Request(s_server->Url("/where"), o.response, o.status, o.error);
        EXPECT_TRUE(o.ok) << c.answer << ": " << o.error;
        EXPECT_EQ(o.response, c.response) << c.answer;
        EXPECT_EQ(s_open->RequestCount() - httpBefore, c.httpProxyTransfers) << c.answer;
        EXPECT_EQ(s_socks->ConnectCount() - socksBefore, c.socksTransfers) << c.answer;
    }
}

TEST_F(ProxyTest, RefusedReplyTriesTheOtherEntriesThenDirect) {
    REQUIRE_SCRIPT_ENGINE();
    // A complete reply with a refused status counts as a failure of the route, just as a broken
    // connection does, and so the rest of the list is tried.
    Script(R"({"path": "/refused", "status": 404})");
    const int httpBefore = s_open->RequestCount();
    const int socksBefore = s_socks->ConnectCount();
    m_http.SetPacUrl(ServeScript(
        "order.pac", "PROXY " + s_open->Address() + "; SOCKS " + s_socks->Address() + "; DIRECT"));
    const Outcome o = Get(s_server->Url("/refused"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.status, 404);
    // Through the HTTP proxy, through SOCKS, direct for the DIRECT entry, and
    // the closing direct attempt.
    EXPECT_EQ(s_server->Count("/refused"), 4);
    EXPECT_EQ(s_open->RequestCount() - httpBefore, 1);
    EXPECT_EQ(s_socks->ConnectCount() - socksBefore, 1);
    const std::string log = s_server->Log("/refused");
    EXPECT_EQ(Occurrences(log, "\"via\""), 1);
    // The second "path" starts the log's second entry. Via has to come before it, which places the
    // transfer through the HTTP proxy first.
    EXPECT_LT(log.find("\"via\""), log.find("\"path\"", log.find("\"path\"") + 1));
}

TEST_F(ProxyTest, UnreachableEverywhereMakesElevenTransfersInOrder) {
    REQUIRE_SCRIPT_ENGINE();
    const int deadA = s_closedPort;
    // PickFreePort does not reserve what it returns, so it may give the same port twice. The loops
    // keep the three addresses distinct.
    int deadB = v7test::PickFreePort();
    while (deadB == deadA) deadB = v7test::PickFreePort();
    int deadServer = v7test::PickFreePort();
    while (deadServer == deadA || deadServer == deadB) deadServer = v7test::PickFreePort();
    m_http.SetPacUrl(
        ServeScript("dead.pac", "PROXY " + Local(deadA) + "; SOCKS " + Local(deadB) + "; DIRECT"));
    const Outcome o = Get("http://" + Local(deadServer) + "/x");
    EXPECT_FALSE(o.ok);
    // No attempt received a reply, so the status keeps the value it had before the call.
    EXPECT_EQ(o.status, -77);
    // http through a, through b and its https form, direct and https twice,
    // then the call's https form through a, b, direct, direct.
    EXPECT_EQ(Occurrences(o.error, "Request failed:"), 11) << o.error;
    EXPECT_EQ(s_server->Count("/dead.pac"), 1);
}

TEST_F(ProxyTest, HttpsThroughTheHttpProxyStillVerifiesTheServer) {
    v7test::TestServer tlsServer({std::string(), true, {}});
    ASSERT_TRUE(tlsServer.Start()) << tlsServer.Error();
    ASSERT_TRUE(
        tlsServer.Script(R"({"path": "/s", "body": "tunnelled", "content_type": "text/plain"})"));
    // The first CA file belongs to the server's certificate and the second does not, so the same
    // transfer must pass once and fail once.
    const struct {
        std::string caFile;
        bool ok;
    } cases[] = {{tlsServer.CaFile(), true}, {v7test::TestDataDir() + "/other_ca.pem", false}};
    for (const auto& c : cases) {
        // Applies to the class, not to one object, so it also holds for requests made later and is
        // set back after the loop.
        HttpCurl::SetCaFile(c.caFile);
        const int before = s_open->RequestCount();
        HttpCurl http;
        http.SetProxy({s_open->Address(), "", "", 0, 0, 2});
        Outcome o;
        // A refused certificate must not be retried without the proxy either:
        // the direct attempt checks it just the same.
        o.ok = http.Request(tlsServer.Url("/s"), o.response, o.status, o.error);
        EXPECT_EQ(o.ok, c.ok) << o.error;
        EXPECT_EQ(o.response, c.ok ? "tunnelled" : "") << o.error;
        // The tunnel is opened before the certificate is seen, so the refused case counts here as
        // well.
        EXPECT_EQ(s_open->RequestCount(), before + 1);  // the CONNECT
    }
    HttpCurl::SetCaFile(std::string());
    // The two cases together give one request: with the wrong CA file the handshake fails, and
    // nothing is sent through the tunnel or directly.
    EXPECT_EQ(tlsServer.Count("/s"), 1);
}

TEST_F(ProxyTest, UnfetchableScriptIsReportedAndTheRequestGoesOn) {
    m_http.SetPacUrl(s_server->Url("/missing.pac"));
    Outcome o = Get(s_server->Url("/where"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "direct");
    // The failed script fetch was noted first, but a successful request clears the error text.
    EXPECT_EQ(o.error, "");
    Script(R"({"path": "/nothing", "status": 404})");
    o = Get(s_server->Url("/nothing"));
    EXPECT_FALSE(o.ok);
    // A refused status adds no text of its own, so the script's message is all that is left.
    EXPECT_EQ(o.error, "Get proxy PAC File failed");
}

}  // namespace
