// One request with its redirect, proxy and scheme attempts.

#include <curl/curl.h>

#include <cctype>
#include <memory>

#include "net/http/connection_cache.h"
#include "net/http/http_curl.h"

namespace {

// The handle is released on each of the many return paths; unique_ptr does not call the deleter
// for null.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// rfind with position 0 tests only the beginning, where find would search the whole text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Adds a line to the list; false when libcurl cannot hold it.
bool AddHeader(HeaderList& list, const std::string& line) {
    // On failure the old list is untouched and still owned by list. An empty list is passed as
    // null, which starts a new one.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    (void)list.release();  // the grown list begins with the old one: it is not freed
    list.reset(grown);
    return true;
}

}  // namespace

// Makes one transfer and, when it fails or is redirected, repeats itself through DoPlainRequest
// with another proxy or address. Those attempts write to the same response, status and error. Once
// bodySent is true no further attempt is made, as the body cannot be sent twice.
bool HttpCurl::DoRequest(const std::string& url, const std::string& body, std::string& response,
                         int& status, std::string& error, int connectTimeout,
                         const std::string& proxy, const std::string& proxyUserPwd, long proxyType,
                         const std::vector<std::string>* headers, CurlReadFn reader,
                         ReadBodyContext* context, bool& bodySent) {
    if (url.empty()) {
        error = "The parameter sURL cannot be null";
        return false;
    }
    std::string checkedUrl;
    std::string workingUrl;
    if (!PrepareUrl(url, "URL protocol cannot be supported", checkedUrl, workingUrl, error))
        return false;
    // Tested on the rewritten address, in lower case because a scheme may be written in either.
    if (m_bWebOnly && !StartsWith(Lower(workingUrl), "http://") &&
        !StartsWith(Lower(workingUrl), "https://")) {
        error = "URL protocol cannot be supported";
        return false;
    }

    CurlHandle curl(curl_easy_init());
    if (!curl) {
        error += std::string("Request failed:") + curl_easy_strerror(CURLE_FAILED_INIT);
        return false;
    }
    BodyBuffer buffer;
    buffer.nLimit = m_nBodyLimit;
    ApplyTransferBasics(curl.get(), workingUrl);
    // Has to follow ApplyTransferBasics, whose list of protocols also allows files; the later
    // setting wins.
    if (m_bWebOnly) {
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    // A caller that sends several requests through one object talks to the
    // same server each time: the connection of the last one is used again.
    if (!m_connections.pCache && ++m_connections.nRequests >= 2) {
        // The first request only raises the count and closes its connection; the second creates
        // the cache, so the third is the first that can find an open connection.
        m_connections.pCache = ConnectionCache::Create();
    }
    AttachConnections(curl.get());
    ProgressForward forward;
    ApplyTransferLimits(curl.get(), connectTimeout, forward);
    // Limits the transfer as a whole, unlike the connect and stall times. At 0 there is no such
    // limit.
    if (m_nTimeout > 0)
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(m_nTimeout));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteToBuffer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &buffer);

    const ProxyChoice choice = ApplyProxyChoice(curl.get(), checkedUrl, proxy, proxyUserPwd,
                                                proxyType, connectTimeout, error);

    // libcurl keeps the pointer to the list without copying it, so the list must live until the
    // transfer is done.
    HeaderList headerList;
    bool headersOk = true;
    if (!body.empty()) {
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        // The body is not copied either. Its size is given apart, so a body with zero bytes in it
        // is sent whole.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(body.size()));
        // An empty "Expect:" removes the header with which libcurl would wait for a go-ahead
        // before sending a larger body.
        headersOk = AddHeader(headerList, "Expect:");
    }
    if (headers != nullptr) {
        // After the first failure nothing more is added; the one check below then ends the request
        // rather than send it with headers missing.
        for (const auto& line : *headers) headersOk = headersOk && AddHeader(headerList, line);
    }
    // Without a cache the connection ends with this request: saying so lets
    // the server close it at once instead of waiting for a next request.
    if (!m_connections.pCache) headersOk = headersOk && AddHeader(headerList, "Connection: close");
    if (reader != nullptr) {
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, reader);
        // Bodies read by a reader are files: larger pieces, fewer calls.
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, static_cast<void*>(context));
        // The length must be known up front for the request's header; a null context means an
        // empty body.
        const uint64_t length = context != nullptr ? context->nTotalLength : 0;
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        headersOk = headersOk && AddHeader(headerList, "Expect:");
    }
    if (!headersOk) {
        error += std::string("Request failed:") + curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return false;
    }
    if (headerList) curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList.get());

    // Every further attempt repeats this request with what the proxy step may
    // have changed (connect timeout, credentials).
    const auto attempt = [&](const std::string& attemptUrl, const std::string& attemptProxy,
                             const std::string& attemptCredentials, long attemptType) {
        // choice.nConnectTimeout may be 5 here although the caller gave 0.
        return DoPlainRequest(attemptUrl, body, response, status, error, choice.nConnectTimeout,
                              attemptProxy, attemptCredentials, attemptType, headers, reader,
                              context, bodySent);
    };
    const auto proxyAttempt = [&](const std::string& p, const std::string& c, long t) {
        return attempt(checkedUrl, p, c, t);
    };
    // Passes the caller's proxy, not the one chosen, so the proxy step runs afresh for the new
    // address.
    const auto schemeAttempt = [&](const std::string& u) {
        return attempt(u, proxy, choice.strCredentials, proxyType);
    };

    const CURLcode transfer = curl_easy_perform(curl.get());
    if (transfer != CURLE_OK) {
        if (buffer.bTooLarge) {
            // The server did answer; another route would only send it again.
            error += "Request failed: the reply is larger than " + std::to_string(buffer.nLimit) +
                     " bytes";
            return false;
        }
        if (AbortRequested()) {
            error += kStoppedText;
            return false;
        }
        // Other proxies come first, then the other scheme.
        if (!bodySent && (TryProxyFallbacks(choice, proxy, proxyType, proxyAttempt) ||
                          TrySchemeFallbacks(checkedUrl, schemeAttempt))) {
            return true;
        }
        error += std::string("Request failed:") + curl_easy_strerror(transfer);
        return false;
    }

    int readResult = CURLE_OK;
    const int code = ReadStatus(curl.get(), readResult);
    // A file transfer has no status and gives 0, which must not count as a failure.
    const bool isFile = StartsWith(Lower(checkedUrl), "file://");
    // A 502, for instance, may come from the proxy, so other routes are tried. If none works, the
    // caller gets false with status 502.
    if (code == -1 || (code != 200 && code != 302 && code != 403 && !isFile)) {
        if (!bodySent && TryProxyFallbacks(choice, proxy, proxyType, proxyAttempt)) return true;
        if (code == -1) {
            error += std::string("Request failed: ") +
                     curl_easy_strerror(static_cast<CURLcode>(readResult));
        }
        // Set after the attempts, which share status and may have changed it.
        status = code;
        return false;
    }
    status = code;

    if (code == 302) {
        if (bodySent) return false;
        std::string target;
        // A missing target, or the same address again, ends here with false and no text; only a
        // refusal adds one.
        if (CheckRedirect(curl.get(), workingUrl, checkedUrl, target, error) !=
            RedirectStep::Follow)
            return false;
        // FollowRedirect has the same limit but gives no reason, so the text is added here.
        if (m_nRedirectDepth >= kMaxRedirects) {
            error += "Redirect refused, more than " + std::to_string(kMaxRedirects) + " redirects";
            return false;
        }
        return FollowRedirect(target, [&](const std::string& u) { return schemeAttempt(u); });
    }

    // If no other scheme helps, the 403 goes on as an answer: its body is returned and the caller
    // must look at status.
    if (code == 403 && !bodySent) {
        if (TrySchemeFallbacks(checkedUrl, schemeAttempt)) return true;
        // The attempts may have written their own outcome; this reply stands.
        status = code;
    }

    char* contentType = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
        contentType != nullptr) {
        const std::string type = Lower(contentType);
        // "application/json" is refused, "text/html" passes. The one exception is the type of
        // proxy scripts, which FetchPacResult loads.
        if (StartsWith(type, "application/") && type != "application/x-ns-proxy-autoconfig") {
            error += "Content-type is not text, type:" + type;
            return false;
        }
    }
    // An empty reply leaves response as it was. The copy is made as text and ends at the first
    // zero byte.
    if (!buffer.strData.empty()) response = buffer.strData.c_str();
    // Drops what a failed script fetch or attempt may have added on the way to this success.
    error.clear();
    return true;
}
