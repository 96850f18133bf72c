#include "frame/dialogs/web_browser_win.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <fstream>
#include <iterator>
#include <random>

#ifdef __WXGTK__
#include <webkit2/webkit2.h>
#endif

#include "pages/js_string.h"
#include "pages/page_title.h"
#include "platform/files/confined_path.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"

namespace {
constexpr char kSource[] = "./dialogs/web_browser_win";
constexpr size_t kMaxBrowsedFiles = 20;
// Largest file read for a page (language texts, poll files).
constexpr std::streamsize kMaxPageFile = 16 << 20;

IPageDialogs* g_pDialogs = nullptr;

// The toolkit's own dialogs.
class ToolkitDialogs : public IPageDialogs {
public:
    std::vector<wxString> ChooseFiles(wxWindow* parent) override {
        wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString, "*.*",
                            wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        std::vector<wxString> out;
        if (dialog.ShowModal() != wxID_OK) return out;
        wxArrayString paths;
        dialog.GetPaths(paths);
        for (const wxString& path : paths) out.push_back(path);
        return out;
    }
    wxString ChoosePollFile(wxWindow* parent) override {
        wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString,
                            "Dravenholtium Poll file(*.pol)|*.pol",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    wxString ChooseExportFile(wxWindow* parent, const wxString& defaultName) override {
        wxFileDialog dialog(parent, wxEmptyString, wxString::FromUTF8(v7::common::GetProgramDir()),
                            defaultName, "HTML File(*.htm)|*.htm",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    void ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                     long style) override {
        wxMessageBox(text, caption, style, parent);
    }
};

IPageDialogs& Dialogs() {
    static ToolkitDialogs toolkit;
    return g_pDialogs != nullptr ? *g_pDialogs : toolkit;
}

// The whole file, at most kMaxPageFile bytes; false when it cannot be read.
bool ReadPageFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(static_cast<size_t>(kMaxPageFile), '\0');
    in.read(&bytes[0], kMaxPageFile);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// A whole decimal number, signed or not; 0 when the text is not one.
long long NumberField(const std::vector<wxString>& fields, size_t index, bool allowSign) {
    if (index >= fields.size()) return 0;
    const wxString& text = fields[index];
    if (text.empty() || text.length() > 11) return 0;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && allowSign && (c == '-' || c == '+') && text.length() > 1) continue;
        return 0;
    }
    long long value = 0;
    if (!text.ToLongLong(&value) || value > INT32_MAX || value < INT32_MIN) return 0;
    return value;
}
}  // namespace

void CWebBrowserWin::SetPageDialogs(IPageDialogs* dialogs) { g_pDialogs = dialogs; }

CWebBrowserWin::CWebBrowserWin(wxWindow* parent, wxWindowID id, const wxString& url,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxWindow(parent, id, pos, size, style | wxWANTS_CHARS, name),
      m_refreshTimer(this),
      m_pTransfers(std::make_unique<meetingdesk::PageTransfers>(*this, GetId())),
      m_pPolls(std::make_unique<meetingdesk::PollRequests>(*this, GetId())) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    if (!url.empty() && m_nPageKind == kPageNone) LoadURL(url);
    Bind(wxEVT_SIZE, &CWebBrowserWin::OnSize, this);
    Bind(wxEVT_WEBBROWSERWIN, &CWebBrowserWin::OnPageEvent, this);
    Bind(wxEVT_TIMER, &CWebBrowserWin::OnRefreshTimer, this, m_refreshTimer.GetId());
}

CWebBrowserWin::~CWebBrowserWin() {
    // The worker threads end first: nothing posts to the window after this.
    m_refreshTimer.Stop();
    m_pPolls->Stop();
    m_pTransfers.reset();
#ifdef __WXGTK__
    if (m_pCancellable != nullptr) {
        g_cancellable_cancel(static_cast<GCancellable*>(m_pCancellable));
        g_object_unref(m_pCancellable);
        m_pCancellable = nullptr;
    }
    if (m_nAuthHandler != 0 && m_pWebView != nullptr) {
        if (auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend()))
            g_signal_handler_disconnect(view, m_nAuthHandler);
    }
#endif
    // The password does not outlive the window in its memory.
    m_strProxyPassword.assign(m_strProxyPassword.length(), wxT('\0'));
    m_strProxyPassword.clear();
    m_transferProxy.password.assign(m_transferProxy.password.length(), wxT('\0'));
}

// The web view comes with the first page: each one starts a web process of its own, and most of
// a frame's pages are never opened.
wxWebView* CWebBrowserWin::MakeWebView(const wxString& url) {
    if (m_pWebView != nullptr) return m_pWebView;
    m_pWebView = wxWebView::New(this, wxID_ANY, url, wxDefaultPosition, GetClientSize(),
                                wxWebViewBackendDefault, 0, "wxWebView");
    GetSizer()->Add(m_pWebView, 1, wxEXPAND);
    Layout();
    m_pWebView->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserWin::OnTitleChanged, this,
                     m_pWebView->GetId());
    m_pWebView->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowserWin::OnLoaded, this, m_pWebView->GetId());
    if (m_bProxyHandedOver) ApplyProxy();
    return m_pWebView;
}

wxWebView* CWebBrowserWin::GetWebView() { return MakeWebView("about:blank"); }

void CWebBrowserWin::LoadURL(const wxString& url) {
    if (m_pWebView == nullptr) {
        MakeWebView(url);
    } else {
        m_pWebView->LoadURL(url);
    }
}

wxString CWebBrowserWin::LocalPageUrl(int kind, const wxString& language) {
    const char* folder = nullptr;
    switch (kind) {
        case kPageStart:
            folder = "start";
            break;
        case kPagePoll:
            folder = "poll";
            break;
        case kPageFile:
            folder = "file";
            break;
        default:
            return wxString();
    }
    const wxFileName page(wxString::FromUTF8(v7::common::GetProgramDir()) + "/html/" + folder +
                          "/default.htm");
    return wxFileSystem::FileNameToURL(page) + "?lang=" + language;
}

ProxySettings CWebBrowserWin::TransferProxy() const {
    return MakeProxySettings(m_transferProxy.server.utf8_string(),
                             m_transferProxy.user.utf8_string(),
                             m_transferProxy.password.utf8_string(), m_transferProxy.port,
                             m_nTransferProxyKind, m_transferProxy.type);
}

void CWebBrowserWin::LoadPage(int kind) {
    ++m_pageLoads[kind];
    m_nPageKind = kind;
    if (kind == kPageFile) {
        meetingdesk::TransferSettings settings;
        settings.server = m_session.server;
        settings.https = m_session.https;
        settings.hostId = m_session.hostId;
        settings.moduleName = m_session.moduleName;
        settings.toc = m_bToc;
        settings.proxy = TransferProxy();
        m_pTransfers->Prepare(settings);
    }
    const wxString url = LocalPageUrl(kind, m_session.language);
    if (url.empty()) return;
    LoadURL(url);
    if (kind == kPagePoll) {
        m_pPolls->SetServer(m_session.server.utf8_string());
        m_pPolls->SetProxy(TransferProxy());
        m_pPolls->StartLoop();
    }
}

bool CWebBrowserWin::IsLocalPageUrl(const wxString& url) {
    if (!url.StartsWith("file://")) return false;
    // The address's escapes decoded and its dots resolved before it is compared.
    wxFileName path = wxFileSystem::URLToFileName(url.BeforeFirst('?').BeforeFirst('#'));
    if (!path.IsOk() || !path.IsAbsolute()) return false;
    path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxString root = wxString::FromUTF8(v7::common::GetProgramDir()) + "/html/";
    return path.GetFullPath().StartsWith(root) && path.GetFullPath().length() > root.length();
}

bool CWebBrowserWin::ShowsLocalPage() const {
    return m_pWebView != nullptr && IsLocalPageUrl(m_pWebView->GetCurrentURL());
}

void CWebBrowserWin::SetServer(const wxString& server) {
    m_session.server = server;
    m_pTransfers->SetServer(server, m_session.https);
    m_pPolls->SetServer(server.utf8_string());
}

void CWebBrowserWin::SetSecure(bool on) {
    m_session.https = on;
    m_pTransfers->SetServer(m_session.server, on);
}

wxString CWebBrowserWin::GetStateValue(const wxString& name) const {
    const std::pair<const char*, const wxString*> values[] = {
        {"SetServer", &m_session.server},         {"SetHostID", &m_session.hostId},
        {"SetSessionID", &m_session.moduleName},  {"SetClientID", &m_session.userId},
        {"SetClientName", &m_session.userName},   {"SetDisplayName", &m_session.displayName},
        {"SetSession", &m_session.confSessionId}, {"SetKey", &m_session.confUserId},
    };
    for (const auto& value : values)
        if (name == value.first) return *value.second;
    return wxString();
}

// ---- Participants and conference state -----------------------------------------------------

void CWebBrowserWin::ClearParticipant() {
    if (m_bPageReady) {
        RunScript("ClearParticipant();");
        return;
    }
    std::lock_guard<std::mutex> guard(m_participantLock);
    m_pending.clear();
}

void CWebBrowserWin::AddParticipant(int id, const wxString& first, const wxString& second,
                                    const wxString& name) {
    if (m_bPageReady) {
        RunScript(meetingdesk::AddParticipantCall(id, first, second, name));
        return;
    }
    std::lock_guard<std::mutex> guard(m_participantLock);
    m_pending.push_back({static_cast<uint16_t>(id), first, second, name});
}

bool CWebBrowserWin::RemoveParticipant(int id) {
    const auto key = static_cast<uint16_t>(id);
    if (m_bPageReady) {
        RunScript(wxString::Format("RemoveParticipant(\"%u\");", static_cast<unsigned>(key)));
        return true;
    }
    std::lock_guard<std::mutex> guard(m_participantLock);
    const size_t before = m_pending.size();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [key](const meetingdesk::ParticipantEntry& entry) {
                                       return entry.id == key;
                                   }),
                    m_pending.end());
    return m_pending.size() != before;
}

void CWebBrowserWin::ReplaceParticipants(const std::vector<std::pair<int32_t, wxString>>& records) {
    {
        std::lock_guard<std::mutex> guard(m_participantLock);
        m_pending.clear();
        for (const auto& record : records)
            if (record.first != m_nOwnId)
                m_pending.push_back(
                    {static_cast<uint16_t>(record.first), "guest", "guest", record.second});
    }
    UpdateParticipantList();
}

void CWebBrowserWin::UpdateParticipantList() {
    if (!m_bPageReady) return;
    std::lock_guard<std::mutex> guard(m_participantLock);
    if (m_pending.empty()) return;
    for (const wxString& call : meetingdesk::ParticipantListCalls(m_pending)) RunScript(call);
    m_pending.clear();
}

size_t CWebBrowserWin::PendingParticipants() const {
    std::lock_guard<std::mutex> guard(m_participantLock);
    return m_pending.size();
}

void CWebBrowserWin::SetPresenterRight(bool on) {
    m_session.presenter = on;
    RunScript(on ? "presenter_right(\"1\")" : "presenter_right(\"0\")");
}

void CWebBrowserWin::SetHostRight(bool on) { RunScript(on ? "host_right(1)" : "host_right(0)"); }

void CWebBrowserWin::ShowConfModePage(int page) {
    RunScript(wxString::Format("ShowConfModePage(\"%d\")", page));
}

void CWebBrowserWin::ShowConfModeButton(bool show) {
    RunScript(show ? "ShowConfModeButton(\"1\")" : "ShowConfModeButton(\"0\")");
    if (show) SetPanelEnable(5, true, -1);
}

void CWebBrowserWin::SetPanelEnable(int panel, bool enable, int third) {
    m_panelEnables[panel] = {enable, third};
    RunScript(meetingdesk::SetPanelEnableCall(panel, enable, third));
}

void CWebBrowserWin::SetConfMode(int mode) {
    m_nConfMode = mode;
    RunScript(wxString::Format("SetConfMode(\"%d\")", mode));
}

// ---- The poll page ----------------------------------------------------------------------------

void CWebBrowserWin::RefreshPollList(int n) {
    m_pPolls->QueueReply({"RefreshPollList", wxString::Format("%d", n)});
    // Not every client asks the server at the same moment; the GUI thread
    // does not wait for it.
    if (!m_refreshTimer.IsRunning()) {
        static std::mt19937 random{std::random_device{}()};
        m_refreshTimer.StartOnce(static_cast<int>(random() % 2000));
    }
}

void CWebBrowserWin::OnRefreshTimer(wxTimerEvent& /*event*/) {
    PostToSelf(MakePageEvent(GetId(), wxWebBrowserWinEvent::kRepliesWaiting));
}

void CWebBrowserWin::ImportPollList() {
    const wxString path = Dialogs().ChoosePollFile(this);
    if (path.empty()) return;
    std::string bytes;
    if (!ReadPageFile(path.utf8_string(), bytes)) {
        ShowMessage(wxGetTranslation("Failed to open file ") + path, "Message", wxOK | wxCENTRE);
        return;
    }
    wxString text;
    if (!meetingdesk::PollImportText(bytes, text)) return;
    RunScript("ImportPollListResponse(\"" + meetingdesk::JsStringBody(text) + "\");");
}

void CWebBrowserWin::ExportPoll(const std::vector<wxString>& fields, bool all) {
    if (fields.size() < 3) return;
    const wxString path =
        Dialogs().ChooseExportFile(this, all ? "exportpollall.htm" : "exportpoll.htm");
    if (path.empty()) return;
    const meetingdesk::PollAnswer answer = m_pPolls->Send(fields[2].utf8_string());
    if (!answer.ok || answer.status < 200 || answer.status > 299) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "poll export template not fetched, status %d",
                   answer.status);
        ShowMessage(wxGetTranslation("Failed to get the export template"), "Message",
                    wxOK | wxICON_ERROR | wxCENTRE);
        return;
    }
    const std::string page = meetingdesk::FillPollTemplate(answer.body, fields[0], fields[1]);
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    if (out) out.write(page.data(), static_cast<std::streamsize>(page.size()));
    if (out) out.close();
    if (!out)
        ShowMessage(wxGetTranslation("Failed to create file ") + path, "Message",
                    wxOK | wxICON_ERROR | wxCENTRE);
}

// ---- The file page ----------------------------------------------------------------------------

void CWebBrowserWin::AddFile(const wxString& path) {
    if (path.empty()) return;
    RunScript("AddFile('" + meetingdesk::JsStringBody(path) + "');");
}

void CWebBrowserWin::RefreshReceiverDownloadProgress(int participant, int fileId, int value) {
    RunScript(wxString::Format("RefreshReceiverDownloadProgress(\"%d\", \"%d\", \"%d\");", fileId,
                               static_cast<int>(static_cast<uint16_t>(participant)), value));
}

void CWebBrowserWin::ReceiverCancelFile(int fileId, int participant) {
    RunScript(wxString::Format("ReceiverCancelFile(\"%d\", \"%d\");", fileId,
                               static_cast<int>(static_cast<uint16_t>(participant))));
}

// A refused offer is logged where it is refused.
void CWebBrowserWin::AddDownloadFile(const DownloadFileRecord& record) {
    (void)m_pTransfers->AddDownloadFile(record);
}

void CWebBrowserWin::NotifyDownloadCancelled(int fileId, int userId) {
    m_pTransfers->NotifyDownloadCancelled(fileId, userId);
}

void CWebBrowserWin::BrowseFile() {
    const std::vector<wxString> paths = Dialogs().ChooseFiles(this);
    if (paths.size() > kMaxBrowsedFiles) {
        ShowMessage(
            wxString::Format(wxGetTranslation("The number of selected files must be less than %d"),
                             static_cast<int>(kMaxBrowsedFiles)),
            wxGetTranslation("Send File"), wxOK | wxICON_INFORMATION | wxCENTRE);
        return;
    }
    for (const wxString& path : paths) {
        m_pTransfers->AllowUpload(path);
        AddFile(path);
    }
}

void CWebBrowserWin::StoreProxy(const wxString& server, const wxString& user,
                                const wxString& password, int type, int port, int kind) {
    m_transferProxy.password.assign(m_transferProxy.password.length(), wxT('\0'));
    const int keptPort = port > 0 ? port : m_transferProxy.port;
    m_transferProxy = PageTransferProxy{server, user, password, type, keptPort};
    m_nTransferProxyKind = kind;
    m_pTransfers->SetProxy(TransferProxy());
    m_pPolls->SetProxy(TransferProxy());
}

void CWebBrowserWin::Reload() {
    if (m_pWebView != nullptr) m_pWebView->Reload();
}

void CWebBrowserWin::RunScript(const wxString& script) {
    if (m_scripts.size() >= kMaxKeptScripts)
        m_scripts.erase(m_scripts.begin(), m_scripts.begin() + kMaxKeptScripts / 2);
    m_scripts.push_back(script);
#ifdef __WXGTK__
    // Straight to the engine, with a cancellable that the window's end
    // cancels: the toolkit's own call keeps a pointer to the view for the
    // answer, which may come after the view is gone. Without a page there is nobody to call.
    if (m_pWebView == nullptr) return;
    auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend());
    if (view == nullptr) return;
    if (m_pCancellable == nullptr) m_pCancellable = g_cancellable_new();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_view_run_javascript(
        view, script.utf8_str().data(), static_cast<GCancellable*>(m_pCancellable),
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            WebKitJavascriptResult* value =
                webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            G_GNUC_END_IGNORE_DEPRECATIONS
            if (value) webkit_javascript_result_unref(value);
            if (error) g_error_free(error);
        },
        nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
#else
    if (m_pWebView != nullptr) m_pWebView->RunScriptAsync(script);
#endif
}

void CWebBrowserWin::SetProxy(const wxString& server, const wxString& user,
                              const wxString& password, int port) {
    m_bProxyHandedOver = true;
    m_strProxyUser = user;
    m_strProxyPassword = password;
    m_strProxyUri.clear();
    if (!server.empty()) {
        // A host from the settings, never a scheme, path or credentials of its own: what is
        // typed before an "@" is credentials, which go neither into the address nor the log.
        wxString host = server;
        const int scheme = host.Find("://");
        if (scheme != wxNOT_FOUND) host = host.Mid(static_cast<size_t>(scheme) + 3);
        host = host.BeforeFirst('/').AfterLast('@');
        m_strProxyUri = "http://" + host;
        if (port > 0) m_strProxyUri << ":" << port;
    }
    HxLogWriteText(kHxLogAction, kSource, __LINE__,
                   "mode page proxy: " + (m_strProxyUri.empty() ? "system" : m_strProxyUri));
    // A view made later takes the proxy when it is made.
    if (m_pWebView != nullptr) ApplyProxy();
}

void CWebBrowserWin::ApplyProxy() {
#ifdef __WXGTK__
    auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend());
    if (view == nullptr) return;
    WebKitWebsiteDataManager* manager =
        webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (m_strProxyUri.empty()) {
        webkit_website_data_manager_set_network_proxy_settings(
            manager, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
    } else {
        WebKitNetworkProxySettings* settings =
            webkit_network_proxy_settings_new(m_strProxyUri.utf8_str().data(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
        webkit_network_proxy_settings_free(settings);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (m_nAuthHandler == 0)
        m_nAuthHandler = g_signal_connect(view, "authenticate",
                                          G_CALLBACK(&CWebBrowserWin::OnAuthenticate), this);
#endif
}

#ifdef __WXGTK__
int CWebBrowserWin::OnAuthenticate(void* /*view*/, void* request, void* self) {
    auto* window = static_cast<CWebBrowserWin*>(self);
    auto* auth = static_cast<WebKitAuthenticationRequest*>(request);
    if (!webkit_authentication_request_is_for_proxy(auth)) return FALSE;
    // Refused credentials are not offered again, and nobody is asked instead.
    if (window->m_strProxyUser.empty() || webkit_authentication_request_is_retry(auth)) {
        webkit_authentication_request_cancel(auth);
        return TRUE;
    }
    WebKitCredential* credential = webkit_credential_new(
        window->m_strProxyUser.utf8_str().data(), window->m_strProxyPassword.utf8_str().data(),
        WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(auth, credential);
    webkit_credential_free(credential);
    return TRUE;
}
#endif

void CWebBrowserWin::OnLoaded(wxWebViewEvent& event) {
    // A call made while the page was still loading went to the page before it.
    if (m_nConfMode >= 0) RunScript(wxString::Format("SetConfMode(\"%d\")", m_nConfMode));
    for (const auto& [panel, state] : m_panelEnables)
        RunScript(meetingdesk::SetPanelEnableCall(panel, state.first, state.second));
    event.Skip();
}

void CWebBrowserWin::OnSize(wxSizeEvent& event) {
    if (m_pWebView) m_pWebView->SetSize(GetClientRect());
    event.Skip();
}

// ---- The title channel and the command dispatcher --------------------------------------------

void CWebBrowserWin::OnTitleChanged(wxWebViewEvent& /*event*/) {
    // Only the program's own pages give commands: a page from elsewhere (a
    // link followed, an address of the configuration) is only shown.
    if (!ShowsLocalPage()) return;
    wxString title = m_pWebView->GetCurrentTitle();
    title.Trim(true);
    if (title.empty() || title.Contains("Welcome to") || title.IsSameAs("Help", false) ||
        title.IsSameAs("@@@", false))
        return;
    ProcessPageTitle(title);
}

void CWebBrowserWin::ProcessPageTitle(const wxString& title) {
    if (title.empty() || title.IsSameAs("@@@", false)) return;
    if (!meetingdesk::PageTitleStays(title)) RunScript("ResetTitle()");
    for (const meetingdesk::PageCommand& command : meetingdesk::SplitPageTitle(title))
        OnPageCommand(command.command, command.fields);
}

void CWebBrowserWin::OnPageLoaded(int kind) {
    switch (kind) {
        case kPageStart:
            RunScript(meetingdesk::StartPageInitCall(m_session));
            break;
        case kPagePoll:
            for (const wxString& call : meetingdesk::PollPageInitCalls(m_session)) RunScript(call);
            break;
        case kPageFile:
            for (const wxString& call : meetingdesk::FilePageInitCalls(m_session)) RunScript(call);
            m_bPageReady = true;
            UpdateParticipantList();
            break;
        default:
            break;
    }
}

void CWebBrowserWin::LoadLangMsg(const wxString& name) {
    // A bare file name of the html folder; anything else reads nothing.
    if (name.empty() || name.Contains("/") || name.Contains("\\") || name == "." || name == "..")
        return;
    const std::optional<std::string> path =
        v7::platform::ResolveConfined(v7::common::GetProgramDir() + "/html", name.utf8_string());
    std::string bytes;
    if (!path || !ReadPageFile(*path, bytes)) return;
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    text.Replace("\r\n", "");
    RunScript("LoadLangMsgResponse(\"" + meetingdesk::JsStringBody(text) + "\");");
}

void CWebBrowserWin::ForwardKey(const std::vector<wxString>& fields) {
    if (fields.size() < 2) return;
    const bool down = NumberField(fields, 0, true) == 1;
    wxKeyEvent key(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    key.m_keyCode = static_cast<int>(NumberField(fields, 1, true));
    key.SetEventObject(this);
    ShowMessage(down ? "keydown" : "keyup", "Message", wxOK | wxCENTRE);
    if (GetParent() != nullptr) wxPostEvent(GetParent()->GetEventHandler(), key);
}

wxString CWebBrowserWin::OnPageCommand(const wxString& command,
                                       const std::vector<wxString>& fields) {
    wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, GetId());
    event.SetEventObject(this);
    event.SetInt(wxWebBrowserWinEvent::kNone);
    auto is = [&command](const char* name) { return command.IsSameAs(name, false); };
    const wxString first = fields.empty() ? wxString() : fields.front();

    static const struct {
        const char* name;
        int kind;
        bool argument;
    } kEvents[] = {
        {"ShowStartPanel", wxWebBrowserWinEvent::kShowStartPanel, false},
        {"ChangeConfMode", wxWebBrowserWinEvent::kChangeConfMode, true},
        {"ShowSlidePanel", wxWebBrowserWinEvent::kShowSlidePanel, false},
        {"OpenSlide", wxWebBrowserWinEvent::kOpenSlide, true},
        {"ShowScreenPanel", wxWebBrowserWinEvent::kShowScreenPanel, false},
        {"StartScreenShare", wxWebBrowserWinEvent::kStartScreenShare, false},
        {"ShowSecondaryVideoPanel", wxWebBrowserWinEvent::kShowSecondaryVideoPanel, false},
        {"OpenSecondaryVideo", wxWebBrowserWinEvent::kOpenSecondaryVideo, false},
        {"OpenSecondaryDevice", wxWebBrowserWinEvent::kOpenSecondaryDevice, false},
        {"ShowFilePanel", wxWebBrowserWinEvent::kShowFilePanel, false},
        {"OpenSendfile", wxWebBrowserWinEvent::kOpenSendfile, false},
        {"ShowPollPanel", wxWebBrowserWinEvent::kShowPollPanel, false},
        {"NewPoll", wxWebBrowserWinEvent::kNewPoll, false},
        {"ImportPoll", wxWebBrowserWinEvent::kImportPoll, false},
    };
    static const char* const kPollRequests[] = {
        "StartPollResponse", "StopPollResponse",        "PublishPollResponse", "DeletePollResponse",
        "VotePollResponse",  "RefreshPollListResponse", "GetPollListResponse", "SavePollResponse"};

    bool matched = false;
    for (const auto& known : kEvents) {
        if (!is(known.name)) continue;
        matched = true;
        event.SetInt(known.kind);
        if (known.argument) {
            const long long value = NumberField(fields, 0, false);
            event.SetArgument(value < 0 ? 0 : static_cast<int>(value));
        }
        break;
    }
    if (!matched) {
        if (is("StartPageLoaded")) {
            OnPageLoaded(kPageStart);
            return "ok";
        }
        if (is("PollPageLoaded")) {
            OnPageLoaded(kPagePoll);
            return "ok";
        }
        if (is("FilePageLoaded")) {
            OnPageLoaded(kPageFile);
            return "ok";
        }
        if (is("BrowseFile")) {
            BrowseFile();
            return "ok";
        }
        if (is("AddUploadFile")) {
            m_pTransfers->AddUploadFile(fields);
            return "ok";
        }
        if (is("AddUploadFileReceiver")) {
            m_pTransfers->AddUploadFileReceiver(fields);
            return "ok";
        }
        if (is("CancelUploadFile")) {
            m_pTransfers->CancelUploadFile(fields);
            return "ok";
        }
        if (is("CancelAllUploadFile")) {
            m_pTransfers->CancelAllUploadFile();
            return "ok";
        }
        if (is("CancelDownloadFile")) {
            m_pTransfers->CancelDownloadFile(fields);
            return "ok";
        }
        if (is("CancelAllDownloadFile")) {
            m_pTransfers->CancelAllDownloadFile();
            return "ok";
        }
        for (const char* request : kPollRequests) {
            if (!is(request)) continue;
            if (!first.empty())
                m_pPolls->QueueRequest(first.utf8_string(), is("GetPollListResponse"));
            return "ok";
        }
        if (is("ExportPoll") || is("ExportPollAll")) {
            ExportPoll(fields, is("ExportPollAll"));
            return "ok";
        }
        if (is("ImportPollList")) {
            ImportPollList();
            return "ok";
        }
        if (is("DOCUMENT_KEY")) {
            ForwardKey(fields);
            return "ok";
        }
        if (is("MessageBox")) {
            if (!fields.empty()) {
                event.SetInt(wxWebBrowserWinEvent::kMessageBox);
                event.SetString(first);
                event.SetTexts({first});
            }
        } else if (is("LoadLangMsg")) {
            if (fields.empty()) return "ok";
            LoadLangMsg(first);
        }
    }
    PostToParent(event);
    return "ok";
}

void CWebBrowserWin::OnPageEvent(wxWebBrowserWinEvent& event) {
    if (event.GetInt() == wxWebBrowserWinEvent::kRepliesWaiting) {
        m_pPolls->HandleRepliesWaiting(event);
        return;
    }
    m_pTransfers->HandleEvent(event);
}

void CWebBrowserWin::PostToSelf(const wxWebBrowserWinEvent& event) {
    auto* copy = static_cast<wxWebBrowserWinEvent*>(event.Clone());
    copy->SetEventObject(this);
    wxQueueEvent(this, copy);
}

void CWebBrowserWin::PostToParent(const wxWebBrowserWinEvent& event) {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        wxFAIL_MSG("need an object to post event to");
        return;
    }
    auto* copy = static_cast<wxWebBrowserWinEvent*>(event.Clone());
    copy->SetEventObject(this);
    wxQueueEvent(parent->GetEventHandler(), copy);
}

void CWebBrowserWin::ShowMessage(const wxString& text, const wxString& caption, long style) {
    HxLogWriteText(kHxLogAction, kSource, __LINE__, "page message: " + text);
    Dialogs().ShowMessage(this, text, caption, style);
}
