// The size and modification time of the file behind a URL, read from the
// headers of a reply to a two-byte range request. The reply's body is never
// used: a partial one is read and dropped so that the connection can serve the
// next request, a whole file (a server that ignored the range) ends the transfer.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "net/http/http_curl.h"

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// The partial reply's body (the two bytes asked for) is read to its end and thrown
// away, which leaves the connection fit for the next request. Any other body (a
// server that ignored the range sends the whole file, perhaps slowly) ends the
// transfer at its first byte, connection and all. Nothing is written anywhere.
constexpr curl_off_t kPartialBodyRead = 64 * 1024;

struct BodyStop {
    CURL* curl = nullptr;
    bool bDecided = false;
    bool bKeep = false;
    bool bStopped = false;
};

size_t StopAtBody(char* /*data*/, size_t size, size_t count, void* context) {
    auto* stop = static_cast<BodyStop*>(context);
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    if (!stop->bDecided) {
        stop->bDecided = true;
        long code = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(stop->curl, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo(stop->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        stop->bKeep = code == 206 && length >= 0 && length <= kPartialBodyRead;
    }
    if (stop->bKeep) return bytes;
    stop->bStopped = true;
    return 0;
}

}  // namespace

bool HttpCurl::GetFileInfo(const std::string& url, std::string& error, uint64_t& totalLength,
                           std::string& lastModified, int& status, const std::string& proxy,
                           const std::string& proxyUserPwd) {
    std::string etag;
    return GetFileInfoAttempt(url, error, totalLength, lastModified, etag, status, proxy,
                              proxyUserPwd, 0, 0);
}

bool HttpCurl::GetFileInfo(const std::string& url, std::string& error, uint64_t& totalLength,
                           std::string& lastModified, std::string& etag, int& status,
                           const std::string& proxy, const std::string& proxyUserPwd) {
    return GetFileInfoAttempt(url, error, totalLength, lastModified, etag, status, proxy,
                              proxyUserPwd, 0, 0);
}

bool HttpCurl::GetFileInfoAttempt(const std::string& url, std::string& error, uint64_t& totalLength,
                                  std::string& lastModified, std::string& etag, int& status,
                                  const std::string& proxy, const std::string& proxyUserPwd,
                                  int connectTimeout, long proxyType) {
    if (url.empty()) {
        error = "URL path is empty";
        return false;
    }
    std::string checkedUrl;
    std::string workingUrl;
    if (!PrepareUrl(url, "URL protocol is error", checkedUrl, workingUrl, error)) return false;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        error += "Get download file info failed:";
        error += curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return false;
    }
    CURL* handle = curl.get();
    HeaderInfo info;
    BodyStop bodyStop;
    bodyStop.curl = handle;
    ApplyTransferBasics(handle, workingUrl);
    AttachConnections(handle);
    ProgressForward forward;
    ApplyTransferLimits(handle, connectTimeout, forward);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadHeaderInfo);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &info);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &StopAtBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bodyStop);
    curl_easy_setopt(handle, CURLOPT_RANGE, "1-2");

    ProxyChoice choice =
        ApplyProxyChoice(handle, checkedUrl, proxy, proxyUserPwd, proxyType, connectTimeout, error);
    connectTimeout = choice.nConnectTimeout;
    const std::string& credentials =
        choice.strCredentials.empty() ? proxyUserPwd : choice.strCredentials;

    CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_WRITE_ERROR && bodyStop.bStopped) result = CURLE_OK;  // stopped by us

    auto proxyAttempt = [&](const std::string& attemptProxy, const std::string& attemptCredentials,
                            long attemptType) {
        return GetFileInfoAttempt(checkedUrl, error, totalLength, lastModified, etag, status,
                                  attemptProxy, attemptCredentials, connectTimeout, attemptType);
    };
    auto urlAttempt = [&](const std::string& attemptUrl) {
        return GetFileInfoAttempt(attemptUrl, error, totalLength, lastModified, etag, status, proxy,
                                  credentials, connectTimeout, m_nProxyType);
    };

    if (result != CURLE_OK) {
        if (AbortRequested()) {
            error += kStoppedText;
            return false;
        }
        if (TryProxyFallbacks(choice, proxy, m_nProxyType, proxyAttempt)) return true;
        if (TrySchemeFallbacks(checkedUrl, urlAttempt)) return true;
        error += "Get download file info failed:";
        error += curl_easy_strerror(result);
        return false;
    }

    int readResult = CURLE_OK;
    int code = ReadStatus(handle, readResult);
    if (code == -1) {
        error += "Get download file info failed:";
        error += curl_easy_strerror(static_cast<CURLcode>(readResult));
        return false;
    }
    if (code == 404) {
        if (TryProxyFallbacks(choice, proxy, m_nProxyType, proxyAttempt)) return true;
    } else if (code == 302) {
        std::string target;
        if (CheckRedirect(handle, workingUrl, checkedUrl, target, error) != RedirectStep::Follow)
            return false;
        return FollowRedirect(target, urlAttempt);
    } else if (code == 403) {
        if (TrySchemeFallbacks(checkedUrl, urlAttempt)) return true;
    }
    if (info.bBadTotal) {
        // Taken as "no size" it would start a whole-file download of a reply
        // that claims more than any disk holds.
        error += "Get download file info failed: the file size in Content-Range is out of range";
        return false;
    }
    info.nStatus = code;
    totalLength = info.nTotalLength;
    lastModified = info.strLastModified;
    etag = info.strETag;
    status = info.nStatus;
    return true;
}
