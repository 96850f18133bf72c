// One file of the downloader from start to report: the information request,
// the server's answer, the local name, the transfer and the report.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "net/download/download_target.h"
#include "net/http/http_curl.h"
#include "net/download/http_download.h"
#include "platform/files/no_inherit_file.h"

namespace fs = std::filesystem;

namespace {

// A worker claims one waiting file, asks the server about it, and lets the status choose between a
// segmented transfer, a whole-file transfer and an early report. The local name is settled only
// after that answer, because size and time feed the choice. Methods that return false have already
// reported the file or put it back in the queue; true passes it on to the caller. On the final
// paths the task leaves the table before its report, so the callback can queue the same URL or id
// again.
constexpr int kInfoAttempts = 5;
constexpr int kMaxServerBusy = 20;

uint64_t NowSeconds() { return static_cast<uint64_t>(std::time(nullptr)); }

// On failure the size is left as it was.
bool FileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// Creates the folders above `path` when they are missing.
bool EnsureParentFolder(const std::string& path) {
    const std::string parent = CHttpDownload::GetParentFolder(path);
    // A bare name such as x.bin comes back unchanged and /x.bin gives an empty parent; neither has
    // a folder to create.
    if (parent == path || parent.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return true;
    // Another worker may create the same folder meanwhile, so success is judged by the folder
    // being there and not by who made it.
    fs::create_directories(parent, ec);
    return !ec && fs::is_directory(parent, ec);
}

}  // namespace

void CHttpDownload::DownloadNextFile() {
    int fileId = 0;
    TaskPtr task;
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        // The map is ordered by id, so the lowest waiting id goes first. Setting bInProgress under
        // the table lock keeps two workers from taking the same file.
        for (auto& entry : m_tasks) {
            if (!entry.second->bInProgress) {
                fileId = entry.first;
                task = entry.second;
                task->bInProgress = true;
                break;
            }
        }
    }
    // The file the scheduler counted may have been cancelled or taken by another worker since.
    if (!task) return;

    // A file that changes on the server while it is fetched is started afresh
    // once; the second change fails it.
    for (;;) {
        if (!DownloadFileOnce(fileId, task)) return;
        if (!task->bVersionChanged) return;
        if (m_bCancel || task->bCancelRequested) {
            FinishReport(fileId, task, -1);
            return;
        }
        // The first change finds 0 here and raises it to 1 below; a second change finds 1 and ends
        // the file.
        if (task->nVersionRestarts >= 1) {
            DropTask(fileId);
            Report(fileId, kDownloadChanged);
            return;
        }
        ++task->nVersionRestarts;
        // Must be cleared before the next pass, because the abort check of each new request would
        // otherwise end it at once.
        task->bVersionChanged = false;
        task->segments.clear();
        task->nSegmentCount = 0;
        task->nBytesDone = 0;
        task->nRetryCount = 0;
    }
}

bool CHttpDownload::DownloadFileOnce(int fileId, const TaskPtr& task) {
    // Information: the size and time of the file, a few attempts apart.
    int status = 0;
    uint64_t totalLength = 0;
    std::string lastModifiedText;
    std::string etag;
    bool informed = false;
    for (int attempt = 0; attempt < kInfoAttempts && !informed; ++attempt) {
        // Five attempts have at most four pauses of one second between them, and a cancel cuts a
        // pause short.
        if (attempt > 0 && (WaitForStop(1000, &task->bCancelRequested) || m_bCancel)) break;
        if (task->bCancelRequested) break;
        // Declared before the request so that it is destroyed after it: the request uses the
        // lease's connections. Both end with the attempt, so no connection is held during the
        // pause.
        const ConnectionPool::Lease lease = m_connections.Take();
        HttpCurl http = NewRequest(task, lease);
        std::string error;
        informed = http.GetFileInfo(task->strUrl, error, totalLength, lastModifiedText, etag,
                                    status, "", "");
    }
    // The cancel checks come before the test of informed, since an aborted request also brings no
    // information and would be reported as failed.
    if (m_bCancel) {
        FinishReport(fileId, task, -1);
        return false;
    }
    if (task->bCancelRequested) {
        // No local name was chosen yet: nothing of ours is on the disk.
        DropTask(fileId);
        Report(fileId, kDownloadCancelled);
        return false;
    }
    if (!informed) {
        DropTask(fileId);
        Report(fileId, kDownloadFailed);
        return false;
    }

    bool segmented = false;
    // Segments need both a 206 and a known length. A 200, a 206 without length and a 416 match no
    // branch here and go on to the whole-file path.
    if (status == 206 && totalLength > 0) {
        segmented = true;
    } else if (status >= 300 && status <= 399) {
        DropTask(fileId);
        Report(fileId, kDownloadRefused);
        return false;
    } else if (status >= 500) {
        // Tested before the increment: counting from 0, 21 busy answers put the file back and the
        // next one drops it.
        if (task->nRetryCount > kMaxServerBusy) {
            DropTask(fileId);
            Report(fileId, kDownloadRefused);
            return false;
        }
        ++task->nRetryCount;
        // The scheduler hands the file to the next worker at once: the pause
        // that keeps a busy server from being asked again and again is here.
        if (WaitForStop(m_nServerBusyPauseMs, &task->bCancelRequested) && task->bCancelRequested &&
            !m_bCancel) {
            DropTask(fileId);
            Report(fileId, kDownloadCancelled);
            return false;
        }
        {
            // The file goes back for another worker, so this one must not touch the task
            // afterwards. A cancel that arrived just before is kept in bCancelRequested and found
            // by the next pass.
            std::lock_guard<std::mutex> guard(m_tableLock);
            task->bInProgress = false;
        }
        Report(fileId, kDownloadServerBusy);
        return false;
    } else if (status >= 400 && status <= 499 && status != 416) {
        DropTask(fileId);
        Report(fileId, kDownloadFailed);
        return false;
    }

    task->nSize = segmented ? totalLength : 0;
    const int64_t lastModified = ParseLastModified(lastModifiedText);
    task->nLastModified = lastModified;
    // The text is kept as sent because If-Range needs the server's own wording. Of the tags tested
    // below, "abc" is kept, W/"abc" fails on its first character, and a lone quote fails the
    // length test.
    task->strLastModifiedText = lastModifiedText;
    // Only a strong ETag says that two replies hold the same bytes.
    task->strETag =
        etag.size() >= 2 && etag.front() == '"' && etag.back() == '"' ? etag : std::string();

    const TargetDecision target = ChooseDownloadTarget(task->strLocalPath, task->strUrl,
                                                       task->nSize, lastModified, m_bReplace);
    // Counts as success without a transfer, with the size of the existing file as the value.
    if (target.kind == TargetChoice::AlreadyThere) {
        DropTask(fileId);
        Report(fileId, kDownloadDone, target.strPath, target.nExistingSize);
        return false;
    }
    if (target.kind == TargetChoice::NoName) {
        DropTask(fileId);
        Report(fileId, kDownloadCannotCreate, target.strPath);
        return false;
    }
    // From here on the task carries the chosen name, and a restarted pass begins from it.
    task->strLocalPath = target.strPath;
    task->nRunStart = NowSeconds();
    task->nLastSave = task->nRunStart;

    if (segmented) {
        if (!DownloadSegmented(fileId, task, target.kind == TargetChoice::Resume)) return false;
        if (task->bVersionChanged) return true;
    } else {
        if (target.kind == TargetChoice::Resume) {
            // The server no longer gives ranges: the earlier partial files of
            // this URL are of no use.
            ::unlink((target.strPath + ".cfg").c_str());
            ::unlink((target.strPath + ".dwn").c_str());
        }
        if (!DownloadWholeFile(fileId, task)) return false;
    }
    FinishReport(fileId, task, lastModified);
    return false;
}

bool CHttpDownload::DownloadWholeFile(int fileId, const TaskPtr& task) {
    const std::string& target = task->strLocalPath;
    {
        // Append mode creates a missing file and leaves an existing one intact, so this finds out
        // whether the target can be written before the transfer is requested.
        std::FILE* probe = v7::platform::OpenFileNoInherit(target.c_str(), "ab+");
        if (probe == nullptr) {
            if (!EnsureParentFolder(target) ||
                (probe = v7::platform::OpenFileNoInherit(target.c_str(), "ab+")) == nullptr) {
                // The caller's pointer keeps the task alive after the drop, so target, a reference
                // into it, is still valid for the report.
                DropTask(fileId);
                Report(fileId, kDownloadCannotCreate, target);
                return false;
            }
        }
        std::fclose(probe);
    }

    const ConnectionPool::Lease lease = m_connections.Take();
    HttpCurl http = NewRequest(task, lease);
    // Stays -1 when no HTTP status arrives, and the report text is then empty.
    int status = -1;
    std::string error;
    const bool ok = http.DownloadFile(task->strUrl, target, false, status, error,
                                      m_nTransferStall.load(), nullptr, "", "");

    // Only a full reply is a finished file; anything else was removed by the
    // request and is reported here.
    const bool complete = ok && (status == 200 || status == 206 || status == 0);
    // Separates a transfer ended by our own abort check from a network failure; the former is left
    // to FinishReport, which knows whether it was a Cancel or a CancelFile.
    if (!complete && http.AbortRequested()) task->bStoppedByWriter = true;
    if (!complete && !task->bStoppedByWriter) {
        ::unlink(target.c_str());
        DropTask(fileId);
        const std::string text = status == -1 ? std::string() : std::to_string(status);
        // A 404 is final, while a 403 or a lost connection is reported as retryable; the text
        // carries the number, such as 403.
        Report(fileId, status == 404 ? kDownloadFailed : kDownloadRetryable, text);
        return false;
    }
    if (!complete) task->bFailed = true;
    return true;
}

void CHttpDownload::FinishReport(int fileId, const TaskPtr& task, int64_t lastModified) {
    int status = kDownloadDone;
    std::string text;
    uint64_t value = 0;
    // Tested first, so Cancel or Stop wins over a cancel of the single file and over a transfer
    // that has just completed, and the file on disk is left alone.
    if (m_bCancel) {
        status = kDownloadAborted;
    } else if (task->bCancelRequested) {
        ::unlink(task->strLocalPath.c_str());
        status = kDownloadCancelled;
    } else if (!task->bFailed) {
        if (lastModified >= 0) SetDownloadModificationTime(task->strLocalPath, lastModified);
        text = task->strLocalPath;
        // A target that is gone by now turns the success into a retryable failure, with the path
        // taken back out of the text.
        if (!FileSize(task->strLocalPath, value)) {
            status = kDownloadRetryable;
            text.clear();
            value = 0;
        }
    } else {
        // With 3 busy answers behind it the file is still worth another try; from 20 on it is
        // reported as failed.
        status = task->nRetryCount < 20 ? kDownloadRetryable : kDownloadFailed;
    }
    DropTask(fileId);
    Report(fileId, status, text, value);
}
