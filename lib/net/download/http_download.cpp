// The downloader's queue, its scheduler and its lifecycle.

#include "net/download/http_download.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <system_error>

namespace fs = std::filesystem;

// Files wait in a table keyed by id, and one scheduler thread starts worker threads for them up to
// a limit. A worker takes one file, ends, and nudges the scheduler through a flag under
// m_waitLock; Stop, Cancel and Abort wake it through the same condition. The table, the proxy
// settings, the thread lists and the wake flags have separate locks. Init must come before AddFile
// and Start, and after a Stop a new Init is needed, which empties the queue.
CHttpDownload::CHttpDownload() { Reset(); }

CHttpDownload::~CHttpDownload() {
    if (m_bInitialised) Stop();
    // Threads that ran after Abort or Cancel without a Stop.
    std::lock_guard<std::mutex> guard(m_threadLock);
    JoinAllThreads(m_workerThreads);
    JoinAllThreads(m_schedulerThreads);
}

// Runs from the constructor and again from Init, so limits, proxy, callbacks and the replace
// choice set before Init are lost. The stall timeout, the busy pause and the TLS choice are not
// touched and carry over.
void CHttpDownload::Reset() {
    m_bInitialised = false;
    m_bRunning = false;
    m_bCancel = false;
    m_bFinish = false;
    m_bReplace = false;
    m_fnResult = nullptr;
    m_fnProgress = nullptr;
    m_pUserData = nullptr;
    m_nFileLimit = 5;
    m_nSegmentLimit = 10;
    m_nActiveWorkers = 0;
    m_bAllSucceeded = true;
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_bStopWake = false;
        m_bSchedulerWake = false;
    }
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        m_tasks.clear();
        m_fileLocks.clear();
    }

    std::string server, bypass, pacUrl;
    int port = 0;
    // Asked before m_settingsLock is taken; of the four results only the script URL is used.
    GetSystemProxySettings(server, port, bypass, pacUrl);
    {
        std::lock_guard<std::mutex> guard(m_settingsLock);
        m_strProxyServer.clear();
        m_strProxyUserName.clear();
        m_strProxyPassword.clear();
        m_nProxyPort = 0;
        m_nProxyKind = 0;
        m_nUseType = 1;
        m_strSystemPacUrl = pacUrl;
    }
    m_bPacInUse = !pacUrl.empty();
    if (m_bPacInUse) {
        m_nFileLimit = 1;
        m_nSegmentLimit = 1;
    }
    m_connections.Clear();
    m_connections.SetLimit(m_nFileLimit);
}

// A second call while initialised returns true and keeps the first callback and user data. A null
// callback fails, but only after Reset has cleared the previous state.
bool CHttpDownload::Init(DownloadResultCallback callback, void* userData) {
    if (m_bInitialised) return true;
    Reset();
    if (callback == nullptr) return false;
    m_fnResult = callback;
    m_pUserData = userData;
    // Set last, since AddFile and Start take it as the sign that the callback is in place.
    m_bInitialised = true;
    return true;
}

// The pointer has no lock and Init clears it, so set it after Init and before Start.
void CHttpDownload::SetProgressCallback(DownloadProgressCallback callback) {
    m_fnProgress = callback;
}

// A count of 0 or less keeps the current limit, and a proxy script overrides the count: with one
// in use, 8 becomes 1. Lowering the limit ends no running worker; the scheduler just starts none
// until the number falls below it.
void CHttpDownload::SetMaxDownloads(int count) {
    if (count > 0) m_nFileLimit = count;
    if (m_bPacInUse) m_nFileLimit = 1;
    m_connections.SetLimit(m_nFileLimit);
}

void CHttpDownload::SetMaxSegments(int count) {
    if (count > 0) m_nSegmentLimit = count;
    if (m_bPacInUse) m_nSegmentLimit = 1;
}

void CHttpDownload::SetReplaceExisting(bool replace) { m_bReplace = replace; }

void CHttpDownload::SetTransferStallTimeout(int seconds) {
    if (seconds >= 1) m_nTransferStall = seconds;
}

void CHttpDownload::SetServerBusyPause(int milliseconds) {
    if (milliseconds >= 1) m_nServerBusyPauseMs = milliseconds;
}

// The strings and the use type are replaced each time, while a port or kind of 0 or less keeps the
// earlier value: after 8080, settings with port 0 leave 8080.
void CHttpDownload::SetProxy(const ProxySettings& settings) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_strProxyServer = settings.strServer;
    m_strProxyUserName = settings.strUserName;
    m_strProxyPassword = settings.strPassword;
    if (settings.nPort > 0) m_nProxyPort = settings.nPort;
    if (settings.nKind > 0) m_nProxyKind = settings.nKind;
    m_nUseType = settings.nUseType;
}

namespace {

std::string Trimmed(const std::string& text) {
    // The locale form of isspace takes a plain char, so bytes above 127 in UTF-8 text are valid
    // input; the C form is undefined for negative values.
    const std::locale locale;
    size_t begin = 0;
    while (begin < text.size() && std::isspace(text[begin], locale)) ++begin;
    size_t end = text.size();
    while (end > begin && std::isspace(text[end - 1], locale)) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool CHttpDownload::AddFile(int fileId, const std::string& url, const std::string& localPath) {
    if (!m_bInitialised) return false;
    // The URL is stored in its final form here, once: workers read it while
    // later calls compare with it, so nobody may change it afterwards.
    const std::string trimmedUrl = Trimmed(url);
    std::lock_guard<std::mutex> guard(m_tableLock);
    // A linear search, because the table is keyed by id and not by URL.
    for (const auto& entry : m_tasks) {
        if (entry.second->strUrl == trimmedUrl) return false;
    }
    if (localPath.empty()) return false;
    const char last = localPath.back();
    if (last == '/' || last == '\\') return false;
    std::error_code ec;
    const bool isFolder = fs::is_directory(fs::path(localPath), ec);
    // A target that does not exist yet is the normal case but still sets an error code, so these
    // two codes pass; another error, such as denied access, rejects the file.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        std::printf("Error:%s\n", ec.message().c_str());
        std::fflush(stdout);
        return false;
    }
    if (isFolder) return false;
    if (m_tasks.count(fileId) != 0) return true;  // the first entry stays
    auto task = std::make_shared<DownloadTask>();
    task->strUrl = trimmedUrl;
    task->strLocalPath = Trimmed(localPath);
    m_tasks.emplace(fileId, std::move(task));
    // Entered and erased together with the task under m_tableLock, so both tables hold the same
    // ids.
    m_fileLocks.emplace(fileId, std::make_shared<std::mutex>());
    // Takes m_waitLock while m_tableLock is held, so code that holds m_waitLock must not take
    // m_tableLock.
    NudgeScheduler();
    return true;
}

void CHttpDownload::Start() {
    if (!m_bInitialised || m_bRunning) return;
    m_bCancel = false;
    m_bFinish = false;
    // Set before the thread exists, so a second Start returns early and IsFinished does not answer
    // true in the gap.
    m_bRunning = true;
    std::lock_guard<std::mutex> guard(m_threadLock);
    m_schedulerThreads.emplace_back(&CHttpDownload::SchedulerLoop, this);
}

bool CHttpDownload::WaitForStop(int ms, const std::atomic<bool>* alsoStop,
                                const std::atomic<bool>* orStop) {
    std::unique_lock<std::mutex> lock(m_waitLock);
    // The predicate is tested before sleeping, so a stop that came earlier ends the wait at once;
    // a plain timeout gives false.
    return m_condition.wait_for(lock, std::chrono::milliseconds(ms), [this, alsoStop, orStop] {
        return m_bStopWake || m_bCancel || (alsoStop != nullptr && *alsoStop) ||
               (orStop != nullptr && *orStop);
    });
}

void CHttpDownload::NudgeScheduler() {
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        // Remembers a nudge that arrives while the scheduler is in the middle of a pass and not
        // waiting.
        m_bSchedulerWake = true;
    }
    m_condition.notify_all();
}

void CHttpDownload::WakeWaiters() {
    // Taking the lock orders the flag set before it with a waiter's check.
    { std::lock_guard<std::mutex> guard(m_waitLock); }
    m_condition.notify_all();
}

HttpCurl CHttpDownload::NewRequest(const TaskPtr& task, const ConnectionPool::Lease& lease) const {
    HttpCurl http;
    http.UseConnections(lease.Cache());
    http.SetKeepTls(m_bKeepTls);
    {
        // One lock over all fields keeps a request from mixing the server of one SetProxy call
        // with the password of another.
        std::lock_guard<std::mutex> guard(m_settingsLock);
        http.SetPacUrl(m_strSystemPacUrl);
        http.SetProxy(MakeProxySettings(m_strProxyServer, m_strProxyUserName, m_strProxyPassword,
                                        m_nProxyPort, m_nProxyKind, m_nUseType));
    }
    // Stop, Cancel and CancelFile end a transfer at once, even one whose
    // server has gone silent.
    std::weak_ptr<DownloadTask> weakTask = task;
    // The task is held weakly, so a request does not keep a dropped task alive, and a task that is
    // gone does not count as an abort. The check also uses this, so the request must end before
    // the downloader does.
    http.SetAbortCheck([this, weakTask] {
        if (m_bCancel) return true;
        const std::shared_ptr<DownloadTask> owned = weakTask.lock();
        return owned != nullptr &&
               (owned->bCancelRequested || owned->bRunAborted || owned->bVersionChanged);
    });
    return http;
}

void CHttpDownload::SchedulerLoop() {
    for (;;) {
        size_t queued = 0;
        {
            std::lock_guard<std::mutex> guard(m_tableLock);
            queued = m_tasks.size();
        }
        const int active = m_nActiveWorkers.load();
        bool started = false;
        // The table includes files in progress, so active equal to queued means no file lacks a
        // worker. With 3 files and a limit of 5, the passes at 0, 1 and 2 active start one each
        // and the pass at 3 waits.
        if (queued > 0 && static_cast<size_t>(active) < queued && active < m_nFileLimit &&
            !m_bCancel) {
            // The count goes up before the thread exists, so that the next pass
            // never sees a started worker as missing.
            ++m_nActiveWorkers;
            auto finished = std::make_shared<std::atomic<bool>>(false);
            std::lock_guard<std::mutex> guard(m_threadLock);
            JoinEndedThreads(m_workerThreads);
            EndingThread worker;
            worker.pEnded = finished;
            worker.thread = std::thread(&CHttpDownload::FileWorker, this, finished);
            m_workerThreads.push_back(std::move(worker));
            started = true;
        }
        // Woken by whatever changes the answer of the pass above (a file
        // queued, a worker ended, Abort, Cancel, Stop); the time limit is only
        // a safety net. After a start the next pass comes at once, so that
        // several files start together.
        bool stopped = false;
        {
            std::unique_lock<std::mutex> lock(m_waitLock);
            if (!started) {
                m_condition.wait_for(lock, std::chrono::seconds(1), [this] {
                    return m_bStopWake || m_bCancel || m_bSchedulerWake;
                });
            }
            // Cleared just before the next look at the queue, so a nudge that came during this
            // pass still leads to a new pass.
            m_bSchedulerWake = false;
            stopped = m_bStopWake;
        }
        if (stopped || m_bCancel) break;
        bool empty = false;
        {
            std::lock_guard<std::mutex> guard(m_tableLock);
            empty = m_tasks.empty();
        }
        // An empty table is not enough: a worker drops its task before it reports, so the count
        // shows whether a result callback may still be running.
        if (m_nActiveWorkers.load() == 0 && m_bFinish && empty) break;
    }
    m_bRunning = false;
}

// The count must drop before the nudge, or the scheduler could look again, still see the limit
// reached and go back to sleep.
void CHttpDownload::FileWorker(std::shared_ptr<std::atomic<bool>> finished) {
    DownloadNextFile();
    --m_nActiveWorkers;
    *finished = true;
    NudgeScheduler();
}

void CHttpDownload::CancelFile(int fileId) {
    if (RemoveTask(fileId)) {
        Report(fileId, kDownloadCancelled);
    } else {
        WakeWaiters();  // a worker of that file may be waiting to retry
    }
}

// Returns without waiting. Files that no worker has taken stay queued without a report, and a
// Start after the scheduler has ended goes on with them.
void CHttpDownload::Cancel() {
    m_bCancel = true;
    WakeWaiters();
}

bool CHttpDownload::IsFinished() const { return !m_bRunning && m_bAllSucceeded; }

bool CHttpDownload::HasFailed() const {
    std::lock_guard<std::mutex> guard(m_tableLock);
    return m_tasks.empty();
}

// Blocks until the queue has drained or a cancel ends the scheduler. Calling it from a result
// callback would hang, as the scheduler waits for that same worker to end.
void CHttpDownload::Abort() {
    m_bFinish = true;
    NudgeScheduler();
    JoinSchedulers();
}

void CHttpDownload::JoinSchedulers() {
    std::vector<std::thread> schedulers;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        // Swapped out so that the join runs without m_threadLock, which the scheduler needs to
        // start a worker.
        schedulers.swap(m_schedulerThreads);
    }
    JoinAllThreads(schedulers);
}

void CHttpDownload::Stop() {
    if (!m_bInitialised) return;
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_bStopWake = true;
    }
    m_condition.notify_all();
    // Needed besides m_bStopWake, because the abort check of a running transfer reads only this
    // flag.
    m_bCancel = true;
    // The scheduler first: once it has ended no new worker can appear.
    JoinSchedulers();
    std::vector<EndingThread> workers;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        workers.swap(m_workerThreads);
    }
    JoinAllThreads(workers);
    // Only after the workers are joined, since they hold leases from this pool.
    m_connections.Clear();
    m_bRunning = false;
    m_bInitialised = false;
}

bool CHttpDownload::RemoveTask(int fileId) {
    std::lock_guard<std::mutex> guard(m_tableLock);
    auto it = m_tasks.find(fileId);
    if (it == m_tasks.end()) return false;
    // A worker claims a file under the same lock, so a cancel either removes the file before the
    // claim or leaves this flag for the worker to find.
    if (it->second->bInProgress) {
        it->second->bCancelRequested = true;
        return false;
    }
    m_tasks.erase(it);
    m_fileLocks.erase(fileId);
    return true;
}

void CHttpDownload::DropTask(int fileId) {
    std::lock_guard<std::mutex> guard(m_tableLock);
    m_tasks.erase(fileId);
    m_fileLocks.erase(fileId);
}

void CHttpDownload::Report(int fileId, int status, const std::string& text, uint64_t value) {
    // A busy server does not count against the run, because its file stays queued and gets another
    // report later.
    if (status != kDownloadDone && status != kDownloadServerBusy) m_bAllSucceeded = false;
    DownloadResult result;
    result.nFileId = fileId;
    result.nStatus = status;
    result.strText = text;
    result.nValue = value;
    // The result lives on this stack frame, so the callback must copy what it wants to keep.
    if (m_fnResult != nullptr) m_fnResult(&result, m_pUserData);
}

int64_t CHttpDownload::ParseLastModified(const std::string& text) {
    if (text.empty()) return -1;
    // Thu, 01 Jan 1970 00:01:00 GMT gives 60; text that curl cannot read gives -1.
    const time_t value = curl_getdate(text.c_str(), nullptr);
    return value == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(value);
}

std::string CHttpDownload::GetParentFolder(const std::string& path) {
    // /data/x.bin gives /data, /x.bin gives an empty string, and x.bin has no separator and comes
    // back whole.
    for (char separator : {'\\', '/'}) {
        const size_t pos = path.rfind(separator);
        if (pos != std::string::npos && pos + 1 != path.size()) return path.substr(0, pos);
    }
    return path;
}
