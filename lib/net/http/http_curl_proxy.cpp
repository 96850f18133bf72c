// The proxy step of a transfer: use type, system proxy, the auto-configuration
// script and its answer, the choice of the proxy and the fallbacks.

#include <curl/curl.h>

#include <cctype>

#include "net/http/get_system_proxy.h"
#include "net/http/http_curl.h"
#include "net/pac/pac_evaluate.h"
#include "net/http/url_check.h"

namespace {

std::string Lower(std::string text) {
    // The cast keeps a byte above 127 from reaching tolower as a negative number, which is
    // undefined where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The "host:port" part of a URL ("scheme://user@host:port/path") or of a
// proxy address, as it stands: no scheme, user or path.
std::string HostAndPortOf(const std::string& text) {
    size_t start = text.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos) end = text.size();
    std::string authority = text.substr(start, end - start);
    // The last '@' counts, so a user part that itself holds one goes as a whole: "a@b@host:80"
    // gives "host:80".
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    return authority;
}

// The host of a URL ("scheme://user@host:port/path") or of a proxy address
// ("host:port"), in lower case, without brackets around an IPv6 address.
std::string HostOf(const std::string& text) {
    const std::string authority = HostAndPortOf(text);
    // "[::1]:8080" gives "::1". Cutting at the first colon, as below, would leave only "[" of such
    // an address.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        return Lower(
            authority.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    return Lower(authority.substr(0, authority.find(':')));
}

// The port of "host:port" (or of a URL's authority), 0 when it names none,
// -1 when its text is no port number (not only digits, or above 65535).
int PortOf(const std::string& text) {
    const std::string authority = HostAndPortOf(text);
    const size_t close = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // A colon before the closing bracket belongs to the IPv6 address: "[::1]" names no port and
    // gives 0, "[::1]:8080" gives 8080.
    if (colon == std::string::npos || (close != std::string::npos && colon < close)) return 0;
    const std::string digits = authority.substr(colon + 1);
    // "host:" gives -1, not 0. At most five digits keep the sum below at 99999 or less, so it
    // cannot overflow.
    if (digits.empty() || digits.size() > 5) return -1;
    int port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : -1;
}

}  // namespace

void GetSystemProxySettings(std::string& server, int& port, std::string& bypass,
                            std::string& pacUrl) {
    CGetSystemProxy reader;
    reader.GetProxy(server, port, bypass, pacUrl);
}

// Runs in PrepareUrl, so again for every further attempt. Type 0 clears the proxy and its
// credentials, type 2 keeps what was set on the object, and any other value takes the system's
// settings. The script URL is not touched by type 0.
void HttpCurl::ApplyProxyUseType() {
    if (m_nUseType == 0) {
        m_strProxyServer.clear();
        m_nProxyPort = 0;
        m_strProxyUserName.clear();
        m_strProxyPassword.clear();
    } else if (m_nUseType != 2) {
        LoadSystemProxy();
    }
}

// Replaces server, port, bypass list and script URL together, also with empty values. User name
// and password stay as they were set.
void HttpCurl::LoadSystemProxy() {
    std::string server;
    int port = 0;
    std::string bypass;
    std::string pacUrl;
    GetSystemProxySettings(server, port, bypass, pacUrl);
    m_strProxyServer = server;
    m_nProxyPort = port;
    m_strBypassList = bypass;
    m_strPacUrl = pacUrl;
}

// An empty pacUrl means the object's own script. Both failures add to error, which may already
// hold text; an empty script counts as a failed fetch.
bool HttpCurl::FetchPacResult(const std::string& url, std::string& result, std::string& error,
                              const std::string& pacUrl) {
    const std::string scriptUrl = pacUrl.empty() ? m_strPacUrl : pacUrl;
    std::string script;
    int status = 0;
    std::string fetchError;
    // The script is asked for with kDirectConnect: ApplyProxyChoice returns on that value before
    // it looks at the script URL, so fetching the script does not need the script's own answer.
    if (RequestEx(scriptUrl, script, status, fetchError, 0, kDirectConnect, std::string()) &&
        !script.empty()) {
        std::string evalError;
        const bool ok = EvaluatePacScript(url, script, result, evalError);
        if (!ok) error += evalError;
        return ok;
    }
    error += "Get proxy PAC File failed";
    return false;
}

// Gives "user:password" only when host and port both match the configured proxy. With server
// "gate" and port 3128, "GATE:3128" matches and "gate:8080" gets an empty string. A positive
// m_nProxyPort wins over a port in the server text; if neither side names a port, both are 0 and
// match.
std::string HttpCurl::CredentialsForHost(const std::string& proxyAddress) const {
    if (m_strProxyUserName.empty() || m_strProxyServer.empty()) return {};
    const int configuredPort = m_nProxyPort > 0 ? m_nProxyPort : PortOf(m_strProxyServer);
    const int port = PortOf(proxyAddress);
    // A port that is no number matches nothing, not even the same text.
    if (port < 0 || configuredPort < 0) return {};
    if (HostOf(proxyAddress) != HostOf(m_strProxyServer) || port != configuredPort) return {};
    return m_strProxyUserName + ":" + m_strProxyPassword;
}

// One answer is held, for one script URL and one host. Another path or port on the same host uses
// it again; a changed script URL or host is a miss, told by an empty string.
std::string HttpCurl::CachedPacResult(const std::string& url) const {
    if (m_strPacResult.empty() || m_strPacResultScript != m_strPacUrl ||
        m_strPacResultHost != HostOf(url)) {
        return {};
    }
    return m_strPacResult;
}

// Overwrites the single held answer. The three fields must change together, since CachedPacResult
// judges the answer by the other two.
void HttpCurl::StorePacResult(const std::string& url, const std::string& result) {
    m_strPacResult = result;
    m_strPacResultHost = HostOf(url);
    m_strPacResultScript = m_strPacUrl;
}

void HttpCurl::ApplyTransferBasics(CURL* curl, const std::string& workingUrl) {
    curl_easy_setopt(curl, CURLOPT_URL, workingUrl.c_str());
    // Peers are always verified, whatever the scheme; a redirect or a proxy
    // never turns it off.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate names the host asked for.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = GetCaFile();
    // libcurl copies string options, so caFile may end with this function. Without a file,
    // libcurl's own default store stays in use.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    // File URLs are allowed here; DoRequest narrows the list afterwards when m_bWebOnly is set.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
}

// The caller's positive value wins, then a positive default, then 60 seconds. A 0 handed to
// libcurl would instead select its own built-in timeout. The default is read once, so the value
// tested is the value returned.
long HttpCurl::EffectiveConnectTimeout(int connectTimeout) {
    if (connectTimeout > 0) return connectTimeout;
    const int fallback = DefaultConnectTimeout;
    return fallback > 0 ? fallback : 60;
}

// libcurl keeps the address of forward, so it must live until the transfer has ended; the callers
// hold it in their own frame. A progress function must be in it before this call, as it decides
// whether the callback is installed.
void HttpCurl::ApplyTransferLimits(CURL* curl, int connectTimeout, ProgressForward& forward) const {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, EffectiveConnectTimeout(connectTimeout));
    // Fewer than one byte a second for the whole stall time ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(GetStallTimeout()));
    forward.pOwner = m_fnAbort ? this : nullptr;
    if (forward.pOwner != nullptr || forward.fnProgress != nullptr) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ForwardDownloadXferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &forward);
    } else {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    }
}

std::string HttpCurl::RewriteScheme(const std::string& workingUrl) {
    if (SchemeMode == 2 && GetUrlScheme(workingUrl) == "http://")
        return "https://" + workingUrl.substr(7);
    return workingUrl;
}

// Yields two addresses. checkedUrl keeps the scheme asked for and serves the script lookup and the
// fallbacks; workingUrl is what libcurl loads and may have been moved to https. A refused URL
// replaces the text in error, a stop adds to it.
bool HttpCurl::PrepareUrl(const std::string& url, const char* protocolError,
                          std::string& checkedUrl, std::string& workingUrl, std::string& error) {
    // A stop asked for before the transfer began ends it here, before any work.
    if (AbortRequested()) {
        error += kStoppedText;
        return false;
    }
    checkedUrl = url;
    if (!CheckUrl(checkedUrl)) {
        error = protocolError;
        return false;
    }
    ApplyProxyUseType();
    workingUrl = RewriteScheme(checkedUrl);
    return true;
}

// The order of precedence is direct, the caller's proxy, the configured proxy, then the first
// entry of the script's answer. The returned choice records which one was used, so that
// TryProxyFallbacks knows what is left to try.
HttpCurl::ProxyChoice HttpCurl::ApplyProxyChoice(CURL* curl, const std::string& urlArg,
                                                 const std::string& proxy,
                                                 const std::string& proxyUserPwd, long proxyType,
                                                 int connectTimeout, std::string& error) {
    ProxyChoice choice;
    choice.nConnectTimeout = connectTimeout;
    choice.strCredentials = proxyUserPwd;

    // An empty proxy text also keeps libcurl from taking a proxy from the
    // environment on its own.
    if (proxy == kDirectConnect) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return choice;
    }
    if (!proxy.empty()) {
        choice.source = ProxySource::Explicit;
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!proxyUserPwd.empty())
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, proxyUserPwd.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, proxyType);
        return choice;
    }

    // The script is consulted even when a configured proxy is used below, because its list then
    // serves as the fallback.
    if (!m_strPacUrl.empty()) {
        std::string result = CachedPacResult(urlArg);
        // A failed fetch does not end the transfer: its text stays in error and the list stays
        // empty.
        if (result.empty()) {
            std::string fetched;
            if (FetchPacResult(urlArg, fetched, error)) result = fetched;
        }
        if (!result.empty()) {
            // With no timeout given, 5 seconds are used for a proxy from the list, and the callers
            // pass the value on to their further attempts, so an unreachable entry is given up
            // early.
            if (choice.nConnectTimeout == 0) choice.nConnectTimeout = 5;
            StorePacResult(urlArg, result);
            choice.list = SplitPacResult(result);
        }
    }

    if (!m_strProxyServer.empty()) {
        choice.source = ProxySource::Configured;
        curl_easy_setopt(curl, CURLOPT_PROXY, m_strProxyServer.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, m_strBypassList.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, m_nProxyType);
        if (m_nProxyPort > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(m_nProxyPort));
        // Credentials from the caller win. The configured ones are also copied into the choice, so
        // that later attempts carry them.
        if (!choice.strCredentials.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, choice.strCredentials.c_str());
        } else if (!m_strProxyUserName.empty()) {
            choice.strCredentials = m_strProxyUserName + ":" + m_strProxyPassword;
            // Name and password are set apart because a joined text would be split at its first
            // colon, which a user name may contain.
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, m_strProxyUserName.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, m_strProxyPassword.c_str());
        }
    } else if (!choice.list.empty() && choice.list.front().strAddress != kDirectConnect) {
        choice.source = ProxySource::List;
        const ProxyCandidate& first = choice.list.front();
        curl_easy_setopt(curl, CURLOPT_PROXY, first.strAddress.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, first.nCurlType);
        // The configured credentials belong to the configured proxy: a proxy
        // that a script names gets them only when it is that same host.
        const std::string credentials = CredentialsForHost(first.strAddress);
        if (!credentials.empty()) curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials.c_str());
        // Replaces the timeout set by ApplyTransferLimits, so that call has to come before this
        // one.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                         EffectiveConnectTimeout(choice.nConnectTimeout));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    return choice;
}

// Walks the routes not tried yet until one succeeds. For a list "a; b" whose first entry was just
// used, that is b and then direct.
bool HttpCurl::TryProxyFallbacks(
    const ProxyChoice& choice, const std::string& proxy, long directType,
    const std::function<bool(const std::string&, const std::string&, long)>& attempt) const {
    const auto direct = [&] { return attempt(kDirectConnect, choice.strCredentials, directType); };
    const auto throughEntries = [&](size_t from) {
        for (size_t i = from; i < choice.list.size(); ++i) {
            const ProxyCandidate& entry = choice.list[i];
            const bool ok = entry.strAddress == kDirectConnect
                                ? direct()
                                : attempt(entry.strAddress, CredentialsForHost(entry.strAddress),
                                          entry.nCurlType);
            if (ok) return true;
        }
        return false;
    };
    switch (choice.source) {
        case ProxySource::Explicit:
            // Attempts started from a list or a configured proxy arrive here as explicit ones.
            // They must not go direct themselves: the outer call does so after its last entry.
            return m_strPacUrl.empty() && m_strProxyServer.empty() && !proxy.empty() &&
                   proxy != kDirectConnect && direct();
        case ProxySource::Configured:
            // The configured proxy was used first, so no entry of the list has been tried and the
            // walk starts at 0.
            return throughEntries(0) || direct();
        case ProxySource::List:
            return throughEntries(1) || direct();
        case ProxySource::None:
            break;
    }
    return false;
}

// SchemeMode outlives the request. In 0, http is tried first and https is the fallback; 2 means
// https worked and RewriteScheme uses it at once; 1 marks a retry over plain http.
bool HttpCurl::TrySchemeFallbacks(const std::string& urlArg,
                                  const std::function<bool(const std::string&)>& attempt) {
    if (GetUrlScheme(urlArg) != "http://") return false;
    // The nested attempt has an https address and returns at the test above, so it cannot start
    // this again.
    if (SchemeMode == 0 && attempt("https://" + urlArg.substr(7))) {
        SchemeMode = 2;
        return true;
    }
    int expected = 2;
    // Only one caller can move 2 to 1. In 1, RewriteScheme leaves the address alone, so the retry
    // really uses http, and a nested call finds no 2 and stops.
    if (SchemeMode.compare_exchange_strong(expected, 1)) {
        if (attempt(urlArg)) {
            SchemeMode = 0;
            return true;
        }
        // Neither scheme answered: keep what was learnt before instead of
        // staying in the retry state for the rest of the process.
        expected = 1;
        // Goes back only if the value is still 1; a redirect during the attempt may have set it to
        // 0, and that stays.
        SchemeMode.compare_exchange_strong(expected, 2);
    }
    return false;
}

HttpCurl::RedirectStep HttpCurl::CheckRedirect(CURL* curl, const std::string& workingUrl,
                                               const std::string& urlArg, std::string& target,
                                               std::string& error) const {
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK)
        return RedirectStep::Unreadable;
    if (location == nullptr || *location == '\0') return RedirectStep::None;
    // The text belongs to the handle and is copied before the handle is cleaned up.
    target = location;
    const std::string targetScheme = GetUrlScheme(target);
    // A server may send us only to another web address, never to a local file
    // or another protocol.
    if (targetScheme != "http://" && targetScheme != "https://") {
        error += "Redirect refused, not an http or https address: " + target;
        return RedirectStep::Refused;
    }
    // Compared with the address really loaded: an http URL that was moved to https counts as https
    // here.
    if (m_bKeepTls && GetUrlScheme(workingUrl) == "https://" && targetScheme != "https://") {
        error += "Redirect refused, it leaves https: " + target;
        return RedirectStep::Refused;
    }
    bool forced = false;
    if (targetScheme != GetUrlScheme(workingUrl) && SchemeMode != 0) {
        SchemeMode = 0;
        forced = true;
    }
    return (target != urlArg || forced) ? RedirectStep::Follow : RedirectStep::Same;
}

// The attempt runs nested inside this call, so the depth counts the redirects of one chain and is
// back at its old value afterwards. At the limit it returns false without any text.
bool HttpCurl::FollowRedirect(const std::string& target,
                              const std::function<bool(const std::string&)>& attempt) {
    if (m_nRedirectDepth >= kMaxRedirects) return false;
    ++m_nRedirectDepth;
    const bool ok = attempt(target);
    --m_nRedirectDepth;
    return ok;
}

int HttpCurl::ReadStatus(CURL* curl, int& readResult) {
    long code = -1;
    readResult = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (readResult != CURLE_OK) return -1;
    // libcurl reports 0 when no server reply came, as for a file or a tunnel the proxy refused.
    // The proxy's answer to CONNECT is then used, which may be 0 too.
    if (code == 0) {
        readResult = curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &code);
        if (readResult != CURLE_OK) return -1;
    }
    return static_cast<int>(code);
}

// Reads the system's settings into locals, so the proxy settings of this object do not change.
std::vector<ProxyListEntry> HttpCurl::GetProxyListForUrl(const std::string& url) {
    std::string server;
    int port = 0;
    std::string bypass;
    std::string pacUrl;
    GetSystemProxySettings(server, port, bypass, pacUrl);
    if (pacUrl.empty()) return {};
    return BuildProxyList(url, pacUrl);
}

std::vector<ProxyListEntry> HttpCurl::BuildProxyList(const std::string& url,
                                                     const std::string& pacUrl) {
    if (pacUrl.empty()) return {};
    // The fetch runs on a copy so that this object's settings and cached
    // answer stay as they are.
    HttpCurl fetcher(*this);
    std::string result;
    std::string error;
    // The error text is dropped: a failed fetch, a failed script and an empty answer all give an
    // empty list.
    if (!fetcher.FetchPacResult(url, result, error, pacUrl) || result.empty()) return {};
    return ParseProxyListEntries(result);
}
