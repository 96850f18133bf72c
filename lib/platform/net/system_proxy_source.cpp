#include "platform/net/system_proxy_source.h"

#include <gio/gio.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/core/text_encoding.h"

namespace v7::platform {

namespace {

// "scheme://user:password@host:port/path" or "host:port" -> "host:port".
// Credentials have no place in the system record and are dropped; a missing port
// takes the scheme's usual one (1080, libcurl's, for SOCKS and for no scheme).
std::optional<std::string> HostPortFromProxyUrl(std::string value, std::string* scheme) {
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    value = value.substr(first, last - first + 1);

    std::string lowScheme;
    const auto sep = value.find("://");
    if (sep != std::string::npos) {
        lowScheme = value.substr(0, sep);
        for (auto& c : lowScheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        value = value.substr(sep + 3);
    }
    const auto slash = value.find('/');
    if (slash != std::string::npos) value.resize(slash);
    const auto at = value.rfind('@');
    if (at != std::string::npos) value = value.substr(at + 1);
    if (value.empty()) return std::nullopt;

    const auto close = value.rfind(']');
    const auto colon = value.rfind(':');
    const bool hasPort =
        colon != std::string::npos && (close == std::string::npos || colon > close);
    if (!hasPort) {
        const char* port = "1080";
        if (lowScheme == "http") port = "80";
        if (lowScheme == "https") port = "443";
        value += ':';
        value += port;
    }
    if (scheme != nullptr) *scheme = lowScheme;
    return value;
}

std::optional<std::string> Variable(const EnvironmentLookup& lookup, const char* lower,
                                    const char* upper) {
    auto v = lookup(lower);
    if (!v || v->empty()) v = lookup(upper);
    if (v && v->empty()) v.reset();
    return v;
}

std::string GetString(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    std::string out = value != nullptr ? value : "";
    g_free(value);
    return out;
}

}  // namespace

SystemProxyConfig ProxyConfigFromEnvironment(const EnvironmentLookup& lookup) {
    SystemProxyConfig config;

    struct Entry {
        const char* prefix;
        std::optional<std::string> hostPort;
    };
    std::vector<Entry> entries = {{"http=", std::nullopt},
                                  {"https=", std::nullopt},
                                  {"ftp=", std::nullopt},
                                  {"socks=", std::nullopt}};

    if (auto v = Variable(lookup, "http_proxy", "HTTP_PROXY"))
        entries[0].hostPort = HostPortFromProxyUrl(*v, nullptr);
    if (auto v = Variable(lookup, "https_proxy", "HTTPS_PROXY"))
        entries[1].hostPort = HostPortFromProxyUrl(*v, nullptr);
    if (auto v = Variable(lookup, "ftp_proxy", "FTP_PROXY"))
        entries[2].hostPort = HostPortFromProxyUrl(*v, nullptr);
    if (auto v = Variable(lookup, "all_proxy", "ALL_PROXY")) {
        std::string scheme;
        auto hostPort = HostPortFromProxyUrl(*v, &scheme);
        if (hostPort && scheme.rfind("socks", 0) == 0) {
            entries[3].hostPort = hostPort;
        } else if (hostPort) {
            // An HTTP proxy for everything fills the schemes that have no proxy of their own.
            for (size_t i = 0; i < 3; ++i) {
                if (!entries[i].hostPort) entries[i].hostPort = hostPort;
            }
        }
    }

    std::string proxy;
    for (const auto& e : entries) {
        if (!e.hostPort) continue;
        if (!proxy.empty()) proxy += ';';
        proxy += e.prefix;
        proxy += *e.hostPort;
    }
    if (!proxy.empty()) config.proxy = Utf8ToUtf16(proxy);

    if (auto v = Variable(lookup, "no_proxy", "NO_PROXY")) {
        // The environment separates hosts by commas; the system record by ";".
        std::string bypass;
        size_t start = 0;
        while (start <= v->size()) {
            auto end = v->find(',', start);
            if (end == std::string::npos) end = v->size();
            std::string host = v->substr(start, end - start);
            const auto f = host.find_first_not_of(" \t");
            const auto l = host.find_last_not_of(" \t");
            if (f != std::string::npos) {
                if (!bypass.empty()) bypass += ';';
                bypass += host.substr(f, l - f + 1);
            }
            start = end + 1;
        }
        if (!bypass.empty()) config.proxyBypass = Utf8ToUtf16(bypass);
    }
    return config;
}

bool ProxyConfigFromDesktop(SystemProxyConfig& config) {
    static const char* const kSchema = "org.gnome.system.proxy";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (schema == nullptr) return false;
    g_settings_schema_unref(schema);

    GSettings* settings = g_settings_new(kSchema);
    const std::string mode = GetString(settings, "mode");
    bool used = false;
    if (mode == "auto") {
        used = true;
        const std::string url = GetString(settings, "autoconfig-url");
        if (url.empty()) {
            config.autoDetect = true;
        } else {
            config.autoConfigUrl = Utf8ToUtf16(url);
        }
    } else if (mode == "manual") {
        used = true;
        std::string proxy;
        for (const char* scheme : {"http", "https", "ftp", "socks"}) {
            GSettings* child = g_settings_get_child(settings, scheme);
            const std::string host = GetString(child, "host");
            const int port = g_settings_get_int(child, "port");
            g_object_unref(child);
            if (host.empty() || port <= 0) continue;
            if (!proxy.empty()) proxy += ';';
            proxy += std::string(scheme) + "=" + host + ":" + std::to_string(port);
        }
        if (!proxy.empty()) config.proxy = Utf8ToUtf16(proxy);
    }
    if (used) {
        gchar** hosts = g_settings_get_strv(settings, "ignore-hosts");
        std::string bypass;
        for (gchar** h = hosts; h != nullptr && *h != nullptr; ++h) {
            if (**h == '\0') continue;
            if (!bypass.empty()) bypass += ';';
            bypass += *h;
        }
        g_strfreev(hosts);
        if (!bypass.empty()) config.proxyBypass = Utf8ToUtf16(bypass);
    }
    g_object_unref(settings);
    return used;
}

bool ReadSystemProxyConfig(SystemProxyConfig& config) {
    SystemProxyConfig desktop;
    if (ProxyConfigFromDesktop(desktop)) {
        config = std::move(desktop);
        return true;
    }
    config = ProxyConfigFromEnvironment([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    });
    return true;
}

}  // namespace v7::platform
