// Proxy texts: the system's proxy setting split per scheme (the input as its
// proxy text, a NUL, then its bypass list), and script answers split into
// proxy lists; and the input as a request's error text, split into its
// attempts' messages (it holds what servers sent: types, redirect targets).

#include "fuzz_support.h"
#include "net/http/get_system_proxy.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"
#include "platform/core/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    const std::pair<std::string, std::string> parts = v7fuzz::SplitAtNul(text);
    const std::string& proxy = parts.first;
    const std::string& bypass = parts.second;
    CGetSystemProxy reader([&](v7::platform::SystemProxyConfig& config) {
        config.proxy = v7::platform::Utf8ToUtf16(proxy);
        config.proxyBypass = v7::platform::Utf8ToUtf16(bypass);
        config.autoConfigUrl = v7::platform::Utf8ToUtf16(bypass);
        return true;
    });
    std::string host;
    int port = 0;
    std::string bypassList;
    std::string pacUrl;
    (void)reader.GetProxy(host, port, bypassList, pacUrl);
    reader.GetHttpProxy(host, port);
    reader.GetHttpsProxy(host, port);
    reader.GetFtpProxy(host, port);
    reader.GetSocksProxy(host, port);
    (void)SplitPacResult(text);
    (void)HttpCurl::EachFailureOnce(text);
    for (const ProxyListEntry& entry : ParseProxyListEntries(text)) {
        (void)entry;
    }
    return 0;
}
