#pragma once
// The resumable uploader: sends a queue of local files, one at a time, to the
// organisation's server on a worker thread of its own. The server says where
// each upload resumes, so an interrupted file goes on from the bytes the
// server already holds. Results and progress reach the caller through
// callbacks that run on the uploader's threads; callers only hand them on to
// their own thread and never call Stop or UnInitUpLoad from inside them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/http/ending_thread.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"
#include "net/upload/upload_protocol.h"

// Result codes of one file, as they reach the result callbacks.
enum class UploadResultCode : int {
    Completed = 0,
    ConnectFailed = 1,
    FileMissing = 2,
    FileEmpty = 3,
    ShutDown = 4,
    Cancelled = 5,
    DigestFailed = 8,
    StartAddressError = 9,
    UnrecognisedReply = 11,
    DatabaseFailed = 12,
    FileOperationFailedNegative = 13,
    // A header value (user name, module, save type or file name) holds a
    // control character; nothing was sent.
    HeaderValueRefused = 14,
    // 1008 + n: negotiation reply "OPR_FILE_FAILED@" n; 1000 + n: the same as
    // the last data reply.
};

// The result of one file, for the record callback; it lives only for the call.
struct UploadResult {
    int nFileId = 0;
    int nCode = 0;
    std::string strText;       // the stored file's address for Completed
    std::uint64_t nValue = 0;  // the file size for Completed
};

using UploadResultCallback = std::function<void(int fileId, int code)>;
using UploadResultRecordCallback = std::function<void(const UploadResult& result, void* userData)>;
using UploadProgressCallback =
    std::function<void(int fileId, double total, double sent, double speed)>;
using UploadProgressCallbackEx =
    std::function<void(int fileId, double total, double sent, double speed, void* userData)>;

class CHttpUpload {
public:
    // Largest body of one data request.
    static constexpr std::uint64_t kMaxBodySize = 1000000000;
    // In server-progress mode the data stays less than this far ahead of the
    // server's count.
    static constexpr std::uint64_t kServerLead = 512000;
    static constexpr const char* kCancelFailedTrace = "[LibHttpUpload] Call cancel url is failed";
    static constexpr int kPassIntervalMs = 1000;

    CHttpUpload();
    // A subclass that overrides a hook calls UnInitUpLoad in its own
    // destructor, while the hook can still run.
    virtual ~CHttpUpload();
    CHttpUpload(const CHttpUpload&) = delete;
    CHttpUpload& operator=(const CHttpUpload&) = delete;

    // Record form: results go to `callback` with `userData`. A second call on
    // an initialised uploader changes nothing and gives true; a null callback
    // or an empty server URL gives false.
    [[nodiscard]] bool Init(UploadResultRecordCallback callback, const std::string& userName,
                            const std::string& module, const std::string& serverUrl, bool tocMode,
                            void* userData);
    // Plain form.
    [[nodiscard]] bool Init(UploadResultCallback callback, const std::string& userName,
                            const std::string& module, const std::string& serverUrl, bool tocMode);

    void SetResultCallback(UploadResultCallback callback);
    void SetResultCallback(UploadResultRecordCallback callback);
    void SetProgressCallback(UploadProgressCallback callback);
    void SetProgressCallback(UploadProgressCallbackEx callback);
    void SetProxy(const ProxySettings& settings);
    void SetPacUrl(const std::string& pacUrl);
    void SetSaveType(const std::string& saveType);
    void SetServerUrl(const std::string& serverUrl);
    [[nodiscard]] bool SetUploadUrl(const std::string& url);
    // Largest body of one data request (kMaxBodySize unless changed; 0 is
    // ignored). Lets tests see a file go in several bodies.
    void SetBodyLimit(std::uint64_t limit);
    // Time between two passes of the worker over the queue, which is when a
    // file added or left for a retry is taken up (kPassIntervalMs unless
    // changed; below 1 is ignored). Lets tests see retries without waiting a
    // second for each.
    void SetPassInterval(int milliseconds);

    void Start();
    void Stop();
    [[nodiscard]] bool AddFile(int fileId, const std::u16string& path);
    void CancelUpload(const std::u16string& path);
    std::string GetResultUrl() const;
    bool IsInitialised() const { return m_bInitialised; }
    void UnInitUpLoad();

    // The addresses in use (for callers that show them, and tests).
    std::string GetUploadAddress() const;
    std::string GetProgressAddress() const;
    std::string GetCancelAddress() const;

    static int ParseReply(const std::string& reply, std::string& argument) {
        return ParseUploadReply(reply, argument);
    }

protected:
    // The record behind the data requests' read callback.
    struct BodyContext : ReadBodyContext {
        CHttpUpload* pUploader = nullptr;
    };

    void Reset();
    // What both forms of Init do once the callback is stored.
    bool FinishInit(const std::string& userName, const std::string& module,
                    const std::string& serverUrl, bool tocMode, void* userData);
    // The state of the file in hand (speed, counts, id, path, digest, cancel).
    void ResetFileState();
    void WorkerLoop();
    void UploadNextFile();
    // Result 0, or FileMissing, FileEmpty, DigestFailed, HeaderValueRefused.
    int BuildHeaders(const std::string& command, const std::u16string& path,
                     std::vector<std::string>& lines);
    std::string MakeHeaderLine(UploadHeaderKind kind, const std::string& value) const;
    std::string MakeFileNameLine(const std::u16string& fileName);
    int SendFileData(const std::u16string& path, std::string& argument);
    static size_t ReadBody(char* buffer, size_t size, size_t count, void* context);
    size_t ReadBodyPiece(char* buffer, size_t size);
    void ReportResult(int fileId, int code, const std::string& text = std::string(),
                      std::uint64_t value = 0);
    void RemoveFile(const std::u16string& path);
    // A request object with the proxy settings whose transfers end as soon as
    // `abort` says so.
    HttpCurl NewRequest(std::function<bool()> abort) const;
    // The same for the worker's requests: they end on a shutdown or a cancel
    // of the current file.
    HttpCurl NewWorkerRequest() const;
    // The scheme, host and upload address as they stand now (SetServerUrl may
    // change them from another thread while a file is sent).
    struct ServerTarget {
        std::string strScheme;
        std::string strHost;
        std::string strUploadUrl;
    };
    ServerTarget CurrentTarget() const;
    // Tells the server that the current file was cancelled, when CancelUpload
    // asked for it; on the worker's thread, so that the caller never waits
    // for the server.
    void SendCancelNotice();

    // Progress (http_upload_progress.cpp).
    void PrepareTransfer(std::uint64_t startPosition);
    void ReportProgress(int fileId, void* userData, double total, double sent, double speed);
    void CallProgress(int fileId, double total, double sent, double speed);
    double GetSpeed();
    static void ProgressPollLoop(CHttpUpload* uploader, int fileId);
    // True while the poller should go on.
    bool QueryServerProgress(int fileId);
    // Flow control: false when the body must be aborted; `allowed` receives
    // how many bytes may go now.
    bool WaitForServer(std::uint64_t& allowed);
    bool AbortRequested();
    // Called before each piece of a body is read, with the file position.
    // Tests slow a transfer down with it.
    virtual void BeforeBodyPiece(std::uint64_t /*position*/) {}

    // Callbacks and caller data; set by the caller's thread before Start.
    UploadResultCallback m_fnResult;
    UploadResultRecordCallback m_fnResultRecord;
    UploadProgressCallback m_fnProgress;
    UploadProgressCallbackEx m_fnProgressEx;
    void* m_pUserData = nullptr;

    // Seconds a cancel notice may take in all.
    static constexpr int kCancelNoticeTimeout = 5;

    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bCancelCurrent{false};  // written under m_cancelLock
    bool m_bCancelNotice = false;               // guarded by m_cancelLock
    std::string m_strCancelNoticeUrl;           // guarded by m_cancelLock
    std::atomic<bool> m_bWorkerRunning{false};
    bool m_bHttps = false;                      // guarded by m_stateLock
    std::atomic<bool> m_bShutdown{false};       // written under m_condMutex
    std::atomic<bool> m_bStopRequested{false};  // written under m_condMutex

    std::map<std::u16string, int> m_mapFiles;  // guarded by m_tableLock
    std::string m_strUserName;
    std::string m_strModule;
    std::string m_strScheme = "http://";         // guarded by m_stateLock
    std::string m_strHost;                       // guarded by m_stateLock
    std::string m_strPath = kDefaultUploadPath;  // guarded by m_stateLock
    std::string m_strUploadUrl;                  // guarded by m_stateLock
    std::string m_strCancelUrl;                  // guarded by m_stateLock
    std::string m_strProgressUrl;                // guarded by m_stateLock
    std::string m_strTocMode = "0";
    std::string m_strProxyServer;    // guarded by m_stateLock
    std::string m_strProxyUserName;  // guarded by m_stateLock
    std::string m_strProxyPassword;  // guarded by m_stateLock
    std::string m_strPacUrl;         // guarded by m_stateLock
    std::string m_strResultUrl;      // guarded by m_stateLock
    std::string m_strSaveType = "0";
    std::string m_strUuid = "None";
    std::string m_strSource = "None";

    std::mutex m_condMutex;
    std::condition_variable m_cond;
    mutable std::recursive_mutex m_tableLock;
    std::recursive_mutex m_cancelLock;
    mutable std::recursive_mutex m_stateLock;
    std::recursive_mutex m_progressLock;

    // Thread groups: created by Init, joined and dropped by UnInitUpLoad.
    std::mutex m_groupLock;
    bool m_bGroups = false;                  // guarded by m_groupLock
    std::vector<std::thread> m_workerGroup;  // guarded by m_groupLock
    // A poller that has ended is joined when the next one starts.
    std::vector<EndingThread> m_pollerGroup;  // guarded by m_groupLock

    int m_nProxyPort = 0;  // guarded by m_stateLock
    int m_nProxyKind = 0;  // guarded by m_stateLock
    int m_nUseType = 1;    // guarded by m_stateLock
    std::uint64_t m_nBodyLimit = kMaxBodySize;
    std::atomic<int> m_nPassIntervalMs{kPassIntervalMs};

    // Per file; written by the worker thread.
    bool m_bBodySent = false;
    std::atomic<std::uint64_t> m_nTotal{0};
    std::atomic<std::uint64_t> m_nPosition{0};
    std::uint64_t m_nStartPosition = 0;  // guarded by m_stateLock
    std::uint64_t m_nBodyBytes = 0;
    std::uint64_t m_nBodyLength = 0;  // declared length of the current body
    std::uint64_t m_nTransferBytes = 0;
    std::int64_t m_nTransferStart = 0;    // whole seconds; guarded by m_stateLock
    std::int64_t m_nFirstReportTick = 0;  // milliseconds; guarded by m_stateLock
    int m_nCurrentId = 0;                 // guarded by m_stateLock
    std::string m_strProgressId;          // guarded by m_stateLock
    double m_dSpeed = 0;
    std::u16string m_strCurrentPath;  // guarded by m_stateLock
    std::string m_strDigest;
    int m_nFileFd = -1;  // the current file during a data transfer
    std::string m_strVolumeTag;
    bool m_bRecordMode = false;
    std::atomic<bool> m_bModeDecided{false};
    std::atomic<bool> m_bServerMode{false};
    std::atomic<bool> m_bPollerStarted{false};
    std::uint64_t m_nServerCount = 0;  // guarded by m_progressLock
    bool m_bStalled = false;           // guarded by m_progressLock
    bool m_bPolled = false;  // a poll of this transfer has answered; guarded by m_progressLock
};
