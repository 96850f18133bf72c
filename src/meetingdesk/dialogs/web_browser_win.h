#pragma once
// A child window that shows one local page of the program folder in an
// embedded web view and is the only channel between that page and the client.
// Client to page: script calls. Page to client: the page writes commands into
// its document title ("A,x,y|B"); each title change is split into commands
// that OnPageCommand turns into page events for the window's parent. GUI
// thread only.

#include <wx/event.h>
#include <wx/window.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class wxWebView;
class wxWebViewEvent;

class wxWebBrowserWinEvent;
wxDECLARE_EVENT(wxEVT_WEBBROWSERWIN, wxWebBrowserWinEvent);

// What a page did: the kind in the integer, the command's first value in the
// argument; the file and poll kinds carry numbers (64-bit: file sizes), texts
// and a list of receivers.
class wxWebBrowserWinEvent : public wxNotifyEvent {
public:
    enum {
        kNone = 0,
        kShowStartPanel = 1,
        kShowSlidePanel = 2,
        kOpenSlide = 3,
        kShowScreenPanel = 4,
        kStartScreenShare = 5,
        kShowSecondaryVideoPanel = 6,
        kOpenSecondaryVideo = 7,
        kShowFilePanel = 8,
        kOpenSendfile = 9,
        kFileOfferAdded = 10,
        kFileProgress = 15,
        kDownloadCancelled = 16,
        kShowPollPanel = 20,
        kNewPoll = 21,
        kImportPoll = 22,
        kPollReply = 23,
        kMessageBox = 24,
        kOpenSecondaryDevice = 27,
        kChangeConfMode = 28
    };

    explicit wxWebBrowserWinEvent(wxEventType type = wxEVT_WEBBROWSERWIN, int id = 0) : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new wxWebBrowserWinEvent(*this); }

    [[nodiscard]] int GetArgument() const { return m_nArgument; }
    void SetArgument(int value) { m_nArgument = value; }
    // The i-th number or text; 0 or empty past the end.
    [[nodiscard]] int64_t GetNumber(size_t i) const { return i < m_numbers.size() ? m_numbers[i] : 0; }
    [[nodiscard]] wxString GetText(size_t i) const { return i < m_texts.size() ? m_texts[i] : wxString(); }
    void SetNumbers(std::vector<int64_t> numbers) { m_numbers = std::move(numbers); }
    void SetTexts(std::vector<wxString> texts) { m_texts = std::move(texts); }
    [[nodiscard]] const std::vector<uint16_t>& GetReceivers() const { return m_receivers; }
    void SetReceivers(std::vector<uint16_t> receivers) { m_receivers = std::move(receivers); }

private:
    int m_nArgument = 0;
    std::vector<int64_t> m_numbers;
    std::vector<wxString> m_texts;
    std::vector<uint16_t> m_receivers;
};

// One accepted file offer for the file page to download.
struct DownloadFileRecord {
    int userId = 0;
    int fileId = 0;
    wxString localName;
    int64_t size = 0;
    wxString extra;
    wxString savePath;
};

// The proxy the page's own transfers use; it stays in the window and never
// reaches page script or a log line.
struct PageTransferProxy {
    wxString server;
    wxString user;
    wxString password;
    int type = 0;
    int port = 0;
};

class CWebBrowserWin : public wxWindow {
public:
    CWebBrowserWin(wxWindow* parent, wxWindowID id, const wxString& url, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "CWebBrowserWin");
    ~CWebBrowserWin() override;

    // The program's own pages under html/: 1 start, 2 poll, 3 file; 0 none.
    enum { kPageNone = 0, kPageStart = 1, kPagePoll = 2, kPageFile = 3 };
    // file:// + the program folder + /html/<page>/default.htm, with the
    // language as its "lang" query; empty for an unknown kind.
    static wxString LocalPageUrl(int kind, const wxString& language);

    void LoadURL(const wxString& url);
    void LoadPage(int kind);
    void Reload();
    // Whether the web view shows one of the program's own files under html/
    // (a page from elsewhere may not start sharing).
    [[nodiscard]] bool ShowsLocalPage() const;
    [[nodiscard]] static bool IsLocalPageUrl(const wxString& url);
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
    // The proxy for the page's own transfers: kept in the window only.
    void StoreProxy(const wxString& server, const wxString& user, const wxString& password, int type, int port);
    [[nodiscard]] const PageTransferProxy& GetTransferProxy() const { return m_transferProxy; }

    // Page calls. The state calls (server, ids, names, session, key) are
    // remembered and made again after each load, as the conference mode is.
    void ClearParticipant();
    void AddParticipant(int id, const wxString& name, const wxString& displayName, const wxString& company);
    void RemoveParticipant(int id);
    void UpdateParticipant(int id, const wxString& name);
    void SetServer(const wxString& server);
    void SetHostID(const wxString& id);
    void SetSessionID(const wxString& id);
    void SetClientID(const wxString& id);
    void SetClientName(const wxString& name);
    void SetDisplayName(const wxString& name);
    void SetSessionValue(const wxString& value);
    void SetKey(const wxString& key);
    void SetPresenterRight(bool on);
    void SetHostRight(bool on);
    void ShowConfModePage(int page);
    void ShowConfModeButton(bool show);
    void SetPanelEnable(int panel, int enable, int value);
    void RefreshPollList(int voterId, int pollId);
    void RefreshReceiverDownloadProgress(int a, int b, int c);
    void ReceiverCancelFile(int fileId, int userId);
    // Registers the file for download and calls the page's function of that name.
    void AddDownloadFile(const DownloadFileRecord& record);
    [[nodiscard]] const std::vector<DownloadFileRecord>& GetDownloads() const { return m_downloads; }
    // Marks the download cancelled and posts a page event (kind 16) to the parent.
    void NotifyDownloadCancelled(int fileId, int userId);
    [[nodiscard]] bool IsDownloadCancelled(int fileId, int userId) const {
        return m_cancelled.count(Key(fileId, userId)) != 0;
    }

    // Flags set directly.
    void SetSecure(bool on) { m_bSecure = on; }
    void SetPresenter(bool on) { m_bPresenter = on; }
    void SetAutoClear(bool on) { m_bAutoClear = on; }
    void SetEditable(bool on) { m_bEditable = on; }
    [[nodiscard]] bool IsSecure() const { return m_bSecure; }
    [[nodiscard]] bool IsPresenter() const { return m_bPresenter; }
    [[nodiscard]] bool IsAutoClear() const { return m_bAutoClear; }
    [[nodiscard]] bool IsEditable() const { return m_bEditable; }
    // The last value each state call was given ("SetServer" -> its text).
    [[nodiscard]] wxString GetStateValue(const wxString& name) const;
    // How often LoadPage was asked for a kind.
    [[nodiscard]] int GetPageLoads(int kind) const;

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
    void StateCall(const wxString& name, const wxString& value);
    static int64_t Key(int fileId, int userId) { return (static_cast<int64_t>(userId) << 32) | uint32_t(fileId); }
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
    void* m_pCancellable = nullptr;  // the page calls still running; cancelled with the window
    std::vector<wxString> m_scripts;  // the page calls made, in order
    std::map<wxString, wxString> m_stateCalls;  // name -> value, made again after a load
    std::map<int, int> m_pageLoads;
    PageTransferProxy m_transferProxy;
    std::vector<DownloadFileRecord> m_downloads;
    std::set<int64_t> m_cancelled;
    bool m_bSecure = false;
    bool m_bPresenter = false;
    bool m_bAutoClear = false;
    bool m_bEditable = false;
};
