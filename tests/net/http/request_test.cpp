// The request object against the stand-in server: status rules, content types,
// error texts, redirects, the scheme fallback and TLS verification.

#include <gtest/gtest.h>

#include <thread>

#include "http_test_util.h"
#include "net/http/http_curl.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

using httptest::Outcome;

// Runs requests against scripted replies and checks what the caller gets back: the result, the
// status, the response text and the error text. A test first sets the replies, then sends, then
// asks the server how many transfers arrived and what they carried; Reset empties both replies and
// log and so has to come first. Response and error are passed in as well as out, and many cases
// put text there to see whether it survives. A status still at -77 means that no reply was
// received. The last two tests need no server: they check the setters and the state shared by the
// whole process.
class RequestTest : public v7test::ServerTestSuite<RequestTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        // Static state, which would otherwise carry one test's scheme choice into the next.
        HttpCurl::SchemeMode = 0;
        m_http.SetProxyUseType(0);  // no proxy from the machine running the tests
    }

    // Uses the fixture's object, so a time limit or web-only setting made in the test applies, and
    // connections kept by one call are there for the next.
    Outcome Get(const std::string& url, const std::string& earlierResponse = std::string()) {
        return httptest::Get(m_http, url, earlierResponse);
    }
    void Script(const std::string& json) { ASSERT_TRUE(s_server->Script(json)) << json; }

    HttpCurl m_http;
};

TEST_F(RequestTest, StatusRulesDecideTheResult) {
    // Set afresh for every case, so that each counts its own transfers.
    const char* const kRules = R"([{"path": "/ok", "body": "hello", "content_type": "text/plain"},
               {"path": "/missing", "status": 404, "body": "not here"},
               {"path": "/moved", "redirect": "{base}/ok"},
               {"path": "/self", "redirect": "{base}/self"},
               {"path": "/nowhere", "status": 302},
               {"path": "/broken", "status": 500, "body": "oops"}])";
    // A redirect to the same address and a 302 without a target are not followed: both end after
    // one transfer with status 302. /moved also counts 1, because its second transfer goes to /ok.
    const struct {
        const char* path;
        bool ok;
        int status;
        const char* response;
        int transfers;  // requests the server saw for the path
    } cases[] = {
        {"/ok", true, 200, "hello", 1},    {"/missing", false, 404, "", 1},
        {"/moved", true, 200, "hello", 1}, {"/self", false, 302, "", 1},
        {"/nowhere", false, 302, "", 1},   {"/broken", false, 500, "", 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(s_server->Reset());
        Script(kRules);
        Outcome o;
        // Text that no request would produce, so that it shows whether the error was cleared,
        // added to or left alone.
        o.error = "earlier";
        o.ok = m_http.Request(s_server->Url(c.path), o.response, o.status, o.error);
        EXPECT_EQ(o.ok, c.ok) << c.path;
        EXPECT_EQ(o.status, c.status) << c.path;
        EXPECT_EQ(o.response, c.response) << c.path;
        // Success clears the error text; a refused status adds nothing to it.
        EXPECT_EQ(o.error, c.ok ? "" : "earlier") << c.path;
        EXPECT_EQ(s_server->Count(c.path), c.transfers) << c.path;
    }
    // Each case starts with Reset, so this total covers the last case, /broken, which made a
    // single transfer.
    EXPECT_EQ(s_server->Count(), 1);  // the redirect's second transfer
}

TEST_F(RequestTest, ForbiddenHttpMakesOneHttpsAttemptThenKeepsTheReply) {
    Script(
        R"({"path": "/private", "status": 403, "body": "forbidden", "content_type": "text/html"})");
    const Outcome o = Get(s_server->Url("/private"));
    // Unlike 404 and 500, a 403 is handed to the caller as a success with its body once the https
    // attempt has brought nothing better.
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.status, 403);
    EXPECT_EQ(o.response, "forbidden");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(s_server->Count("/private"), 1);  // the https attempt fails in its handshake
    // Without a successful https transfer the shared scheme choice stays as it was.
    EXPECT_EQ(HttpCurl::SchemeMode, 0);
}

TEST_F(RequestTest, RefusesApplicationContentTypesExceptProxyScripts) {
    // The type is compared without regard to case, and the error text shows it in lower case. Only
    // a declared application type is refused, so a reply without any type passes, and the type of
    // proxy scripts is exempt.
    const struct {
        const char* contentType;
        bool ok;
        const char* error;
    } cases[] = {
        {"application/json", false, "Content-type is not text, type:application/json"},
        {"Application/Octet-Stream", false,
         "Content-type is not text, type:application/octet-stream"},
        {"application/x-ns-proxy-autoconfig", true, ""},
        {"text/xml; charset=utf-8", true, ""},
        {nullptr, true, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(s_server->Reset());
        // The null case needs a reply without the content_type key, not one with an empty value.
        Script(c.contentType ? R"({"path": "/typed", "body": "{}", "content_type": )" +
                                   v7test::TestServer::Quote(c.contentType) + "}"
                             : std::string(R"({"path": "/typed", "body": "{}"})"));
        const Outcome o = Get(s_server->Url("/typed"), "earlier");
        const char* label = c.contentType ? c.contentType : "(none)";
        EXPECT_EQ(o.ok, c.ok) << label;
        // The refusal comes after a complete reply, so the status is 200 even where the result is
        // false, and the response keeps what it held before.
        EXPECT_EQ(o.status, 200) << label;
        EXPECT_EQ(o.error, c.error) << label;
        EXPECT_EQ(o.response, c.ok ? "{}" : "earlier") << label;
    }
}

TEST_F(RequestTest, EmptyBodyKeepsTheEarlierResponseAndZeroByteEndsTheText) {
    Script(R"([{"path": "/empty", "content_type": "text/plain"},
               {"path": "/zero", "body_hex": "6162006364", "content_type": "text/plain"}])");
    Outcome o;
    o.response = "earlier";
    o.error = "stale";
    o.ok = m_http.Request(s_server->Url("/empty"), o.response, o.status, o.error);
    EXPECT_TRUE(o.ok);
    // Success does not mean that the response was rewritten: with an empty body the old text
    // stays, so a caller that reuses a string has to clear it first.
    EXPECT_EQ(o.response, "earlier");
    EXPECT_EQ(o.error, "");
    // The body is five bytes long with a zero in the third place. The text ends there and the last
    // two bytes are dropped.
    EXPECT_EQ(Get(s_server->Url("/zero")).response, "ab");
}

TEST_F(RequestTest, RefusedInputGivesTheFixedErrorTextsAndNoRequest) {
    Outcome empty = Get("");
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, "The parameter sURL cannot be null");
    EXPECT_EQ(empty.status, -77);

    Outcome scheme = Get("ftp://127.0.0.1/file");
    EXPECT_FALSE(scheme.ok);
    EXPECT_EQ(scheme.error, "URL protocol cannot be supported");
    EXPECT_EQ(scheme.status, -77);

    Outcome post;
    // The URL is valid and would be answered, so the empty body alone causes the refusal.
    post.ok = m_http.Post(s_server->Url("/form"), "", post.response, post.status, post.error);
    EXPECT_FALSE(post.ok);
    EXPECT_EQ(post.error, "Post data is empty");
    EXPECT_EQ(post.status, -77);
    // All three inputs were turned down before a connection was made, which is also why their
    // status was never written.
    EXPECT_EQ(s_server->Count(), 0);
}

TEST_F(RequestTest, PostSendsTheBodyWithoutExpectAndTheHeaderLines) {
    Script(R"({"path": "/form", "method": "POST", "body": "taken", "content_type": "text/plain"})");
    Outcome o;
    // Lines are given whole, as name, colon and value. The log shows names in lower case, hence
    // "x-second" below.
    const std::vector<std::string> lines{"X-First:1", "X-Second:two"};
    o.ok = m_http.PostEx(s_server->Url("/form"), "a=1&b=2", o.response, o.status, o.error, 10, "",
                         "", &lines);
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "taken");
    const std::string log = s_server->Log("/form");
    // "a=1&b=2" has seven characters, and the body must arrive without any added byte.
    EXPECT_NE(log.find("\"body_length\": 7"), std::string::npos) << log;
    EXPECT_NE(log.find("\"x-second\": \"two\""), std::string::npos) << log;
    // With an Expect header the client would first wait for the server's interim reply before
    // sending the body.
    EXPECT_EQ(log.find("\"expect\""), std::string::npos) << log;
    EXPECT_NE(log.find("MSIE 6.0; Windows NT 5.1; SV1"), std::string::npos) << log;
}

TEST_F(RequestTest, OnlyAConnectionThatIsNotKeptIsClosedByItsRequest) {
    // The first request of an object keeps nothing, so it tells the server to
    // close; from the second on the object keeps its connection for the next.
    for (int request = 1; request <= 3; ++request) {
        // Clears the log, so that the search below sees the headers of this request alone.
        ASSERT_TRUE(s_server->Reset());
        Script(R"({"path": "/ok", "body": "hello", "content_type": "text/plain"})");
        const Outcome o = Get(s_server->Url("/ok"));
        EXPECT_TRUE(o.ok) << o.error;
        const std::string log = s_server->Log("/ok");
        const bool closes = log.find("\"connection\": \"close\"") != std::string::npos;
        // True for request 1, false for 2 and 3. The third shows that the object goes on keeping
        // its connection and does not alternate.
        EXPECT_EQ(closes, request == 1) << "request " << request << ": " << log;
    }
}

// State of one upload: what to send, how far it has got, and a pointer to the caller's flag. The
// flag is not owned and has to outlive the transfer.
struct CountingBody : ReadBodyContext {
    std::string data;
    size_t sent = 0;
    bool* bodySent = nullptr;
};

// Follows libcurl's read callback: it fills at most size * count bytes and returns how many, and 0
// ends the body. With ten bytes and a larger buffer the first call returns 10 and the next 0.
size_t ReadCountingBody(char* buffer, size_t size, size_t count, void* context) {
    auto* body = static_cast<CountingBody*>(context);
    const size_t n = std::min(size * count, body->data.size() - body->sent);
    std::copy_n(body->data.data() + body->sent, n, buffer);
    body->sent += n;
    // Set once bytes have really been handed over, so an attempt that ended before reaching the
    // body leaves it false.
    if (n > 0) *body->bodySent = true;
    return n;
}

TEST_F(RequestTest, BodyFromAReaderIsNeverSentTwice) {
    Script(
        R"([{"path": "/upload", "method": "POST", "body": "FINISH", "content_type": "text/plain"},
               {"path": "/again", "method": "POST", "redirect": "{base}/upload"}])");
    for (const char* path : {"/upload", "/again"}) {
        bool bodySent = false;
        CountingBody body;
        body.data = "0123456789";
        // The length is announced apart from the data and has to equal what the reader delivers;
        // the log's body_length of 10 confirms it at the end.
        body.nTotalLength = body.data.size();
        body.bodySent = &bodySent;
        Outcome o;
        o.ok = m_http.PostWithReader(s_server->Url(path), o.response, o.status, o.error, 0, "", "",
                                     nullptr, ReadCountingBody, &body, bodySent);
        EXPECT_TRUE(bodySent) << path;
        if (std::string(path) == "/upload") {
            EXPECT_TRUE(o.ok) << o.error;
            EXPECT_EQ(o.response, "FINISH");
        } else {
            // The redirect would need the body a second time.
            EXPECT_FALSE(o.ok);
            // The reader has already given its bytes to /again and cannot start over, so the
            // transfer ends with the redirect's own status.
            EXPECT_EQ(o.status, 302);
        }
    }
    // There is no Reset between the two paths, so this count covers both: the upload itself
    // arrived and the redirected one did not.
    EXPECT_EQ(s_server->Count("/upload"), 1);
    EXPECT_NE(s_server->Log("/upload").find("\"body_length\": 10"), std::string::npos);
}

TEST_F(RequestTest, RedirectToAnotherProtocolIsRefused) {
    // The object does read a file URL that its caller passes in, but a server must not be able to
    // lead it to one. The refusal keeps the redirect's status and the earlier response, and it
    // does add an error text.
    Script(R"([{"path": "/tofile", "redirect": "file:///etc/hostname"},
               {"path": "/toftp", "redirect": "ftp://127.0.0.1/x"}])");
    for (const char* path : {"/tofile", "/toftp"}) {
        const Outcome o = Get(s_server->Url(path), "earlier");
        EXPECT_FALSE(o.ok) << path;
        EXPECT_EQ(o.status, 302) << path;
        EXPECT_EQ(o.response, "earlier") << path;
        EXPECT_NE(o.error.find("Redirect refused"), std::string::npos) << o.error;
    }
}

TEST_F(RequestTest, RedirectLoopEndsAfterTheHopLimit) {
    Script(
        R"([{"path": "/ping", "redirect": "{base}/pong"}, {"path": "/pong", "redirect": "{base}/ping"}])");
    const Outcome o = Get(s_server->Url("/ping"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.status, 302);
    EXPECT_NE(o.error.find("redirects"), std::string::npos) << o.error;
    // The first request plus one for each redirect followed. If the limit were 3, for example, the
    // server would see ping, pong, ping, pong: 4 transfers.
    EXPECT_EQ(s_server->Count(), HttpCurl::kMaxRedirects + 1);
}

TEST_F(RequestTest, TransferTimeLimitEndsAStalledReply) {
    Script(R"({"path": "/slow", "body": "late", "fault": {"stall": 3}})");
    // Shorter than the stall of 3, so the limit runs out before the reply arrives.
    m_http.SetTimeout(1);
    const Outcome o = Get(s_server->Url("/slow"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.status, -77);
    // The https attempt of the fallback ends first, the timed-out transfer last.
    const std::string last = "Request failed:Timeout was reached";
    // Has to stop the test here: with a shorter error text the unsigned subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(o.error.size(), last.size()) << o.error;
    EXPECT_EQ(o.error.substr(o.error.size() - last.size()), last) << o.error;
}

TEST_F(RequestTest, ConnectionClosedWithoutReplyIsATransportFailure) {
    Script(R"({"path": "/gone", "fault": {"drop": true}})");
    const Outcome o = Get(s_server->Url("/gone"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.status, -77);
    // The http form, then its https form; both fail.
    EXPECT_EQ(o.error.rfind("Request failed:", 0), 0u) << o.error;
    // Starting at 1 passes over the first message, so a hit proves a second failed attempt.
    EXPECT_NE(o.error.find("Request failed:", 1), std::string::npos) << o.error;
}

// The error text as a log line takes it: the attempts of a request to a port
// nobody listens on fail alike, and their reason is left once; messages that
// differ stay, each once, in their order.
TEST_F(RequestTest, EachFailureOnceLeavesEveryAttemptsReasonOnce) {
    const Outcome refused =
        Get("http://127.0.0.1:" + std::to_string(v7test::PickFreePort()) + "/x");
    EXPECT_FALSE(refused.ok);
    const std::string reason = "Request failed:Couldn't connect to server";
    // The http attempt and its https form fail for the same reason, and their messages are joined
    // without anything between them.
    EXPECT_EQ(refused.error, reason + reason);
    EXPECT_EQ(HttpCurl::EachFailureOnce(refused.error), reason);
    // Because the raw text has no separators, a message ends where the next known beginning
    // starts. In the third case A, B, A becomes "A; B": the repeat is dropped even though it does
    // not follow directly. A text without such a beginning comes back whole.
    const struct {
        const char* szError;
        const char* szOnce;
    } cases[] = {
        {"", ""},
        {"Transfer stopped", "Transfer stopped"},
        {"Request failed:SSL connect errorRequest failed:Timeout was reachedRequest failed:SSL connect error",
         "Request failed:SSL connect error; Request failed:Timeout was reached"},
        {"Get proxy PAC File failedRequest failed: Failure when receiving dataGet proxy PAC File failed",
         "Get proxy PAC File failed; Request failed: Failure when receiving data"},
        {"Content-type is not text, type:application/zipContent-type is not text, type:application/zip",
         "Content-type is not text, type:application/zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpCurl::EachFailureOnce(c.szError), c.szOnce) << c.szError;
}

TEST_F(RequestTest, LocalFileUrlIsReadWithStatusZero) {
    v7test::TempDir dir;
    const std::string path = dir.Write("page.txt", "local text");
    Outcome o = Get("file://" + path);
    EXPECT_TRUE(o.ok) << o.error;
    // A file transfer has no HTTP status, and libcurl reports 0 for it. That differs from -77,
    // which would mean that nothing was written.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.response, "local text");
    o = Get("file://" + dir.Path() + "/absent.txt");
    EXPECT_FALSE(o.ok);
    // A missing file is reported like any other failed transfer, with libcurl's reason after the
    // prefix.
    EXPECT_EQ(o.error.rfind("Request failed:", 0), 0u) << o.error;
}

TEST_F(RequestTest, AWebOnlyObjectRefusesLocalFilesAndOtherSchemes) {
    v7test::TempDir dir;
    // The file exists and is readable, so the refusal below can come only from the setting.
    const std::string path = dir.Write("page.txt", "local text");
    m_http.SetWebOnly(true);
    Script(R"({"path": "/web", "body": "web text"})");
    // All elements are written as std::string because the loop deduces one common type for the
    // braced list.
    for (const std::string& url :
         {"file://" + path, std::string("ftp://127.0.0.1/x"), std::string("gopher://x/")}) {
        const Outcome o = Get(url);
        EXPECT_FALSE(o.ok) << url;
        EXPECT_EQ(o.error, "URL protocol cannot be supported") << url;
    }
    // The same object goes on serving http after the refusals.
    const Outcome o = Get(s_server->Url("/web"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response, "web text");
}

TEST(RequestSettings, TimeoutAndProxySettersKeepInvalidValuesOut) {
    HttpCurl http;
    http.SetTimeout(3600);
    EXPECT_EQ(http.GetTimeout(), 3600);
    // 3600 is the largest value taken. Values outside the range are ignored, not clamped, so the
    // previous limit stays in force.
    http.SetTimeout(3601);
    EXPECT_EQ(http.GetTimeout(), 3600);
    http.SetTimeout(-1);
    EXPECT_EQ(http.GetTimeout(), 3600);

    ProxySettings settings;
    settings.strServer = "proxy.example:3128";
    settings.nPort = 3128;
    settings.nKind = 3;
    settings.nUseType = 2;
    http.SetProxy(settings);
    EXPECT_EQ(http.GetProxyType(), 5);  // CURLPROXY_SOCKS5
    // An empty server and a port of 0 mean "keep what is stored", while kind and use type are
    // always taken over. The unknown kind 9 ends up as an HTTP proxy.
    settings.strServer.clear();
    settings.nPort = 0;
    settings.nKind = 9;
    settings.nUseType = 0;
    http.SetProxy(settings);
    EXPECT_EQ(http.GetProxyServer(), "proxy.example:3128");
    EXPECT_EQ(http.GetProxyPort(), 3128);
    EXPECT_EQ(http.GetProxyType(), 0);  // CURLPROXY_HTTP
    EXPECT_EQ(http.GetProxyUseType(), 0);
}

TEST(RequestGlobal, InitialisesOncePerProcessAndAgainAfterCleanup) {
    std::vector<std::thread> threads;
    // The constructor initialises the library, so eight threads may arrive there at the same time
    // and the work must still be done once.
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { HttpCurl http; });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(HttpCurl::GlobalInit());
    // Values other than the defaults, so that a second initialisation would show by resetting
    // them.
    HttpCurl::SchemeMode = 2;
    HttpCurl::DefaultConnectTimeout = 7;
    EXPECT_TRUE(HttpCurl::GlobalInit());  // already done: nothing changes
    EXPECT_EQ(HttpCurl::SchemeMode, 2);
    // Called when no request object is alive any more, since the threads' objects ended with them.
    // The second call finds nothing to clean up and must do no harm.
    HttpCurl::GlobalCleanup();
    HttpCurl::GlobalCleanup();
    // Initialising anew also restores the shared defaults, 0 for the scheme and 60 for the connect
    // timeout, in place of the 2 and 7 set above.
    HttpCurl again;  // initialises anew
    EXPECT_EQ(HttpCurl::SchemeMode, 0);
    EXPECT_EQ(HttpCurl::DefaultConnectTimeout, 60);
}

}  // namespace
