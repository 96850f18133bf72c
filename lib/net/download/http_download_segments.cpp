// Segmented downloads: up to one thread per segment fetches a byte range into
// the data file, added while they raise the rate; a thread that runs out of
// work takes the next segment that nobody fetches, or splits the largest one
// that is left; the state file is saved every few seconds so that a later run (after a
// failure, a cancel or a killed process) continues where this one stood.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

#include "net/http/download_reply.h"
#include "net/download/download_state.h"
#include "net/download/download_target.h"
#include "net/http/http_curl.h"
#include "net/download/http_download.h"
#include "platform/files/no_inherit_file.h"
#include "platform/core/log.h"

namespace {

constexpr uint64_t kSplitThreshold = 2097152;  // 2 MiB: smaller remainders are not split
constexpr int kRetryWaitMs = 2000;
// A state save at most this long or this many bytes after the previous one.
constexpr int64_t kSaveIntervalMs = 250;
constexpr uint64_t kSaveBytes = 4 << 20;
// libcurl's receive buffer of a segment request. A fast source fills it in
// one read, and each piece costs the writer a system call and the file's
// locks: with 1 MiB instead of 128 KiB, a download from a local server takes
// a third less time and CPU.
constexpr int kSegmentBufferSize = 1024 * 1024;
// The segment threads are added one at a time: once the newest has its first
// bytes (or after kRampFirstBytesMs), the writes are timed over windows of
// kRampWindowMs, and the next thread comes in the first window in which they
// kept the data file busy less than kRampWriteBusy of the time. The system
// writes a file for one writer at a time: from a fast source (on the same
// machine or nearby) one connection keeps it busy, and more would only cost
// CPU; from a slow or rate-limited one every connection adds to the rate.
constexpr int kRampWindowMs = 250;
constexpr int kRampFirstBytesMs = 1000;
constexpr double kRampWriteBusy = 0.5;

uint64_t NowSeconds() { return static_cast<uint64_t>(std::time(nullptr)); }

int NowMillisecondPart() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    return static_cast<int>(duration_cast<milliseconds>(now).count() % 1000);
}

bool RegularFileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

}  // namespace

// The writer data of one segment request.
struct SegmentContext {
    CHttpDownload* pDownloader = nullptr;
    int nFileId = 0;
    std::shared_ptr<DownloadTask> pTask;
    size_t nSegment = 0;
    std::shared_ptr<std::mutex> pLock;  // the file's lock, kept alive by the request
    std::string strStatePath;
    uint64_t nRequestStart = 0;  // where the segment stood when the request was made
    bool bChecked = false;       // the reply was looked at
    bool bRefused = false;       // the reply was not the range asked for
    long nReplyStatus = -1;      // the status of that reply
    bool bStopped = false;       // ended because of a cancel or a complete segment
    bool bWriteFailed = false;   // the data file refused a seek, write or flush
    uint64_t nAccepted = 0;      // bytes of this request stored

    static size_t Write(char* data, size_t size, size_t count, void* context);
};

namespace {

// Whether a reply to a range request is of another version of the file than
// the one the download started with: another size, another ETag or
// Last-Modified, or the whole file (a 200 is what If-Range brings when the
// version it names is gone). A 200 that names the same strong ETag is a
// server or proxy that ignores ranges, not a new file.
bool IsOtherVersion(const DownloadReplyInfo& reply, const DownloadTask& task) {
    if (reply.nStatus == 206 && reply.bHasRange && reply.nTotal >= 0 &&
        static_cast<uint64_t>(reply.nTotal) != task.nSize) {
        return true;
    }
    if (reply.nStatus != 200 && reply.nStatus != 206) return false;
    if (!task.strETag.empty() && !reply.strETag.empty() && reply.strETag != task.strETag)
        return true;
    if (!task.strLastModifiedText.empty() && !reply.strLastModified.empty() &&
        reply.strLastModified != task.strLastModifiedText) {
        return true;
    }
    if (reply.nStatus == 200) {
        const bool sameTag = !task.strETag.empty() && reply.strETag == task.strETag;
        return !sameTag;
    }
    return false;
}

bool WriteAt(int fd, const char* data, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

size_t SegmentContext::Write(char* data, size_t size, size_t count, void* context) {
    auto* ctx = static_cast<SegmentContext*>(context);
    const size_t bytes = size * count;
    const size_t refuse = bytes == 0 ? 1 : 0;  // any value other than `bytes` ends the request
    CHttpDownload& downloader = *ctx->pDownloader;
    DownloadTask& task = *ctx->pTask;
    if (task.bCancelRequested || downloader.m_bCancel || task.bVersionChanged) {
        task.bStoppedByWriter = true;
        ctx->bStopped = true;
        return refuse;
    }
    size_t store = 0;
    uint64_t offset = 0;
    {
        std::lock_guard<std::mutex> guard(*ctx->pLock);
        DownloadSegment& segment = task.segments[ctx->nSegment];
        if (segment.nPosition >= segment.nEnd) {
            task.bStoppedByWriter = true;
            ctx->bStopped = true;
            return refuse;
        }
        if (!ctx->bChecked) {
            // Only the bytes that were asked for may go into the file: a 206
            // of the same version whose range starts where the segment stands.
            // A reply of another version ends the whole run (the file starts
            // afresh); a whole file of the same version, an error page or
            // another range is refused.
            ctx->bChecked = true;
            const DownloadReplyInfo* reply = CurrentDownloadReply();
            if (reply != nullptr && IsOtherVersion(*reply, task)) {
                task.bVersionChanged = true;
                downloader.WakeWaiters();  // the threads waiting to ask again end now
                ctx->bRefused = true;
                ctx->nReplyStatus = reply->nStatus;
                return refuse;
            }
            const bool wanted =
                reply != nullptr && reply->nStatus == 206 && reply->bHasRange &&
                reply->nFirst == ctx->nRequestStart &&
                (reply->nTotal < 0 || static_cast<uint64_t>(reply->nTotal) == task.nSize);
            if (!wanted) ctx->bRefused = true;
            ctx->nReplyStatus = reply != nullptr ? reply->nStatus : -1;
        }
        if (ctx->bRefused) return refuse;
        const uint64_t room = segment.nEnd - segment.nPosition;
        store = room < bytes ? static_cast<size_t>(room) : bytes;
        offset = segment.nPosition;
    }

    // Only this thread moves the segment's position, so the bytes can go to
    // the file without the file's lock; a split meanwhile only lowers the end,
    // and the bytes past it are the same ones the other segment writes. The
    // writes of the segments take turns on a lock of their own: the system
    // serialises writes to one file anyway, and it does so by spinning.
    bool written = false;
    {
        std::lock_guard<std::mutex> writeGuard(task.writeLock);
        const auto start = std::chrono::steady_clock::now();
        written = WriteAt(task.nDataFd, data, store, offset);
        task.nWriteMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
    }
    if (!written) {
        ctx->bWriteFailed = true;
        task.bWriteFailed = true;
        return refuse;
    }

    std::lock_guard<std::mutex> guard(*ctx->pLock);
    DownloadSegment& segment = task.segments[ctx->nSegment];
    task.nBytesDone += store;
    if (task.nBytesDone > task.nSize) task.nBytesDone = task.nSize;
    task.nRunBytes += store;
    task.nBytesSinceSave += store;
    ctx->nAccepted += store;

    const int nowMs = NowMillisecondPart();
    const int lastMs = downloader.m_nLastProgressMs.load();
    if (nowMs - lastMs > 100 || lastMs - nowMs > 100) {
        downloader.m_nLastProgressMs = nowMs;
        if (downloader.m_fnProgress != nullptr) {
            double speed = 0;
            const uint64_t now = NowSeconds();
            if (task.nRunStart != 0 && now > task.nRunStart) {
                speed =
                    static_cast<double>(task.nRunBytes) / static_cast<double>(now - task.nRunStart);
            }
            downloader.m_fnProgress(ctx->nFileId, static_cast<double>(task.nSize),
                                    static_cast<double>(task.nBytesDone), speed,
                                    downloader.m_pUserData);
        }
    }

    const bool firstBytes = segment.bReceived == 0;
    segment.nPosition += store;
    // The reply runs past the segment (the range asked for one byte more, or
    // the segment was split while these bytes were written).
    const bool pastEnd = store < bytes || segment.nPosition > segment.nEnd;
    if (segment.nPosition > segment.nEnd) segment.nPosition = segment.nEnd;
    segment.bReceived = 1;
    const bool ended = segment.nPosition >= segment.nEnd;

    // The state is saved as soon as a segment has its first bytes, then every
    // quarter second or 4 MiB, and when a segment ends, so that a killed
    // process loses little. Every byte it names was written above (pwrite
    // hands it to the system, which keeps it whatever becomes of us).
    const int64_t now = SteadyMs();
    if (firstBytes || ended || task.nBytesSinceSave >= kSaveBytes ||
        now - task.nLastSaveMs >= kSaveIntervalMs) {
        task.nLastSaveMs = now;
        task.nLastSave = NowSeconds();
        task.nBytesSinceSave = 0;
        (void)task.SaveState(downloader, ctx->strStatePath);  // the previous state stays on failure
    }
    if (pastEnd) {
        segment.bDone = true;
        return refuse;
    }
    return bytes;
}

bool CHttpDownload::DownloadSegmented(int fileId, const TaskPtr& task, bool resume) {
    const std::string statePath = task->strLocalPath + ".cfg";
    const std::string dataPath = task->strLocalPath + ".dwn";

    if (resume) {
        std::FILE* probe = v7::platform::OpenFileNoInherit(statePath.c_str(), "rb");
        if (probe == nullptr) {
            DropTask(fileId);
            Report(fileId, kDownloadStateNotRead, statePath);
            return false;
        }
        std::fclose(probe);
        // The state is trusted only when it is whole and matches both the
        // server's file and the data file; otherwise the download starts again.
        uint64_t dataSize = 0;
        if (!task->LoadState(statePath, GetMaxSegments()) || !RegularFileSize(dataPath, dataSize) ||
            dataSize != task->nSize) {
            resume = false;
            ::unlink(statePath.c_str());
            ::unlink(dataPath.c_str());
        }
    }
    if (!resume) {
        task->segments.clear();
        task->nSegmentCount = 0;
        task->nBytesDone = 0;
        if (!CreateDataFile(dataPath, task->nSize)) {
            DropTask(fileId);
            Report(fileId, kDownloadCannotCreate, dataPath);
            return false;
        }
        if (!task->SaveState(*this, statePath)) {
            DropTask(fileId);
            Report(fileId, kDownloadStateNotWritten, statePath);
            return false;
        }
    }

    task->nDataFd = ::open(dataPath.c_str(), O_RDWR | O_CLOEXEC);
    if (task->nDataFd < 0) {
        DropTask(fileId);
        Report(fileId, kDownloadCannotCreate, dataPath);
        return false;
    }
    task->nRunBytes = 0;
    task->bFailed = false;
    task->bWriteFailed = false;
    task->bStoppedByWriter = false;
    task->nRetryCount = 0;
    task->nLastSaveMs = SteadyMs();
    task->nBytesSinceSave = 0;

    task->bRunAborted = false;
    RunSegmentThreads(task, fileId);

    const int data = task->nDataFd;
    task->nDataFd = -1;
    if (::close(data) != 0) task->bWriteFailed = true;

    if (task->bVersionChanged) {
        // Bytes of two versions may be in the data file: none of it is kept.
        ::unlink(statePath.c_str());
        ::unlink(dataPath.c_str());
        return true;
    }
    if (m_bCancel) return true;
    if (task->bCancelRequested) {
        ::unlink(statePath.c_str());
        ::unlink(dataPath.c_str());
        return true;
    }
    if (task->bRunAborted) {
        task->bFailed = true;
        // A state that cannot be saved leaves the previous one for the next run.
        if (!task->bWriteFailed) (void)task->SaveState(*this, statePath);
        return true;
    }
    bool complete = !task->bWriteFailed;
    for (const DownloadSegment& segment : task->segments) {
        if (segment.nPosition < segment.nEnd) complete = false;
    }
    if (!complete) {
        task->bFailed = true;
        // Keep the latest positions for the next run; the data is flushed.
        if (!task->bWriteFailed) (void)task->SaveState(*this, statePath);  // as above
        return true;
    }
    task->bFailed = false;
    // The data carries the server's time before it takes the name: a run stopped
    // right after the move leaves a file that the next run knows as finished.
    if (task->nLastModified >= 0) SetDownloadModificationTime(dataPath, task->nLastModified);
    ::unlink(task->strLocalPath.c_str());
    if (std::rename(dataPath.c_str(), task->strLocalPath.c_str()) != 0) {
        DropTask(fileId);
        Report(fileId, kDownloadCannotMove, dataPath);
        return false;
    }
    ::unlink(statePath.c_str());
    return true;
}

void CHttpDownload::RunSegmentThreads(const TaskPtr& task, int fileId) {
    FileLock lock;
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        auto lockIt = m_fileLocks.find(fileId);
        if (lockIt == m_fileLocks.end()) return;
        lock = lockIt->second;
    }
    {
        std::lock_guard<std::mutex> guard(task->rampLock);
        task->nRunningThreads = 0;
    }
    task->nWriteMicroseconds = 0;
    std::vector<std::thread> threads;
    auto startOne = [&]() {
        {
            std::lock_guard<std::mutex> guard(task->rampLock);
            ++task->nRunningThreads;
        }
        try {
            threads.emplace_back(&CHttpDownload::SegmentLoop, this, fileId);
            return true;
        } catch (const std::system_error& e) {
            // The system has no thread to spare: this run of the file ends
            // (the started ones stop at once), the process goes on.
            V7_LOG_ERROR("download", "no thread for a segment: %s", e.what());
            std::lock_guard<std::mutex> guard(task->rampLock);
            --task->nRunningThreads;
            task->bRunAborted = true;
            return false;
        }
    };
    auto stopped = [&]() {
        return m_bCancel || task->bCancelRequested || task->bRunAborted || task->bVersionChanged;
    };
    // Waits up to `ms` or until a thread ends; the number still running.
    auto waitRunning = [&](int ms) {
        std::unique_lock<std::mutex> guard(task->rampLock);
        const int before = task->nRunningThreads;
        task->rampWake.wait_for(guard, std::chrono::milliseconds(ms),
                                [&] { return task->nRunningThreads < before; });
        return task->nRunningThreads;
    };
    auto receivingCount = [&]() {
        std::lock_guard<std::mutex> guard(*lock);
        size_t count = 0;
        for (const DownloadSegment& segment : task->segments) {
            if (segment.bActive && segment.bReceived != 0) ++count;
        }
        return count;
    };
    auto runningCount = [&]() {
        std::lock_guard<std::mutex> guard(task->rampLock);
        return task->nRunningThreads;
    };

    // At most one thread is started per planned segment, as many as there
    // are segments in all: a thread that gives up on a failed request is
    // replaced by the next while any are left, whatever the writes.
    const size_t planned = task->nSegmentCount > 0 ? static_cast<size_t>(task->nSegmentCount) : 1;
    task->bOutOfWork = false;
    bool ramping = startOne();
    while (ramping && threads.size() < planned && !stopped() && !task->bOutOfWork) {
        const int started = runningCount();
        // The newest thread's connection is made and its first bytes are in.
        const int64_t asked = SteadyMs();
        int running = started;
        while (running == started && receivingCount() < static_cast<size_t>(started) &&
               SteadyMs() - asked < kRampFirstBytesMs && !stopped()) {
            running = waitRunning(10);
        }
        // Then one more while the writes leave the data file idle half of the
        // time, or at once when a thread has given up.
        bool add = running < started;
        while (!add && !stopped() && !task->bOutOfWork) {
            const int64_t busyBefore = task->nWriteMicroseconds.load();
            const int64_t start = SteadyMs();
            running = waitRunning(kRampWindowMs);
            if (running < started) {
                add = true;
                break;
            }
            const int64_t elapsedUs = (SteadyMs() - start) * 1000;
            const double busy = static_cast<double>(task->nWriteMicroseconds.load() - busyBefore) /
                                static_cast<double>(elapsedUs > 0 ? elapsedUs : 1);
            add = busy < kRampWriteBusy;
        }
        if (!add || stopped() || task->bOutOfWork) break;
        ramping = startOne();
    }
    for (auto& thread : threads) thread.join();
}

void CHttpDownload::SegmentLoop(int fileId) {
    // However the thread ends, the worker that adds threads hears of it.
    struct Leaving {
        DownloadTask* pTask = nullptr;
        ~Leaving() {
            if (pTask == nullptr) return;
            {
                std::lock_guard<std::mutex> guard(pTask->rampLock);
                --pTask->nRunningThreads;
            }
            pTask->rampWake.notify_all();
        }
    } leaving;

    TaskPtr task;
    FileLock lock;
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        auto taskIt = m_tasks.find(fileId);
        auto lockIt = m_fileLocks.find(fileId);
        if (taskIt == m_tasks.end() || lockIt == m_fileLocks.end()) return;
        task = taskIt->second;
        lock = lockIt->second;
    }
    leaving.pTask = task.get();
    for (;;) {
        if (task->bRunAborted || task->bVersionChanged) return;
        size_t index = 0;
        std::string range;
        {
            std::lock_guard<std::mutex> guard(*lock);
            auto& segments = task->segments;
            bool picked = false;
            for (size_t i = 0; i < segments.size(); ++i) {
                if (!segments[i].bActive && segments[i].nPosition < segments[i].nEnd) {
                    index = i;
                    picked = true;
                    break;
                }
            }
            if (!picked) {
                size_t largest = 0;
                uint64_t largestLeft = 0;
                for (size_t i = 0; i < segments.size(); ++i) {
                    const uint64_t left = segments[i].nEnd - segments[i].nPosition;
                    if (left > largestLeft) {
                        largestLeft = left;
                        largest = i;
                    }
                }
                if (largestLeft <= kSplitThreshold) {
                    task->bFailed = false;
                    task->bOutOfWork = true;
                    return;
                }
                bool found = false;
                for (size_t i = 0; i < segments.size(); ++i) {
                    if (!segments[i].bActive && segments[i].nPosition >= segments[i].nEnd) {
                        index = i;
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    task->bOutOfWork = true;
                    return;
                }
                DownloadSegment& big = segments[largest];
                const uint64_t half = (big.nEnd - big.nPosition) / 2;
                segments[index].nPosition = big.nPosition + half;
                segments[index].nEnd = big.nEnd;
                big.nEnd = segments[index].nPosition;
            }
            DownloadSegment& segment = segments[index];
            segment.bActive = true;
            segment.bReceived = 0;
            segment.bDone = false;
            if (segment.nEnd > task->nSize) segment.nEnd = task->nSize;
            if (segment.nPosition > segment.nEnd) segment.nPosition = segment.nEnd;
            range = std::to_string(segment.nPosition) + "-" + std::to_string(segment.nEnd);
        }

        // A fresh key per request, so that no cache hands back an old reply.
        std::string url = task->strUrl;
        url += url.find('?') == std::string::npos ? "?Rand=" : "&Rand=";
        url += std::to_string(NowSeconds());

        SegmentContext ctx;
        ctx.pDownloader = this;
        ctx.nFileId = fileId;
        ctx.pTask = task;
        ctx.nSegment = index;
        ctx.pLock = lock;
        ctx.strStatePath = task->strLocalPath + ".cfg";
        {
            std::lock_guard<std::mutex> guard(*lock);
            ctx.nRequestStart = task->segments[index].nPosition;
        }
        // Each range names the version the download continues: a server whose
        // file has changed answers with the whole new file instead (200),
        // which the writer sees and refuses.
        std::vector<std::string> headers;
        if (!task->strETag.empty()) {
            headers.push_back("If-Range: " + task->strETag);
        } else if (!task->strLastModifiedText.empty()) {
            headers.push_back("If-Range: " + task->strLastModifiedText);
        }
        const ConnectionPool::Lease lease = m_connections.Take();
        HttpCurl http = NewRequest(task, lease);
        int status = -1;
        std::string error;
        const bool ok = http.DownloadEx(
            url, std::string(), false, status, error, m_nTransferStall.load(), nullptr, "", "", 0,
            headers.empty() ? nullptr : &headers, &SegmentContext::Write, &ctx, range,
            kSegmentBufferSize, &task->segments[index].bReceived);
        bool segmentDone = false;
        bool segmentComplete = false;
        {
            std::lock_guard<std::mutex> guard(*lock);
            DownloadSegment& segment = task->segments[index];
            segment.bActive = false;
            segmentDone = segment.bDone;
            segmentComplete = segment.nPosition >= segment.nEnd;
        }
        if (task->bCancelRequested || m_bCancel || task->bRunAborted || task->bVersionChanged)
            return;

        // A request counts as a success only when it stored bytes or ended
        // because the segment was complete; an accepted reply without data
        // would otherwise be asked again and again.
        if (!ctx.bRefused && !ctx.bWriteFailed &&
            (ctx.bStopped || segmentDone || segmentComplete || (ok && ctx.nAccepted > 0))) {
            std::lock_guard<std::mutex> guard(*lock);
            task->nRetryCount = 0;
            continue;
        }
        // A refused body counts by the reply's status: a 404 page like any
        // failed transfer, the whole file or another range as a failed attempt
        // of the same kind, other error pages end this thread at once. A data
        // file that refuses writes will not mend by asking again.
        int failure = status;
        if (ctx.bRefused) {
            failure = ctx.nReplyStatus == 200 || ctx.nReplyStatus == 206 ? 404 : ctx.nReplyStatus;
        }
        const bool retryable = !ctx.bWriteFailed && failure == 404;
        bool retry = false;
        if (retryable) {
            std::lock_guard<std::mutex> guard(*lock);
            if (task->nRetryCount < 20 * task->nSegmentCount) {
                ++task->nRetryCount;
                retry = true;
            }
        }
        if (retry) {
            // A reply of another version (to another thread) ends the run at
            // once: it starts afresh only when every thread has ended.
            if (WaitForStop(kRetryWaitMs, &task->bCancelRequested, &task->bVersionChanged) ||
                m_bCancel || task->bRunAborted) {
                if (task->bVersionChanged) return;
                std::lock_guard<std::mutex> guard(*lock);
                task->bFailed = true;
                return;
            }
            continue;
        }
        std::lock_guard<std::mutex> guard(*lock);
        task->bFailed = true;
        return;
    }
}
