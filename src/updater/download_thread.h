#pragma once
// Fetches the chosen files of an update from the server's patch folder into
// the profile's patch folder, up to ten at a time, each in one piece. Every
// file that arrives is checked against the manifest (size, and SHA-256 when
// given) before it counts as downloaded; a file that fails is tried again, a
// bounded number of times, so that an unattended update always ends.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/http/proxy_settings.h"
#include "patch_file.h"
#include "updater_state.h"
#include "updater_thread.h"

// The events of the download thread, by their ids.
enum DownloadEventId : int {
    kDownloadEventProgress = 80000,  // total and done bytes
    kDownloadEventArrived = 80001,   // the file arrived and matches the manifest
    kDownloadEventFailed = 80002,    // bFinal: no further attempt follows
    kDownloadEventEnd = 80003,       // row: the number of files queued at the start
};

struct DownloadEventData {
    int nId = 0;
    int nRow = 0;
    double dTotal = 0;
    double dDone = 0;
    bool bFinal = false;
};

// Attempts per file, the first included.
inline constexpr int kMaxDownloadAttempts = 5;

struct DownloadThreadSettings {
    std::string strPatchDir;  // the profile's "patch" folder
    std::string strServer;    // host and optional port, as requests are addressed
    bool bHttps = false;      // the server's protocol number is 3
    ProxySettings proxy;
    int nMaxAttempts = kMaxDownloadAttempts;
    int nStallSeconds = 60;  // connect and stall limit of each transfer
    // The run ends at the first file that fails for good: the files of a list
    // are installed together or not at all, so nothing fetched after it could
    // be installed. The rows not yet arrived then fail without a request.
    bool bEndAtFirstLoss = false;
};

// The text as a URI path: every byte that is not a letter, digit or one of
// -._~!$&'()*+,;=:@/ becomes %XX; a "%" already followed by two hex digits stays.
[[nodiscard]] std::string EncodeUriPath(const std::string& text);
// scheme + server + "/morvanex-idm/patch/" + encoded relative path + ".bin";
// empty for a refused entry.
[[nodiscard]] std::string PatchDownloadUrl(const DownloadThreadSettings& settings,
                                           const PatchFile& file);

class CHttpDownload;
struct DownloadResult;

class CDownloadThread : public CUpdaterThread {
public:
    // Called on the thread's and the downloader's threads; it only queues.
    using EventSink = std::function<void(const DownloadEventData&)>;

    CDownloadThread(CUpdaterState& state, std::vector<PatchFile> files,
                    DownloadThreadSettings settings, EventSink sink);
    ~CDownloadThread() override;

protected:
    void Entry() override;

private:
    struct Row {
        int nAttempts = 0;
        bool bSettled = false;  // arrived, or failed for the last time
        // Its settling event has been sent: the end, sent after every row's, never
        // overtakes one (a failure the dialog has not heard of would let it install).
        bool bReported = false;
        bool bCancel = false;     // the downloader still holds it and must let go
        uint64_t nSeenBytes = 0;  // of the file at its target, at the last look
    };

    // After a row's settling event was sent: the loop may now count it, and a loss end the
    // run.
    void Reported(int row, bool lost);
    static void OnResult(DownloadResult* result, void* self);
    static void OnProgress(int fileId, double total, double done, double speed, void* self);
    void HandleResult(int row, int status);
    // Queues the row's next attempt; false when the downloader refused it.
    bool AddDownload(CHttpDownload& downloader, int row);
    // With bEndAtFirstLoss, once a row has failed for good: every row not yet
    // settled fails for good too, and the trace says why. False otherwise.
    bool EndAtLoss();
    // A failed attempt: a retry is queued, or the row fails for good.
    void Failed(int row, bool downloaderRetries);
    void Send(const DownloadEventData& event) const;
    // Progress of the files fetched whole, which the downloader does not
    // report: the growth of each unsettled target since the last look.
    // A target that grows past its manifest size is cancelled there (and
    // tried again): a server cannot fill the disk. Returns those rows.
    std::vector<int> ReportGrowth();

    CUpdaterState& m_state;
    const std::vector<PatchFile> m_files;
    const DownloadThreadSettings m_settings;
    const EventSink m_fnSink;

    std::mutex m_rowMutex;
    std::vector<Row> m_rows;  // guarded by m_rowMutex
    // Wakes the thread's loop before its next look (guarded by m_rowMutex).
    std::condition_variable m_loopWake;
    bool m_bLoopWake = false;
    int m_nLostRow = -1;  // the first row that failed for good (guarded by m_rowMutex)
};
