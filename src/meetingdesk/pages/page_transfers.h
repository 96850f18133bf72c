#pragma once
// The file page's transfers: the files the local user sends (uploaded to the
// conference server, then offered to the receivers by the data area) and the
// offered files the user accepted (downloaded into the receiving folder). The
// page knows an upload by its own file id and a download by the window's key;
// the data area knows a download by (sender, sender's file id).
// The transfer threads only post page events; the GUI thread handles them
// (HandleEvent) and makes the page calls. Sizes are 64-bit throughout.

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pages/page_event.h"
#include "net/http/proxy_settings.h"

class CHttpUpload;
class CHttpDownload;
struct DownloadResult;
struct UploadResult;

// One accepted file offer for the file page to download.
struct DownloadFileRecord {
    int userId = 0;  // the sender
    int fileId = 0;  // the sender's file id
    wxString localName;
    int64_t size = 0;
    wxString extra;     // the download address
    wxString savePath;  // the receiving folder, or the full path chosen for the file
};

namespace meetingdesk {

struct UploadEntry {
    int fileId = 0;
    wxString name;
    wxString folder;
    wxString token;
    int64_t total = 0;
    int64_t sent = 0;
    int64_t lastReport = 0;  // monotonic milliseconds; kNever before the first
    std::vector<uint16_t> receivers;
    [[nodiscard]] bool Complete() const { return total != 0 && sent == total; }
    [[nodiscard]] wxString Path() const { return folder + "/" + name; }
};

struct DownloadEntry {
    int key = 0;
    uint16_t sender = 0;
    int fileId = 0;
    wxString name;
    wxString folder;
    wxString target;  // the full path in the folder
    wxString address;
    int64_t total = 0;
    int64_t received = 0;
    int64_t lastReport = 0;
    bool cancelled = false;
    bool requeued = false;  // code 2 was answered once already
    [[nodiscard]] bool InProgress() const { return received != 0 && received != total; }
};

// Settings of the transfers, from the window.
struct TransferSettings {
    wxString server;
    bool https = false;
    wxString hostId;
    wxString moduleName;
    bool toc = true;
    ProxySettings proxy;
};

class PageTransfers {
public:
    static constexpr int64_t kNever = INT64_MIN;
    static constexpr int64_t kReportIntervalMs = 500;

    PageTransfers(IPageHost& host, int windowId);
    ~PageTransfers();
    PageTransfers(const PageTransfers&) = delete;
    PageTransfers& operator=(const PageTransfers&) = delete;

    // Creates and starts the uploader and downloader (the first time), with
    // the settings; later calls only hand the settings on.
    void Prepare(const TransferSettings& settings);
    [[nodiscard]] bool Prepared() const { return m_pUploader != nullptr; }
    void SetServer(const wxString& server, bool https);
    void SetProxy(const ProxySettings& proxy);
    // The uploader's address: "https://" + server when https, else the server.
    static wxString UploadServerAddress(const wxString& server, bool https);

    // Paths the user picked in this window (BrowseFile); only these upload.
    void AllowUpload(const wxString& path);

    // Page commands; fields as the title gave them.
    void AddUploadFile(const std::vector<wxString>& fields);
    void AddUploadFileReceiver(const std::vector<wxString>& fields);
    void CancelUploadFile(const std::vector<wxString>& fields);
    void CancelAllUploadFile();
    void CancelDownloadFile(const std::vector<wxString>& fields);
    void CancelAllDownloadFile();

    // From the data area. False when the offer is refused (a bad name, a
    // target outside the folder, an address not on the server).
    bool AddDownloadFile(const DownloadFileRecord& record);
    void NotifyDownloadCancelled(int fileId, int sender);
    [[nodiscard]] bool IsDownloadCancelled(int fileId, int sender) const;
    [[nodiscard]] const std::vector<DownloadFileRecord>& GetDownloads() const { return m_records; }

    // Kinds 11 to 18; false for other kinds.
    bool HandleEvent(const wxWebBrowserWinEvent& event);

private:
    friend struct PageTransfersTestAccess;

    // The transfer objects' callbacks (their threads).
    static void OnUploadProgress(int fileId, double total, double done, double speed, void* self);
    static void OnUploadResult(const UploadResult& result, void* self);
    static void OnDownloadProgress(int key, double total, double done, double speed, void* self);
    static void OnDownloadResult(DownloadResult* result, void* self);

    static int64_t NowMs();
    bool ShouldReport(bool upload, int id);
    void OnUploadFinished(int fileId, const std::string& token, uint64_t size);
    void QueueUpload(const UploadEntry& entry);
    UploadEntry* FindUpload(int fileId);
    DownloadEntry* FindDownload(int key);
    wxWebBrowserWinEvent Event(int kind, std::vector<int64_t> numbers) const;

    IPageHost& m_host;
    const int m_nWindowId;
    TransferSettings m_settings;
    std::unique_ptr<CHttpUpload> m_pUploader;
    std::unique_ptr<CHttpDownload> m_pDownloader;

    mutable std::mutex m_uploadLock;
    std::vector<UploadEntry> m_uploads;  // m_uploadLock
    std::set<std::string> m_allowed;     // canonical paths; GUI thread
    mutable std::mutex m_downloadLock;
    std::vector<DownloadEntry> m_downloads;  // m_downloadLock
    int m_nNextKey = 0;                      // GUI thread
    std::vector<DownloadFileRecord> m_records;
    std::set<int64_t> m_cancelledOffers;  // (sender, file id); GUI thread
};

}  // namespace meetingdesk
