#pragma once
// The resumable downloader: a queue of files, each named by the caller's id,
// fetched on threads of its own. A scheduler thread starts one file worker per
// file up to a limit; a file whose server reports its size is fetched in byte
// ranges by up to one thread per segment (added while the data file can take
// more) into a data file beside the target, with a state file that lets a
// later run continue; other files are fetched whole.
// Results and progress go to the caller's callbacks, on the downloader's threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/download/connection_pool.h"
#include "net/http/ending_thread.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"

class CHttpDownload;

// The outcome of one file, handed to the result callback by address.
struct DownloadResult {
    int nFileId = 0;
    int nStatus = 0;      // see DownloadStatus
    std::string strText;  // final path on success; a file name or HTTP status for some failures
    uint64_t nValue = 0;  // size of the final file on success
};

// Result statuses.
enum DownloadStatus : int {
    kDownloadDone = 0,
    kDownloadCancelled = 1,  // CancelFile
    kDownloadFailed = 2,
    kDownloadRefused = 3,       // a 3xx answer, or too many 5xx answers
    kDownloadServerBusy = 4,    // a 5xx answer; the file stays queued
    kDownloadCannotCreate = 6,  // data file or target cannot be created
    kDownloadStateNotWritten = 7,
    kDownloadStateNotRead = 9,
    kDownloadCannotMove = 10,
    kDownloadRetryable = 12,
    kDownloadAborted = 13,  // Cancel or Stop
    // The file on the server changed during the download a second time (the
    // first change starts the file afresh); nothing of it is kept.
    kDownloadChanged = 14,
};

using DownloadResultCallback = void (*)(DownloadResult* result, void* userData);
using DownloadProgressCallback = void (*)(int fileId, double total, double done, double speed,
                                          void* userData);

// One byte range of a segmented file.
struct DownloadSegment {
    int nIndex = 0;
    uint64_t nPosition = 0;  // next byte to fetch and write
    uint64_t nEnd = 0;       // just past the segment; complete when position == end
    bool bActive = false;    // a segment thread fetches it
    bool bDone = false;      // the writer saw data beyond the end and ended the request
    char bReceived = 0;      // data arrived for the current request (the request's stop flag)
};

// One queued file. Fields of a file in progress belong to its worker and its
// segment threads; the segment list, counters and data-file writes are guarded
// by the file's lock from the downloader's lock table.
struct DownloadTask {
    std::string strUrl;            // trimmed by AddFile and never changed after it
    std::string strLocalPath;      // the target; replaced by the chosen name
    uint64_t nSize = 0;            // total length; 0 for a whole-file download
    uint64_t nBytesDone = 0;       // all runs, at most the size
    uint64_t nRunBytes = 0;        // this run
    uint64_t nRunStart = 0;        // calendar seconds
    uint64_t nLastSave = 0;        // calendar seconds
    int64_t nLastSaveMs = 0;       // steady clock, milliseconds; file lock
    uint64_t nBytesSinceSave = 0;  // stored since the last state save; file lock
    int nDataFd = -1;              // the open data file; each write names its offset
    std::mutex writeLock;          // the segments' writes to the data file, one at a time
    // The version of the file that the information request saw: a range
    // request after it names it (If-Range), and a reply of another version
    // ends the run.
    std::string strETag;  // strong ETag, or empty
    std::string strLastModifiedText;
    std::atomic<bool> bVersionChanged{false};
    int nVersionRestarts = 0;
    std::atomic<bool> bCancelRequested{false};
    bool bInProgress = false;  // table lock
    // This run of the file ends (its segment threads could not all start);
    // the partial files stay for a later run.
    std::atomic<bool> bRunAborted{false};
    std::atomic<bool> bStoppedByWriter{false};
    std::atomic<bool> bFailed{false};
    std::atomic<bool> bWriteFailed{false};  // the data file refused a write, seek or flush
    int nRetryCount = 0;
    int nSegmentCount = 0;
    // The segment threads of this run, added one at a time until the writes
    // keep the data file busy (see RunSegmentThreads).
    std::mutex rampLock;
    std::condition_variable rampWake;            // a segment thread ended
    int nRunningThreads = 0;                     // rampLock
    std::atomic<int64_t> nWriteMicroseconds{0};  // time spent in writes to the data file
    std::atomic<bool> bOutOfWork{false};         // a thread found nothing left to fetch
    int64_t nLastModified = -1;                  // the server's time of the file; -1 unknown
    std::vector<DownloadSegment> segments;

    // Writes the state file (planning the segments first when there are none).
    // False when the file cannot be written completely.
    [[nodiscard]] bool SaveState(const CHttpDownload& downloader, const std::string& path);
    // Reads the segments and bytes done back. False when the file cannot be
    // read, is malformed, lists more than `segmentLimit` segments, or does not
    // match this task (its URL, its size and ranges inside the size that do
    // not overlap, and the server's time of the file when both sides know it).
    [[nodiscard]] bool LoadState(const std::string& path, int segmentLimit);
};

class CHttpDownload {
public:
    // Keeps a busy server from being asked again and again.
    static constexpr int kServerBusyPauseMs = 1000;

    CHttpDownload();
    virtual ~CHttpDownload();
    CHttpDownload(const CHttpDownload&) = delete;
    CHttpDownload& operator=(const CHttpDownload&) = delete;

    [[nodiscard]] bool Init(DownloadResultCallback callback, void* userData);
    void SetProgressCallback(DownloadProgressCallback callback);
    void SetMaxDownloads(int count);
    void SetMaxSegments(int count);
    void SetReplaceExisting(bool replace);
    // Seconds a transfer may connect, or go without data, before it fails
    // (60 unless set; values below 1 keep it).
    void SetTransferStallTimeout(int seconds);
    // The pause after a busy server's answer (a 5xx) before the file is asked
    // for again: kServerBusyPauseMs unless set; values below 1 keep it. Lets
    // tests see the whole run of busy answers without waiting a second each.
    void SetServerBusyPause(int milliseconds);
    void SetProxy(const ProxySettings& settings);
    // A file asked for over https is fetched over https alone: a redirect to
    // another scheme fails it (HttpCurl::SetKeepTls).
    void SetKeepTls(bool on) { m_bKeepTls = on; }

    // Queues a file. False before Init, for a URL already queued, and for a
    // local path that is empty, ends in a separator or names a folder.
    [[nodiscard]] bool AddFile(int fileId, const std::string& url, const std::string& localPath);

    void Start();
    // Removes a waiting file at once (reported as cancelled on the caller's
    // thread); a file in progress is stopped and reported by its worker.
    void CancelFile(int fileId);
    void Cancel();
    bool IsFinished() const;
    bool HasFailed() const;  // true when nothing is queued
    // Lets the scheduler end once the queue is empty, and waits for it.
    void Abort();
    // Stops every thread and joins them all.
    void Stop();

    int GetMaxSegments() const { return m_nSegmentLimit; }

    // Seconds since 1970 (UTC) of an HTTP date; -1 when the text is not one.
    static int64_t ParseLastModified(const std::string& text);
    // The folder part of a path: the text before the last separator that is not
    // the path's last character; the whole path when there is none.
    static std::string GetParentFolder(const std::string& path);

private:
    friend struct DownloadTask;
    friend struct SegmentContext;
    using TaskPtr = std::shared_ptr<DownloadTask>;
    using FileLock = std::shared_ptr<std::mutex>;

    void Reset();
    void SchedulerLoop();
    // Takes the scheduler threads out of the list and joins them.
    void JoinSchedulers();
    void FileWorker(std::shared_ptr<std::atomic<bool>> finished);
    void DownloadNextFile();
    // One pass over a file, from the information request to its report.
    // True, with nothing reported, when the file changed on the server
    // during the pass (bVersionChanged) and its partial files are gone.
    bool DownloadFileOnce(int fileId, const TaskPtr& task);
    // The whole-file path. Answers false when it has reported the file itself.
    bool DownloadWholeFile(int fileId, const TaskPtr& task);
    // The segmented path: fills the data file with up to one thread per segment.
    // Answers false when it has reported the file itself.
    bool DownloadSegmented(int fileId, const TaskPtr& task, bool resume);
    void SegmentLoop(int fileId);
    // Starts the segment threads of a run one by one and joins them all.
    void RunSegmentThreads(const TaskPtr& task, int fileId);
    void FinishReport(int fileId, const TaskPtr& task, int64_t lastModified);
    void Report(int fileId, int status, const std::string& text = std::string(),
                uint64_t value = 0);
    // Removes a task that no worker owns; false when it is unknown or in progress.
    bool RemoveTask(int fileId);
    // Removes the task of the calling worker.
    void DropTask(int fileId);
    // A request object with the proxy settings and an abort check that ends
    // its transfers on Stop, Cancel or a cancel of the task, and the kept
    // connections of `lease` (none: it connects afresh).
    HttpCurl NewRequest(const TaskPtr& task, const ConnectionPool::Lease& lease) const;
    // Waits on the condition up to `ms`; true when Stop, Cancel, `alsoStop` or
    // `orStop` ended the wait (whoever sets one of those calls WakeWaiters).
    bool WaitForStop(int ms, const std::atomic<bool>* alsoStop = nullptr,
                     const std::atomic<bool>* orStop = nullptr);
    void WakeWaiters();
    // Lets the scheduler look at the queue again now (a file was queued, a
    // worker ended, Abort was called).
    void NudgeScheduler();

    std::atomic<bool> m_bAllSucceeded{true};
    DownloadResultCallback m_fnResult = nullptr;
    DownloadProgressCallback m_fnProgress = nullptr;
    void* m_pUserData = nullptr;
    int m_nProxyPort = 0;  // m_settingsLock
    int m_nProxyKind = 0;  // m_settingsLock
    int m_nUseType = 1;    // m_settingsLock
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bFinish{false};
    bool m_bReplace = false;
    std::atomic<bool> m_bKeepTls{false};

    mutable std::mutex m_tableLock;
    std::map<int, TaskPtr> m_tasks;       // m_tableLock
    std::map<int, FileLock> m_fileLocks;  // m_tableLock

    // The proxy settings, read by every request of the workers.
    mutable std::mutex m_settingsLock;
    std::string m_strProxyServer;          // m_settingsLock
    std::string m_strProxyUserName;        // m_settingsLock
    std::string m_strProxyPassword;        // m_settingsLock
    std::string m_strSystemPacUrl;         // m_settingsLock
    std::atomic<bool> m_bPacInUse{false};  // a system script decides the proxy
    std::atomic<int> m_nFileLimit{5};
    std::atomic<int> m_nSegmentLimit{10};
    std::atomic<int> m_nTransferStall{60};
    std::atomic<int> m_nServerBusyPauseMs{kServerBusyPauseMs};
    std::atomic<int> m_nActiveWorkers{0};
    std::atomic<int> m_nLastProgressMs{0};

    std::mutex m_waitLock;
    std::condition_variable m_condition;
    bool m_bStopWake = false;       // m_waitLock
    bool m_bSchedulerWake = false;  // m_waitLock

    // The run's kept connections, at most one per file fetched at once: the
    // information request and the transfers of a file, and the files after it,
    // go over the same few connections.
    ConnectionPool m_connections;

    std::mutex m_threadLock;
    std::vector<std::thread> m_schedulerThreads;  // m_threadLock
    std::vector<EndingThread> m_workerThreads;    // m_threadLock
};
