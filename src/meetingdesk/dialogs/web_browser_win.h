#pragma once
// A child window that shows one local page of the program folder in an
// embedded web view and is the only channel between that page and the client.
// Client to page: script calls. Page to client: the page writes commands into
// its document title ("A,x,y|B"); each title change is split into commands
// that OnPageCommand turns into page events for the window's parent. GUI
// thread only.

#include <wx/event.h>
#include <wx/window.h>

#include <vector>

class wxWebView;
class wxWebViewEvent;

class wxWebBrowserWinEvent;
wxDECLARE_EVENT(wxEVT_WEBBROWSERWIN, wxWebBrowserWinEvent);

// What a page did: the kind in the integer (28 a conference mode was picked),
// the picked value in the argument.
class wxWebBrowserWinEvent : public wxNotifyEvent {
public:
    enum { kNone = 0, kChangeConfMode = 28 };

    explicit wxWebBrowserWinEvent(wxEventType type = wxEVT_WEBBROWSERWIN, int id = 0) : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new wxWebBrowserWinEvent(*this); }

    [[nodiscard]] int GetArgument() const { return m_nArgument; }
    void SetArgument(int value) { m_nArgument = value; }

private:
    int m_nArgument = 0;
};

class CWebBrowserWin : public wxWindow {
public:
    CWebBrowserWin(wxWindow* parent, wxWindowID id, const wxString& url, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CWebBrowserWin");
    ~CWebBrowserWin() override;

    void LoadURL(const wxString& url);
    void Reload();
    // Runs one page call; nothing is read back.
    void RunScript(const wxString& script);
    // The page's language, a locale name such as en-US.
    void SetLanguage(const wxString& language) { m_strLanguage = language; }
    [[nodiscard]] const wxString& GetLanguage() const { return m_strLanguage; }
    // Tells the page the current conference mode ("SetConfMode(\"<mode>\")"),
    // and tells it again when a page finishes loading after the call.
    void SetConfMode(int mode);
    // The page's own transfers go through this proxy (an empty server keeps
    // the system's proxy settings). The user name and password are answered
    // only to the proxy's own request for credentials: they never go into a
    // proxy address, a page call or a log line.
    void SetProxy(const wxString& server, const wxString& user, const wxString& password, int port);

    // One title's commands, as the title-change handler runs them.
    void ProcessPageTitle(const wxString& title);
    // The work of one page command; "ok".
    virtual wxString OnPageCommand(const wxString& command, const std::vector<wxString>& fields);

    [[nodiscard]] wxWebView* GetWebView() const { return m_pWebView; }
    // The proxy address given to the web view, without credentials.
    [[nodiscard]] const wxString& GetProxyUri() const { return m_strProxyUri; }
    [[nodiscard]] bool HasProxyCredentials() const { return !m_strProxyUser.empty(); }
    [[nodiscard]] int GetProxyHandOverCount() const { return m_nProxyHandOvers; }
    [[nodiscard]] const std::vector<wxString>& GetScripts() const { return m_scripts; }

private:
    void OnTitleChanged(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnSize(wxSizeEvent& event);
    void PostToParent(wxWebBrowserWinEvent& event);
#ifdef __WXGTK__
    static int OnAuthenticate(void* view, void* request, void* self);
#endif

    wxWebView* m_pWebView = nullptr;
    wxString m_strLanguage = "en-us";
    wxString m_strProxyUri;
    wxString m_strProxyUser;
    wxString m_strProxyPassword;  // kept only for the proxy's request; never shown or logged
    int m_nProxyHandOvers = 0;
    int m_nConfMode = -1;  // told again once the page has loaded; -1 not told
    unsigned long m_nAuthHandler = 0;
    std::vector<wxString> m_scripts;  // the page calls made, in order
};
