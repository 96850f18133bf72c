/*
 * Runs the uploads and downloads of a page window and keeps the page and the parent window
 * informed. Page commands and offered files become entries in two lists, which are handed to an
 * uploader and a downloader. Their static callbacks get this object as a plain pointer and post
 * page events; HandleEvent then updates the entries and calls the page's functions. Uploads are
 * guarded by m_uploadLock and downloads by m_downloadLock. Prepare has to come before the upload
 * commands, which do nothing without an uploader, and a file must pass through AllowUpload before
 * AddUploadFile takes it.
 */
#include "pages/page_transfers.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "pages/offered_file_name.h"
#include "pages/js_string.h"
#include "pages/poll_requests.h"
#include "net/download/http_download.h"
#include "net/upload/http_upload.h"
#include "platform/files/confined_path.h"
#include "popups/log_engine.h"

namespace meetingdesk {

namespace {
constexpr char kSource[] = "./dialogs/page_transfers";

// A field that is a whole unsigned decimal number (at most 31 bits).
bool UnsignedField(const std::vector<wxString>& fields, size_t index, int& value) {
    // INT_MAX has ten digits, so longer texts are refused before any conversion. On each refusal
    // value keeps what it held.
    if (index >= fields.size() || fields[index].empty() || fields[index].length() > 10)
        return false;
    unsigned long number = 0;
    // ToULong alone would accept a sign or leading blanks, so "+5" and "-5" are turned away here.
    for (const wxUniChar c : fields[index])
        if (c < '0' || c > '9') return false;
    // Ten digits can still be too many: "4294967295" passes the tests above and fails this one.
    if (!fields[index].ToULong(&number) || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

std::u16string ToU16(const wxString& text) {
    std::u16string out;
    for (const wxUniChar c : text) {
        const uint32_t code = c.GetValue();
        // Code points above 0xFFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction; its upper bits give 0xD800 + 0x3D = 0xD83D, its lower ten 0xDC00 + 0x200 =
        // 0xDE00.
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// The canonical form of an existing path; empty when it has none.
std::string Canonical(const wxString& path) {
    // With a null buffer realpath allocates the result, which has to be released with free once it
    // is copied. It resolves links and ".." and fails for a path that does not exist.
    char* resolved = ::realpath(path.utf8_str().data(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// The cast matches %lld on platforms where int64_t is a plain long.
wxString Decimal(int64_t value) { return wxString::Format("%lld", static_cast<long long>(value)); }

// The three values are decimal digits, so they go between the quotes without escaping: id 7, total
// 1000, done 250 end as ('7','1000','250');
wxString ProgressCall(const char* name, int64_t id, int64_t total, int64_t done) {
    return wxString(name) + "('" + Decimal(id) + "','" + Decimal(total) + "','" + Decimal(done) +
           "');";
}
}  // namespace

PageTransfers::PageTransfers(IPageHost& host, int windowId) : m_host(host), m_nWindowId(windowId) {}

// Both workers were given this object as a raw pointer, so neither may outlive it.
PageTransfers::~PageTransfers() {
    // Their threads end before the entries and locks they report into.
    m_pUploader.reset();
    m_pDownloader.reset();
}

// The steady clock is not moved by changes to the system time. Its values have no meaning as a
// date; ShouldReport uses just their differences.
int64_t PageTransfers::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

wxString PageTransfers::UploadServerAddress(const wxString& server, bool https) {
    return https ? "https://" + server : server;
}

wxWebBrowserWinEvent PageTransfers::Event(int kind, std::vector<int64_t> numbers) const {
    return MakePageEvent(m_nWindowId, kind, std::move(numbers));
}

// May be called again: existing workers are kept, an uploader that is not yet initialised gets
// another try, and a downloader is configured and started once, when it is created. An empty proxy
// server leaves the workers' current proxy alone.
void PageTransfers::Prepare(const TransferSettings& settings) {
    m_settings = settings;
    if (!m_pUploader) m_pUploader = std::make_unique<CHttpUpload>();
    const std::string address = UploadServerAddress(settings.server, settings.https).utf8_string();
    if (!m_pUploader->IsInitialised() && !address.empty()) {
        if (m_pUploader->Init(UploadResultRecordCallback(&PageTransfers::OnUploadResult),
                              settings.hostId.utf8_string(), settings.moduleName.utf8_string(),
                              address, settings.toc, this)) {
            // Set only after a successful Init, which also handed over the pointer that the
            // callbacks cast back to PageTransfers.
            m_pUploader->SetProgressCallback(
                UploadProgressCallbackEx(&PageTransfers::OnUploadProgress));
        }
    }
    if (!settings.proxy.strServer.empty()) m_pUploader->SetProxy(settings.proxy);
    m_pUploader->SetSaveType("0");
    // Reached on later calls too, so Start may meet an uploader that was started before.
    if (m_pUploader->IsInitialised()) m_pUploader->Start();

    if (!m_pDownloader) {
        m_pDownloader = std::make_unique<CHttpDownload>();
        // As with the uploader, progress is wired up only when Init succeeded; the limits and the
        // start below follow either way.
        if (m_pDownloader->Init(&PageTransfers::OnDownloadResult, this))
            m_pDownloader->SetProgressCallback(&PageTransfers::OnDownloadProgress);
        m_pDownloader->SetMaxDownloads(1);
        m_pDownloader->SetMaxSegments(1);
        m_pDownloader->SetReplaceExisting(false);
        if (!settings.proxy.strServer.empty()) m_pDownloader->SetProxy(settings.proxy);
        m_pDownloader->Start();
    } else if (!settings.proxy.strServer.empty()) {
        m_pDownloader->SetProxy(settings.proxy);
    }
}

// Before Prepare has made an uploader, the new address is just stored in m_settings.
void PageTransfers::SetServer(const wxString& server, bool https) {
    m_settings.server = server;
    m_settings.https = https;
    if (!m_pUploader) return;
    // A file page loaded before the server was known gets its uploader now.
    if (!m_pUploader->IsInitialised())
        Prepare(m_settings);
    else
        m_pUploader->SetServerUrl(UploadServerAddress(server, https).utf8_string());
}

// Unlike Prepare, this passes a proxy with an empty server on to the workers as well.
void PageTransfers::SetProxy(const ProxySettings& proxy) {
    m_settings.proxy = proxy;
    if (m_pUploader) m_pUploader->SetProxy(proxy);
    if (m_pDownloader) m_pDownloader->SetProxy(proxy);
}

void PageTransfers::AllowUpload(const wxString& path) {
    const std::string canonical = Canonical(path);
    // The canonical path is stored because AddUploadFile looks up the canonical path too; two
    // spellings of one file then match. A missing file, or one beyond 100000 entries, is left out
    // without a message, and a later upload of it is refused.
    if (!canonical.empty() && m_allowed.size() < 100000) m_allowed.insert(canonical);
}

// Callers hold m_uploadLock, and must keep it for as long as they use the returned pointer.
UploadEntry* PageTransfers::FindUpload(int fileId) {
    for (UploadEntry& entry : m_uploads)
        if (entry.fileId == fileId) return &entry;
    return nullptr;
}

// Callers hold m_downloadLock. The key is this object's own number from m_nNextKey, not the
// sender's file id.
DownloadEntry* PageTransfers::FindDownload(int key) {
    for (DownloadEntry& entry : m_downloads)
        if (entry.key == key) return &entry;
    return nullptr;
}

// Called with m_uploadLock held. That mutex is not recursive, and ShouldReport and
// OnUploadFinished take it, so neither may run on this thread from inside AddFile. Without an
// initialised uploader nothing is queued.
void PageTransfers::QueueUpload(const UploadEntry& entry) {
    if (m_pUploader && m_pUploader->IsInitialised()) {
        if (!m_pUploader->AddFile(entry.fileId, ToU16(entry.Path())))
            HxLogWrite(4, kSource, __LINE__,
                       "upload %d refused by the uploader: queued already or no file",
                       entry.fileId);
    }
}

// The fields are file id, name and folder, in that order; fewer than three, or an id that is no
// number, end the command silently.
void PageTransfers::AddUploadFile(const std::vector<wxString>& fields) {
    int fileId = 0;
    if (!m_pUploader || fields.size() < 3 || !UnsignedField(fields, 0, fileId)) return;
    UploadEntry entry;
    entry.fileId = fileId;
    entry.name = fields[1];
    entry.folder = fields[2];
    // Takes off one closing slash, but keeps the root folder "/" whole.
    if (entry.folder.length() > 1 && entry.folder.EndsWith("/")) entry.folder.RemoveLast();
    // Marks the entry as never reported, so that its first progress passes ShouldReport at once.
    entry.lastReport = kNever;
    // Only a file the user picked in this window leaves the machine.
    const std::string canonical = Canonical(entry.Path());
    if (canonical.empty() || m_allowed.count(canonical) == 0) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__,
                   "upload %d refused: not a file picked for sending", fileId);
        return;
    }
    std::lock_guard<std::mutex> guard(m_uploadLock);
    // The first entry with an id wins; a repeat neither changes it nor queues it again.
    if (FindUpload(fileId) != nullptr) return;
    // The entry is stored before the uploader hears of it, and the lock is held across both steps,
    // so a callback that looks up this id finds it.
    m_uploads.push_back(entry);
    QueueUpload(entry);
}

void PageTransfers::AddUploadFileReceiver(const std::vector<wxString>& fields) {
    int fileId = 0;
    int receiver = 0;
    if (!m_pUploader || !UnsignedField(fields, 0, fileId) || !UnsignedField(fields, 1, receiver))
        return;
    std::lock_guard<std::mutex> guard(m_uploadLock);
    UploadEntry* entry = FindUpload(fileId);
    if (entry == nullptr) return;
    const auto id = static_cast<uint16_t>(receiver);
    // A receiver named twice is stored once, so the offer made when the upload ends lists it a
    // single time.
    if (std::find(entry->receivers.begin(), entry->receivers.end(), id) == entry->receivers.end() &&
        entry->receivers.size() < 65536)
        entry->receivers.push_back(id);
    // While the upload runs, the receiver is just stored, and OnUploadFinished offers the file to
    // those stored by then. Once it is complete, the offer goes out from here.
    if (!entry->Complete()) return;
    wxWebBrowserWinEvent offer =
        Event(wxWebBrowserWinEvent::kFileOfferAdded, {fileId, entry->total});
    offer.SetTexts({entry->name, entry->token});
    // Names the new receiver alone, so those who already have the offer do not get it again.
    offer.SetReceivers({id});
    m_host.PostToParent(offer);
}

void PageTransfers::CancelUploadFile(const std::vector<wxString>& fields) {
    int fileId = 0;
    if (!m_pUploader || !UnsignedField(fields, 0, fileId)) return;
    std::lock_guard<std::mutex> guard(m_uploadLock);
    // The uploader cancels by path, not by id, so the path has to be built just as in QueueUpload.
    // The entry stays in the list, and the page is told when result code 5 comes back.
    if (UploadEntry* entry = FindUpload(fileId)) m_pUploader->CancelUpload(ToU16(entry->Path()));
}

void PageTransfers::CancelAllUploadFile() {
    if (!m_pUploader) return;
    std::lock_guard<std::mutex> guard(m_uploadLock);
    for (const UploadEntry& entry : m_uploads)
        if (!entry.Complete()) m_pUploader->CancelUpload(ToU16(entry.Path()));
}

void PageTransfers::CancelDownloadFile(const std::vector<wxString>& fields) {
    int key = 0;
    if (!m_pDownloader || !UnsignedField(fields, 0, key)) return;
    std::lock_guard<std::mutex> guard(m_downloadLock);
    if (DownloadEntry* entry = FindDownload(key)) {
        // The flag makes HandleEvent keep late progress away from the entry and the page; without
        // it, a report already on its way would overwrite the zero.
        entry->received = 0;
        entry->cancelled = true;
        m_pDownloader->CancelFile(key);
    }
}

void PageTransfers::CancelAllDownloadFile() {
    if (!m_pDownloader) return;
    std::lock_guard<std::mutex> guard(m_downloadLock);
    for (DownloadEntry& entry : m_downloads) {
        // Finished downloads are left alone: 500 of 500 is skipped. The test for zero matters for
        // an entry whose size is 0 and that has received nothing; it would otherwise count as
        // finished.
        if (entry.total == entry.received && entry.received != 0) continue;
        entry.received = 0;
        entry.cancelled = true;
        m_pDownloader->CancelFile(entry.key);
    }
}

bool PageTransfers::AddDownloadFile(const DownloadFileRecord& record) {
    // The record names the receiving folder, or the full path the user chose.
    wxString folder = record.savePath;
    wxString name = record.localName;
    // If savePath is no existing folder it is read as folder plus file name: "/home/u/report.pdf"
    // gives "/home/u" and "report.pdf", and the record's localName is not used.
    if (!wxFileName::DirExists(folder)) {
        const wxFileName chosen(record.savePath);
        folder = chosen.GetPath();
        name = chosen.GetFullName();
    }
    while (folder.length() > 1 && folder.EndsWith("/")) folder.RemoveLast();
    // Two steps guard the target: the name is cut to its last component, then the joined path must
    // resolve inside the folder. If either gives nothing, the download is refused before an entry
    // exists.
    const std::optional<std::string> base = OfferedBaseName(name.utf8_string());
    const std::optional<std::string> target =
        base ? v7::platform::ResolveConfined(folder.utf8_string(), *base) : std::nullopt;
    if (!target) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__,
                   "download of file %d from %d refused: its name leaves the folder", record.fileId,
                   record.userId);
        return false;
    }
    // The address comes with the record, so it is compared with the server of the current settings
    // before anything is fetched.
    if (!IsServerAddress(record.extra.utf8_string(), m_settings.server.utf8_string())) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__,
                   "download of file %d from %d refused: not an address of the server",
                   record.fileId, record.userId);
        return false;
    }
    const auto sender = static_cast<uint16_t>(record.userId);
    std::lock_guard<std::mutex> guard(m_downloadLock);
    DownloadEntry* entry = nullptr;
    // Sender and file id together identify an offer, since two senders can both have a file 1.
    for (DownloadEntry& known : m_downloads)
        if (known.sender == sender && known.fileId == record.fileId) entry = &known;
    // A transfer under way counts as success; it is neither queued again nor announced to the page
    // a second time.
    if (entry != nullptr && entry->InProgress()) return true;
    if (entry == nullptr) {
        DownloadEntry fresh;
        // The page and the downloader know a download by this one number, so equal file ids of
        // different senders do not clash.
        fresh.key = m_nNextKey++;
        fresh.sender = sender;
        fresh.fileId = record.fileId;
        fresh.name = wxString::FromUTF8(*base);
        fresh.folder = folder;
        fresh.address = record.extra;
        fresh.total = record.size;
        fresh.lastReport = kNever;
        m_downloads.push_back(fresh);
        // Points at the stored copy rather than the local one, so the changes below reach the
        // list.
        entry = &m_downloads.back();
        m_records.push_back(record);
    }
    entry->target = wxString::FromUTF8(*target);
    // Clearing both flags lets a repeated offer show progress again and gives it a new second try.
    entry->cancelled = false;
    entry->requeued = false;
    // The sender fills the upper 32 bits and the file id the lower: sender 2, file 5 gives
    // 8589934597. The unsigned cast keeps a negative file id from spreading into the sender's
    // bits.
    m_cancelledOffers.erase((static_cast<int64_t>(sender) << 32) |
                            static_cast<uint32_t>(record.fileId));
    if (m_pDownloader && !m_pDownloader->AddFile(entry->key, entry->address.utf8_string(),
                                                 entry->target.utf8_string()))
        HxLogWrite(4, kSource, __LINE__,
                   "download %d refused by the downloader: queued already or no file name",
                   entry->key);
    // The name and target hold text chosen elsewhere and go through JsStringBody; the other values
    // are plain decimals.
    m_host.RunScript("AddDownloadFile(\"" + Decimal(entry->key) + "\",\"" + Decimal(sender) +
                     "\",\"" + Decimal(record.fileId) + "\",\"" + JsStringBody(entry->name) +
                     "\",\"" + Decimal(record.size) + "\",\"" + JsStringBody(entry->target) +
                     "\");");
    return true;
}

void PageTransfers::NotifyDownloadCancelled(int fileId, int sender) {
    const auto id = static_cast<uint16_t>(sender);
    {
        std::lock_guard<std::mutex> guard(m_downloadLock);
        for (DownloadEntry& entry : m_downloads) {
            // Here the file is named by the sender's file id and the sender, so the list is
            // searched for that pair instead of by key.
            if (entry.sender != id || entry.fileId != fileId) continue;
            entry.received = 0;
            entry.cancelled = true;
            if (m_pDownloader) m_pDownloader->CancelFile(entry.key);
            break;
        }
    }
    // Recorded even if no download was ever added for the offer, so IsDownloadCancelled also
    // answers for files not yet accepted. AddDownloadFile removes the mark.
    m_cancelledOffers.insert((static_cast<int64_t>(id) << 32) | static_cast<uint32_t>(fileId));
    m_host.PostToParent(Event(wxWebBrowserWinEvent::kDownloadCancelled, {fileId, sender}));
}

bool PageTransfers::IsDownloadCancelled(int fileId, int sender) const {
    // Must build the key exactly as the insert and the erase do, with the sender cut to 16 bits
    // first.
    return m_cancelledOffers.count((static_cast<int64_t>(static_cast<uint16_t>(sender)) << 32) |
                                   static_cast<uint32_t>(fileId)) != 0;
}

// Limits how often one transfer reports. An unknown id gives false, and the time is stored only
// when a report is allowed, so refused calls do not push the next one back.
bool PageTransfers::ShouldReport(bool upload, int id) {
    std::lock_guard<std::mutex> guard(upload ? m_uploadLock : m_downloadLock);
    int64_t* last = nullptr;
    if (upload) {
        if (UploadEntry* entry = FindUpload(id)) last = &entry->lastReport;
    } else if (DownloadEntry* entry = FindDownload(id)) {
        last = &entry->lastReport;
    }
    if (last == nullptr) return false;
    const int64_t now = NowMs();
    // kNever is tested on its own, so the first report does not depend on the clock. A gap of
    // exactly kReportIntervalMs is still too short.
    if (*last != kNever && now - *last <= kReportIntervalMs) return false;
    *last = now;
    return true;
}

void PageTransfers::OnUploadProgress(int fileId, double total, double done, double /*speed*/,
                                     void* self) {
    auto* transfers = static_cast<PageTransfers*>(self);
    const auto whole = static_cast<int64_t>(total);
    const auto sent = static_cast<int64_t>(done);
    // The last report skips the limit; otherwise the page could stop short of the full size. With
    // 0 of 0 the limit still applies.
    if ((sent == whole && sent != 0) || transfers->ShouldReport(true, fileId))
        transfers->m_host.PostToSelf(
            transfers->Event(wxWebBrowserWinEvent::kUploadProgress, {fileId, whole, sent}));
}

void PageTransfers::OnUploadResult(const UploadResult& result, void* self) {
    auto* transfers = static_cast<PageTransfers*>(self);
    // Code 0 is done, 5 cancelled and 1 asks for the file to be queued again; other codes are
    // failures and travel with the event. The download codes in OnDownloadResult differ.
    switch (result.nCode) {
        case 0:
            transfers->OnUploadFinished(result.nFileId, result.strText, result.nValue);
            break;
        case 5:
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kUploadCancelled, {result.nFileId}));
            break;
        case 1:
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kUploadContinue, {result.nFileId}));
            break;
        default:
            transfers->m_host.PostToSelf(transfers->Event(wxWebBrowserWinEvent::kUploadFailed,
                                                          {result.nFileId, result.nCode}));
            break;
    }
}

void PageTransfers::OnUploadFinished(int fileId, const std::string& token, uint64_t size) {
    std::lock_guard<std::mutex> guard(m_uploadLock);
    UploadEntry* entry = FindUpload(fileId);
    if (entry == nullptr) return;
    // The token is kept because AddUploadFileReceiver needs it for receivers who are added later.
    entry->token = wxString::FromUTF8(token);
    const auto total = static_cast<int64_t>(size);
    wxWebBrowserWinEvent offer = Event(wxWebBrowserWinEvent::kFileOfferAdded, {fileId, total});
    offer.SetTexts({entry->name, entry->token});
    offer.SetReceivers(entry->receivers);
    m_host.PostToParent(offer);
    // The entry's own total and sent are not set here; HandleEvent sets them, along with the
    // page's display, when this full progress arrives.
    m_host.PostToSelf(Event(wxWebBrowserWinEvent::kUploadProgress, {fileId, total, total}));
}

void PageTransfers::OnDownloadProgress(int key, double total, double done, double /*speed*/,
                                       void* self) {
    auto* transfers = static_cast<PageTransfers*>(self);
    const auto whole = static_cast<int64_t>(total);
    const auto received = static_cast<int64_t>(done);
    // The same rule as for uploads, but looked up by download key and under the download lock.
    if ((received == whole && received != 0) || transfers->ShouldReport(false, key))
        transfers->m_host.PostToSelf(
            transfers->Event(wxWebBrowserWinEvent::kFileProgress, {key, whole, received}));
}

void PageTransfers::OnDownloadResult(DownloadResult* result, void* self) {
    auto* transfers = static_cast<PageTransfers*>(self);
    const int key = result->nFileId;
    // Here 1 means cancelled and 2 asks for another try, whereas an upload's 1 means continue.
    switch (result->nStatus) {
        case 0: {
            const auto size = static_cast<int64_t>(result->nValue);
            // Success has no event of its own: it is a progress report with the size as both total
            // and done.
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kFileProgress, {key, size, size}));
            break;
        }
        case 1:
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kDownloadCancelled, {key}));
            break;
        case 2:
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kDownloadRequeue, {key}));
            break;
        default:
            transfers->m_host.PostToSelf(
                transfers->Event(wxWebBrowserWinEvent::kDownloadFailed, {key, result->nStatus}));
            break;
    }
}

// Returns true for the kinds it handles, even when the entry is unknown, and false for others,
// which are left to the caller.
bool PageTransfers::HandleEvent(const wxWebBrowserWinEvent& event) {
    // A file id for the upload kinds and a download key for the download kinds.
    const int id = static_cast<int>(event.GetNumber(0));
    switch (event.GetInt()) {
        case wxWebBrowserWinEvent::kUploadProgress: {
            const int64_t total = event.GetNumber(1);
            const int64_t done = event.GetNumber(2);
            {
                // The lock covers just the entry; it is released before the script runs, so
                // transfer threads need not wait for the page.
                std::lock_guard<std::mutex> guard(m_uploadLock);
                if (UploadEntry* entry = FindUpload(id)) {
                    entry->total = total;
                    entry->sent = done;
                }
            }
            m_host.RunScript(ProgressCall("UpdateUploadFileProgress", id, total, done));
            return true;
        }
        case wxWebBrowserWinEvent::kUploadCancelled:
            m_host.RunScript("UploadFileCancelled('" + Decimal(id) + "');");
            return true;
        case wxWebBrowserWinEvent::kUploadFailed: {
            wxString name;
            wxString path;
            {
                // Name and path are copied out under the lock, because the message box below is
                // modal and would otherwise hold up the transfer threads until it is closed.
                std::lock_guard<std::mutex> guard(m_uploadLock);
                UploadEntry* entry = FindUpload(id);
                if (entry == nullptr) return true;
                name = entry->name;
                path = entry->Path();
            }
            wxWebBrowserWinEvent failure = Event(wxWebBrowserWinEvent::kTransferError, {});
            failure.SetString("Upload File Error, [ID:" + Decimal(id) + ", Name: " + name +
                              ", Error Code: " + Decimal(event.GetNumber(1)) + "]");
            m_host.PostToParent(failure);
            m_host.ShowMessage(wxGetTranslation("Failed to upload file: ") + path,
                               wxGetTranslation("Upload File"), wxOK | wxICON_ERROR | wxCENTRE);
            return true;
        }
        case wxWebBrowserWinEvent::kUploadContinue: {
            // QueueUpload relies on this lock. Unlike a download, an upload may be queued again
            // any number of times.
            std::lock_guard<std::mutex> guard(m_uploadLock);
            if (UploadEntry* entry = FindUpload(id)) QueueUpload(*entry);
            return true;
        }
        case wxWebBrowserWinEvent::kFileProgress: {
            const int64_t total = event.GetNumber(1);
            const int64_t done = event.GetNumber(2);
            wxString call;
            wxWebBrowserWinEvent progress = Event(wxWebBrowserWinEvent::kFileProgress, {});
            {
                std::lock_guard<std::mutex> guard(m_downloadLock);
                DownloadEntry* entry = FindDownload(id);
                if (entry == nullptr) return true;
                // After a cancel the page hears no more progress, but the parent still gets the
                // stored values, with received at 0.
                if (!entry->cancelled) {
                    entry->total = total;
                    entry->received = done;
                    call = ProgressCall("UpdateDownloadFileProgress", id, total, done);
                }
                // The parent knows the sender's numbers, not the key, and wants done before total:
                // key 4 at 300 of 1000, for file 12 of sender 7, becomes {12, 7, 300, 1000}.
                progress.SetNumbers({entry->fileId, entry->sender, entry->received, entry->total});
            }
            if (!call.empty()) m_host.RunScript(call);
            m_host.PostToParent(progress);
            return true;
        }
        case wxWebBrowserWinEvent::kDownloadCancelled: {
            {
                std::lock_guard<std::mutex> guard(m_downloadLock);
                // An unknown key skips the parent's event, as there is no file id or sender to
                // name; the page is told all the same.
                if (DownloadEntry* entry = FindDownload(id))
                    m_host.PostToParent(Event(wxWebBrowserWinEvent::kDownloadCancelled,
                                              {entry->fileId, entry->sender}));
            }
            m_host.RunScript("DownloadFileCancelled('" + Decimal(id) + "');");
            return true;
        }
        case wxWebBrowserWinEvent::kDownloadFailed:
        case wxWebBrowserWinEvent::kDownloadRequeue: {
            std::lock_guard<std::mutex> guard(m_downloadLock);
            DownloadEntry* entry = FindDownload(id);
            if (entry == nullptr) return true;
            // The first request for another try queues the file again and stops here. A second
            // one, or one without a downloader, goes on as a failure.
            if (event.GetInt() == wxWebBrowserWinEvent::kDownloadRequeue && !entry->requeued &&
                m_pDownloader) {
                // Once more with the same target; a second refusal is a failure.
                entry->requeued = true;
                if (!m_pDownloader->AddFile(entry->key, entry->address.utf8_string(),
                                            entry->target.utf8_string()))
                    HxLogWrite(4, kSource, __LINE__, "download %d refused again by the downloader",
                               entry->key);
                return true;
            }
            // The requeue event carries just the key, so GetNumber(1) would give 0; the
            // downloader's code 2 is put in instead.
            const int64_t code =
                event.GetInt() == wxWebBrowserWinEvent::kDownloadRequeue ? 2 : event.GetNumber(1);
            wxWebBrowserWinEvent failure = Event(wxWebBrowserWinEvent::kTransferError, {});
            failure.SetString("Upload File Error, [ID:" + Decimal(id) + ", Name: " + entry->name +
                              ", Error Code: " + Decimal(code) + "]");
            m_host.PostToParent(failure);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace meetingdesk
