#include "net/http/get_system_proxy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/core/text_encoding.h"

namespace {

bool IsLocaleSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An optional sign and decimal digits, nothing else, within a 32-bit signed int.
bool ReadPort(const std::string& text, int& port) {
    if (text.empty()) return false;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

std::string WideToMultiByte(const std::u16string& text) {
    if (text.empty()) return {};
    return v7::platform::Utf16ToUtf8(text).value_or(std::string());
}

CGetSystemProxy::CGetSystemProxy() : CGetSystemProxy(v7::platform::ReadSystemProxyConfig) {}

CGetSystemProxy::CGetSystemProxy(ConfigSource source) : m_source(std::move(source)) { Reset(); }

CGetSystemProxy::~CGetSystemProxy() = default;

void CGetSystemProxy::Reset() {
    m_http = {};
    m_ftp = {};
    m_https = {};
    m_socks = {};
    m_bLoaded = false;
}

bool CGetSystemProxy::GetProxy(std::string& host, int& port, std::string& bypass,
                               std::string& autoConfigUrl) {
    m_bLoaded = true;

    v7::platform::SystemProxyConfig config;
    if (!m_source || !m_source(config)) return true;

    host = config.proxy ? WideToMultiByte(*config.proxy) : std::string();
    autoConfigUrl = config.autoConfigUrl ? WideToMultiByte(*config.autoConfigUrl) : std::string();
    bypass = config.proxyBypass ? WideToMultiByte(*config.proxyBypass) : std::string();
    // libcurl takes the no-proxy list separated by commas.
    std::replace(bypass.begin(), bypass.end(), ';', ',');

    m_strProxy = host;
    m_strAutoConfigUrl = autoConfigUrl;
    m_strBypass = bypass;
    ParseSchemeEntries();

    host = m_http.host;
    port = m_http.port;
    return true;
}

void CGetSystemProxy::EnsureLoaded() {
    if (m_bLoaded) return;
    std::string host, bypass, url;
    int port = 0;
    GetProxy(host, port, bypass, url);
}

void CGetSystemProxy::GetHttpProxy(std::string& host, int& port) {
    EnsureLoaded();
    host = m_http.host;
    port = m_http.port;
}

void CGetSystemProxy::GetFtpProxy(std::string& host, int& port) {
    EnsureLoaded();
    host = m_ftp.host;
    port = m_ftp.port;
}

void CGetSystemProxy::GetHttpsProxy(std::string& host, int& port) {
    EnsureLoaded();
    host = m_https.host;
    port = m_https.port;
}

void CGetSystemProxy::GetSocksProxy(std::string& host, int& port) {
    EnsureLoaded();
    host = m_socks.host;
    port = m_socks.port;
}

void CGetSystemProxy::ParseSchemeEntries() {
    ParseSchemeEntry("http=", m_http);
    ParseSchemeEntry("ftp=", m_ftp);
    ParseSchemeEntry("https=", m_https);
    ParseSchemeEntry("socks=", m_socks);
}

bool CGetSystemProxy::ParseSchemeEntry(const char* prefix, SchemeProxy& target) const {
    std::string text = m_strProxy;
    while (!text.empty() && IsLocaleSpace(text.back())) text.pop_back();
    size_t lead = 0;
    while (lead < text.size() && IsLocaleSpace(text[lead])) ++lead;
    text.erase(0, lead);
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    std::string entry;
    bool found = false;
    const std::string want(prefix);
    for (const auto& piece : pieces) {
        const auto at = piece.find(want);
        if (at != std::string::npos) {
            entry = piece.substr(at + want.size());
            found = true;
            break;
        }
    }
    if (!found) {
        // One entry that names no scheme serves every scheme.
        if (pieces.size() != 1 || pieces[0].find('=') != std::string::npos) return false;
        entry = pieces[0];
    }

    const auto colon = entry.find(':');
    if (colon == std::string::npos) return false;
    target.host = entry.substr(0, colon);
    return ReadPort(entry.substr(colon + 1), target.port);
}
