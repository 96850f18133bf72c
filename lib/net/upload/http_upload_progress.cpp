// Progress of the uploader's data transfers: local reports from the read
// callback, or the server's own count from a poller thread, with the flow
// control that keeps the data close to that count.
#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "net/upload/http_upload.h"

namespace {

// Millisecond part of the time of the last local report passed on, shared by
// every uploader of the process.
std::atomic<int> g_nLastLocalReportMs{0};

std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t WallSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

int WallMillisecondPart() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() %
                            1000);
}

}  // namespace

void CHttpUpload::PrepareTransfer(std::uint64_t startPosition) {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    m_nStartPosition = startPosition;
    m_nFirstReportTick = 0;
    m_nTransferStart = WallSeconds();
    m_bModeDecided = false;
    m_bServerMode = false;
    m_bPollerStarted = false;
    // A count left from the previous file or transfer says nothing about this
    // one; the server holds what it told us to resume from.
    std::lock_guard<std::recursive_mutex> progress(m_progressLock);
    m_nServerCount = startPosition;
    m_bStalled = false;
    m_bPolled = false;
}

void CHttpUpload::CallProgress(int fileId, double total, double sent, double speed) {
    if (m_fnProgress) {
        m_fnProgress(fileId, total, sent, speed);
    } else if (m_fnProgressEx) {
        m_fnProgressEx(fileId, total, sent, speed, m_pUserData);
    }
}

void CHttpUpload::ReportProgress(int fileId, void* /*userData*/, double total, double sent,
                                 double speed) {
    std::int64_t firstTick = 0;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        if (m_nFirstReportTick == 0) {
            m_nFirstReportTick = SteadyMilliseconds();
        }
        firstTick = m_nFirstReportTick;
    }
    const double ratio = total > 0 ? sent / total : 0;
    if (SteadyMilliseconds() - firstTick < 1000 && ratio < 0.9) {
        return;
    }
    if (!m_bModeDecided) {
        m_bServerMode = ratio >= 0.9 || (total > 524288000.0 && ratio > 0.4) ||
                        (total > 1048576000.0 && ratio > 0.2) ||
                        (total > 2097152000.0 && ratio > 0.1);
        m_bModeDecided = true;
    }
    if (m_bServerMode) {
        if (!m_bPollerStarted) {
            std::lock_guard<std::mutex> groups(m_groupLock);
            if (m_bGroups) {
                JoinEndedThreads(m_pollerGroup);
                auto ended = std::make_shared<std::atomic<bool>>(false);
                std::thread thread([this, fileId, ended] {
                    ProgressPollLoop(this, fileId);
                    *ended = true;
                });
                m_pollerGroup.push_back(EndingThread{std::move(thread), ended});
                m_bPollerStarted = true;
            } else {
                m_bServerMode = false;
            }
        }
        return;
    }
    const int t = WallMillisecondPart();
    if (std::abs(t - g_nLastLocalReportMs.load()) <= 100) {
        return;
    }
    g_nLastLocalReportMs = t;
    CallProgress(fileId, total, sent, speed);
}

double CHttpUpload::GetSpeed() {
    std::int64_t start = 0;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        start = m_nTransferStart;
    }
    if (m_nPosition < m_nTotal && start != 0) {
        const std::int64_t elapsed = WallSeconds() - start;
        m_dSpeed =
            elapsed > 0 ? static_cast<double>(m_nTransferBytes) / static_cast<double>(elapsed) : 0;
    }
    return m_dSpeed;
}

void CHttpUpload::ProgressPollLoop(CHttpUpload* uploader, int fileId) {
    if (!uploader->m_bWorkerRunning) {
        return;
    }
    std::int64_t last = 0;
    while (!uploader->m_bShutdown) {
        const std::int64_t now = SteadyMilliseconds();
        if (last == 0 || now - last >= 2000) {
            if (!uploader->QueryServerProgress(fileId)) {
                return;
            }
            last = SteadyMilliseconds();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!uploader->m_bWorkerRunning) {
            return;
        }
    }
}

bool CHttpUpload::QueryServerProgress(int fileId) {
    std::string progressId;
    std::string progressUrl;
    std::uint64_t startPosition = 0;
    std::int64_t transferStart = 0;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        if (m_nCurrentId != fileId) {
            std::lock_guard<std::recursive_mutex> progress(m_progressLock);
            m_bStalled = true;
            return false;
        }
        progressId = m_strProgressId;
        progressUrl = m_strProgressUrl;
        startPosition = m_nStartPosition;
        transferStart = m_nTransferStart;
    }
    // A poll never outlasts its worker, its file or a shutdown, whatever the
    // server does.
    HttpCurl request = NewRequest([this, fileId] {
        if (m_bShutdown || !m_bWorkerRunning) return true;
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        return m_nCurrentId != fileId;
    });
    std::string reply;
    std::string error;
    int status = 0;
    const bool answered = request.RequestEx(MakeProgressQueryUrl(progressUrl, progressId), reply,
                                            status, error, 10, std::string(), std::string());
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    bool changed = false;
    if (answered && ParseProgressReply(reply, received, total)) {
        const std::int64_t elapsed = WallSeconds() - transferStart;
        const double speed =
            elapsed > 0 ? (static_cast<double>(received) - static_cast<double>(startPosition)) /
                              static_cast<double>(elapsed)
                        : 0;
        {
            std::lock_guard<std::recursive_mutex> state(m_stateLock);
            if (m_nCurrentId != fileId) {
                std::lock_guard<std::recursive_mutex> progress(m_progressLock);
                m_bStalled = true;
                return true;
            }
            std::lock_guard<std::recursive_mutex> progress(m_progressLock);
            // The first answer of a transfer has nothing to compare with.
            changed = !m_bPolled || received != m_nServerCount;
            m_nServerCount = received;
            m_bPolled = true;
        }
        CallProgress(fileId, static_cast<double>(total), static_cast<double>(received), speed);
    }
    if (status == 404) {
        m_bServerMode = false;
        return false;
    }
    std::lock_guard<std::recursive_mutex> progress(m_progressLock);
    m_bStalled = !changed;
    return true;
}

bool CHttpUpload::WaitForServer(std::uint64_t& allowed) {
    for (;;) {
        if (AbortRequested()) {
            return false;
        }
        if (!m_bServerMode) {
            return true;
        }
        {
            std::lock_guard<std::recursive_mutex> progress(m_progressLock);
            if (m_bStalled) {
                return true;
            }
            // Signed: a position behind the server's count (the server holds
            // more than this transfer sent) is no reason to wait.
            const std::int64_t lead = static_cast<std::int64_t>(m_nPosition.load()) -
                                      static_cast<std::int64_t>(m_nServerCount);
            const auto limit = static_cast<std::int64_t>(kServerLead);
            if (lead < limit - 1) {
                allowed =
                    std::min<std::uint64_t>(allowed, static_cast<std::uint64_t>(limit - 1 - lead));
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
