// Script answers split into proxy lists, the header reader, and the proxy
// lists handed to callers outside the library (from a served script and from
// the desktop's settings).

#include <curl/curl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "http_test_util.h"
#include "net/http/http_curl.h"
#include "net/pac/pac_evaluate.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

// Checks the text helpers behind the request object's proxy choice, then the proxy lists the
// object gives out. The plain tests pass literal text or bytes to one function and compare what
// comes back, so they need no server. The two fixtures share one running server per suite: a
// script is written into the served folder, and its URL reaches the object either as an argument
// of BuildProxyList or through the desktop settings that GetProxyListForUrl reads. Scripts and
// settings have to be in place before the call, and the settings are reset after each test because
// they outlast the object.
TEST(SplitPacResult, GivesTheRequestsProxyListInOrder) {
    // An unknown kind such as "bogus" is dropped without ending the list, so the first answer's
    // three parts give two entries. DIRECT keeps its place as a marker, because the order decides
    // what is tried first. Addresses come back in lower case, the empty part in ";;" is skipped,
    // and a kind without an address gives nothing.
    const struct {
        const char* answer;
        std::vector<ProxyCandidate> list;
    } cases[] = {
        {"PROXY a:8080; bogus x:1; SOCKS b:1080",
         {{"a:8080", CURLPROXY_HTTP}, {"b:1080", CURLPROXY_SOCKS4}}},
        {"DIRECT; PROXY a:1", {{kDirectConnectMarker, CURLPROXY_HTTP}, {"a:1", CURLPROXY_HTTP}}},
        {" proxy  A.Example:3128 ;;SOCKS5 s:1080",
         {{"a.example:3128", CURLPROXY_HTTP}, {"s:1080", CURLPROXY_SOCKS5}}},
        {"", {}},
        {"PROXY", {}},
    };
    for (const auto& c : cases) {
        const auto list = SplitPacResult(c.answer);
        // A fatal check, since the loop below indexes both lists by the size of one.
        ASSERT_EQ(list.size(), c.list.size()) << c.answer;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].strAddress, c.list[i].strAddress) << c.answer;
            EXPECT_EQ(list[i].nCurlType, c.list[i].nCurlType) << c.answer;
        }
    }
}

TEST(ParseProxyListEntries, KeepsSocksAndProxyEntriesWithHostAndPort) {
    // Unlike SplitPacResult, this form leaves DIRECT out and splits host from port. Type 2 stands
    // for a PROXY entry and 1 for SOCKS; an HTTPS entry is dropped. A port that is missing or does
    // not start as a number becomes 0 and the entry stays: "h:x12" gives host h with port 0, while
    // "k::81" still gives 81.
    const struct {
        const char* answer;
        std::vector<ProxyListEntry> entries;
    } cases[] = {
        {"PROXY a:8080; DIRECT; SOCKS b:1080", {{"a", 8080, 2}, {"b", 1080, 1}}},
        {"PROXY a:8080; PROXY b", {{"a", 8080, 2}, {"b", 0, 2}}},
        {"  PrOxY  Mixed.Case:3128  ", {{"mixed.case", 3128, 2}}},
        {"PROXY h:x12; PROXY k::81", {{"h", 0, 2}, {"k", 81, 2}}},
        {"DIRECT", {}},
        {"HTTPS secure:443", {}},
    };
    for (const auto& c : cases) {
        const auto entries = ParseProxyListEntries(c.answer);
        ASSERT_EQ(entries.size(), c.entries.size()) << c.answer;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].host, c.entries[i].host) << c.answer;
            EXPECT_EQ(entries[i].port, c.entries[i].port) << c.answer;
            EXPECT_EQ(entries[i].type, c.entries[i].type) << c.answer;
        }
    }
}

TEST(ReadHeaderInfo, ReadsTotalLengthAndLastModifiedFromBoundedLines) {
    // The total is taken only when both the range and a number after the slash are there, so "*"
    // on either side leaves 0. The largest total accepted is 2^63 - 1; one more counts as
    // unreadable and gives 0, not a wrapped value. A date text is cut to 511 characters, which the
    // case with a null lastModified stands for: 600 characters go in and 511 come out.
    const struct {
        std::string line;
        uint64_t total;
        const char* lastModified;
    } cases[] = {
        {"Content-Range: bytes 1-2/12345\r\n", 12345, ""},
        // HTTP/2 sends lower-case names.
        {"content-range: bytes 1-2/12345\r\n", 12345, ""},
        {"Content-Range: bytes */12345\r\n", 0, ""},
        {"Content-Range: bytes 1-2/*\r\n", 0, ""},
        {"Content-Range: bytes 1-2/99999999999999999999999\r\n", 0, ""},
        {"Content-Range: bytes 1-2/9223372036854775807\r\n", 9223372036854775807ULL, ""},
        {"Content-Range: bytes 1-2/9223372036854775808\r\n", 0, ""},
        {"Content-Length: 12345\r\n", 0, ""},
        {"Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n", 0, "Wed, 21 Oct 2015 07:28:00 GMT"},
        {"last-modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n", 0, "Wed, 21 Oct 2015 07:28:00 GMT"},
        {"Last-Modified: " + std::string(600, 'x') + "\r\n", 0, nullptr},
        {"Last-Modified: no line end", 0, "no line end"},
    };
    for (const auto& c : cases) {
        // Exactly the line's bytes, without a terminating zero, as libcurl hands them.
        std::vector<char> bytes(c.line.begin(), c.line.end());
        HeaderInfo info;
        // Set beforehand to show that reading a header line leaves the status alone.
        info.nStatus = 206;
        // libcurl takes any other return value as a failed write and ends the transfer, so even a
        // line that is ignored or cut must be reported as fully consumed.
        EXPECT_EQ(ReadHeaderInfo(bytes.data(), 1, bytes.size(), &info), bytes.size());
        EXPECT_EQ(info.nTotalLength, c.total) << c.line;
        EXPECT_EQ(info.strLastModified, c.lastModified ? c.lastModified : std::string(511, 'x'))
            << c.line;
        EXPECT_EQ(info.nStatus, 206);
    }
}

// The refused chunk claims SIZE_MAX / 2 bytes while the array has four, so the refusal has to come
// before any byte is copied.
TEST(WriteToBuffer, RefusesAChunkItCannotHoldSoThatTheTransferFails) {
    BodyBuffer buffer;
    char chunk[] = "abc";
    EXPECT_EQ(WriteToBuffer(chunk, 1, 3, &buffer), 3u);
    // A chunk too large for the buffer is refused whole (libcurl then aborts
    // with a write error) and what was collected stays intact.
    EXPECT_EQ(WriteToBuffer(chunk, 1, SIZE_MAX / 2, &buffer), 0u);
    // bFailed tells a chunk that could not be held from one stopped by nLimit, which sets
    // bTooLarge instead.
    EXPECT_TRUE(buffer.bFailed);
    EXPECT_EQ(buffer.strData, "abc");
    EXPECT_EQ(buffer.nLength, 3u);
}

// The credentials step as the request object runs it, open to the test.
class CredentialsProbe : public HttpCurl {
public:
    using HttpCurl::CredentialsForHost;
};

// A port is a number from 0 to 65535; any other text matches no port, not
// even the same text (it used to be read by atoi, whose overflow is undefined
// and could wrap a huge port onto the configured one).
TEST(CredentialsForHost, PortTextsOutOfRangeMatchNothing) {
    // Host names match without regard to case, and the port must match as a number. The upper
    // bound is tested on both sides: 65535 matches itself, 65536 does not. Trailing letters and a
    // minus sign also make a port text invalid, so "3128x" is not read as 3128.
    const struct {
        const char* configured;  // the configured server
        int port;                // the configured port, 0 for the one in the server text
        const char* proxy;       // the proxy a script names
        bool credentials;
    } cases[] = {
        {"proxy.example", 3128, "proxy.example:3128", true},
        {"proxy.example:3128", 0, "PROXY.example:3128", true},
        {"proxy.example", 3128, "proxy.example:3129", false},
        {"proxy.example", 3128, "other.example:3128", false},
        {"proxy.example", 3128, "proxy.example:4294970424", false},  // 2^32 + 3128
        {"proxy.example:4294970424", 0, "proxy.example:3128", false},
        {"proxy.example:4294970424", 0, "proxy.example:4294970424", false},
        {"proxy.example", 3128, "proxy.example:99999999999999999999", false},
        {"proxy.example", 3128, "proxy.example:3128x", false},
        {"proxy.example", 3128, "proxy.example:-3128", false},
        {"proxy.example:65535", 0, "proxy.example:65535", true},
        {"proxy.example:65536", 0, "proxy.example:65536", false},
    };
    for (const auto& c : cases) {
        CredentialsProbe http;
        // The fields are server, user, password, port, kind and use type, in that order.
        http.SetProxy({c.configured, "alice", "s3cret", c.port, 0, 2});
        EXPECT_EQ(http.CredentialsForHost(c.proxy), c.credentials ? "alice:s3cret" : "")
            << c.configured << " / " << c.proxy;
    }
}

TEST(WriteToBuffer, StopsAtItsLimitAndKeepsWhatItHolds) {
    BodyBuffer buffer;
    buffer.nLimit = 5;
    char chunk[] = "abc";
    EXPECT_EQ(WriteToBuffer(chunk, 1, 3, &buffer), 3u);
    EXPECT_EQ(WriteToBuffer(chunk, 1, 3, &buffer), 0u);  // 6 bytes would pass the limit
    EXPECT_TRUE(buffer.bTooLarge);
    EXPECT_FALSE(buffer.bFailed);
    EXPECT_EQ(buffer.strData, "abc");
    // A refusal does not close the buffer: bTooLarge is already set, yet 3 + 2 = 5 bytes are
    // within the limit and are taken.
    EXPECT_EQ(WriteToBuffer(chunk, 1, 2, &buffer), 2u);  // exactly the limit still fits
    EXPECT_EQ(buffer.nLength, 5u);
}

// DesktopProxyList derives from this fixture but is a suite of its own for GoogleTest, so the
// inherited SetUpTestSuite runs once more for it.
class ProxyListTest : public v7test::ServerTestSuite<ProxyListTest> {
protected:
    static void SetUpTestSuite() { StartServer(ServedRoot()); }
    // Takes the whole script text, so that a test can let the answer depend on the host.
    std::string ServeScript(const std::string& name, const std::string& body) {
        s_root->Write(name, body);
        return s_server->Url("/" + name);
    }
};

TEST_F(ProxyListTest, BuildsTheListFromAServedScriptWithoutTouchingTheObject) {
    // The skip returns from the function it stands in, so it must be written in the test body;
    // inside a helper it would end the helper alone.
    REQUIRE_SCRIPT_ENGINE();
    const std::string pac = ServeScript(
        "list.pac",
        "function FindProxyForURL(url, host) {\n"
        "  if (shExpMatch(host, '*.example')) return 'PROXY a:8080; DIRECT; SOCKS b:1080';\n"
        "  return 'DIRECT';\n}\n");
    HttpCurl http;
    // These settings play no part in the list. They are there so that the checks at the end can
    // show that the call changed neither the configured server nor the script URL.
    http.SetProxy({"configured:3128", "", "", 0, 0, 2});
    const auto entries = http.BuildProxyList("https://conf.example/", pac);
    // The answer has three parts, but DIRECT names no proxy and is left out.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].host, "a");
    EXPECT_EQ(entries[0].port, 8080);
    EXPECT_EQ(entries[0].type, 2);
    EXPECT_EQ(entries[1].host, "b");
    EXPECT_EQ(entries[1].port, 1080);
    EXPECT_EQ(entries[1].type, 1);
    EXPECT_TRUE(http.BuildProxyList("http://other.org/", pac).empty());  // only DIRECT
    EXPECT_EQ(http.GetProxyServer(), "configured:3128");
    EXPECT_EQ(http.GetPacUrl(), "");
}

// No script gets as far as being run here, so this test does not depend on the script engine.
TEST_F(ProxyListTest, ScriptThatCannotBeFetchedGivesNoProxies) {
    HttpCurl http;
    http.SetProxyUseType(2);
    EXPECT_TRUE(http.BuildProxyList("http://a.example/", s_server->Url("/absent.pac")).empty());
    EXPECT_TRUE(http.BuildProxyList("http://a.example/", "").empty());
}

// The desktop settings (GSettings, an in-memory store in the tests).
class DesktopProxyList : public ProxyListTest {
protected:
    // The schema is looked up first because g_settings_new ends the whole process when it is not
    // installed. The lookup returns a reference of its own, which is released before the settings
    // object is made.
    void SetUp() override {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE)
                   : nullptr;
        if (schema == nullptr)
            GTEST_SKIP()
                << "org.gnome.system.proxy missing (Debian package gsettings-desktop-schemas)";
        g_settings_schema_unref(schema);
        m_settings = g_settings_new("org.gnome.system.proxy");
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, and then the pointer is still null.
        if (m_settings != nullptr) {
            g_settings_reset(m_settings, "mode");
            g_settings_reset(m_settings, "autoconfig-url");
            g_object_unref(m_settings);
        }
    }
    // The mode is written last, so that host and port are already there when the manual proxy
    // takes effect. The child object is a new reference and has to be released.
    void SetManualHttp(const char* host, int port) {
        GSettings* http = g_settings_get_child(m_settings, "http");
        g_settings_set_string(http, "host", host);
        g_settings_set_int(http, "port", port);
        g_object_unref(http);
        g_settings_set_string(m_settings, "mode", "manual");
    }
    GSettings* m_settings = nullptr;
};

TEST_F(DesktopProxyList, UsesTheAutoConfigurationUrlOfTheDesktop) {
    REQUIRE_SCRIPT_ENGINE();
    const std::string pac =
        ServeScript("desk.pac", "function FindProxyForURL(u, h) { return 'PROXY p:3128'; }");
    // GetProxyListForUrl gets no script URL from its caller, so the script must be named here,
    // before the call.
    g_settings_set_string(m_settings, "autoconfig-url", pac.c_str());
    g_settings_set_string(m_settings, "mode", "auto");
    HttpCurl http;
    const auto entries = http.GetProxyListForUrl("https://conf.example/");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].host, "p");
    EXPECT_EQ(entries[0].port, 3128);
}

// An empty list therefore does not mean that the desktop uses no proxy, only that no script
// supplied one.
TEST_F(DesktopProxyList, FixedProxyWithoutScriptGivesNoList) {
    SetManualHttp("fixed.example", 8080);
    HttpCurl http;
    EXPECT_TRUE(http.GetProxyListForUrl("https://conf.example/").empty());
}

}  // namespace
