// Lifecycle, settings and the public request forms of the request object.

#include "net/http/http_curl.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "net/http/connection_cache.h"
#include "platform/core/log.h"

namespace {

// Guards the initialised flag and the trusted-authorities setting.
std::mutex g_globalLock;
bool g_bInitialised = false;  // guarded by g_globalLock
std::string g_strCaFile;      // guarded by g_globalLock

}  // namespace

std::atomic<int> HttpCurl::DefaultConnectTimeout{60};
std::atomic<int> HttpCurl::DefaultStallTimeout{HttpCurl::kDefaultStallTimeout};
std::atomic<int> HttpCurl::SchemeMode{0};

HttpCurl::HttpCurl() {
    if (!GlobalInit())
        V7_LOG_ERROR("http", "libcurl did not initialise: the requests of this client fail");
}

HttpCurl::~HttpCurl() = default;

bool HttpCurl::GlobalInit() {
    std::lock_guard<std::mutex> lock(g_globalLock);
    if (g_bInitialised) return true;
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;
    g_bInitialised = true;
    DefaultConnectTimeout = 60;
    DefaultStallTimeout = kDefaultStallTimeout;
    SchemeMode = 0;
    return true;
}

void HttpCurl::GlobalCleanup() {
    std::lock_guard<std::mutex> lock(g_globalLock);
    if (!g_bInitialised) return;
    curl_global_cleanup();
    g_bInitialised = false;
}

void HttpCurl::SetCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_globalLock);
    g_strCaFile = path;
}

std::string HttpCurl::GetCaFile() {
    {
        std::lock_guard<std::mutex> lock(g_globalLock);
        if (!g_strCaFile.empty()) return g_strCaFile;
    }
    const char* bundle = std::getenv("CURL_CA_BUNDLE");
    return bundle != nullptr ? std::string(bundle) : std::string();
}

void HttpCurl::SetProxy(const ProxySettings& settings) {
    SetProxyServer(settings.strServer);
    SetProxyUserName(settings.strUserName);
    SetProxyPassword(settings.strPassword);
    SetProxyPort(settings.nPort);
    m_nProxyType = ProxyKindToCurlType(settings.nKind);
    m_nUseType = settings.nUseType;
}

void HttpCurl::SetProxyServer(const std::string& server) {
    if (!server.empty()) m_strProxyServer = server;
}

void HttpCurl::SetProxyUserName(const std::string& userName) {
    if (!userName.empty()) m_strProxyUserName = userName;
}

void HttpCurl::SetProxyPassword(const std::string& password) {
    if (!password.empty()) m_strProxyPassword = password;
}

void HttpCurl::SetProxyPort(int port) {
    if (port > 0) m_nProxyPort = port;
}

void HttpCurl::SetProxyUseType(int useType) { m_nUseType = useType; }

void HttpCurl::SetPacUrl(const std::string& pacUrl) {
    m_strPacUrl = pacUrl;
    m_strPacResult.clear();
    m_strPacResultHost.clear();
    m_strPacResultScript.clear();
}

void HttpCurl::SetTimeout(int seconds) {
    if (static_cast<unsigned int>(seconds) <= 3600U) m_nTimeout = seconds;
}

void HttpCurl::SetStallTimeout(int seconds) { m_nStallTimeout = seconds > 0 ? seconds : 0; }

int HttpCurl::GetStallTimeout() const {
    if (m_nStallTimeout > 0) return m_nStallTimeout;
    const int fallback = DefaultStallTimeout;
    return fallback > 0 ? fallback : kDefaultStallTimeout;
}

void HttpCurl::SetBodyLimit(uint64_t bytes) {
    m_nBodyLimit = bytes > 0 ? bytes : kDefaultBodyLimit;
}

void HttpCurl::SetAbortCheck(std::function<bool()> check) { m_fnAbort = std::move(check); }

void HttpCurl::UseConnections(std::shared_ptr<ConnectionCache> cache) {
    m_connections.pCache = std::move(cache);
}

void HttpCurl::AttachConnections(CURL* curl) const {
    if (m_connections.pCache) m_connections.pCache->Attach(curl);
}

bool HttpCurl::Request(const std::string& url, std::string& response, int& status,
                       std::string& error) {
    return RequestEx(url, response, status, error, DefaultConnectTimeout, std::string(),
                     std::string());
}

bool HttpCurl::RequestEx(const std::string& url, std::string& response, int& status,
                         std::string& error, int connectTimeout, const std::string& proxy,
                         const std::string& proxyUserPwd) {
    return RequestWithHeaders(url, response, status, error, connectTimeout, proxy, proxyUserPwd,
                              nullptr);
}

bool HttpCurl::RequestWithHeaders(const std::string& url, std::string& response, int& status,
                                  std::string& error, int connectTimeout, const std::string& proxy,
                                  const std::string& proxyUserPwd,
                                  const std::vector<std::string>* headers) {
    bool bodySent = false;
    return DoPlainRequest(url, std::string(), response, status, error, connectTimeout, proxy,
                          proxyUserPwd, m_nProxyType, headers, nullptr, nullptr, bodySent);
}

bool HttpCurl::Post(const std::string& url, const std::string& body, std::string& response,
                    int& status, std::string& error) {
    return PostEx(url, body, response, status, error, DefaultConnectTimeout, std::string(),
                  std::string(), nullptr);
}

bool HttpCurl::PostEx(const std::string& url, const std::string& body, std::string& response,
                      int& status, std::string& error, int connectTimeout, const std::string& proxy,
                      const std::string& proxyUserPwd, const std::vector<std::string>* headers) {
    if (body.empty()) {
        error = "Post data is empty";
        return false;
    }
    bool bodySent = false;
    return DoPlainRequest(url, body, response, status, error, connectTimeout, proxy, proxyUserPwd,
                          m_nProxyType, headers, nullptr, nullptr, bodySent);
}

bool HttpCurl::PostWithReader(const std::string& url, std::string& response, int& status,
                              std::string& error, int connectTimeout, const std::string& proxy,
                              const std::string& proxyUserPwd,
                              const std::vector<std::string>* headers, CurlReadFn reader,
                              ReadBodyContext* context, bool& bodySent) {
    return DoRequest(url, std::string(), response, status, error, connectTimeout, proxy,
                     proxyUserPwd, m_nProxyType, headers, reader, context, bodySent);
}

bool HttpCurl::DoPlainRequest(const std::string& url, const std::string& body,
                              std::string& response, int& status, std::string& error,
                              int connectTimeout, const std::string& proxy,
                              const std::string& proxyUserPwd, long proxyType,
                              const std::vector<std::string>* headers, CurlReadFn reader,
                              ReadBodyContext* context, bool& bodySent) {
    return DoRequest(url, body, response, status, error, connectTimeout, proxy, proxyUserPwd,
                     proxyType, headers, reader, context, bodySent);
}
