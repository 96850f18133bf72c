/*
 * Embeds a web view and carries calls to its page and commands back from it. Outgoing calls are
 * built as script text and go through RunScript, which records them before running them. Values
 * the page must have again after a load are also kept in members, and OnLoaded repeats them.
 * Incoming titles run from OnTitleChanged through ProcessPageTitle and OnPageCommand to
 * PostToParent, which queues an event for the parent. Proxy credentials take a separate path:
 * SetProxy stores them and OnAuthenticate hands them over when the proxy asks.
 */
#include "dialogs/web_browser_win.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#ifdef __WXGTK__
#include <webkit2/webkit2.h>
#endif

#include "dialogs/js_string.h"
#include "dialogs/page_title.h"
#include "util/log_engine.h"
#include "v7_common/program_dir.h"

wxDEFINE_EVENT(wxEVT_WEBBROWSERWIN, wxWebBrowserWinEvent);

namespace {
constexpr char kSource[] = "./dialogs/web_browser_win";
}  // namespace

CWebBrowserWin::CWebBrowserWin(wxWindow* parent, wxWindowID id, const wxString& url, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style | wxWANTS_CHARS, name) {
    m_pWebView = wxWebView::New(this, wxID_ANY, "about:blank", wxDefaultPosition, wxDefaultSize,
                                wxWebViewBackendDefault, 0, "wxWebView");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pWebView, 1, wxEXPAND);
    SetSizer(sizer);
    if (!url.empty()) LoadURL(url);
    m_pWebView->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowserWin::OnTitleChanged, this, m_pWebView->GetId());
    m_pWebView->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowserWin::OnLoaded, this, m_pWebView->GetId());
    Bind(wxEVT_SIZE, &CWebBrowserWin::OnSize, this);
}

// The web view is a child and is destroyed by the base class after this body, so its native view
// can still be reached here. The signal handler has this window as its data and must be
// disconnected before the window goes.
CWebBrowserWin::~CWebBrowserWin() {
#ifdef __WXGTK__
    if (m_pCancellable != nullptr) {
        // Cancelling ends the page calls still running. Each of them holds its own reference, so
        // dropping this one straight afterwards is fine.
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

void CWebBrowserWin::LoadURL(const wxString& url) { m_pWebView->LoadURL(url); }

// Kind 2 with "en-US" gives the file address of html/poll/default.htm followed by "?lang=en-US".
wxString CWebBrowserWin::LocalPageUrl(int kind, const wxString& language) {
    const char* folder = nullptr;
    switch (kind) {
        case kPageStart: folder = "start"; break;
        case kPagePoll: folder = "poll"; break;
        case kPageFile: folder = "file"; break;
        default: return wxString();
    }
    const wxFileName page(wxString::FromUTF8(v7::common::GetProgramDir()) + "/html/" + folder + "/default.htm");
    // The query is added after the conversion; before it, the question mark would count as part of
    // the file name.
    return wxFileSystem::FileNameToURL(page) + "?lang=" + language;
}

// The language is read at this moment, so SetLanguage has to come first; a later change does not
// reach a page already loaded. The request is counted before the kind is checked, so kind 0 raises
// its count although nothing loads.
void CWebBrowserWin::LoadPage(int kind) {
    ++m_pageLoads[kind];
    const wxString url = LocalPageUrl(kind, m_strLanguage);
    if (!url.empty()) LoadURL(url);
}

int CWebBrowserWin::GetPageLoads(int kind) const {
    const auto found = m_pageLoads.find(kind);
    return found == m_pageLoads.end() ? 0 : found->second;
}

// Tells by path alone whether an address lies below the program's html folder; the file need not
// exist. The query and fragment are cut off first, so ".../html/poll/default.htm?lang=en-US"
// passes, while ".../html/../other.htm" resolves to a path outside the folder and fails.
bool CWebBrowserWin::IsLocalPageUrl(const wxString& url) {
    if (!url.StartsWith("file://")) return false;
    // The address's escapes decoded and its dots resolved before it is compared.
    wxFileName path = wxFileSystem::URLToFileName(url.BeforeFirst('?').BeforeFirst('#'));
    if (!path.IsOk() || !path.IsAbsolute()) return false;
    path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // The closing slash matters: without it a sibling folder such as "html2" would match the
    // prefix too. The length check below refuses the bare folder itself.
    const wxString root = wxString::FromUTF8(v7::common::GetProgramDir()) + "/html/";
    return path.GetFullPath().StartsWith(root) && path.GetFullPath().length() > root.length();
}

bool CWebBrowserWin::ShowsLocalPage() const { return IsLocalPageUrl(m_pWebView->GetCurrentURL()); }

// Stores the value before running the call, so a call the loading page misses is still repeated by
// OnLoaded. A second call under the same name replaces the value, and just the latest one is
// repeated.
void CWebBrowserWin::StateCall(const wxString& name, const wxString& value) {
    m_stateCalls[name] = value;
    RunScript(meetingdesk::JsCall(name, {value}));
}

// An empty result means either that the call was never made or that its value was empty.
wxString CWebBrowserWin::GetStateValue(const wxString& name) const {
    const auto found = m_stateCalls.find(name);
    return found == m_stateCalls.end() ? wxString() : found->second;
}

void CWebBrowserWin::ClearParticipant() { RunScript("ClearParticipant()"); }

// Participants are not remembered here. After a page load the list must be filled again by the
// caller, unlike the values that go through StateCall.
void CWebBrowserWin::AddParticipant(int id, const wxString& name, const wxString& displayName, const wxString& company) {
    RunScript(meetingdesk::JsCall("AddParticipant", {wxString::Format("%d", id), name, displayName, company}));
}

void CWebBrowserWin::RemoveParticipant(int id) {
    RunScript(meetingdesk::JsCall("RemoveParticipant", {wxString::Format("%d", id)}));
}

void CWebBrowserWin::UpdateParticipant(int id, const wxString& name) {
    RunScript(meetingdesk::JsCall("UpdateParticipant", {wxString::Format("%d", id), name}));
}

void CWebBrowserWin::SetServer(const wxString& server) { StateCall("SetServer", server); }
void CWebBrowserWin::SetHostID(const wxString& id) { StateCall("SetHostID", id); }
void CWebBrowserWin::SetSessionID(const wxString& id) { StateCall("SetSessionID", id); }
void CWebBrowserWin::SetClientID(const wxString& id) { StateCall("SetClientID", id); }
void CWebBrowserWin::SetClientName(const wxString& name) { StateCall("SetClientName", name); }
void CWebBrowserWin::SetDisplayName(const wxString& name) { StateCall("SetDisplayName", name); }
void CWebBrowserWin::SetSessionValue(const wxString& value) { StateCall("SetSession", value); }
void CWebBrowserWin::SetKey(const wxString& key) { StateCall("SetKey", key); }

// The right is passed as a bare number, 1 or 0, and is not repeated after a load.
void CWebBrowserWin::SetPresenterRight(bool on) { RunScript(wxString::Format("presenter_right(%d)", on ? 1 : 0)); }

void CWebBrowserWin::SetHostRight(bool on) { RunScript(wxString::Format("host_right(%d)", on ? 1 : 0)); }

void CWebBrowserWin::ShowConfModePage(int page) {
    RunScript(meetingdesk::JsCall("ShowConfModePage", {wxString::Format("%d", page)}));
}

void CWebBrowserWin::ShowConfModeButton(bool show) {
    RunScript(meetingdesk::JsCall("ShowConfModeButton", {show ? "1" : "0"}));
}

void CWebBrowserWin::SetPanelEnable(int panel, int enable, int value) {
    RunScript(meetingdesk::JsCall("SetPanelEnable", {wxString::Format("%d", panel), wxString::Format("%d", enable),
                                                     wxString::Format("%d", value)}));
}

void CWebBrowserWin::RefreshPollList(int voterId, int pollId) {
    RunScript(meetingdesk::JsCall("RefreshPollList", {wxString::Format("%d", voterId), wxString::Format("%d", pollId)}));
}

void CWebBrowserWin::RefreshReceiverDownloadProgress(int a, int b, int c) {
    RunScript(meetingdesk::JsCall("RefreshReceiverDownloadProgress",
                                  {wxString::Format("%d", a), wxString::Format("%d", b), wxString::Format("%d", c)}));
}

void CWebBrowserWin::ReceiverCancelFile(int fileId, int userId) {
    RunScript(meetingdesk::JsCall("ReceiverCancelFile", {wxString::Format("%d", fileId), wxString::Format("%d", userId)}));
}

// A file offered twice gets two records, since the list is not searched for an earlier one. The
// page takes the user id before the file id, the reverse of ReceiverCancelFile.
void CWebBrowserWin::AddDownloadFile(const DownloadFileRecord& record) {
    m_downloads.push_back(record);
    // Clears an earlier cancel mark, or a file offered again would still count as cancelled. The
    // key puts the user in the upper 32 bits: file 7 of user 3 is 3 * 4294967296 + 7 =
    // 12884901895.
    m_cancelled.erase(Key(record.fileId, record.userId));
    RunScript(meetingdesk::JsCall(
        "AddDownloadFile", {wxString::Format("%d", record.userId), wxString::Format("%d", record.fileId),
                            record.localName, wxString::Format("%lld", static_cast<long long>(record.size)),
                            record.extra, record.savePath}));
}

// The mark is set before the event is queued, so the parent's handler already finds
// IsDownloadCancelled true. The download's record stays in the list and the page is not told;
// ReceiverCancelFile does that. The event carries the file id as number 0 and the user id as
// number 1.
void CWebBrowserWin::NotifyDownloadCancelled(int fileId, int userId) {
    m_cancelled.insert(Key(fileId, userId));
    wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, GetId());
    event.SetEventObject(this);
    event.SetInt(wxWebBrowserWinEvent::kDownloadCancelled);
    event.SetNumbers({fileId, userId});
    PostToParent(event);
}

// Just stores the values; the web view's own network settings change through SetProxy.
void CWebBrowserWin::StoreProxy(const wxString& server, const wxString& user, const wxString& password, int type,
                                int port) {
    // Overwrites the old password's characters before the new record takes its place.
    m_transferProxy.password.assign(m_transferProxy.password.length(), wxT('\0'));
    m_transferProxy = PageTransferProxy{server, user, password, type, port};
}

void CWebBrowserWin::Reload() { m_pWebView->Reload(); }

void CWebBrowserWin::RunScript(const wxString& script) {
    // Recorded before the view is checked, so the list also holds calls that never reached a page.
    m_scripts.push_back(script);
#ifdef __WXGTK__
    // Straight to the engine, with a cancellable that the window's end
    // cancels: the toolkit's own call keeps a pointer to the view for the
    // answer, which may come after the view is gone.
    auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend());
    if (view == nullptr) return;
    // One cancellable, made at the first call, serves all later ones, so the destructor can end
    // them together.
    if (m_pCancellable == nullptr) m_pCancellable = g_cancellable_new();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_view_run_javascript(
        view, script.utf8_str().data(), static_cast<GCancellable*>(m_pCancellable),
        [](GObject* source, GAsyncResult* result, gpointer) {
            // The callback uses nothing of the window, which may be gone by the time it runs. It
            // must still finish the call to collect the result or the error and free it; a page
            // that lacks the function ends up here as an error and is ignored.
            GError* error = nullptr;
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            G_GNUC_END_IGNORE_DEPRECATIONS
            if (value) webkit_javascript_result_unref(value);
            if (error) g_error_free(error);
        },
        nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
#else
    m_pWebView->RunScriptAsync(script);
#endif
}

// A negative mode is sent once but not repeated after a load, because OnLoaded takes it as not
// told.
void CWebBrowserWin::SetConfMode(int mode) {
    m_nConfMode = mode;
    RunScript(wxString::Format("SetConfMode(\"%d\")", mode));
}

// Runs after each finished load, reloads included. The mode goes first, then the stored values in
// the alphabetical order of their names, not the order in which they were set, so the page cannot
// rely on the latter.
void CWebBrowserWin::OnLoaded(wxWebViewEvent& event) {
    // A call made while the page was still loading went to the page before it.
    if (m_nConfMode >= 0) RunScript(wxString::Format("SetConfMode(\"%d\")", m_nConfMode));
    for (const auto& call : m_stateCalls) RunScript(meetingdesk::JsCall(call.first, {call.second}));
    event.Skip();
}

void CWebBrowserWin::SetProxy(const wxString& server, const wxString& user, const wxString& password, int port) {
    ++m_nProxyHandOvers;
    m_strProxyUser = user;
    m_strProxyPassword = password;
    m_strProxyUri.clear();
    if (!server.empty()) {
        // A host from the settings, never a scheme or credentials of its own.
        wxString host = server;
        // Without the "@" no part of the text can be read as a user name and password; without
        // slashes none can be read as a path.
        host.Replace("@", "");
        host.Replace("/", "");
        m_strProxyUri = "http://" + host;
        if (port > 0) m_strProxyUri << ":" << port;
    }
    HxLogWriteText(3, kSource, __LINE__, "mode page proxy: " + (m_strProxyUri.empty() ? "system" : m_strProxyUri));
#ifdef __WXGTK__
    auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend());
    if (view == nullptr) return;
    // The settings belong to the data manager of the view's web context, so other views that share
    // this context use them too.
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (m_strProxyUri.empty()) {
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
    } else {
        WebKitNetworkProxySettings* settings =
            webkit_network_proxy_settings_new(m_strProxyUri.utf8_str().data(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
        webkit_network_proxy_settings_free(settings);
    }
    // The handler is connected once; repeated calls just change the stored credentials it reads. A
    // second connection would also be missed by the destructor, which knows a single handler id.
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (m_nAuthHandler == 0)
        m_nAuthHandler = g_signal_connect(view, "authenticate", G_CALLBACK(&CWebBrowserWin::OnAuthenticate), this);
#endif
}

#ifdef __WXGTK__
// A C callback for the "authenticate" signal, hence static, with the window passed as its last
// argument. FALSE leaves a request from a web server to the engine's default handling; TRUE says
// that the proxy's request has been dealt with here.
int CWebBrowserWin::OnAuthenticate(void* /*view*/, void* request, void* self) {
    auto* window = static_cast<CWebBrowserWin*>(self);
    auto* auth = static_cast<WebKitAuthenticationRequest*>(request);
    if (!webkit_authentication_request_is_for_proxy(auth)) return FALSE;
    // Refused credentials are not offered again, and nobody is asked instead.
    if (window->m_strProxyUser.empty() || webkit_authentication_request_is_retry(auth)) {
        webkit_authentication_request_cancel(auth);
        return TRUE;
    }
    // No persistence: the engine is told not to store the credential.
    WebKitCredential* credential =
        webkit_credential_new(window->m_strProxyUser.utf8_str().data(), window->m_strProxyPassword.utf8_str().data(),
                              WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(auth, credential);
    webkit_credential_free(credential);
    return TRUE;
}
#endif

// Fits the view to the client area at once; Skip lets the base class handle the event as well.
void CWebBrowserWin::OnSize(wxSizeEvent& event) {
    if (m_pWebView) m_pWebView->SetSize(GetClientRect());
    event.Skip();
}

// Takes the title from the view, not from the event, and drops those that are ordinary page names
// instead of commands. "Welcome to" is matched anywhere in the title, "Help" just as the whole
// title in any case.
void CWebBrowserWin::OnTitleChanged(wxWebViewEvent& /*event*/) {
    wxString title = m_pWebView->GetCurrentTitle();
    title.Trim(true);
    if (title.empty() || title.Contains("Welcome to") || title.IsSameAs("Help", false) ||
        title.IsSameAs("@@@", false))
        return;
    ProcessPageTitle(title);
}

// Checks for empty and "@@@" again because it can be called without the title handler.
void CWebBrowserWin::ProcessPageTitle(const wxString& title) {
    if (title.empty() || title.IsSameAs("@@@", false)) return;
    // The reset is requested before the commands are posted. A page that writes the same title
    // twice would otherwise cause no second change, and the repeated command would be lost.
    if (!meetingdesk::PageTitleStays(title)) RunScript("ResetTitle()");
    for (const meetingdesk::PageCommand& command : meetingdesk::SplitPageTitle(title))
        OnPageCommand(command.command, command.fields);
}

// Names are matched without regard to case. An unknown command is still posted, with kind kNone
// and no argument or texts. "OpenSlide" with the fields "5" and "x" gives kind 3, argument 5 and
// both fields as texts. The result is "ok" in each case.
wxString CWebBrowserWin::OnPageCommand(const wxString& command, const std::vector<wxString>& fields) {
    wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, GetId());
    event.SetEventObject(this);
    event.SetInt(wxWebBrowserWinEvent::kNone);
    static const struct {
        const char* name;
        int kind;
    } kCommands[] = {
        {"ShowStartPanel", wxWebBrowserWinEvent::kShowStartPanel},
        {"ShowSlidePanel", wxWebBrowserWinEvent::kShowSlidePanel},
        {"OpenSlide", wxWebBrowserWinEvent::kOpenSlide},
        {"ShowScreenPanel", wxWebBrowserWinEvent::kShowScreenPanel},
        {"StartScreenShare", wxWebBrowserWinEvent::kStartScreenShare},
        {"ShowSecondaryVideoPanel", wxWebBrowserWinEvent::kShowSecondaryVideoPanel},
        {"OpenSecondaryVideo", wxWebBrowserWinEvent::kOpenSecondaryVideo},
        {"ShowFilePanel", wxWebBrowserWinEvent::kShowFilePanel},
        {"OpenSendfile", wxWebBrowserWinEvent::kOpenSendfile},
        {"ShowPollPanel", wxWebBrowserWinEvent::kShowPollPanel},
        {"NewPoll", wxWebBrowserWinEvent::kNewPoll},
        {"ImportPoll", wxWebBrowserWinEvent::kImportPoll},
        {"MessageBox", wxWebBrowserWinEvent::kMessageBox},
        {"OpenSecondaryDevice", wxWebBrowserWinEvent::kOpenSecondaryDevice},
        {"ChangeConfMode", wxWebBrowserWinEvent::kChangeConfMode},
    };
    for (const auto& known : kCommands) {
        if (!command.IsSameAs(known.name, false)) continue;
        event.SetInt(known.kind);
        unsigned long value = 0;
        // The limit keeps the cast within int. "2147483648" is over it, and "-1" wraps to a huge
        // unsigned value, so both leave the argument at 0; the original text can still be read
        // from the texts.
        if (!fields.empty() && fields.front().ToULong(&value) && value <= 0x7FFFFFFF)
            event.SetArgument(static_cast<int>(value));
        std::vector<wxString> texts(fields.begin(), fields.end());
        event.SetTexts(std::move(texts));
        break;
    }
    PostToParent(event);
    return "ok";
}

void CWebBrowserWin::PostToParent(wxWebBrowserWinEvent& event) {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        wxFAIL_MSG("need an object to post event to");
        return;
    }
    // Queues a clone, so the caller's local event may go out of scope, and the parent handles it
    // later from the event loop, not inside the title handler.
    wxPostEvent(parent->GetEventHandler(), event);
}
