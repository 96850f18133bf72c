#include "publishing/doc_publisher.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/window.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "account/secret/text_scrambler.h"
#include "account/session/log_redaction.h"
#include "account/session/server_request.h"
#include "config/message_box.h"
#include "document/main_frame_helper.h"
#include "net/http/proxy_settings.h"
#include "platform/core/text_encoding.h"
#include "publishing/publish_text.h"
#include "util/player_helpers.h"

// A fixed type, not one drawn at start: the main frame connects the raw type 11200.
const wxEventTypeTag<player::UploadReportEvent> player::kUploadReportEvent(
    player::kUploadReportEventId);

namespace player {

namespace {

constexpr char kEnvelope[] = "/morvanex-idm/v7/ci/default.asp?functionid=";
constexpr char kAuthorIdPath[] = "/morvanex-idm/lms/get_author_id.asp";
constexpr int kProxyAuthenticationRequired = 407;
constexpr size_t kMaxAuthorReply = 1023;

// GUI thread only.
DocPublisher* g_pCurrentPublisher = nullptr;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
std::string Encoded(const wxString& text) { return UrlEncode(Utf8(text)); }

void WakeUp() { wxWakeUpIdle(); }

void PostReport(wxEvtHandler* handler, const UploadEventData& data) {
    if (!handler) return;
    handler->QueueEvent(new UploadReportEvent(kUploadReportEvent, kUploadReportEventId,
                                              std::make_shared<UploadEventData>(data)));
}

}  // namespace

DocPublisher* GetCurrentPublisher() { return g_pCurrentPublisher; }

DocPublisher::DocPublisher() {
    const char* const texts[] = {
        "Upload completed.",
        "Cannot connect to server.",
        "File does not exist",
        "File size is 0 bytes",
        "Incorrect call to UnInitUpLoad",
        "User cancelled the upload.",
        "Starting calculation MD5...",
        "Finished  calculation of  MD5.",
        "Calculate MD5 failed.",
        "File offset is incorrect when continuous transmission on the breakpoint",
        "File operation failure at server-side.",
        "Error at server",
        "Access database error.",
        "Return dof error.",
    };
    int code = 0;
    for (const char* text : texts) m_resultTexts[code++] = wxGetTranslation(text);
    g_pCurrentPublisher = this;
}

DocPublisher::~DocPublisher() {
    StopProbes();
    if (g_pCurrentPublisher == this) g_pCurrentPublisher = nullptr;
    // Ends a transfer in hand at once, whatever the server does (a plain Stop would wait
    // for the transfer to end).
    m_uploader.UnInitUpLoad();
    RemoveTempFiles();
}

DocPublisherImp::~DocPublisherImp() = default;

bool DocPublisher::SendRequest(const PublishInfo& info, const std::string& pathAndQuery,
                               std::string& reply, int& status, std::string& error) {
    status = 0;
    const std::string server = Utf8(info.serverAddress);
    // The address goes into the URL as it stands.
    if (!IsServerAddressValid(server)) {
        error = "Invalid server address.";
        return false;
    }
    const std::string url = (info.useHttps ? "https://" : "http://") + server + pathAndQuery;
    HttpCurl request;
    request.SetProxy(MakeProxySettings(Utf8(info.proxyServer), Utf8(info.proxyUserName),
                                       Utf8(info.proxyPassword), info.proxyPort, 0,
                                       info.proxyUseType));
    if (request.Request(url, reply, status, error)) return true;
    // The query may carry the password: an error text that repeats the address loses it.
    error = WithoutSecrets(error);
    if (error.empty())
        error = status ? "The server answered with HTTP status " + std::to_string(status) + "."
                       : "The request failed.";
    return false;
}

int DocPublisher::CheckContentExist(const PublishInfo& info, wxString& reply) {
    const std::string user = Encoded(info.authorId);
    const std::string module = Encoded(info.courseId);
    if (user.empty() || module.empty()) return kContentParameterError;
    std::string body, error;
    int status = 0;
    if (!SendRequest(info,
                     std::string(kEnvelope) + "check_content_exist&userid=" + user +
                         "&modulename=" + module + "&moduletype=pellinord",
                     body, status, error))
        return kContentNoConnection;
    reply = wxString::FromUTF8(body.data(), body.size());
    return ContentCheckResultFromReply(body);
}

bool DocPublisher::ReportUploadServer(const PublishInfo& info) {
    const std::string user = Encoded(info.authorId);
    if (user.empty()) return false;
    std::string body, error;
    int status = 0;
    return SendRequest(info,
                       std::string(kEnvelope) + "report_upload_server&userid=" + user +
                           "&modulename=" + Encoded(info.courseId) +
                           "&iishost=" + Encoded(info.uploadServer),
                       body, status, error);
}

bool DocPublisher::ReportUploadServerCancel(const PublishInfo& info) {
    const std::string user = Encoded(info.authorId.empty() ? info.lmsAuthorId : info.authorId);
    if (user.empty()) return false;
    std::string body, error;
    int status = 0;
    return SendRequest(info,
                       std::string(kEnvelope) + "report_upload_server_cancel&userid=" + user +
                           "&modulename=" + Encoded(info.courseId),
                       body, status, error);
}

int DocPublisher::Login(const PublishInfo& info, std::string& reply) {
    // The user's code page for what the author typed; the login type's escapes in lower case.
    wxString loginType = wxString::FromUTF8(UrlEncode(ToAnsiString(info.loginType)));
    loginType.MakeLower();
    std::string password;
    if (info.passwordScrambled)
        password = Utf8(info.password);
    else if (!info.password.empty())
        password = ScramblePassword(ToAnsiString(info.password));
    // Encoded like every other value: a stored value holding "&" or "#" cannot rewrite the
    // query (the scrambler's own letters come out as they are).
    const std::string query =
        std::string(kEnvelope) +
        "login&usertype=author&username=" + UrlEncode(ToAnsiString(info.userName)) +
        "&password=" + UrlEncode(password) + "&groupid=" + UrlEncode(ToAnsiString(info.company)) +
        "&logintype=" + Utf8(loginType);
    std::string body, error;
    int status = 0;
    if (SendRequest(info, query, body, status, error)) {
        reply = body;
        return 0;
    }
    if (status == kProxyAuthenticationRequired) return 2;
    reply = error;
    return 1;
}

int DocPublisher::GetUserLumoraConfig(const PublishInfo& info, std::string& reply) {
    std::string body, error;
    int status = 0;
    if (SendRequest(
            info,
            std::string(kEnvelope) + "get_user_lumora_config&userid=" + Encoded(info.authorId),
            body, status, error)) {
        reply = body;
        return 0;
    }
    if (status == kProxyAuthenticationRequired) return 2;
    reply = error;
    // No reply at all from a server whose address is sound: the network.
    if (status == 0 && IsServerAddressValid(Utf8(info.serverAddress))) return kConfigNoNetwork;
    return 1;
}

int DocPublisher::GetAuthorId(const PublishInfo& info, wxString& reply) {
    std::string body, error;
    int status = 0;
    const std::string query = std::string(kAuthorIdPath) + "?userid=" + Encoded(info.lmsAuthorId) +
                              "&nickname=" + Encoded(info.lmsAuthorDisplayName) +
                              "&useremail=" + Encoded(info.lmsEmail) +
                              "&lmstype=" + (info.toMoodle ? "moodle" : "blackboard");
    if (SendRequest(info, query, body, status, error)) {
        reply = wxString::FromUTF8(body.data(), body.size()).Left(kMaxAuthorReply);
        return 0;
    }
    if (status == kProxyAuthenticationRequired) return 2;
    reply = wxString::FromUTF8(error).Left(kMaxAuthorReply);
    return 1;
}

bool DocPublisher::Upload(const char* path, const PublishInfo& info) {
    m_bScheduled = info.hasScheduleId != 0;
    const std::string user = ToAnsiString(info.authorId);
    const std::string module = ToAnsiString(info.courseId);
    const std::string host = Utf8(info.uploadServer);
    // Any transfer in hand ends at once, and a new upload may go to another server: the
    // uploader is set up afresh.
    m_uploader.UnInitUpLoad();
    const auto refuse = [this] {
        m_uploader.UnInitUpLoad();
        CloseWindow();
        if (g_pCurrentPublisher == this) g_pCurrentPublisher = nullptr;
        return false;
    };
    if (!path || !*path || !IsServerAddressValid(host)) return refuse();
    // Resolved here, on the GUI thread: the uploader's thread only posts to it.
    wxEvtHandler* handler = m_pEventHandler ? m_pEventHandler : GetMainFrameHandler();
    const auto onResult = [handler](int fileId, int code) {
        UploadEventData data;
        data.kind = 1;
        data.code = code;
        data.fileId = fileId;
        PostReport(handler, data);
    };
    if (!m_uploader.Init(UploadResultCallback(onResult), user, module,
                         info.useHttps ? "https://" + host : host, false))
        return refuse();
    m_uploader.SetProgressCallback(
        UploadProgressCallback([handler](int fileId, double total, double sent, double speed) {
            UploadEventData data;
            data.kind = 0;
            data.fileId = fileId;
            data.total = total;
            data.sent = sent;
            data.speed = speed;
            PostReport(handler, data);
        }));
    m_uploader.SetSaveType("1");
    m_uploader.SetProxy(MakeProxySettings(Utf8(info.proxyServer), Utf8(info.proxyUserName),
                                          Utf8(info.proxyPassword), info.proxyPort, 0,
                                          info.proxyUseType));
    if (!m_uploader.AddFile(m_nNextFileId, v7::platform::Utf8ToUtf16(path))) return refuse();
    m_uploadedFiles[m_nNextFileId] = path;
    ++m_nNextFileId;
    m_ownInfo = info;
    // An earlier upload's end says nothing about this one.
    m_bEnded = false;
    if (!m_pWindow) {
        m_pWindow = m_fnWindowFactory ? m_fnWindowFactory() : CreateUploadProgressDialog();
        m_pWindow->SetCancelHandler([this] { OnWindowCancelled(); });
    }
    m_pWindow->Show();
    g_pCurrentPublisher = this;
    m_uploader.Start();
    return true;
}

wxString DocPublisher::FormatProgressText(double total, double sent, double speed) {
    constexpr double kMega = 1048576;
    constexpr double kKilo = 1024;
    const auto unit = [](double value, double& shown) -> const char* {
        if (value >= kMega) {
            shown = value / kMega;
            return "MB";
        }
        shown = value / kKilo;
        return "KB";
    };
    double sentShown = 0, totalShown = 0;
    const char* sentUnit = unit(sent, sentShown);
    const char* totalUnit = unit(total, totalShown);
    return wxString::Format(wxGetTranslation("%.1f%s of %.1f%s, %.2f KB/Sec"), sentShown, sentUnit,
                            totalShown, totalUnit, speed / kKilo);
}

void DocPublisher::OnUploadProgress(int /*fileId*/, double total, double sent, double speed) {
    if (!g_pCurrentPublisher || total <= 0) return;
    int percent = static_cast<int>(sent / total * 100);
    if (percent > 100) percent = 100;
    // The main frame is the program's top window; the top window itself only when no
    // frame registered (another top-level window may come first in the toolkit's list).
    wxEvtHandler* handler = m_pEventHandler ? m_pEventHandler : GetMainFrameHandler();
    if (!handler && wxTheApp && wxTheApp->GetTopWindow())
        handler = wxTheApp->GetTopWindow()->GetEventHandler();
    if (!m_pWindow || !handler) return;
    auto* event = new wxThreadEvent(wxEVT_THREAD, kUploadProgressEventId);
    event->SetInt(percent);
    event->SetString(FormatProgressText(total, sent, speed));
    handler->QueueEvent(event);
}

void DocPublisher::UpdateProgressDialog(int percent, const wxString& text) {
    if (!m_pWindow) return;
    if (percent < 100) {
        m_pWindow->Update(percent < 0 ? 0 : percent, text);
        return;
    }
    DocPublisher* current = g_pCurrentPublisher;
    if (!current || !current->m_bEnded) return;
    ReportUploadCancel();
    m_pWindow->Update(100, wxString());
    CloseWindow();
    current->m_bEnded = false;
    g_pCurrentPublisher = nullptr;
    WakeUp();
}

void DocPublisher::OnUploadResult(int /*fileId*/, int code) {
    DocPublisher* current = g_pCurrentPublisher;
    if (!current) return;
    if (code == 0)
        current->OnUploadSucceeded();
    else
        current->OnUploadFailed(code);
}

void DocPublisher::OnUploadSucceeded() {
    if (!m_pWindow) return;
    CloseWindow();
    m_bEnded = true;
    if (g_pCurrentPublisher == this) g_pCurrentPublisher = nullptr;
    WakeUp();
}

void DocPublisher::OnUploadFailed(int code) {
    // The digest's start and end are no end of the upload.
    if (code == 6 || code == 7) {
        WakeUp();
        return;
    }
    if (m_pWindow) {
        m_pWindow->Update(100, wxString());
        CloseWindow();
        m_bEnded = true;
        WakeUp();
    }
    ReportUploadCancel();
    ShowMessage(kPlayerError, GetResultText(code));
    if (g_pCurrentPublisher == this) g_pCurrentPublisher = nullptr;
    WakeUp();
}

wxString DocPublisher::GetResultText(int code) const {
    const auto found = m_resultTexts.find(code);
    if (found == m_resultTexts.end() || found->second.empty())
        return wxGetTranslation("Upload file failed!");
    return found->second;
}

void DocPublisher::ReportUploadCancel() {
    for (const auto& [id, path] : m_uploadedFiles) {
        (void)id;
        if (!path.empty()) m_uploader.CancelUpload(v7::platform::Utf8ToUtf16(path));
    }
    if (!ReportUploadServerCancel(m_ownInfo))
        GetMessageBox().ShowError("Failed to report cancel upload", "Error");
}

void DocPublisher::OnWindowCancelled() {
    if (!m_pWindow) return;
    ReportUploadCancel();
    CloseWindow();
    m_bEnded = true;
    if (g_pCurrentPublisher == this) g_pCurrentPublisher = nullptr;
    WakeUp();
}

void DocPublisher::CloseWindow() { m_pWindow.reset(); }

void DocPublisher::RemoveTempFiles() {
    if (m_bScheduled) return;
    for (auto entry = m_uploadedFiles.begin(); entry != m_uploadedFiles.end();) {
        if (!entry->second.empty() && ::unlink(entry->second.c_str()) != 0 && errno != ENOENT) {
            ++entry;
            continue;
        }
        entry = m_uploadedFiles.erase(entry);
    }
}

void DocPublisher::SetProxy(const wxString& server, const wxString& userName,
                            const wxString& password, int port, int useType) {
    m_strProxyServer = server;
    m_strProxyUserName = userName;
    m_strProxyPassword = password;
    m_nProxyPort = port;
    m_nProxyUseType = useType;
}

void DocPublisher::GetProxySettings(wxString& server, wxString& userName, wxString& password,
                                    int& port, int& useType) const {
    server = m_strProxyServer;
    userName = m_strProxyUserName;
    password = m_strProxyPassword;
    port = m_nProxyPort;
    useType = m_nProxyUseType;
}

void DocPublisher::SetLmsUrls(const wxString& keyUrl, const wxString& validateUrl,
                              const wxString& courseListUrl, const wxString& folderListUrl,
                              const wxString& uniqueCode) {
    m_strLmsKeyUrl = keyUrl;
    m_strLmsValidateUrl = validateUrl;
    m_strLmsCourseListUrl = courseListUrl;
    m_strLmsFolderListUrl = folderListUrl;
    m_strLmsUniqueCode = uniqueCode;
}

void DocPublisher::SetSchoolGroupFlags(bool hasSchoolGroups, bool publishAll) {
    m_bHasSchoolGroups = hasSchoolGroups;
    m_bSchoolGroupOption = publishAll;
}

UploadEventRelay::UploadEventRelay(std::function<void(int, const wxString&)> onText)
    : m_fnText(std::move(onText)) {
    Bind(kUploadReportEvent, &UploadEventRelay::OnReport, this, kUploadReportEventId);
    Bind(wxEVT_THREAD, &UploadEventRelay::OnProgressText, this, kUploadProgressEventId);
}

UploadReportEvent::UploadReportEvent(wxEventType type, int id,
                                     std::shared_ptr<const UploadEventData> data)
    : wxCommandEvent(type, id), m_data(std::move(data)) {}

void HandUploadReport(const UploadEventData* data) {
    DocPublisher* current = GetCurrentPublisher();
    if (!data || !current) return;
    if (data->kind == 0)
        current->OnUploadProgress(data->fileId, data->total, data->sent, data->speed);
    else if (data->kind == 1)
        current->OnUploadResult(data->fileId, data->code);
}

void UploadEventRelay::OnReport(UploadReportEvent& event) {
    const std::shared_ptr<const UploadEventData> data = event.TakeData();
    HandUploadReport(data.get());
}

void UploadEventRelay::OnProgressText(wxThreadEvent& event) {
    if (m_fnText) m_fnText(event.GetInt(), event.GetString());
}

}  // namespace player
