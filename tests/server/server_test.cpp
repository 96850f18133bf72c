// The stand-in server and the proxy helpers behave as the tests expect.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "server_test_suite.h"
#include "test_proxies.h"
#include "test_server.h"

namespace {

// The outcome of one transfer. `code` is curl's own result and `status` the HTTP one, which stays
// 0 when no response came.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
};

// Collects both body and headers. Returning any count other than the bytes received would make
// curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// An empty `range` or `ca` leaves curl's default. HTTP errors are not curl errors here: a 404
// gives CURLE_OK with status 404, so tests check both.
Reply Fetch(const std::string& url, const std::string& range = std::string(),
            const std::string& ca = std::string(), const std::string& proxy = std::string(),
            long proxyType = CURLPROXY_HTTP) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    if (!ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // Set even when empty: an empty string turns proxies off, including those named in the
    // environment, which could otherwise take the loopback requests.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, proxyType);
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

class StandInServer : public v7test::ServerTestSuite<StandInServer> {
protected:
    static void SetUpTestSuite() {
        // Each digit equals its own offset, so the body expected for a range can be read off its
        // numbers: 2-4 gives "234".
        Root().Write("data.bin", "0123456789");
        StartServer(ServedRoot());
    }
};

// Both ends of a range are included, and an open one runs to the last byte: 7- of 10 bytes is 7-9.
// A range that starts past the end is answered with 416 and the size alone. curl still reports
// CURLE_OK for it.
TEST_F(StandInServer, ServesFilesWithRangesAndLastModified) {
    const struct {
        const char* range;
        long status;
        const char* body;
        const char* contentRange;
    } cases[] = {
        {"", 200, "0123456789", nullptr},
        {"2-4", 206, "234", "Content-Range: bytes 2-4/10"},
        {"7-", 206, "789", "Content-Range: bytes 7-9/10"},
        {"20-30", 416, "", "Content-Range: bytes */10"},
    };
    for (const auto& c : cases) {
        const Reply r = Fetch(s_server->Url("/data.bin?Rand=1"), c.range);
        EXPECT_EQ(r.code, CURLE_OK) << c.range;
        EXPECT_EQ(r.status, c.status) << c.range;
        EXPECT_EQ(r.body, c.body) << c.range;
        EXPECT_NE(r.headers.find("Last-Modified: "), std::string::npos);
        if (c.contentRange) {
            EXPECT_NE(r.headers.find(c.contentRange), std::string::npos) << r.headers;
        }
    }
    // All four cases count, the refused range too, and the query "?Rand=1" is not part of the path
    // that is counted.
    EXPECT_EQ(s_server->Count("/data.bin"), 4);
    EXPECT_EQ(Fetch(s_server->Url("/../etc/passwd")).status, 404);
}

TEST_F(StandInServer, AnswersScriptedRepliesInOrderAndCountsThem) {
    // The first rule holds for one request, so the second request for the same path falls to the
    // rule after it. "{base}" stands for the server's own address, as the Location check below
    // shows.
    ASSERT_TRUE(s_server->Script(R"([{"path": "/s", "times": 1, "status": 404, "body": "first"},
                                     {"path": "/s", "redirect": "{base}/data.bin"}])"));
    Reply r = Fetch(s_server->Url("/s"));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "first");
    r = Fetch(s_server->Url("/s"));
    // Fetch does not follow redirects, so the 302 itself is seen and /data.bin is not requested.
    EXPECT_EQ(r.status, 302);
    EXPECT_NE(r.headers.find("Location: " + s_server->Url("/data.bin")), std::string::npos);
    EXPECT_EQ(s_server->Count("/s"), 2);
    EXPECT_FALSE(s_server->Script("not json"));
}

TEST_F(StandInServer, InjectsFaults) {
    ASSERT_TRUE(
        s_server->Script(R"([{"path": "/cut", "body": "0123456789", "fault": {"close_after": 4}},
                                     {"path": "/drop", "fault": {"drop": true}},
                                     {"path": "/whole", "file": "data.bin", "ignore_range": true}])"));
    Reply r = Fetch(s_server->Url("/cut"));
    // The reply stops after 4 of its 10 bytes. curl reports the shortfall against the announced
    // length, and the bytes that did arrive stay in the body.
    EXPECT_EQ(r.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(r.body, "0123");
    // Here the connection closes before any byte of an answer, which curl tells apart from a reply
    // cut short.
    EXPECT_EQ(Fetch(s_server->Url("/drop")).code, CURLE_GOT_NOTHING);
    // With ignore_range a range request gets the whole file and 200 in place of 206; the status is
    // what tells the client.
    r = Fetch(s_server->Url("/whole"), "2-4");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "0123456789");
}

// curl checks the host name as well as the signature, so the certificate has to hold for the host
// in Url and for "localhost".
TEST(StandInServerTls, ServesHttpsSignedByTheTestCa) {
    v7test::TempDir root;
    root.Write("a.txt", "secure");
    v7test::TestServer server({root.Path(), true, {}});
    ASSERT_TRUE(server.Start()) << server.Error();
    EXPECT_EQ(Fetch(server.Url("/a.txt"), "", server.CaFile()).body, "secure");
    EXPECT_EQ(
        Fetch("https://localhost:" + std::to_string(server.Port()) + "/a.txt", "", server.CaFile())
            .body,
        "secure");
    // /dev/null holds no certificates, so curl fails while loading the CA file, before there is a
    // server certificate to judge.
    EXPECT_EQ(Fetch(server.Url("/a.txt"), "", "/dev/null").code, CURLE_SSL_CACERT_BADFILE);
}

TEST(TestProxies, PassRequestsAndCountThem) {
    v7test::TempDir root;
    root.Write("a.txt", "via proxy");
    v7test::TestServer server({root.Path(), false, {}});
    ASSERT_TRUE(server.Start()) << server.Error();
    v7test::TinyProxy http;
    ASSERT_TRUE(http.Start()) << http.Error();
    v7test::DanteProxy socks;
    ASSERT_TRUE(socks.Start()) << socks.Error();

    EXPECT_EQ(Fetch(server.Url("/a.txt"), "", "", http.Address()).body, "via proxy");
    // Exactly one: the connections that WaitForPort opened and closed while the proxy started
    // carried no request and must not show up in the count.
    EXPECT_EQ(http.RequestCount(), 1) << http.LogText();
    EXPECT_EQ(Fetch(server.Url("/a.txt"), "", "", socks.Address(), CURLPROXY_SOCKS5).body,
              "via proxy");
    EXPECT_EQ(socks.ConnectCount(), 1) << socks.LogText();
}

}  // namespace
