/*
 * Tests how the proxy settings are read from the environment, from the GNOME desktop settings, and
 * from both together. The environment cases pass a lookup over a map, so the process's own
 * variables play no part in them. The desktop cases write real GSettings keys, which outlive the
 * test object and must be reset after each test.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/net/system_proxy_source.h"
#include "platform/core/text_encoding.h"

namespace {

using v7::platform::ProxyConfigFromDesktop;
using v7::platform::ProxyConfigFromEnvironment;
using v7::platform::SystemProxyConfig;

std::string Narrow(const std::optional<std::u16string>& text) {
    return text ? v7::platform::Utf16ToUtf8(*text).value_or("<bad>") : "<none>";
}

// A variable missing from the table gives nullopt, while one set to "" is passed on as an empty
// string; the last row below expects no proxy from that either.
SystemProxyConfig FromTable(const std::map<std::string, std::string>& env) {
    return ProxyConfigFromEnvironment([&](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

TEST(ProxyFromEnvironment, MapsVariablesToTheSystemRecord) {
    // An all_proxy with an http address fills the http, https and ftp entries, except where a
    // scheme has its own variable; one with a socks address gives a single socks entry. In
    // no_proxy the commas become semicolons and the blank after a comma is dropped.
    struct {
        std::map<std::string, std::string> env;
        const char* proxy;
        const char* bypass;
    } cases[] = {
        {{}, "<none>", "<none>"},
        {{{"http_proxy", "http://proxy.lan:3128/"}}, "http=proxy.lan:3128", "<none>"},
        {{{"HTTP_PROXY", "proxy.lan:8080"}}, "http=proxy.lan:8080", "<none>"},
        // Lower case wins; credentials are dropped; a missing port takes the scheme's.
        {{{"http_proxy", "http://u:p@low:1"}, {"HTTP_PROXY", "up:2"}}, "http=low:1", "<none>"},
        {{{"https_proxy", "https://secure.lan"}}, "https=secure.lan:443", "<none>"},
        {{{"http_proxy", "http://a:1"}, {"https_proxy", "http://b:2"}, {"ftp_proxy", "c:3"}},
         "http=a:1;https=b:2;ftp=c:3",
         "<none>"},
        {{{"all_proxy", "socks5h://s.lan"}}, "socks=s.lan:1080", "<none>"},
        {{{"all_proxy", "http://all:9"}, {"https_proxy", "own:7"}},
         "http=all:9;https=own:7;ftp=all:9",
         "<none>"},
        {{{"no_proxy", "localhost, .corp.lan,10.0.0.1"}}, "<none>", "localhost;.corp.lan;10.0.0.1"},
        {{{"http_proxy", ""}}, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        const SystemProxyConfig config = FromTable(c.env);
        EXPECT_EQ(Narrow(config.proxy), c.proxy);
        EXPECT_EQ(Narrow(config.proxyBypass), c.bypass);
        EXPECT_FALSE(config.autoConfigUrl.has_value());
        EXPECT_FALSE(config.autoDetect);
    }
}

// The desktop's settings are read through GSettings; the memory back end (set by
// the test's environment) lets the test write them in-process.
class ProxyFromDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // The schema is looked up first because g_settings_new ends the whole process when it is
        // not installed.
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE)
                   : nullptr;
        if (schema == nullptr) GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
        g_settings_schema_unref(schema);
        settings_ = g_settings_new("org.gnome.system.proxy");
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and then there are no settings to reset.
        if (settings_ == nullptr) return;
        // Back to the schema's defaults, so that no value reaches the next test, above all the
        // last one, which needs the desktop to have no proxy of its own.
        g_settings_reset(settings_, "mode");
        g_settings_reset(settings_, "autoconfig-url");
        g_settings_reset(settings_, "ignore-hosts");
        for (const char* scheme : {"http", "https", "ftp", "socks"}) {
            // Host and port live in a child object for each scheme. Each call returns a new
            // reference, which has to be released here.
            GSettings* child = g_settings_get_child(settings_, scheme);
            g_settings_reset(child, "host");
            g_settings_reset(child, "port");
            g_object_unref(child);
        }
        g_object_unref(settings_);
    }
    void SetChild(const char* scheme, const char* host, int port) {
        GSettings* child = g_settings_get_child(settings_, scheme);
        g_settings_set_string(child, "host", host);
        g_settings_set_int(child, "port", port);
        g_object_unref(child);
    }
    GSettings* settings_ = nullptr;
};

// Nothing is written, so the mode is the schema's default, "none". The false return tells the
// caller to look elsewhere.
TEST_F(ProxyFromDesktop, ModeNoneLeavesItToTheEnvironment) {
    SystemProxyConfig config;
    EXPECT_FALSE(ProxyConfigFromDesktop(config));
}

TEST_F(ProxyFromDesktop, ManualModeGivesSchemeEntriesAndBypass) {
    g_settings_set_string(settings_, "mode", "manual");
    SetChild("http", "web.lan", 3128);
    SetChild("socks", "sock.lan", 1080);
    // The list ends with a null pointer, as g_settings_set_strv requires.
    const gchar* hosts[] = {"localhost", "*.corp.lan", nullptr};
    g_settings_set_strv(settings_, "ignore-hosts", hosts);

    SystemProxyConfig config;
    ASSERT_TRUE(ProxyConfigFromDesktop(config));
    // https and ftp have no host set and so give no entry.
    EXPECT_EQ(Narrow(config.proxy), "http=web.lan:3128;socks=sock.lan:1080");
    EXPECT_EQ(Narrow(config.proxyBypass), "localhost;*.corp.lan");
    EXPECT_FALSE(config.autoConfigUrl.has_value());
}

TEST_F(ProxyFromDesktop, AutoModeGivesThePacUrl) {
    g_settings_set_string(settings_, "mode", "auto");
    g_settings_set_string(settings_, "autoconfig-url", "http://wpad.lan/proxy.pac");
    SystemProxyConfig config;
    ASSERT_TRUE(ProxyConfigFromDesktop(config));
    EXPECT_EQ(Narrow(config.autoConfigUrl), "http://wpad.lan/proxy.pac");
    EXPECT_FALSE(config.proxy.has_value());
    EXPECT_FALSE(config.autoDetect);

    // Auto mode with an empty address means the script has to be discovered: autoDetect is set and
    // no address is given.
    g_settings_set_string(settings_, "autoconfig-url", "");
    // A fresh record, so that the address from the first read can't show up in this one.
    SystemProxyConfig discover;
    ASSERT_TRUE(ProxyConfigFromDesktop(discover));
    EXPECT_TRUE(discover.autoDetect);
    EXPECT_FALSE(discover.autoConfigUrl.has_value());
}

TEST(ReadSystemProxyConfig, FallsBackToTheEnvironment) {
    ::setenv("http_proxy", "http://env.lan:1234", 1);
    // The variable is used only if the desktop gives no answer, through mode "none" or a missing
    // schema.
    SystemProxyConfig config;
    EXPECT_TRUE(v7::platform::ReadSystemProxyConfig(config));
    ::unsetenv("http_proxy");
    EXPECT_EQ(Narrow(config.proxy), "http=env.lan:1234");
}

}  // namespace
