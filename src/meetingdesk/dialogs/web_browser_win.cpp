#include "dialogs/web_browser_win.h"

#include <wx/sizer.h>
#include <wx/webview.h>

#ifdef __WXGTK__
#include <webkit2/webkit2.h>
#endif

#include "dialogs/page_title.h"
#include "util/log_engine.h"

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

CWebBrowserWin::~CWebBrowserWin() {
#ifdef __WXGTK__
    if (m_nAuthHandler != 0 && m_pWebView != nullptr) {
        if (auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend()))
            g_signal_handler_disconnect(view, m_nAuthHandler);
    }
#endif
    // The password does not outlive the window in its memory.
    m_strProxyPassword.assign(m_strProxyPassword.length(), wxT('\0'));
    m_strProxyPassword.clear();
}

void CWebBrowserWin::LoadURL(const wxString& url) { m_pWebView->LoadURL(url); }

void CWebBrowserWin::Reload() { m_pWebView->Reload(); }

void CWebBrowserWin::RunScript(const wxString& script) {
    m_scripts.push_back(script);
    m_pWebView->RunScript(script);
}

void CWebBrowserWin::SetConfMode(int mode) {
    m_nConfMode = mode;
    RunScript(wxString::Format("SetConfMode(\"%d\")", mode));
}

void CWebBrowserWin::OnLoaded(wxWebViewEvent& event) {
    // A call made while the page was still loading went to the page before it.
    if (m_nConfMode >= 0) RunScript(wxString::Format("SetConfMode(\"%d\")", m_nConfMode));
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
        host.Replace("@", "");
        host.Replace("/", "");
        m_strProxyUri = "http://" + host;
        if (port > 0) m_strProxyUri << ":" << port;
    }
    HxLogWriteText(3, kSource, __LINE__, "mode page proxy: " + (m_strProxyUri.empty() ? "system" : m_strProxyUri));
#ifdef __WXGTK__
    auto* view = static_cast<WebKitWebView*>(m_pWebView->GetNativeBackend());
    if (view == nullptr) return;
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
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (m_nAuthHandler == 0)
        m_nAuthHandler = g_signal_connect(view, "authenticate", G_CALLBACK(&CWebBrowserWin::OnAuthenticate), this);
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
    WebKitCredential* credential =
        webkit_credential_new(window->m_strProxyUser.utf8_str().data(), window->m_strProxyPassword.utf8_str().data(),
                              WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(auth, credential);
    webkit_credential_free(credential);
    return TRUE;
}
#endif

void CWebBrowserWin::OnSize(wxSizeEvent& event) {
    if (m_pWebView) m_pWebView->SetSize(GetClientRect());
    event.Skip();
}

void CWebBrowserWin::OnTitleChanged(wxWebViewEvent& /*event*/) {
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

wxString CWebBrowserWin::OnPageCommand(const wxString& command, const std::vector<wxString>& fields) {
    wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, GetId());
    event.SetEventObject(this);
    event.SetInt(wxWebBrowserWinEvent::kNone);
    if (command.IsSameAs("ChangeConfMode", false)) {
        event.SetInt(wxWebBrowserWinEvent::kChangeConfMode);
        unsigned long value = 0;
        if (!fields.empty() && fields.front().ToULong(&value) && value <= 0x7FFFFFFF)
            event.SetArgument(static_cast<int>(value));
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
    wxPostEvent(parent->GetEventHandler(), event);
}
