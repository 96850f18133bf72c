#pragma once
// Reads the current user's system proxy configuration and splits the proxy text
// into a host and port per scheme (http, ftp, https, socks). Made on the stack for
// one query and dropped.

#include <functional>
#include <string>

#include "platform/net/system_proxy_source.h"

class CGetSystemProxy {
public:
    // Where the system configuration comes from; tests hand in their own record.
    using ConfigSource = std::function<bool(v7::platform::SystemProxyConfig&)>;

    CGetSystemProxy();
    explicit CGetSystemProxy(ConfigSource source);
    virtual ~CGetSystemProxy();

    // Reads the settings again: the http proxy's host and port, the bypass list
    // (separated by ",") and the auto-configuration URL. Always true; when the
    // system cannot be asked, the outputs keep what they held.
    bool GetProxy(std::string& host, int& port, std::string& bypass, std::string& autoConfigUrl);

    void GetHttpProxy(std::string& host, int& port);
    void GetFtpProxy(std::string& host, int& port);
    void GetHttpsProxy(std::string& host, int& port);
    void GetSocksProxy(std::string& host, int& port);

    void Reset();

private:
    struct SchemeProxy {
        std::string host;
        int port = 0;
    };

    void EnsureLoaded();
    void ParseSchemeEntries();
    bool ParseSchemeEntry(const char* prefix, SchemeProxy& target) const;

    ConfigSource m_source;
    bool m_bLoaded = false;
    std::string m_strProxy;
    std::string m_strBypass;
    std::string m_strAutoConfigUrl;
    SchemeProxy m_http;
    SchemeProxy m_ftp;
    SchemeProxy m_https;
    SchemeProxy m_socks;
};

// The system's texts are UTF-16; the library's are narrow (UTF-8 here). A text
// that has no narrow form (a lone surrogate) gives an empty text.
std::string WideToMultiByte(const std::u16string& text);
