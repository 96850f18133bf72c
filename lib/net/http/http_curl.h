#pragma once
// The libcurl request wrapper of the transfer library: one HTTP or HTTPS request
// at a time, with the proxy choice (configured, system, auto-configuration
// script), its own redirect handling and the proxy and scheme fallbacks.
//
// An object is used by one thread at a time; objects on different threads are
// independent except for the process-wide values below.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http/proxy_settings.h"

typedef void CURL;

// libcurl's callback forms.
using CurlReadFn = size_t (*)(char* buffer, size_t size, size_t count, void* context);
using CurlWriteFn = size_t (*)(char* data, size_t size, size_t count, void* context);

// The caller's progress function: (total bytes, bytes done); a non-zero answer
// aborts the transfer.
using TransferProgressFn = int (*)(double total, double done);

// The record behind the read callback of HttpCurl::PostWithReader. The caller's
// own record derives from it; the request takes the body length from it.
struct ReadBodyContext {
    uint64_t nTotalLength = 0;
};

// The body collected by WriteToBuffer. Always followed by one zero byte.
struct BodyBuffer {
    std::string strData;
    uint64_t nLength = 0;
    uint64_t nLimit = UINT64_MAX;  // bytes it may hold; more ends the transfer
    bool bFailed = false;          // growing the buffer failed; the transfer was aborted
    bool bTooLarge = false;        // the body went past nLimit; the transfer was aborted
};

// What ReadHeaderInfo picks out of the reply headers. The file-information
// request keeps its status beside them.
struct HeaderInfo {
    uint64_t nTotalLength = 0;
    std::string strLastModified;
    std::string strETag;  // as the server wrote it, quotes and weak mark included
    int nStatus = 0;
    // The Content-Range total is a number no file can have (above 2^63-1, or
    // beyond what the line can say): the reply is refused, not taken as
    // "size unknown".
    bool bBadTotal = false;
};

// What a download is asked to do, read by name: HttpCurl::Download takes it
// whole, and DownloadEx's positional form fills one. Without `fnWriter` and
// `pWriterData` the body goes to the file `strLocalPath` (UTF-8).
struct DownloadOptions {
    std::string strUrl;
    std::string strLocalPath;
    bool bResume = false;  // continue the local file from its size
    int nTimeout = 0;      // the connect time-out and the stall time, seconds
    TransferProgressFn fnProgress = nullptr;
    std::string strProxy;         // empty: the object's own proxy choice
    std::string strProxyUserPwd;  // "user:password" for that proxy, or empty
    long nProxyType = 0;
    const std::vector<std::string>* pHeaders = nullptr;
    CurlWriteFn fnWriter = nullptr;
    void* pWriterData = nullptr;
    std::string strRange;             // "from-to", or empty for the whole body
    int nBufferSize = 0;              // libcurl's receive buffer; 0 its own
    const char* pStopFlag = nullptr;  // read only; non-zero forbids further attempts
};

class HttpCurl;

// The connections that the requests of one HttpCurl object keep open for its
// next request to the same server.
class ConnectionCache;

// The progress callback and the offset added to both of its numbers. With an
// owner, its abort check is asked first: libcurl calls the progress function
// about once a second even while no byte flows, so a stop is seen in a stall.
struct ProgressForward {
    TransferProgressFn fnProgress = nullptr;
    uint64_t nBaseOffset = 0;
    const HttpCurl* pOwner = nullptr;
};

// libcurl callbacks shared by the transfer library. The context argument is the
// record named in each comment.
size_t WriteToBuffer(char* data, size_t size, size_t count, void* bodyBuffer);
size_t ReadHeaderInfo(char* data, size_t size, size_t count, void* headerInfo);
size_t WriteToFile(char* data, size_t size, size_t count, void* file);  // FILE*
// libcurl's progress form (CURLOPT_PROGRESSFUNCTION); the context is a ProgressForward.
int ForwardDownloadProgress(void* forward, double dlTotal, double dlNow, double ulTotal,
                            double ulNow);
int ForwardUploadProgress(void* forward, double dlTotal, double dlNow, double ulTotal,
                          double ulNow);
// The same for CURLOPT_XFERINFOFUNCTION.
int ForwardDownloadXferInfo(void* forward, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                            int64_t ulNow);
int ForwardUploadXferInfo(void* forward, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                          int64_t ulNow);

// The current user's system proxy: the http proxy host and port, the bypass
// list and the auto-configuration URL.
void GetSystemProxySettings(std::string& server, int& port, std::string& bypass,
                            std::string& pacUrl);

class HttpCurl {
public:
    // The direct marker: a proxy text that means no proxy at all.
    static constexpr const char* kDirectConnect = kDirectConnectMarker;
    static constexpr const char* kUserAgent =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";
    // Redirects one request follows before it gives up with status 302.
    static constexpr int kMaxRedirects = 10;

    // Reply bodies kept in memory stop here unless an object says otherwise.
    static constexpr uint64_t kDefaultBodyLimit = uint64_t{64} << 20;
    // Seconds without a byte in either direction that end a transfer.
    static constexpr int kDefaultStallTimeout = 30;
    // Text of a transfer ended by the object's abort check.
    static constexpr const char* kStoppedText = "Transfer stopped";

    // Process-wide values, shared by every object and by the downloads.
    // Every transfer has a connect limit and a stall limit: a time-out of 0
    // given to a request means these.
    static std::atomic<int> DefaultConnectTimeout;  // seconds; 60 after GlobalInit
    static std::atomic<int> DefaultStallTimeout;  // seconds; kDefaultStallTimeout after GlobalInit
    // 0 URLs as given; 2 http URLs are sent as https; 1 while an http URL is
    // retried after an https failure.
    static std::atomic<int> SchemeMode;

    HttpCurl();
    ~HttpCurl();
    HttpCurl(const HttpCurl&) = default;
    HttpCurl& operator=(const HttpCurl&) = default;

    // Initialises libcurl for the process once (later calls do nothing); a
    // failure leaves it uninitialised so that the next call tries again.
    static bool GlobalInit();
    // Undoes GlobalInit once, at program exit.
    static void GlobalCleanup();

    // Certificate authorities that https servers are checked against, in place
    // of the system store (tests trust their own CA this way). Empty: the
    // CURL_CA_BUNDLE environment variable when set, else the system store.
    // Verification itself is never switched off.
    static void SetCaFile(const std::string& path);
    static std::string GetCaFile();

    // Encodes a value for a query string: ASCII letters and digits stay, a blank
    // becomes "+", every other byte "%XX" with upper-case hex digits. The whole
    // input is encoded, however long.
    static std::string UrlEncode(const std::string& text);

    // The error text of a request as a person reads it, in a log line or a
    // message: every failed attempt appends its own message to the text, so
    // an http address and its https form that fail alike leave the same
    // message twice, with nothing between them. Each message once, in the
    // order the attempts ended, joined by "; ".
    static std::string EachFailureOnce(const std::string& error);

    // Settings. Empty texts and ports of 0 or less keep the stored value.
    void SetProxy(const ProxySettings& settings);
    void SetProxyServer(const std::string& server);
    void SetProxyUserName(const std::string& userName);
    void SetProxyPassword(const std::string& password);
    void SetProxyPort(int port);
    void SetProxyUseType(int useType);
    // Stores the auto-configuration URL and forgets the cached script answer.
    void SetPacUrl(const std::string& pacUrl);
    // Limit of a whole transfer in seconds, 0 for none; values above 3600
    // (negative ones too) are ignored.
    void SetTimeout(int seconds);
    // Seconds without a byte that end a transfer of this object; 0 or less
    // takes DefaultStallTimeout. A download's own stall time still holds.
    void SetStallTimeout(int seconds);
    // Largest reply body a request of this object keeps in memory; 0 takes
    // kDefaultBodyLimit. A larger body fails the request with a clear text.
    // Downloads into files or writers are not limited.
    void SetBodyLimit(uint64_t bytes);
    // Requests of this object speak http and https only: a file:// address
    // (or any other scheme) fails, and so does a redirect to one.
    void SetWebOnly(bool on) { m_bWebOnly = on; }
    [[nodiscard]] bool IsWebOnly() const { return m_bWebOnly; }
    // Requests and downloads of this object that begin over https end over
    // https: a redirect to any other scheme is refused (the error text says
    // so), so that a caller that trusts an answer for coming over TLS gets
    // no answer that did not.
    void SetKeepTls(bool on) { m_bKeepTls = on; }
    // A check asked about once a second during every transfer of this object
    // (and before each further attempt); true ends the transfer at once and
    // makes no other attempt. Used by stops and cancels that must not wait
    // for a silent server. The check runs on the transfer's thread.
    void SetAbortCheck(std::function<bool()> check);
    // Transfers of this object take a kept connection from `cache` and leave
    // theirs in it (a downloader lends each request one of its run's); null
    // forgets it. The cache is used by this object's thread alone meanwhile.
    void UseConnections(std::shared_ptr<ConnectionCache> cache);
    [[nodiscard]] bool AbortRequested() const { return m_fnAbort && m_fnAbort(); }

    const std::string& GetProxyServer() const { return m_strProxyServer; }
    int GetProxyPort() const { return m_nProxyPort; }
    long GetProxyType() const { return m_nProxyType; }
    int GetProxyUseType() const { return m_nUseType; }
    const std::string& GetPacUrl() const { return m_strPacUrl; }
    const std::string& GetBypassList() const { return m_strBypassList; }
    int GetTimeout() const { return m_nTimeout; }
    int GetStallTimeout() const;
    uint64_t GetBodyLimit() const { return m_nBodyLimit; }

    // Requests. The response text is written only on success with a non-empty
    // body; the status and error text as the outcome says. `proxy` empty uses the
    // object's settings, the direct marker means no proxy; `proxyUserPwd` is
    // "user:password" for that explicit proxy, or empty. `headers` may be null.
    [[nodiscard]] bool Request(const std::string& url, std::string& response, int& status,
                               std::string& error);
    [[nodiscard]] bool RequestEx(const std::string& url, std::string& response, int& status,
                                 std::string& error, int connectTimeout, const std::string& proxy,
                                 const std::string& proxyUserPwd);
    [[nodiscard]] bool RequestWithHeaders(const std::string& url, std::string& response,
                                          int& status, std::string& error, int connectTimeout,
                                          const std::string& proxy, const std::string& proxyUserPwd,
                                          const std::vector<std::string>* headers);
    [[nodiscard]] bool Post(const std::string& url, const std::string& body, std::string& response,
                            int& status, std::string& error);
    [[nodiscard]] bool PostEx(const std::string& url, const std::string& body,
                              std::string& response, int& status, std::string& error,
                              int connectTimeout, const std::string& proxy,
                              const std::string& proxyUserPwd,
                              const std::vector<std::string>* headers);
    // POSTs a body that `reader` supplies from `context` (context->nTotalLength
    // bytes). The reader sets `bodySent` once it has handed out bytes; from then
    // on a failed request is not repeated in any form.
    [[nodiscard]] bool PostWithReader(const std::string& url, std::string& response, int& status,
                                      std::string& error, int connectTimeout,
                                      const std::string& proxy, const std::string& proxyUserPwd,
                                      const std::vector<std::string>* headers, CurlReadFn reader,
                                      ReadBodyContext* context, bool& bodySent);

    // Fetches a URL into the local file `localPath` (UTF-8) or into `writer`
    // with `writerData`. `timeout` is the connect time-out and the stall time.
    // `stopFlag` (read only) non-zero forbids further attempts.
    [[nodiscard]] bool DownloadEx(const std::string& url, const std::string& localPath, bool resume,
                                  int& status, std::string& error, int timeout,
                                  TransferProgressFn progress, const std::string& proxy,
                                  const std::string& proxyUserPwd, long proxyType,
                                  const std::vector<std::string>* headers, CurlWriteFn writer,
                                  void* writerData, const std::string& range, int bufferSize,
                                  const char* stopFlag);
    // The same, with what it is asked to do in one record.
    [[nodiscard]] bool Download(const DownloadOptions& options, int& status, std::string& error);
    // One attempt into a local file; true for every completed exchange.
    [[nodiscard]] bool DownloadFile(const std::string& url, const std::string& localPath,
                                    bool resume, int& status, std::string& error, int timeout,
                                    TransferProgressFn progress, const std::string& proxy,
                                    const std::string& proxyUserPwd);
    // Size (from Content-Range) and Last-Modified text of the file behind a URL,
    // asking for two bytes of it. The outputs are written only on success.
    [[nodiscard]] bool GetFileInfo(const std::string& url, std::string& error,
                                   uint64_t& totalLength, std::string& lastModified, int& status,
                                   const std::string& proxy, const std::string& proxyUserPwd);
    // The same, with the reply's ETag as well (empty when it gave none), so
    // that later range requests can name the version they continue.
    [[nodiscard]] bool GetFileInfo(const std::string& url, std::string& error,
                                   uint64_t& totalLength, std::string& lastModified,
                                   std::string& etag, int& status, const std::string& proxy,
                                   const std::string& proxyUserPwd);

    // The proxies that the current user's auto-configuration script proposes for
    // a URL, in the script's order. DIRECT entries are left out; empty when
    // there is no script or it cannot be fetched or run.
    std::vector<ProxyListEntry> GetProxyListForUrl(const std::string& url);
    // The same for a given script URL.
    std::vector<ProxyListEntry> BuildProxyList(const std::string& url, const std::string& pacUrl);

protected:
    // Where the proxy of a transfer came from; decides its proxy fallbacks.
    enum class ProxySource { None, Explicit, Configured, List };

    // The proxy step of one transfer, and what later attempts inherit from it.
    struct ProxyChoice {
        ProxySource source = ProxySource::None;
        std::vector<ProxyCandidate> list;  // the script's proxies, when it ran
        int nConnectTimeout = 0;           // raised to 5 when a script answer is in use
        std::string strCredentials;        // as the credentials rule left it
    };

    // What to do with a 302 reply.
    enum class RedirectStep {
        Unreadable,  // the target could not be read
        None,        // no target
        Same,        // the target is the URL itself and nothing forces a new attempt
        Refused,     // not http or https, or too many redirects; the error text says why
        Follow,      // make an attempt with the target
    };

    // Use type step: clears, keeps or reloads the proxy settings.
    void ApplyProxyUseType();
    // Reads the system proxy into the server, port, bypass list and PAC URL.
    void LoadSystemProxy();
    // Fetches the script (directly) and runs it for `url`. Empty `pacUrl` uses
    // the object's.
    [[nodiscard]] bool FetchPacResult(const std::string& url, std::string& result,
                                      std::string& error,
                                      const std::string& pacUrl = std::string());

    // Sets the options every transfer has: URL, TLS verification and trusted
    // authorities, no signals, user agent, quiet, the protocols served.
    static void ApplyTransferBasics(CURL* curl, const std::string& workingUrl);
    // Lets the transfer use the object's kept connections, when it has them.
    void AttachConnections(CURL* curl) const;
    // The connect limit (`connectTimeout`, or the default for 0 or less) and
    // the stall limit of this object, and the progress function that asks the
    // abort check. `forward` lives as long as the transfer.
    void ApplyTransferLimits(CURL* curl, int connectTimeout, ProgressForward& forward) const;
    // The connect limit a time-out value stands for.
    static long EffectiveConnectTimeout(int connectTimeout);
    // The https form when SchemeMode says so.
    static std::string RewriteScheme(const std::string& workingUrl);
    // The start every transfer shares: `checkedUrl` is `url` as CheckUrl gives
    // it (trimmed, with its scheme), what every comparison and further attempt
    // starts from; the use type step is applied; `workingUrl` is the checked
    // URL in the form sent. A URL that CheckUrl refuses puts `protocolError`
    // in `error` and gives false; so does a stop already asked for, with
    // kStoppedText.
    [[nodiscard]] bool PrepareUrl(const std::string& url, const char* protocolError,
                                  std::string& checkedUrl, std::string& workingUrl,
                                  std::string& error);
    // The proxy step on a handle: explicit proxy, script list, configured
    // server, or none. `urlArg` is the URL the script is asked about. A failed
    // script fetch leaves its text in `error` and goes on without a list.
    ProxyChoice ApplyProxyChoice(CURL* curl, const std::string& urlArg, const std::string& proxy,
                                 const std::string& proxyUserPwd, long proxyType,
                                 int connectTimeout, std::string& error);
    // Proxy fallbacks after a failed transfer: each remaining list entry, then a
    // direct attempt, as the source allows. `attempt` gets the proxy text, the
    // credentials for it and the proxy type; `directType` is the type passed
    // with the direct attempts. True at the first attempt that succeeds.
    bool TryProxyFallbacks(
        const ProxyChoice& choice, const std::string& proxy, long directType,
        const std::function<bool(const std::string& proxy, const std::string& credentials,
                                 long proxyType)>& attempt) const;
    // Scheme fallbacks for an http URL: its https form (SchemeMode 0), then the
    // http retry (SchemeMode 2), with the mode changes. True when one succeeds.
    static bool TrySchemeFallbacks(const std::string& urlArg,
                                   const std::function<bool(const std::string& url)>& attempt);
    // Reads the redirect target of a 302 and decides; may set SchemeMode to 0.
    RedirectStep CheckRedirect(CURL* curl, const std::string& workingUrl, const std::string& urlArg,
                               std::string& target, std::string& error) const;
    // Runs `attempt` for a redirect target, counting the hops of this object;
    // false without an attempt once kMaxRedirects are being followed.
    bool FollowRedirect(const std::string& target,
                        const std::function<bool(const std::string& url)>& attempt);
    // Reads the status as a completed exchange gives it: the response code, or
    // the proxy's CONNECT code when that is 0; -1 when it cannot be read.
    static int ReadStatus(CURL* curl, int& readResult);
    // The credentials that go to the proxy at `proxyAddress` ("host:port"):
    // the configured ones only when it is the configured proxy (same host and
    // port), none for any other proxy.
    std::string CredentialsForHost(const std::string& proxyAddress) const;
    // The script answer for `url`, from the cache when it was made for the same
    // host and script. Empty when there is none.
    std::string CachedPacResult(const std::string& url) const;
    void StorePacResult(const std::string& url, const std::string& result);

private:
    [[nodiscard]] bool DoPlainRequest(const std::string& url, const std::string& body,
                                      std::string& response, int& status, std::string& error,
                                      int connectTimeout, const std::string& proxy,
                                      const std::string& proxyUserPwd, long proxyType,
                                      const std::vector<std::string>* headers, CurlReadFn reader,
                                      ReadBodyContext* context, bool& bodySent);
    [[nodiscard]] bool DoRequest(const std::string& url, const std::string& body,
                                 std::string& response, int& status, std::string& error,
                                 int connectTimeout, const std::string& proxy,
                                 const std::string& proxyUserPwd, long proxyType,
                                 const std::vector<std::string>* headers, CurlReadFn reader,
                                 ReadBodyContext* context, bool& bodySent);
    // One attempt of GetFileInfo (the downloads' file).
    [[nodiscard]] bool GetFileInfoAttempt(const std::string& url, std::string& error,
                                          uint64_t& totalLength, std::string& lastModified,
                                          std::string& etag, int& status, const std::string& proxy,
                                          const std::string& proxyUserPwd, int connectTimeout,
                                          long proxyType);

    std::string m_strProxyServer;
    int m_nProxyPort = 0;
    std::string m_strProxyUserName;
    std::string m_strProxyPassword;
    long m_nProxyType = 0;  // CURLPROXY_HTTP
    int m_nUseType = 1;
    std::string m_strPacUrl;
    std::string m_strPacResult;
    std::string m_strPacResultHost;    // host the cached answer was made for
    std::string m_strPacResultScript;  // script URL it came from
    std::string m_strBypassList;
    int m_nTimeout = 0;
    int m_nStallTimeout = 0;  // 0: DefaultStallTimeout
    uint64_t m_nBodyLimit = kDefaultBodyLimit;
    bool m_bWebOnly = false;
    bool m_bKeepTls = false;
    std::function<bool()> m_fnAbort;
    // The object's own kept connections. A copy
    // starts without any: libcurl does not let two threads use one pool of
    // connections at the same time, and a copy may go to another thread.
    // It is made at the second request: an object used for one request only
    // (most are) does not pay for it.
    struct OwnConnections {
        std::shared_ptr<ConnectionCache> pCache;
        int nRequests = 0;
        OwnConnections() = default;
        OwnConnections(const OwnConnections&) {}
        OwnConnections& operator=(const OwnConnections&) {
            pCache.reset();
            nRequests = 0;
            return *this;
        }
    };
    OwnConnections m_connections;
    int m_nRedirectDepth = 0;  // redirects being followed by the current request
};
