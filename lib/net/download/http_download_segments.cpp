// Segmented downloads: one thread per segment fetches its byte range into the
// data file; a thread that runs out of work splits the largest segment that is
// left; the state file is saved every few seconds so that a later run (after a
// failure, a cancel or a killed process) continues where this one stood.

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

#include "net/http/download_reply.h"
#include "net/download/download_state.h"
#include "net/http/http_curl.h"
#include "net/download/http_download.h"
#include "platform/no_inherit_file.h"

namespace {

constexpr uint64_t kSplitThreshold = 2097152;  // 2 MiB: smaller remainders are not split
constexpr int kRetryWaitMs = 2000;
constexpr uint64_t kSaveInterval = 5;  // seconds

uint64_t NowSeconds()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

int NowMillisecondPart()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    return static_cast<int>(duration_cast<milliseconds>(now).count() % 1000);
}

bool RegularFileSize(const std::string& path, uint64_t& size)
{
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

size_t SegmentContext::Write(char* data, size_t size, size_t count, void* context)
{
    auto* ctx = static_cast<SegmentContext*>(context);
    const size_t bytes = size * count;
    const size_t refuse = bytes == 0 ? 1 : 0;  // any value other than `bytes` ends the request
    CHttpDownload& downloader = *ctx->pDownloader;
    DownloadTask& task = *ctx->pTask;
    if (task.bCancelRequested || downloader.m_bCancel) {
        task.bStoppedByWriter = true;
        ctx->bStopped = true;
        return refuse;
    }
    std::lock_guard<std::mutex> guard(*ctx->pLock);
    DownloadSegment& segment = task.segments[ctx->nSegment];
    if (segment.nPosition >= segment.nEnd) {
        task.bStoppedByWriter = true;
        ctx->bStopped = true;
        return refuse;
    }
    if (!ctx->bChecked) {
        // Only the bytes that were asked for may go into the file: a 206 whose
        // range starts where the segment stands, of a file of the known size.
        // A whole file (200), an error page or another range is refused.
        ctx->bChecked = true;
        const DownloadReplyInfo* reply = CurrentDownloadReply();
        const bool wanted = reply != nullptr && reply->nStatus == 206 && reply->bHasRange &&
                            reply->nFirst == ctx->nRequestStart &&
                            (reply->nTotal < 0 || static_cast<uint64_t>(reply->nTotal) == task.nSize);
        if (!wanted) ctx->bRefused = true;
        ctx->nReplyStatus = reply != nullptr ? reply->nStatus : -1;
    }
    if (ctx->bRefused) return refuse;

    const uint64_t room = segment.nEnd - segment.nPosition;
    const size_t store = room < bytes ? static_cast<size_t>(room) : bytes;
    if (fseeko(task.pDataFile, static_cast<off_t>(segment.nPosition), SEEK_SET) != 0 ||
        std::fwrite(data, 1, store, task.pDataFile) != store) {
        ctx->bWriteFailed = true;
        task.bWriteFailed = true;
        return refuse;
    }
    task.nBytesDone += store;
    if (task.nBytesDone > task.nSize) task.nBytesDone = task.nSize;
    task.nRunBytes += store;
    ctx->nAccepted += store;

    const int nowMs = NowMillisecondPart();
    const int lastMs = downloader.m_nLastProgressMs.load();
    if (nowMs - lastMs > 100 || lastMs - nowMs > 100) {
        downloader.m_nLastProgressMs = nowMs;
        if (downloader.m_fnProgress != nullptr) {
            double speed = 0;
            const uint64_t now = NowSeconds();
            if (task.nRunStart != 0 && now > task.nRunStart) {
                speed = static_cast<double>(task.nRunBytes) / static_cast<double>(now - task.nRunStart);
            }
            downloader.m_fnProgress(ctx->nFileId, static_cast<double>(task.nSize),
                                    static_cast<double>(task.nBytesDone), speed, downloader.m_pUserData);
        }
    }

    segment.nPosition += store;
    segment.bReceived = 1;
    if (store < bytes) {
        // The reply runs past the segment (the range asked for one byte more,
        // or the segment was split meanwhile): this request is done.
        segment.bDone = true;
        return refuse;
    }
    const uint64_t now = NowSeconds();
    if (now >= task.nLastSave + kSaveInterval) {
        task.nLastSave = now;
        // The data first: the state may never claim bytes that are not there.
        if (std::fflush(task.pDataFile) != 0) {
            ctx->bWriteFailed = true;
            task.bWriteFailed = true;
            return refuse;
        }
        (void)task.SaveState(downloader, ctx->strStatePath);  // the previous state stays on failure
    }
    return bytes;
}

bool CHttpDownload::DownloadSegmented(int fileId, const TaskPtr& task, bool resume)
{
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

    task->pDataFile = v7::platform::OpenFileNoInherit(dataPath.c_str(), "rb+");
    if (task->pDataFile == nullptr) {
        DropTask(fileId);
        Report(fileId, kDownloadCannotCreate, dataPath);
        return false;
    }
    task->nRunBytes = 0;
    task->bFailed = false;
    task->bWriteFailed = false;
    task->bStoppedByWriter = false;
    task->nRetryCount = 0;

    task->bRunAborted = false;
    std::vector<std::thread> segmentThreads;
    for (int i = 0; i < task->nSegmentCount; ++i) {
        try {
            segmentThreads.emplace_back(&CHttpDownload::SegmentLoop, this, fileId);
        } catch (const std::system_error&) {
            // The system has no thread to spare: this run of the file ends
            // (the started ones stop at once), the process goes on.
            task->bRunAborted = true;
            break;
        }
    }
    for (auto& thread : segmentThreads) thread.join();

    std::FILE* data = task->pDataFile;
    task->pDataFile = nullptr;
    const bool flushed = std::fflush(data) == 0;
    if (std::fclose(data) != 0 || !flushed) task->bWriteFailed = true;

    if (m_bCancel) return true;
    if (task->bCancelRequested) {
        ::unlink(statePath.c_str());
        ::unlink(dataPath.c_str());
        return true;
    }
    if (task->bRunAborted) {
        task->bFailed = true;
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
        if (!task->bWriteFailed) (void)task->SaveState(*this, statePath);
        return true;
    }
    task->bFailed = false;
    ::unlink(task->strLocalPath.c_str());
    if (std::rename(dataPath.c_str(), task->strLocalPath.c_str()) != 0) {
        DropTask(fileId);
        Report(fileId, kDownloadCannotMove, dataPath);
        return false;
    }
    ::unlink(statePath.c_str());
    return true;
}

void CHttpDownload::SegmentLoop(int fileId)
{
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
    for (;;) {
        if (task->bRunAborted) return;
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
                if (!found) return;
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
        HttpCurl http = NewRequest(task);
        int status = -1;
        std::string error;
        const bool ok = http.DownloadEx(url, std::string(), false, status, error, m_nTransferStall.load(), nullptr, "", "",
                                        0, nullptr, &SegmentContext::Write, &ctx, range, 0,
                                        &task->segments[index].bReceived);
        bool segmentDone = false;
        bool segmentComplete = false;
        {
            std::lock_guard<std::mutex> guard(*lock);
            DownloadSegment& segment = task->segments[index];
            segment.bActive = false;
            segmentDone = segment.bDone;
            segmentComplete = segment.nPosition >= segment.nEnd;
        }
        if (task->bCancelRequested || m_bCancel || task->bRunAborted) return;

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
            if (WaitForStop(kRetryWaitMs, &task->bCancelRequested) || m_bCancel || task->bRunAborted) {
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
