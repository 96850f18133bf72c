#pragma once
// The user's system proxy configuration, as the desktop keeps it.
//
// The record has the shape that the proxy reader of the transfer library parses:
// an auto-detect flag, the address of a proxy auto-configuration script, a proxy
// text ("host:port" for every scheme, or "scheme=host:port" entries separated by
// ";") and a bypass list separated by ";". Texts are UTF-16, as the reader expects;
// an absent text is std::nullopt.
//
// Where it comes from: GNOME's proxy settings (org.gnome.system.proxy through
// GSettings) when that schema is installed and its mode is "manual" or "auto";
// otherwise the usual environment variables (http_proxy, https_proxy, ftp_proxy,
// all_proxy, no_proxy; lower case wins over upper case).

#include <functional>
#include <optional>
#include <string>

namespace v7::platform {

struct SystemProxyConfig {
    bool autoDetect = false;
    std::optional<std::u16string> autoConfigUrl;
    std::optional<std::u16string> proxy;
    std::optional<std::u16string> proxyBypass;
};

// Fills the record from the system. Returns false when no configuration can be read
// at all; a system without any proxy setting gives true with every text absent.
bool ReadSystemProxyConfig(SystemProxyConfig& config);

// The environment part alone, over a lookup of variables (getenv by default),
// so that tests can hand it a table.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
SystemProxyConfig ProxyConfigFromEnvironment(const EnvironmentLookup& lookup);

// The GSettings part alone. Returns false when the schema is missing or its mode
// is neither "manual" nor "auto" (the environment is asked then).
bool ProxyConfigFromDesktop(SystemProxyConfig& config);

}  // namespace v7::platform
