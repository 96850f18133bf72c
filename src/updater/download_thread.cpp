#include "download_thread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "net/download/http_download.h"
#include "patch_check.h"
#include "platform/core/log.h"

namespace {

constexpr int kMaxParallel = 10;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsPathByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static const std::string kKept = "-._~!$&'()*+,;=:@/";
    return kKept.find(static_cast<char>(c)) != std::string::npos;
}

// Creates the folders below `base`, one level after the other.
bool MakeFolders(const std::string& base, const std::vector<std::string>& folders) {
    std::string path = base;
    for (const std::string& folder : folders) {
        path += "/" + folder;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

}  // namespace

std::string EncodeUriPath(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsPathByte(c) ||
            (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]))) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kDigits[c >> 4];
            encoded += kDigits[c & 15];
        }
    }
    return encoded;
}

std::string PatchDownloadUrl(const DownloadThreadSettings& settings, const PatchFile& file) {
    const std::string relative = PatchRelativePath(file);
    if (relative.empty() || settings.strServer.empty()) return std::string();
    return std::string(settings.bHttps ? "https://" : "http://") + settings.strServer +
           "/morvanex-idm/patch/" + EncodeUriPath(relative) + ".bin";
}

CDownloadThread::CDownloadThread(CUpdaterState& state, std::vector<PatchFile> files,
                                 DownloadThreadSettings settings, EventSink sink)
    : m_state(state),
      m_files(std::move(files)),
      m_settings(std::move(settings)),
      m_fnSink(std::move(sink)) {}

CDownloadThread::~CDownloadThread() { Join(); }

void CDownloadThread::Send(const DownloadEventData& event) const {
    if (m_fnSink) m_fnSink(event);
}

void CDownloadThread::OnResult(DownloadResult* result, void* self) {
    static_cast<CDownloadThread*>(self)->HandleResult(result->nFileId, result->nStatus);
}

void CDownloadThread::OnProgress(int fileId, double total, double done, double /*speed*/,
                                 void* self) {
    auto* thread = static_cast<CDownloadThread*>(self);
    {
        const std::lock_guard<std::mutex> lock(thread->m_rowMutex);
        if (fileId < 0 || static_cast<size_t>(fileId) >= thread->m_rows.size() ||
            thread->m_rows[fileId].bSettled) {
            return;
        }
    }
    thread->Send({kDownloadEventProgress, fileId, total, done, false});
}

void CDownloadThread::HandleResult(int row, int status) {
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || m_rows[row].bSettled) return;
    }
    // Reports of a stop are no failure of the file.
    if (status == kDownloadAborted || (status == kDownloadCancelled && m_state.IsStopping()))
        return;
    const PatchFile& file = m_files[row];
    const std::string target = PatchTargetPath(m_settings.strPatchDir, file);
    if (status == kDownloadDone) {
        std::string reason;
        if (CheckPatchFile(target, file, reason)) {
            {
                const std::lock_guard<std::mutex> lock(m_rowMutex);
                m_rows[row].bSettled = true;
            }
            Send({kDownloadEventArrived, row, 0, 0, false});
            Reported(row, false);
            return;
        }
        // What does not match the manifest is never left for the installation.
        V7_LOG_ERROR("updater", "download of %s refused: %s", file.strName.c_str(), reason.c_str());
        ::unlink(target.c_str());
    }
    Failed(row, status == kDownloadServerBusy);
}

void CDownloadThread::Failed(int row, bool downloaderRetries) {
    bool final = false;
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        Row& state = m_rows[row];
        // A row the run has given up already (EndAtLoss) is reported once.
        if (state.bSettled) return;
        if (state.nAttempts >= m_settings.nMaxAttempts) {
            final = true;
            state.bSettled = true;
            state.bCancel = downloaderRetries;
        } else if (downloaderRetries) {
            // The downloader keeps the file queued and asks again itself.
            ++state.nAttempts;
        }
    }
    // A retry waits for the loop's next look, which keeps a failing file from being
    // asked for again at once.
    if (!final && !downloaderRetries) m_state.QueueRetry(row);
    Send({kDownloadEventFailed, row, 0, 0, final});
    if (final) Reported(row, true);
}

void CDownloadThread::Reported(int row, bool lost) {
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        m_rows[row].bReported = true;
        // Only a loss already told can end the run (EndAtLoss), and a row that has
        // ended may end it too.
        if (lost && m_nLostRow < 0) m_nLostRow = row;
        m_bLoopWake = true;
    }
    m_loopWake.notify_all();
}

bool CDownloadThread::AddDownload(CHttpDownload& downloader, int row) {
    const PatchFile& file = m_files[row];
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        ++m_rows[row].nAttempts;
        m_rows[row].nSeenBytes = 0;
    }
    const std::string target = PatchTargetPath(m_settings.strPatchDir, file);
    const std::string url = PatchDownloadUrl(m_settings, file);
    if (target.empty() || url.empty() || !MakeFolders(m_settings.strPatchDir, file.folders))
        return false;
    // A stale copy, and partial files of an earlier run, would be taken for
    // this download.
    ::unlink(target.c_str());
    ::unlink((target + ".cfg").c_str());
    ::unlink((target + ".dwn").c_str());
    return downloader.AddFile(row, url, target);
}

bool CDownloadThread::EndAtLoss() {
    std::vector<int> unsettled;
    int lost = -1;
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        if (!m_settings.bEndAtFirstLoss || m_nLostRow < 0) return false;
        lost = m_nLostRow;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].bSettled) continue;
            m_rows[row].bSettled = true;
            unsettled.push_back(static_cast<int>(row));
        }
    }
    V7_LOG_ERROR(
        "updater",
        "%s could not be downloaded; the files of the list are installed together or not at all, so the "
        "other %zu files not yet downloaded are not fetched",
        m_files[lost].strName.c_str(), static_cast<size_t>(unsettled.size()));
    for (const int row : unsettled) Send({kDownloadEventFailed, row, 0, 0, true});
    return true;
}

std::vector<int> CDownloadThread::ReportGrowth() {
    std::vector<int> oversize;
    for (size_t row = 0; row < m_files.size(); ++row) {
        struct stat info {};
        const std::string target = PatchTargetPath(m_settings.strPatchDir, m_files[row]);
        if (target.empty() || ::stat(target.c_str(), &info) != 0 || info.st_size <= 0) continue;
        const auto size = static_cast<uint64_t>(info.st_size);
        {
            const std::lock_guard<std::mutex> lock(m_rowMutex);
            Row& state = m_rows[row];
            if (state.bSettled || size == state.nSeenBytes) continue;
            state.nSeenBytes = size;
        }
        if (size > m_files[row].nSize) {
            oversize.push_back(static_cast<int>(row));
            continue;
        }
        Send({kDownloadEventProgress, static_cast<int>(row),
              static_cast<double>(m_files[row].nSize), static_cast<double>(size), false});
    }
    return oversize;
}

void CDownloadThread::Entry() {
    const int count = static_cast<int>(m_files.size());
    {
        const std::lock_guard<std::mutex> lock(m_rowMutex);
        m_rows.assign(m_files.size(), Row());
    }
    if (::mkdir(m_settings.strPatchDir.c_str(), 0700) != 0 && errno != EEXIST) {
        V7_LOG_ERROR("updater", "cannot create the patch folder %s",
                     m_settings.strPatchDir.c_str());
    }

    auto downloader = std::make_unique<CHttpDownload>();
    if (!downloader->Init(&CDownloadThread::OnResult, this)) {
        V7_LOG_ERROR("updater", "the downloader cannot start");
    }
    downloader->SetProgressCallback(&CDownloadThread::OnProgress);
    downloader->SetMaxDownloads(kMaxParallel);
    downloader->SetMaxSegments(1);
    downloader->SetReplaceExisting(true);
    downloader->SetTransferStallTimeout(m_settings.nStallSeconds);
    downloader->SetProxy(m_settings.proxy);
    // Files of a list that came over https arrive over https, or fail.
    downloader->SetKeepTls(true);

    // A file the downloader will not take (a refused manifest entry among
    // them) fails at once and for good: a new attempt would be refused alike.
    auto addOrFail = [&](int row) {
        if (AddDownload(*downloader, row)) return;
        {
            const std::lock_guard<std::mutex> lock(m_rowMutex);
            m_rows[row].nAttempts = m_settings.nMaxAttempts;
        }
        Failed(row, false);
    };
    for (int row = 0; row < count; ++row) addOrFail(row);
    downloader->Start();

    bool stopped = false;
    for (;;) {
        if (m_state.IsStopping()) {
            downloader->Cancel();
            stopped = true;
            break;
        }
        if (EndAtLoss()) {
            downloader->Cancel();
            break;
        }
        for (const int row : m_state.TakeRetries()) {
            if (row >= 0 && row < count) addOrFail(row);
        }
        std::vector<int> release;
        bool settled = true;
        {
            const std::lock_guard<std::mutex> lock(m_rowMutex);
            for (int row = 0; row < count; ++row) {
                if (m_rows[row].bCancel) {
                    release.push_back(row);
                    m_rows[row].bCancel = false;
                }
                settled = settled && m_rows[row].bSettled && m_rows[row].bReported;
            }
        }
        for (const int row : release) downloader->CancelFile(row);
        for (const int row : ReportGrowth()) {
            V7_LOG_ERROR("updater", "download of %s exceeds its size",
                         m_files[row].strName.c_str());
            downloader->CancelFile(row);
        }
        // Every row is settled and the downloader holds nothing more.
        if (settled && release.empty() && downloader->HasFailed()) break;
        // A row that settles ends the wait early, so that the end of the last
        // file is not left waiting for the next look.
        std::unique_lock<std::mutex> lock(m_rowMutex);
        m_loopWake.wait_for(lock, kPollInterval, [this] { return m_bLoopWake; });
        m_bLoopWake = false;
    }
    downloader->Abort();
    if (!stopped) m_state.RunUnlessStopping([&] { Send({kDownloadEventEnd, count, 0, 0, false}); });
    downloader->Stop();
}
