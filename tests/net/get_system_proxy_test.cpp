/*
 * Feeds CGetSystemProxy settings from a callback in place of the system's own, so the expected
 * results don't depend on the machine. The table test runs one proxy text through the four scheme
 * getters of a single reader. The GetProxy tests check the combined call, which also gives the
 * bypass list and the PAC URL, and how often the callback is asked. The last test covers the
 * UTF-16 to UTF-8 conversion on its own.
 */
#include <gtest/gtest.h>

#include "net/http/get_system_proxy.h"
#include "platform/core/text_encoding.h"

namespace {

using v7::platform::SystemProxyConfig;
using v7::platform::Utf8ToUtf16;

// A null argument leaves its field of the config as it came, which stands for a setting that is
// absent. The lambda copies only the pointers, so the texts must outlive the reader; string
// literals do.
CGetSystemProxy::ConfigSource Fixed(const char* proxy, const char* bypass = nullptr,
                                    const char* pac = nullptr) {
    return [=](SystemProxyConfig& c) {
        if (proxy) c.proxy = Utf8ToUtf16(proxy);
        if (bypass) c.proxyBypass = Utf8ToUtf16(bypass);
        if (pac) c.autoConfigUrl = Utf8ToUtf16(pac);
        return true;
    };
}

struct Endpoint {
    std::string host;
    int port;
    bool operator==(const Endpoint& o) const { return host == o.host && port == o.port; }
};

std::ostream& operator<<(std::ostream& os, const Endpoint& e) {
    return os << '"' << e.host << "\":" << e.port;
}

struct ParseCase {
    const char* proxyText;
    Endpoint http, ftp, https, socks;
};

// Without this, gtest would print a failing case as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.proxyText << '"'; }

class ProxyTextTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProxyTextTable, SplitsPerScheme) {
    const auto& c = GetParam();
    CGetSystemProxy reader(Fixed(c.proxyText));
    // One variable serves all four getters, so each must write both outputs even when its scheme
    // has no proxy. With "ftp=f:21" the ftp call leaves f and 21 here, and the https call must
    // bring them back to "" and 0.
    Endpoint got;
    reader.GetHttpProxy(got.host, got.port);
    EXPECT_EQ(got, c.http) << "http of " << c.proxyText;
    reader.GetFtpProxy(got.host, got.port);
    EXPECT_EQ(got, c.ftp) << "ftp of " << c.proxyText;
    reader.GetHttpsProxy(got.host, got.port);
    EXPECT_EQ(got, c.https) << "https of " << c.proxyText;
    reader.GetSocksProxy(got.host, got.port);
    EXPECT_EQ(got, c.socks) << "socks of " << c.proxyText;
}

const Endpoint kNone{"", 0};

INSTANTIATE_TEST_SUITE_P(
    ProxyTexts, ProxyTextTable,
    ::testing::Values(
        // A lone host:port serves every scheme.
        ParseCase{"proxy.lan:3128",
                  {"proxy.lan", 3128},
                  {"proxy.lan", 3128},
                  {"proxy.lan", 3128},
                  {"proxy.lan", 3128}},
        ParseCase{"http=h1:80;https=h2:443", {"h1", 80}, kNone, {"h2", 443}, kNone},
        ParseCase{"ftp=f:21", kNone, {"f", 21}, kNone, kNone},
        ParseCase{
            "HTTP=Upper.Host:8080;SOCKS=S:1080", {"upper.host", 8080}, kNone, kNone, {"s", 1080}},
        // Blanks at the ends of the whole text are ignored...
        ParseCase{"  http=a:1;ftp=b:2  ", {"a", 1}, {"b", 2}, kNone, kNone},
        // ...but a blank before ";" makes that port unreadable: the host stays, the port keeps 0.
        ParseCase{"http=a:1 ;ftp=b:2", {"a", 0}, {"b", 2}, kNone, kNone},
        // An entry without a colon gives no proxy.
        ParseCase{"http=nocolon;https=h:8443", kNone, kNone, {"h", 8443}, kNone},
        ParseCase{"http=a:99999999999", {"a", 0}, kNone, kNone, kNone},
        ParseCase{"http=a:-5", {"a", -5}, kNone, kNone, kNone},
        ParseCase{";;http=a:7;;", {"a", 7}, kNone, kNone, kNone},
        ParseCase{"", kNone, kNone, kNone, kNone},
        ParseCase{"just-a-host", kNone, kNone, kNone, kNone}));

TEST(GetProxy, GivesHttpProxyBypassAndPacUrl) {
    CGetSystemProxy reader(
        Fixed("http=h:8080;https=s:443", "a.lan;*.b.lan;<local>", "http://wpad/p.pac"));
    // The starting values differ from every expected result, so an output left unwritten fails the
    // test.
    std::string host = "x", bypass = "x", pac = "x";
    int port = -1;
    EXPECT_TRUE(reader.GetProxy(host, port, bypass, pac));
    EXPECT_EQ(host, "h");
    EXPECT_EQ(port, 8080);
    // The bypass list goes in with semicolons and comes out with commas.
    EXPECT_EQ(bypass, "a.lan,*.b.lan,<local>");
    EXPECT_EQ(pac, "http://wpad/p.pac");
}

TEST(GetProxy, PacUrlAloneGivesEmptyHost) {
    CGetSystemProxy reader(Fixed(nullptr, nullptr, "http://wpad/p.pac"));
    std::string host, bypass, pac;
    int port = 0;
    EXPECT_TRUE(reader.GetProxy(host, port, bypass, pac));
    EXPECT_EQ(host, "");
    EXPECT_EQ(port, 0);
    EXPECT_EQ(bypass, "");
    EXPECT_EQ(pac, "http://wpad/p.pac");
}

TEST(GetProxy, FailedSystemCallKeepsOutputs) {
    CGetSystemProxy reader([](SystemProxyConfig&) { return false; });
    std::string host = "keep", bypass = "keep-b", pac = "keep-p";
    int port = 42;
    // The result is true even though the source reported failure, so a caller can notice the
    // failure only by its unchanged outputs.
    EXPECT_TRUE(reader.GetProxy(host, port, bypass, pac));
    EXPECT_EQ(host, "keep");
    EXPECT_EQ(port, 42);
    EXPECT_EQ(bypass, "keep-b");
    EXPECT_EQ(pac, "keep-p");
}

TEST(GetProxy, SchemeGettersReadTheSystemOnce) {
    int reads = 0;
    CGetSystemProxy reader([&](SystemProxyConfig& c) {
        ++reads;
        c.proxy = Utf8ToUtf16("h:1");
        return true;
    });
    std::string host;
    int port = 0;
    reader.GetHttpProxy(host, port);
    reader.GetSocksProxy(host, port);
    // Both getters were served by one read; after Reset the next getter asks the source again,
    // which makes two.
    EXPECT_EQ(reads, 1);
    reader.Reset();
    reader.GetFtpProxy(host, port);
    EXPECT_EQ(reads, 2);
}

TEST(WideToMultiByte, ConvertsAndRefusesLoneSurrogates) {
    EXPECT_EQ(WideToMultiByte(u""), "");
    EXPECT_EQ(WideToMultiByte(u"h\u00e9:80"), "h\xC3\xA9:80");
    EXPECT_EQ(WideToMultiByte(std::u16string(1, char16_t(0xD800))), "");
}

}  // namespace
